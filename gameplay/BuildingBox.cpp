#include "gameplay/BuildingBox.h"

#include <cmath>

#include "core/GameEvent.h"
#include "core/MrEvent.h"
#include "engine/scene/Node.h"
#include "engine/time/Random.h"
#include "gameplay/BoxMap.h"
#include "gameplay/BuildingLinks.h"
#include "gameplay/LooseBoxBudget.h"

namespace {

// Most of a box's tumbling comes from landing on its edges; a little spin at the break keeps a
// box that falls clear of everything from dropping like a lift.
constexpr float BREAK_SPIN = 2.5f;

} // namespace

BuildingBox::BuildingBox(const BuildingBox& other)
    : Component(other), grainGround(other.grainGround), definePower(other.definePower), breakForce(other.breakForce),
      grid(other.grid), _ownMaterial(other._ownMaterial) {}

void BuildingBox::awake() {
    boxRigid = getComponent<engine::Rigidbody>();
    boxCollider = getComponent<engine::BoxCollider>();
    _renderer = getComponent<engine::MeshRenderer>();
    // A copy of a box that wears the level's material keeps the template's own.
    if (!_ownMaterial && _renderer) _ownMaterial = _renderer->material();
    if (engine::Node* parent = node()->parent()) _budget = parent->getComponent<LooseBoxBudget>();
}

void BuildingBox::onEnable() { syncLook(true); }

void BuildingBox::onDisable() { syncLook(false); }

bool BuildingBox::breakBox() { return breakBox(definePower); }

bool BuildingBox::breakBox(double& value) {
    if (!isStanding() || !(value > 0)) return false;
    // Loose before anyone hears of it: a listener that breaks boxes in turn cannot break this one
    // a second time.
    _state = State::Loose;
    _released = false;
    MrEvent::GetInstance()->dispatch<BuildingBox>(GameEvent::BOX_BROKEN, *this);

    // value may be definePower itself (breakBox()): then both end at 0.
    if (definePower < value) {
        value = value - definePower;
        definePower = 0;
    } else {
        value = 0;
    }

    for (BuildingBox* neighbour : linkedBoxes) neighbour->linkedBoxes.erase(this);
    if (_links) _links->detach(_linkSlot);

    if (LooseBoxBudget* budget = _budget.get())
        budget->onBroken(*this);
    else
        release();
    return true;
}

void BuildingBox::release() {
    if (_state != State::Loose || _released) return;
    _released = true;
    _frozen = false;
    if (engine::BoxCollider* c = boxCollider.get()) {
        c->setTrigger(false);
        c->setLayer(engine::PhysicsLayer::LooseBox);
    }
    if (engine::Rigidbody* rb = boxRigid.get()) {
        rb->setKinematic(false);
        rb->addImpulse(glm::vec3(engine::Random::range(-breakForce.x, breakForce.x), breakForce.y,
                                 engine::Random::range(-breakForce.z, breakForce.z)));
        rb->setAngularVelocity(glm::vec3(engine::Random::range(-BREAK_SPIN, BREAK_SPIN),
                                         engine::Random::range(-BREAK_SPIN, BREAK_SPIN),
                                         engine::Random::range(-BREAK_SPIN, BREAK_SPIN)));
    }
    syncLook(node()->activeInHierarchy());
}

void BuildingBox::freeze() {
    if (!isReleased() || _frozen) return;
    _frozen = true;
    if (engine::Rigidbody* rb = boxRigid.get()) rb->setKinematic(true);
}

void BuildingBox::resetBox() {
    node()->setLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    // A box that stands still has the collider and body of a standing box: only release()
    // changes them, and it makes the box loose first. A rebuild of thirty thousand standing
    // boxes then touches the boxes alone, not their physics components.
    if (_state != State::Standing) {
        if (engine::BoxCollider* c = boxCollider.get()) {
            c->setTrigger(true);
            c->setLayer(engine::PhysicsLayer::StandingBox);
        }
        if (engine::Rigidbody* rb = boxRigid.get()) rb->setKinematic(true);
    }
    recycleCounter = 0;
    _state = State::Standing;
    _released = false;
    _frozen = false;
    if (_budgetList != BudgetList::None)
        if (LooseBoxBudget* budget = _budget.get()) budget->forget(*this);
    syncLook(node()->activeInHierarchy());
}

void BuildingBox::pickLinkedBoxes(BoxMap& linked) {
    // Popping in the reverse order of pushing visits the first neighbour's whole group before
    // the second neighbour, exactly as the recursive walk would.
    std::vector<BuildingBox*> stack{this};
    while (!stack.empty()) {
        BuildingBox* box = stack.back();
        stack.pop_back();
        if (!linked.add(box->key, box)) continue;
        for (auto it = box->linkedBoxes.rbegin(); it != box->linkedBoxes.rend(); ++it)
            if (!linked.contains((*it)->key)) stack.push_back(*it);
    }
}

void BuildingBox::placeCell() {
    if (!grid.get()) return;
    _cell = glm::ivec3(std::lround(key.x), std::lround(key.y), std::lround(key.z));
    _hasCell = true;
    _cellInGrid = false;
    syncLook(node()->activeInHierarchy());
}

void BuildingBox::dropCell() {
    _hasCell = false;
    _cellInGrid = false;
}

void BuildingBox::setMaterial(std::shared_ptr<const engine::Material> material) {
    if (_renderer) _renderer->setMaterial(std::move(material));
}

void BuildingBox::syncLook(bool shown) {
    // A box the budget has not let go of yet still stands where it stood.
    const bool inGrid = _state == State::Standing || !_released;
    // The renderer is only ever switched here: it is looked at only when it has to change.
    if (_rendererOn != static_cast<int8_t>(!inGrid)) {
        if (engine::MeshRenderer* r = _renderer.get()) {
            // The loose box keeps the shade its cell had; it is drawn only from now on.
            if (!inGrid && _hasCell) r->setTint(glm::vec4(glm::vec3(cellColor()) / 255.0f, 1.0f));
            r->setEnabled(!inGrid);
        }
        _rendererOn = static_cast<int8_t>(!inGrid);
    }
    if (!_hasCell) return;
    engine::VoxelGridRenderer* g = grid.get();
    if (!g) return;
    const bool visible = shown && inGrid;
    if (_cellInGrid) {
        g->setCellVisible(_cell, visible);
    } else if (visible) {
        g->setCell(_cell, gridMaterial(), cellColor());
        _cellInGrid = true;
    }
}

glm::u8vec4 BuildingBox::cellColor() const { return shadeAt(_cell); }

glm::u8vec4 BuildingBox::shadeAt(const glm::ivec3& cell) {
    // A steady shade per grid position: neighbouring boxes differ a little, as real bricks do,
    // and a box keeps its shade when it breaks loose.
    uint32_t h = static_cast<uint32_t>(cell.x) * 73856093u ^ static_cast<uint32_t>(cell.y) * 19349663u ^
                 static_cast<uint32_t>(cell.z) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    const int shade = 214 + static_cast<int>(h % 42u);
    const auto c = static_cast<uint8_t>(shade);
    return {c, c, c, 255};
}
