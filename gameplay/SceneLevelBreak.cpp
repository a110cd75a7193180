// SceneLevel: the launch, the bookkeeping of broken boxes, the collapse, the dust and the end of a
// swing.
#include "gameplay/SceneLevel.h"

#include <algorithm>
#include <limits>

#include "core/GameEvent.h"
#include "core/MrAudio.h"
#include "core/MrEvent.h"
#include "core/Saturating.h"
#include "data/MrData.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Node.h"
#include "engine/time/Random.h"
#include "engine/time/Time.h"
#include "engine/tween/NodeTweens.h"
#include "gameplay/BuildingBox.h"
#include "gameplay/CameraShake.h"
#include "gameplay/HammerHead.h"
#include "gameplay/LooseBoxBudget.h"

namespace {

const glm::vec3 UP(0, 1, 0);
const glm::vec3 BACK(0, 0, -1);

// Seconds from the last break of a burst to its loss label.
constexpr float HP_LABEL_DELAY = 0.5f;

// The burst of one broken box: dust puffs and flying pieces.
constexpr int BREAK_DUST = 5;
constexpr int BREAK_CHIPS = 8;
// The dust is the box's colour washed out this far towards the pale dust of the effect.
constexpr float DUST_WASH = 0.72f;
// The pieces are drawn unlit: brightened a little, they match the box's lit faces.
constexpr float CHIP_LIGHT = 1.2f;
// Sparks of the first hit of a swing.
constexpr int HIT_SPARKS = 26;
// A collapse of at least this many boxes rumbles; from COLLAPSE_SHAKE_BOXES on it also shakes
// the camera, at COLLAPSE_SHAKE of the first hit's strength.
constexpr size_t COLLAPSE_SOUND_BOXES = 6;
constexpr size_t COLLAPSE_SHAKE_BOXES = 60;
constexpr float COLLAPSE_SHAKE = 0.45f;
// Dust of a collapse: puffs at each of at most twice this many boxes spread over the part.
constexpr size_t COLLAPSE_DUST_SAMPLES = 60;
constexpr int COLLAPSE_DUST = 2;

} // namespace

// --- launch ----------------------------------------------------------------------------------

void SceneLevel::breakBuilding(glm::vec2 screenPos) { startRoutine(doBreakBuilding(screenPos)); }

engine::Routine SceneLevel::doBreakBuilding(glm::vec2 screenPos) {
    while (isLookAniming) co_await engine::nextFrame();
    currHammerCount = currHammerCount - 1;

    engine::Camera* camera = mainCamera.get();
    HammerHead* head = hammerHead.get();
    engine::PhysicsWorld* physics = engine::PhysicsWorld::current();
    BuildingBox* target = nullptr;
    engine::RaycastHit chosen;
    if (camera && head && physics) {
        const engine::Ray ray = camera->screenPointToRay(screenPos);
        const glm::vec3 from = camera->node()->position();
        const float w = head->node()->localScale().x;
        float nearestZ = std::numeric_limits<float>::infinity();
        // A wider hammer searches with a wider box, so an aim just beside the building still
        // finds the edge the head would hit.
        for (int i = 0; !target && static_cast<float>(i) < w * 0.5f; ++i) {
            const float e = static_cast<float>(i);
            // Only standing boxes are candidates, and only they are on this layer.
            for (const engine::RaycastHit& hit : physics->boxSweep(from, glm::vec3(e), glm::quat(1.0f, 0.0f, 0.0f, 0.0f),
                                                                   ray.direction, std::numeric_limits<float>::infinity(),
                                                                   engine::layerBit(engine::PhysicsLayer::StandingBox))) {
                BuildingBox* box = hit.collider->node()->getComponent<BuildingBox>();
                if (!box || !box->isStanding()) continue;
                const float z = box->node()->position().z;
                if (!target || z < nearestZ) {
                    target = box;
                    nearestZ = z;
                    chosen = hit;
                }
            }
        }
    }

    if (!target) {
        MrAudio::GetInstance()->playSound("sound/miss");
        MrEvent::GetInstance()->dispatch(GameEvent::HAMMER_MISS);
        invoke("eventMiss", 1.0f, [this] { eventMiss(); });
        co_return;
    }

    if (engine::Node* hang = head->hang.get()) hang->setPosition(hammerHangPos);
    _swingEndHandled = false;
    glm::vec3 hitPoint = chosen.point;
    const float baseY = tranBuildingBase ? tranBuildingBase->position().y : 0.0f;
    hitPoint.y = std::max(hitPoint.y, baseY + head->node()->localScale().y * 0.5f);
    _firstHitPending = true;
    setPlayPhase(PlayPhase::Swing);
    head->hitBuildinng(hitPoint);
    MrAudio::GetInstance()->playSound("sound/hammer");
    engine::Handle<engine::Node> anchor = anchorTarget;
    if (engine::Node* marker = anchor.get()) {
        marker->setPosition(chosen.point + BACK * 0.1f);
        marker->setActive(true);
    }
    lookAt(showCameraPos, [anchor] {
        if (engine::Node* marker = anchor.get()) marker->setActive(false);
    });
}

void SceneLevel::eventMiss() { MrEvent::GetInstance()->dispatch(GameEvent::HAMMER_BALANCE_MISS); }

// --- broken boxes ------------------------------------------------------------------------------

void SceneLevel::breakBox(BuildingBox& box) {
    ++_bookedBreaks;
    // A box of this building was entered into the map as the slot-th: that is where it stands.
    BuildingLinks& links = _assembly.links();
    const bool placed = box.links() == &links;
    if (placed ? cachedBoxMap.remove(box.key, box.linkSlot()) : cachedBoxMap.remove(box.key)) {
        if (placed) links.setInMap(box.linkSlot(), false);
        if (box.isKeyBox()) {
            MrData* data = MrData::GetInstance();
            data->setCurrKey(Saturating::add32(data->currKey(), 1));
            data->setCurrKeyReward(false);
            MrEvent::GetInstance()->dispatch(GameEvent::KEY_CHANGE);
        }
        checkHpChange(box);
        if (!_collapsing)
            playBreakEffects(box);
        else
            sampleCollapseDust(box);
    }
    cachedGroundBoxMap.remove(box.key);
}

glm::vec4 SceneLevel::boxColor(const BuildingBox& box) {
    glm::vec4 color(1.0f);
    if (const engine::MeshRenderer* r = box.renderer(); r && r->material()) color = r->material()->color;
    const glm::ivec3 cell(glm::round(box.key));
    color *= glm::vec4(glm::vec3(BuildingBox::shadeAt(cell)) / 255.0f, 1.0f);
    color.a = 1.0f;
    return color;
}

void SceneLevel::playBreakEffects(BuildingBox& box) {
    // Only the picture and the sound: nothing here draws on the game's random source or touches
    // a body, so the swing runs the same with the effects as without them.
    const glm::vec3 at = box.node()->position();
    const glm::vec4 color = boxColor(box);
    if (engine::ParticleSystem* chips = grainBreakChips.get(); chips && chips->isActiveAndEnabled())
        chips->emitAt(at, BREAK_CHIPS, glm::vec4(glm::min(glm::vec3(color) * CHIP_LIGHT, glm::vec3(1.0f)), 1.0f));
    if (engine::ParticleSystem* dust = grainBreakDust.get(); dust && dust->isActiveAndEnabled())
        dust->emitAt(at, BREAK_DUST, glm::mix(color, glm::vec4(1.0f), DUST_WASH));

    const float now = engine::Time::time();
    if (_firstHitPending) {
        // The hammer plays the break sound of this first hit itself.
        _firstHitPending = false;
        _lastCrunch = now;
        if (CameraShake* shake = cameraShake.get()) shake->kick(1.0f);
        if (engine::ParticleSystem* sparks = grainHitSparks.get(); sparks && sparks->isActiveAndEnabled())
            sparks->emitAt(at, HIT_SPARKS);
    } else if (now - _lastCrunch >= crunchInterval) {
        _lastCrunch = now;
        MrAudio::GetInstance()->playSound("sound/crunch");
    }
}

void SceneLevel::sampleCollapseDust(BuildingBox& box) {
    // Every stride-th box of the collapse, the stride doubling whenever the samples fill up: an
    // even spread over the whole part that gives way, however large, for a bounded cost (a
    // collapse can break ten thousand boxes in this one call).
    if (_collapseSeen++ % _collapseStride != 0) return;
    _collapseDust.push_back({box.node()->position(), boxColor(box)});
    if (_collapseDust.size() < 2 * COLLAPSE_DUST_SAMPLES) return;
    for (size_t i = 0; i < COLLAPSE_DUST_SAMPLES; ++i) _collapseDust[i] = _collapseDust[2 * i];
    _collapseDust.resize(COLLAPSE_DUST_SAMPLES);
    _collapseStride *= 2;
}

void SceneLevel::playCollapseEffects(size_t count) {
    // The part that gave way crumbles in a cloud of its own dust while it comes down.
    if (engine::ParticleSystem* dust = grainBreakDust.get(); dust && dust->isActiveAndEnabled())
        for (const CollapseDust& d : _collapseDust)
            dust->emitAt(d.position, COLLAPSE_DUST, glm::mix(d.color, glm::vec4(1.0f), DUST_WASH));
    _collapseDust.clear();
    _collapseSeen = 0;
    _collapseStride = 1;
    if (count < COLLAPSE_SOUND_BOXES) return;
    MrAudio::GetInstance()->playSound("sound/collapse");
    if (count >= COLLAPSE_SHAKE_BOXES)
        if (CameraShake* shake = cameraShake.get()) shake->kick(COLLAPSE_SHAKE);
}

void SceneLevel::checkHpChange(BuildingBox& box) {
    cachedHpChange += box.definePower;
    if (cachedHpAnimStart == glm::vec3(0.0f)) cachedHpAnimStart = box.node()->position();
    // Putting off one pending call, rather than cancelling and making a new one per break: a
    // collapse breaks thousands of boxes in one call, and the label still comes 0.5 s after the
    // last of them.
    _hpChangeDue = engine::Time::time() + HP_LABEL_DELAY;
    if (!_hpChangePending) {
        _hpChangePending = true;
        invoke("playHpChangeAnim", HP_LABEL_DELAY, [this] { playHpChangeWhenDue(); });
    }
}

void SceneLevel::playHpChangeWhenDue() {
    const float left = _hpChangeDue - engine::Time::time();
    if (left > 1e-4f) {
        invoke("playHpChangeAnim", left, [this] { playHpChangeWhenDue(); });
        return;
    }
    _hpChangePending = false;
    playHpChangeAnim();
}

void SceneLevel::playHpChangeAnim() {
    _hpChangeLabels.show(connHpChange.get(), cachedHpChange, cachedHpAnimStart);
    cachedHpChange = 0;
    cachedHpAnimStart = glm::vec3(0.0f);
}

// --- dust ------------------------------------------------------------------------------------

void SceneLevel::groundBox(BuildingBox& box) {
    if (box.recycleCounter != 1) return;
    const float now = engine::Time::time();
    if (now - vibrateEnd > vibrateDuration && engine::Random::range(0, 100) < p_vibrate) vibrateEnd = now;
    startRoutine(playBoxSmokeAnim(box.node()->position()));
}

engine::Routine SceneLevel::playBoxSmokeAnim(glm::vec3 pos) {
    // No free effect: this box gets no dust.
    engine::Handle<engine::ParticleSystem> smoke = _smokePool.take(connSmoke.get());
    engine::ParticleSystem* fx = smoke.get();
    if (!fx) co_return;
    fx->node()->setPosition(pos);
    fx->play();
    co_await engine::seconds(fx->startLifetimeMultiplier() + fx->duration());
    _smokePool.giveBack(std::move(smoke));
}

// --- collapse --------------------------------------------------------------------------------

void SceneLevel::breakGroup() {
    // The boxes of a collapse count as broken at once; their fall is let out by the budget.
    LooseBoxBudget* budget = looseBudget();
    const bool wasHolding = budget && budget->holdReleases;
    if (budget) budget->holdReleases = true;
    const bool wasCollapsing = _collapsing;
    _collapsing = true;
    const size_t standing = cachedBoxMap.size();
    // A box falls with its own strength and is booked. Its break was booked through its event
    // already when the bus reached breakBox meanwhile; only a box that did not break, or whose
    // event nobody booked, is booked here, which takes it out of the standing boxes either way.
    const std::vector<BuildingBox*>& boxes = _assembly.placed();
    _collapseWalk.run(_assembly.links(), boxes, _assembly.groundSlots(), baseBuildingCount, [this, &boxes](uint32_t slot) {
        BuildingBox* box = boxes[slot];
        const uint64_t booked = _bookedBreaks;
        if (!box->breakBox() || _bookedBreaks == booked) breakBox(*box);
    });

    if (budget) budget->holdReleases = wasHolding;
    _collapsing = wasCollapsing;
    if (!wasCollapsing) playCollapseEffects(standing - cachedBoxMap.size());
}

// --- end of a swing --------------------------------------------------------------------------

void SceneLevel::onHammerEnd() {
    // One outcome per swing: a second end of the same swing would finish the level twice.
    if (_swingEndHandled) return;
    _swingEndHandled = true;
    setPlayPhase(PlayPhase::Collapse);
    if (HammerHead* head = hammerHead.get())
        if (engine::Node* hang = head->hang.get()) {
            const glm::vec3 lifted = hammerHangPos + UP * 100.0f;
            engine::Handle<engine::Node> h(hang);
            // Lifted out of the picture, the hammer would still throw its shadow onto the ground
            // in view: once up there it goes to the parking place of a new level, unless a launch
            // has taken it since.
            engine::moveTo(hang, lifted, changeCamreaTime).onComplete([h, lifted] {
                if (engine::Node* n = h.get(); n && glm::distance(n->position(), lifted) < 0.01f)
                    n->setPosition(UP * SceneLevel::HAMMER_PARK_HEIGHT);
            });
        }
    if (currBoxCount() > 0) {
        lookAt(initCameraPos());
        if (currHammerCount <= 0) setPlayPhase(PlayPhase::End);
        MrEvent::GetInstance()->dispatch(currHammerCount > 0 ? GameEvent::LEVEL_CONTINUE : GameEvent::LEVEL_FINISH);
        return;
    }
    lookAt(initCameraPos(), [this] {
        if (engine::ParticleSystem* fx = grainWin.get()) fx->play();
        MrAudio::GetInstance()->playSound("sound/pass1");
        invoke("delayFinish", 2.0f, [this] { delayFinish(); });
    });
}

void SceneLevel::delayFinish() {
    setPlayPhase(PlayPhase::End);
    MrEvent::GetInstance()->dispatch(GameEvent::LEVEL_FINISH);
}
