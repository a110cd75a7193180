#include "gameplay/HammerHead.h"

#include <algorithm>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include "core/GameEvent.h"
#include "core/MrAudio.h"
#include "core/MrEvent.h"
#include "core/MrNative.h"
#include "data/LevelMapExtension.h"
#include "data/MrData.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Node.h"
#include "engine/time/Random.h"
#include "engine/time/Time.h"
#include "gameplay/BuildingBox.h"
#include "gameplay/HammerChain.h"
#include "gameplay/HammerSkinModel.h"

namespace {

const glm::vec3 UP(0, 1, 0);
const glm::vec3 DOWN(0, -1, 0);
const glm::vec3 BACK(0, 0, -1);

// Vibration of the first box a swing breaks: a pause, then vibration and pause lengths (s).
const std::vector<float> FIRST_HIT_VIBRATION = {0, 0.02f, 0.5f, 0.01f, 0.4f, 0.01f};

} // namespace

void HammerHead::awake() {
    hanmerRigid = getComponent<engine::Rigidbody>();
    _hinge = getComponent<engine::HingeJoint>();
    _collider = getComponent<engine::BoxCollider>();
    MrEvent* bus = MrEvent::GetInstance();
    bus->on(GameEvent::BOX_RECYCLE, this, &HammerHead::boxExit);
    bus->on(GameEvent::HAMMER_CHANGE_SKIN, this, &HammerHead::refreshHammerSkin);
    bus->on(GameEvent::LEVEL_RESTART, this, &HammerHead::levelRestart);
}

void HammerHead::onDestroy() {
    if (MrEvent* bus = MrEvent::PeekInstance()) {
        bus->off(GameEvent::BOX_RECYCLE, this, &HammerHead::boxExit);
        bus->off(GameEvent::HAMMER_CHANGE_SKIN, this, &HammerHead::refreshHammerSkin);
        bus->off(GameEvent::LEVEL_RESTART, this, &HammerHead::levelRestart);
    }
}

void HammerHead::resetHammer(const glm::vec3& hitPoint) {
    isFirstHit = true;
    status = HammerStatus::Hang;
    _swinging = false;
    breakBoxes.clear();
    restoreDamping();

    engine::Rigidbody* rb = hanmerRigid.get();
    if (rb) {
        rb->sleep();
        rb->setKinematic(true);
    }

    engine::Node* pivot = hang.get();
    if (!pivot) return;
    const glm::vec3 hangAt(hitPoint.x, pivot->position().y, hitPoint.z);
    pivot->setPosition(hangAt);

    MrData* data = MrData::GetInstance();
    const ProtoHammerSize* sizeGrade = data->currHammerSize();
    const ProtoHammerPower* powerGrade = data->currHammerPower();
    const ProtoLevel* level = data->levelInfo();
    const ProtoModel* model = data->modelInfo();
    // A table without grades leaves the hammer at its plain size and power.
    const float size = sizeGrade && sizeGrade->value() > 0.0f ? sizeGrade->value() : 1.0f;
    const float levelSize = level ? static_cast<float>(level->hammersize()) : 0.0f;
    const float depth = model && model->Size.z > 0.0f ? model->Size.z : 1.0f;

    engine::Node* head = node();
    head->setPosition(hangAt + BACK * glm::distance(hangAt, hitPoint));
    head->setRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    head->setLocalScale(glm::vec3(size));

    if (engine::HingeJoint* hinge = _hinge.get()) hinge->setAnchor(head->inverseTransformPoint(hangAt));
    if (engine::BoxCollider* c = _collider.get()) {
        const float face = levelSize / size + 1.0f;
        c->setSize(glm::vec3(face, 0.2f, face));
    }
    predictHitForce = initForce / ((size + levelSize) * (size + levelSize) * depth);
    hitPower = initPower = (powerGrade ? powerGrade->value() : 0.0) + (level ? level->hammerpower() : 0);

    placeChain();
    if (HammerChain* c = chain.get()) {
        engine::Node* chainNode = c->node();
        const glm::vec3 s = chainNode->localScale();
        chainNode->setLocalScale(glm::vec3(s.x, s.y, head->localPosition().z));
        c->updateShell();
    }
    refreshHammerSkin();
}

void HammerHead::hitBuildinng(const glm::vec3& hitPoint) {
    MrEvent::GetInstance()->dispatch(GameEvent::HAMMER_STSRT);
    resetHammer(hitPoint);
    _swinging = true;
    _swingSince = engine::Time::time();
    if (engine::Rigidbody* rb = hanmerRigid.get()) {
        rb->setKinematic(false);
        rb->addImpulse(DOWN * initForce);
    }
}

void HammerHead::hangStill(const glm::vec3& headAt, float chainLength) {
    engine::Node* pivot = hang.get();
    if (!pivot) return;
    // A reset above headAt puts the head level with the pivot, chainLength behind it; from there
    // it is turned down about its hinge axis (local x) to hang below the pivot.
    pivot->setPosition(headAt + UP * chainLength);
    resetHammer(headAt);
    engine::Node* head = node();
    head->setPosition(headAt);
    head->setRotation(glm::angleAxis(-glm::half_pi<float>(), glm::vec3(1.0f, 0.0f, 0.0f)));
    placeChain();
}

void HammerHead::levelRestart() {
    if (engine::Node* pivot = hang.get()) resetHammer(pivot->position());
}

void HammerHead::fixedUpdate() { placeChain(); }

void HammerHead::placeChain() {
    HammerChain* c = chain.get();
    engine::Node* pivot = hang.get();
    if (!c || !pivot) return;
    engine::Node* chainNode = c->node();
    const glm::vec3 top = pivot->position();
    const glm::vec3 bottom = node()->position();
    chainNode->setPosition((top + bottom) * 0.5f);
    // The head turns with the swing about its hinge; its up stays square to the chain, which
    // keeps the chain's roll steady where a fixed world up would flip it at the bottom.
    chainNode->lookAt(top, node()->up());
}

void HammerHead::update() {
    engine::Rigidbody* rb = hanmerRigid.get();
    // A frozen hammer has no swing to watch: only a launch starts one.
    if (!rb || !_swinging) return;
    const float v = glm::length(rb->velocity());
    const float lastSpeed = _lastSpeed;
    _lastSpeed = v;
    const float now = engine::Time::time();
    const bool backTooLong = now - _backSince > backSeconds;
    // A speed that is not a number is neither above nor below resetForce below: only these two
    // time bounds end such a swing.
    const bool hitTooLong = now - _swingSince > hitSeconds;
    switch (status) {
    case HammerStatus::Hang:
        if (v > resetForce) {
            status = HammerStatus::Hit;
        } else if (hitTooLong) {
            enterBack(HammerStatus::BackStart);
            pushBack();
        }
        break;
    case HammerStatus::Hit:
        if (v < resetForce || hitTooLong) {
            enterBack(HammerStatus::BackStart);
            pushBack();
        }
        break;
    case HammerStatus::BackStart:
        if (v > resetForce)
            status = HammerStatus::BackFinish;
        else if (backTooLong)
            endSwing();
        break;
    case HammerStatus::BackFinish: {
        // Above the pivot the head is far clear of the building, and a speed that stops falling
        // there is a turn the frame sampling stepped over, or the top of a swing right round.
        const engine::Node* pivot = hang.get();
        const bool turned = pivot && node()->position().y > pivot->position().y && v > lastSpeed;
        if (v < resetForce || turned || backTooLong) endSwing();
        break;
    }
    }
}

void HammerHead::enterBack(HammerStatus back) {
    // Going from BackStart to BackFinish must not restart the clock, or backSeconds would no
    // longer bound the whole back swing.
    if (status != HammerStatus::BackStart && status != HammerStatus::BackFinish) {
        _backSince = engine::Time::time();
        engine::Rigidbody* rb = hanmerRigid.get();
        if (rb && !_damped) {
            _ownLinearDamping = rb->linearDamping();
            _ownAngularDamping = rb->angularDamping();
            rb->setLinearDamping(std::max(_ownLinearDamping, backDamping));
            rb->setAngularDamping(std::max(_ownAngularDamping, backDamping));
            _damped = true;
        }
    }
    status = back;
}

void HammerHead::endSwing() {
    status = HammerStatus::Hang;
    _swinging = false;
    if (engine::Rigidbody* rb = hanmerRigid.get()) rb->setKinematic(true);
    restoreDamping();
    // The head froze with boxes still in it: it lets go of them here, so the collapse is decided
    // before the level hears the outcome of the swing, and no box leaving the frozen head later
    // can start a second end.
    if (!breakBoxes.empty()) {
        breakBoxes.clear();
        MrEvent::GetInstance()->dispatch(GameEvent::HAMMER_BALANCE);
    }
    MrEvent::GetInstance()->dispatch(GameEvent::HAMMER_END);
}

void HammerHead::restoreDamping() {
    if (!_damped) return;
    _damped = false;
    if (engine::Rigidbody* rb = hanmerRigid.get()) {
        rb->setLinearDamping(_ownLinearDamping);
        rb->setAngularDamping(_ownAngularDamping);
    }
}

void HammerHead::pushBack() {
    // Subtracting the current velocity cancels it: at (0, -2, 3) with backForce 5 the impulse is
    // (0, 2, -8), which leaves (0, 0, -5).
    if (engine::Rigidbody* rb = hanmerRigid.get()) rb->addImpulse(BACK * backForce - rb->velocity());
}

void HammerHead::onTriggerEnter(engine::Collider& other) {
    BuildingBox* box = other.node()->getComponent<BuildingBox>();
    if (!box) return;
    // Lets the check further down tell whether the box outlived its breaking, which the plain
    // pointer cannot.
    engine::Handle<BuildingBox> alive(box);
    if (!box->breakBox(hitPower)) return;
    engine::Rigidbody* rb = hanmerRigid.get();
    if (rb) {
        const glm::vec3 v = rb->velocity();
        if (glm::dot(v, v) > 0.0f) rb->addImpulse(-glm::normalize(v) * predictHitForce);
    }
    if (isFirstHit) {
        MrNative::GetInstance()->vibrate(FIRST_HIT_VIBRATION);
        isFirstHit = false;
        const ProtoLevel* level = MrData::GetInstance()->levelInfo();
        MrAudio::GetInstance()->playSound(level && level->type() == TYPE_DIAMOND ? "sound/break_diamond"
                                                                                 : "sound/break_brick");
    }
    // Out of power in the forward swing, the head turns back now instead of waiting for its speed
    // to die. The status test keeps boxes touched on the way back from pushing it again.
    if (status == HammerStatus::Hit && hitPower == 0) {
        enterBack(HammerStatus::BackStart);
        pushBack();
    }
    if (!alive) return;
    const int r = engine::Random::range(0, 100);
    if (r < recycle) {
        breakBoxes.add(box->key, box);
    } else {
        box->node()->setActive(false);
        box->resetBox();
    }
}

void HammerHead::onTriggerExit(engine::Collider& other) {
    if (BuildingBox* box = other.node()->getComponent<BuildingBox>()) boxExit(*box);
}

void HammerHead::boxExit(BuildingBox& box) {
    if (!breakBoxes.remove(box.key)) return;
    if (!breakBoxes.empty()) return;
    MrEvent::GetInstance()->dispatch(GameEvent::HAMMER_BALANCE);
    // Only a swing still running can go on to its back swing: an ended one stays ended.
    if (_swinging && hitPower > 0) enterBack(HammerStatus::BackFinish);
}

void HammerHead::refreshHammerSkin() {
    MrData* data = MrData::GetInstance();
    const int32_t id = data->currHammerSkinId();
    if (cachedHammerSkinId == id) return;
    // Set before the load, so repeated calls for the same skin start no second one.
    cachedHammerSkinId = id;
    const ProtoHammerSkin* skin = data->currHammerSkin();
    if (!skin) return;
    // The load may finish after the head is gone, so the callback holds a handle and not this.
    engine::Handle<HammerHead> self(this);
    MrNative::GetInstance()->loadRes<HammerSkinModel>(
        modelPath(*skin), [self, id](std::shared_ptr<const HammerSkinModel> model) {
            HammerHead* head = self.get();
            // A later choice of skin has superseded this load.
            if (!head || head->cachedHammerSkinId != id) return;
            engine::Node* headNode = head->node();
            for (engine::Node* child : headNode->children()) {
                const bool alive = std::any_of(head->alivedChildren.begin(), head->alivedChildren.end(),
                                               [child](const engine::Handle<engine::Node>& h) { return h.get() == child; });
                if (!alive) child->destroy();
            }
            if (!model) return;
            engine::Node* instance = model->instantiate(headNode);
            instance->setLocalPosition(glm::vec3(0.0f));
            instance->setLocalScale(glm::vec3(1.0f));
            instance->setLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        });
}
