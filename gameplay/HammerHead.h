// HammerHead: the hammer, a head on a chain swinging as a pendulum from the hanging node `hang`.
// For a launch the level controller puts `hang` at the level's hanging height and hands over the
// aimed point: the head moves `hang` straight above it, waits level with the pivot and behind it
// at the distance down to the point, and is released with a downward impulse. Standing boxes are
// triggers, so the head passes through them, breaking each one it touches while its power pool
// lasts and losing speed with every box. A small per-frame state machine pushes the head back once
// the forward swing has died and ends the swing ("HAMMER_END") when the back swing has died too.
// It also wears the player's hammer skin.
//
// A strong, wide hammer goes through a building with little loss, and a head on a rigid hinge that
// keeps that much speed swings right round its pivot, never slowing below resetForce. So once the
// forward swing is over (pushed back, or through with power to spare) the head loses speed
// (backDamping), a back swing that has turned above the pivot ends at that turn, and none lasts
// longer than backSeconds. Nor does any forward swing last longer than hitSeconds: a speed that
// never drops (or never rises) cannot keep a swing going for good.
//
// On the head's node: a Rigidbody (mass 1: the pushes below are velocity changes), a HingeJoint
// whose axis is the head's local x, a trigger BoxCollider on the Hammer layer, and this. The head
// is a child of `hang`, and so is the chain, so that moving `hang` while the head is frozen
// (kinematic) carries both along. `hang` is turned half a turn about y: the head then hangs
// behind it (world -z) at a positive local z, which is the chain's length.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "gameplay/BoxMap.h"

class BuildingBox;
class HammerChain;

enum class HammerStatus : int32_t {
    Hang = 0,       // hanging or frozen, ready
    Hit = 1,        // forward swing
    BackStart = 2,  // pushed back, not yet moving fast
    BackFinish = 3, // back swing (or through with power to spare), waiting for it to die
};

class HammerHead : public engine::Component {
public:
    // The pendulum's pivot.
    engine::Handle<engine::Node> hang;
    engine::Handle<HammerChain> chain;
    // Percentage of the boxes broken by the head that stay in play and are tracked; the others
    // vanish at once.
    int32_t recycle = 100;
    // Downward launch impulse.
    float initForce = 30;
    // Speed of the back push.
    float backForce = 5;
    // Speed threshold of the state machine (units per second).
    float resetForce = 1;
    // Power pool at launch; recomputed at every reset.
    double initPower = 100;
    // Fraction of its speed the head loses per second once the forward swing is over (0 to 1);
    // the head's own damping comes back when the swing ends.
    float backDamping = 0.5f;
    // Longest back swing, seconds of game time: a head still moving after that is stopped.
    float backSeconds = 4.0f;
    // Longest forward swing, seconds of game time from the launch (the longest seen on the shipped
    // levels is under 4): a head that has neither got going nor slowed down by then is pushed
    // back, and the back swing's bound ends the swing. Every swing thus ends within
    // hitSeconds + backSeconds, whatever the physics does.
    float hitSeconds = 8.0f;
    // Children of the head that survive a skin change.
    std::vector<engine::Handle<engine::Node>> alivedChildren;

    void awake() override;
    void onDestroy() override;
    void update() override;
    void fixedUpdate() override;
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;

    // Launch onto hitPoint (world): "HAMMER_STSRT", reset above it, release with the impulse.
    void hitBuildinng(const glm::vec3& hitPoint);
    // Brings the hammer to rest in launch position above hitPoint, with fresh power and size.
    void resetHammer(const glm::vec3& hitPoint);
    // Brings the hammer to rest hanging straight down, its head at headAt (world) on a chain of
    // that length; frozen, as after a reset, so that it stays put until the next reset.
    void hangStill(const glm::vec3& headAt, float chainLength);
    // Handler of "LEVEL_RESTART": resetHammer at where `hang` is now.
    void levelRestart();
    bool isReadyToHit() const { return status == HammerStatus::Hang; }
    // Launched and not yet ended.
    bool isSwinging() const { return _swinging; }
    // A tracked box left the head (trigger exit) or was recycled ("BOX_RECYCLE").
    void boxExit(BuildingBox& box);
    // Shows the skin chosen in the player data (handler of "HAMMER_CHANGE_SKIN").
    void refreshHammerSkin();

    HammerStatus getStatus() const { return status; }
    double getHitPower() const { return hitPower; }
    bool getIsFirstHit() const { return isFirstHit; }
    float getPredictHitForce() const { return predictHitForce; }
    int32_t getCachedHammerSkinId() const { return cachedHammerSkinId; }
    const BoxMap& getBreakBoxes() const { return breakBoxes; }
    engine::Rigidbody* rigidbody() const { return hanmerRigid.get(); }
    engine::BoxCollider* collider() const { return _collider.get(); }

private:
    // Velocity becomes back × backForce (mass 1).
    void pushBack();
    // status becomes BackStart or BackFinish; the first of the two starts the back swing's clock
    // and its damping.
    void enterBack(HammerStatus back);
    // Hang, frozen where it is, "HAMMER_END".
    void endSwing();
    // The head's own damping again, after a back swing changed it.
    void restoreDamping();
    // Midway between hang and the head, pointing at hang.
    void placeChain();

    bool isFirstHit = false;
    double hitPower = 0;
    HammerStatus status = HammerStatus::Hang;
    BoxMap breakBoxes;
    engine::Handle<engine::Rigidbody> hanmerRigid;
    int32_t cachedHammerSkinId = -1;
    float predictHitForce = 0;
    engine::Handle<engine::HingeJoint> _hinge;
    engine::Handle<engine::BoxCollider> _collider;
    // Launched and not yet ended: between hitBuildinng and "HAMMER_END" (or a reset).
    bool _swinging = false;
    // Game time of the launch and of the start of the back swing; the head's speed a frame ago.
    float _swingSince = 0;
    float _backSince = 0;
    float _lastSpeed = 0;
    // The back swing's damping is on; the head's own values it replaced.
    bool _damped = false;
    float _ownLinearDamping = 0;
    float _ownAngularDamping = 0;
};
