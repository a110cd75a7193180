// PhysicsServer: the rigid-body simulation on Bullet, addressed by ids, knowing nothing of the
// scene. Bodies (static, kinematic or dynamic), the colliders that make their shapes and the
// hinges that hang them are made, changed and destroyed through the ids this hands out; an id
// of something destroyed reads as nothing (its generation no longer matches). PhysicsWorld binds
// it to the scene: it creates the bodies of the components, gives them their nodes' poses and
// writes the poses and events of every step back to the scene.
//
// A step comes in three parts, called in this order:
//   1. inputs (main thread): any of the calls that change bodies, colliders and joints, then
//      applyInputs(), which rebuilds what was asked to be rebuilt, puts joints in hold and orders
//      the dynamic bodies;
//   2. simulate(dt): one Bullet step and what follows from it. It reads and writes only Bullet
//      and what this class owns, so it can run away from the main thread as long as nothing
//      else calls this class until it returns;
//   3. outputs: poses() (the awake dynamic bodies, in write order) and events() (trigger enters,
//      then exits), which stay as they are until the next simulate().
//
// Trigger events come from Bullet's contact manifolds (penetrating points only), compared with
// the previous step (TriggerPairs). The manifolds are made before Bullet moves the dynamic
// bodies, so events of a dynamic body describe its pose at the start of the step (one step
// late); kinematic and static objects are placed before the step and are never late.
//
// Objects that do not move cost almost nothing: static objects and resting kinematic bodies
// sleep, and Bullet's per-step walks skip them (BulletWorld). An object that moved, or just came
// in, stays awake for sleepDelay so that it meets what it overlaps, sleeping or not.
//
// Standing objects (static or kinematic triggers all on the StandingBox layer: the boxes of a
// standing building) cost nothing per step at all. They are kept in a Bullet collision world of
// their own that is never stepped, so that neither Bullet's broadphase passes (bounds, pair
// finding, tree upkeep) nor the moving debris ever walk them. Each step, the few objects of the
// main world that meet that layer (the hammer) look up what they overlap there at the pose the
// step's contacts are made at, with the same narrow phase Bullet's contacts use; those overlaps
// join the trigger pairs of the main world. Queries look in both worlds.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/PhysicsIds.h"
#include "engine/physics/PhysicsLayer.h"
#include "engine/physics/TriggerPairs.h"

class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btBroadphaseInterface;
class btSequentialImpulseConstraintSolver;
class btDiscreteDynamicsWorld;
class btCollisionWorld;
class btDispatcher;
class btEmptyShape;

namespace engine {

class BulletWorld;
struct ServerBody;
struct ServerCollider;
struct ServerJoint;

enum class BodyKind : uint8_t { Static, Kinematic, Dynamic };

// What a rigid body is made of besides its shape. Factors are per world axis, 0 (frozen) or 1.
struct BodySettings {
    bool kinematic = false;
    // Kilograms; values <= 0 are taken as a tiny positive mass.
    float mass = 1.0f;
    bool useGravity = true;
    // Fraction of the velocity lost per second, 0 to 1.
    float linearDamping = 0.0f;
    float angularDamping = 0.05f;
    glm::vec3 linearFactor{1.0f};
    glm::vec3 angularFactor{1.0f};
    // Speeds under which the body counts as resting (units/s and radians/s), Bullet's defaults.
    float linearSleepThreshold = 0.8f;
    float angularSleepThreshold = 1.0f;
};

// Where a body is: its origin's world position and rotation, and the world scale its shapes are
// built for. writeOrder puts bodies in the order their poses are written out (lower first: a
// parent before the bodies below it).
struct BodyPose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
    int writeOrder = 0;
};

// One collider: a box, in the body's local units before scale.
struct ColliderDef {
    // Full edge lengths.
    glm::vec3 size{1.0f};
    // Offset from the body's origin.
    glm::vec3 center{0.0f};
    bool trigger = false;
    PhysicsLayer layer = PhysicsLayer::Default;
    // Orders trigger events and query hits that tie; unique per collider.
    uint64_t order = 0;
};

// A new pose of an awake dynamic body after a step.
struct BodyPoseOut {
    BodyId body;
    glm::vec3 position;
    glm::quat rotation;
};

// One hit of a query.
struct QueryHit {
    ColliderId collider;
    // World point where the ray or the swept box first touches the collider.
    glm::vec3 point{0.0f};
    // Surface normal of the collider at that point, facing the query.
    glm::vec3 normal{0.0f};
    // Along the query direction, from its origin; 0 for a box that already overlaps at the start.
    float distance = 0.0f;
};

class PhysicsServer {
public:
    PhysicsServer();
    // Ids start their first life at that generation (SlotTable): tests use it to reach the end
    // of a slot's generations.
    explicit PhysicsServer(uint32_t firstGeneration);
    ~PhysicsServer();
    PhysicsServer(const PhysicsServer&) = delete;
    PhysicsServer& operator=(const PhysicsServer&) = delete;

    // Units per second squared; (0, -9.81, 0) by default.
    glm::vec3 gravity() const { return _gravity; }
    void setGravity(const glm::vec3& gravity);
    // Seconds a body must rest before it falls asleep. Bullet keeps this in a process-wide
    // setting, so it applies to every Bullet world in the process.
    static float sleepDelay();
    static void setSleepDelay(float seconds);

    // --- bodies ---------------------------------------------------------------------------
    // A body out of the world: rigid (kinematic or dynamic by its settings) or static.
    BodyId createBody(bool rigid, const BodySettings& settings = {});
    // Takes it out of the world if it is in; its colliders stay, without a body; its joints go.
    void destroyBody(BodyId body);
    // Stores the pose the body is built at when it next comes in or is rebuilt (no effect on
    // Bullet now).
    void setPose(BodyId body, const BodyPose& pose);
    // Comes into the world where its pose is, or leaves it (no events for the pairs it had).
    void addBody(BodyId body);
    void removeBody(BodyId body);
    bool inWorld(BodyId body) const;
    BodyKind kind(BodyId body) const;
    // Out of Bullet and back in with shapes, flags and filter made afresh (keeping velocity).
    void rebuild(BodyId body);
    // The body was moved to pose: kinematic and static ones are placed there (a teleport, awake
    // for sleepDelay), dynamic ones teleport keeping their velocity; a new scale rebuilds it.
    void moveBody(BodyId body, const BodyPose& pose);

    // Settings, applied at once (kinematic <-> dynamic takes its place in Bullet's lists at the
    // next rebuild). Becoming dynamic wakes the body.
    void setSettings(BodyId body, const BodySettings& settings);
    glm::vec3 velocity(BodyId body) const;
    void setVelocity(BodyId body, const glm::vec3& velocity);
    glm::vec3 angularVelocity(BodyId body) const;
    void setAngularVelocity(BodyId body, const glm::vec3& velocity);
    // Through the centre of mass, newtons over the next step or newton-seconds at once; wake it.
    void addForce(BodyId body, const glm::vec3& force);
    void addImpulse(BodyId body, const glm::vec3& impulse);
    void addTorque(BodyId body, const glm::vec3& torque);
    void addTorqueImpulse(BodyId body, const glm::vec3& torque);
    // Adds to the angular velocity, scaled by the angular factor; wakes it.
    void addAngularVelocity(BodyId body, const glm::vec3& change);
    void sleep(BodyId body);
    void wakeUp(BodyId body);
    bool isSleeping(BodyId body) const;

    // --- colliders --------------------------------------------------------------------------
    ColliderId createCollider(const ColliderDef& def);
    // Leaves its body and forgets its pairs.
    void destroyCollider(ColliderId collider);
    // Changes the shape; the body it is part of needs a rebuild to show it.
    void setCollider(ColliderId collider, const ColliderDef& def);
    // Part of that body from its next rebuild (or coming in). Only while the collider has none.
    void attachCollider(ColliderId collider, BodyId body);
    void detachCollider(ColliderId collider);
    BodyId bodyOf(ColliderId collider) const;
    // Forgets every pair of the collider (it left the world: no exit event).
    void forgetPairs(ColliderId collider);

    // --- hinges -----------------------------------------------------------------------------
    // Hangs a rigid body on a hinge fixed in the world where anchor (body-local, before scale)
    // is when the joint takes hold: at the next applyInputs while the body is dynamic and in the
    // world, and again whenever it is refreshed.
    JointId createJoint(BodyId body, const glm::vec3& anchor, const glm::vec3& axis);
    void destroyJoint(JointId joint);
    void setJoint(JointId joint, const glm::vec3& anchor, const glm::vec3& axis);
    bool isHolding(JointId joint) const;
    // The world point the body swings about while the joint holds.
    glm::vec3 jointPivot(JointId joint) const;

    // --- the step ---------------------------------------------------------------------------
    void applyInputs();
    // Touches Bullet's two worlds, the records behind the ids and the process-wide Bullet
    // settings (sleepDelay, the contact threshold), nothing else. While it runs, nothing may
    // call this server: no method here, not even a getter such as velocity() or isSleeping(),
    // and so no Rigidbody, Collider or HingeJoint call and no destruction of one.
    void simulate(float dt);
    const std::vector<BodyPoseOut>& poses() const { return _poses; }
    const std::vector<TriggerEvent>& events() const { return _triggers.events(); }

    // --- queries ----------------------------------------------------------------------------
    // Every collider the ray passes, nearest first; not one it starts inside. Call after
    // applyInputs.
    std::vector<QueryHit> raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                  LayerMask layers) const;
    // Every collider a box touches when moved from center along direction, nearest first;
    // those it overlaps at the start come first with distance 0. halfExtents all zero makes
    // it a ray.
    std::vector<QueryHit> boxSweep(const glm::vec3& center, const glm::vec3& halfExtents, const glm::quat& rotation,
                                   const glm::vec3& direction, float maxDistance, LayerMask layers) const;

    // --- looking in (tests and benchmarks) --------------------------------------------------
    int broadphasePairCount() const;
    size_t standingCount() const;
    size_t objectCount() const { return _objects.size(); }
    // Objects added to it directly would be simulated wrongly: its per-step walks cover only
    // what this server put in.
    btDiscreteDynamicsWorld& bulletWorld();

private:
    ServerBody* body(BodyId id) const;
    ServerCollider* collider(ColliderId id) const;
    ServerJoint* joint(JointId id) const;

    // --- membership and parking (PhysicsServerMembership.cpp) ---
    void insertIntoBullet(ServerBody* body);
    void removeFromBullet(ServerBody* body);
    // Hiding thousands of standing boxes at once must not cost thousands of Bullet removals
    // (each a broadphase tree removal, and an insertion when shown again): an object that
    // Bullet does not simulate (static or kinematic) stays in Bullet when it leaves the world,
    // with a collision filter that no pair, contact or query passes, and without pairs.
    // Coming back in, it is switched on again in place. A dynamic body is taken out as before.
    void park(ServerBody* body);
    // Takes a parked object out of Bullet for good.
    void unpark(ServerBody* body);
    // Drops a parked object from the list of parked ones (it stays in Bullet as it is).
    void resumeParked(ServerBody* body);
    // Gives a resumed object its filter, bounds and pairs back.
    void switchOn(ServerBody* body);
    // What an object leaving Bullet does first: its joints let go, and what rests on it wakes.
    void releaseFromBullet(ServerBody* body);
    // Keeps a static object or kinematic body awake for at least that many steps (Bullet
    // skips pairs of two sleeping objects, so something that moved or just came in must be
    // awake to meet the sleeping objects it overlaps).
    void keepAwake(ServerBody* body, int64_t steps);
    static int64_t idleSteps();
    void sleepNow(ServerBody* body);
    // Whether an object belongs in the world of standing objects, and the Bullet world, the
    // broadphase and the dispatcher it is in.
    static bool belongsStanding(const ServerBody* body);
    btCollisionWorld& bulletOf(const ServerBody* body);
    btBroadphaseInterface& broadphaseOf(const ServerBody* body);
    btDispatcher& dispatcherOf(const ServerBody* body);
    // Objects of the main world that can meet standing objects look them up each step.
    static bool probesStanding(const ServerBody* body);
    void addProbe(ServerBody* body);
    void removeProbe(ServerBody* body);
    // Shapes, flags, mass and filter from the colliders and settings, pose from the stored one.
    // Only while out of the Bullet world.
    void build(ServerBody* body);
    void buildShape(ServerBody* body);
    // Mass, inertia and collision flags from the settings and the current shape; safe while in
    // the world (used when switching kinematic <-> dynamic between steps).
    void applyMassAndFlags(ServerBody* body);
    void applyGravity(ServerBody* body) const;

    // --- joints (PhysicsServerStep.cpp) ---
    void markJointDirty(ServerJoint* joint);
    void dropJoint(ServerJoint* joint);
    void holdJoint(ServerJoint* joint);
    void orderDynamic();
    void sleepIdleObjects();
    // The overlaps of the probing objects with standing objects, where they stand now.
    void findStandingPairs();
    void findTriggerPairs();
    float reach(const glm::vec3& from) const;

    glm::vec3 _gravity{0.0f, -9.81f, 0.0f};
    // The shape of every body without colliders (it holds nothing of its own).
    std::unique_ptr<btEmptyShape> _empty;
    // Both read by the Bullet world as it steps, so made before it and freed after it.
    // The dynamic bodies in the world, in write order (for writing poses out).
    std::vector<ServerBody*> _dynamic;
    // The static objects and kinematic bodies kept awake because they moved or came in lately.
    std::vector<ServerBody*> _awake;
    std::unique_ptr<btDefaultCollisionConfiguration> _configuration;
    std::unique_ptr<btCollisionDispatcher> _dispatcher;
    std::unique_ptr<btBroadphaseInterface> _broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> _solver;
    std::unique_ptr<BulletWorld> _world;
    // The standing objects: a collision world that is only ever queried.
    std::unique_ptr<btCollisionDispatcher> _standingDispatcher;
    std::unique_ptr<btBroadphaseInterface> _standingBroadphase;
    std::unique_ptr<btCollisionWorld> _standing;
    // Objects of the main world that meet standing ones.
    std::vector<ServerBody*> _probes;
    int _standingCandidates = 0;

    // One per kind of id: the slots that hand the ids out and check them (each slot's target is
    // its record), and the records they own by slot index (none at 0 and while a slot is free).
    template <class T>
    struct Table {
        explicit Table(uint32_t firstGeneration) : ids(firstGeneration) {}
        SlotTable ids;
        std::vector<std::unique_ptr<T>> records;
    };
    Table<ServerBody> _bodies;
    Table<ServerCollider> _colliders;
    Table<ServerJoint> _joints;

    // Every body in the world, in the order they came in (a removed one's place taken by the last).
    std::vector<ServerBody*> _objects;
    // Bodies out of the world but parked in Bullet.
    std::vector<ServerBody*> _parked;
    bool _dynamicOrderDirty = false;
    // Bodies added or changed since _dynamic was last put in order: they may be dynamic now.
    std::vector<ServerBody*> _dynamicCandidates;
    std::vector<ServerJoint*> _dirtyJoints;
    std::vector<ServerJoint*> _heldJoints;
    int64_t _stepCount = 0;

    TriggerPairs _triggers;
    std::vector<BodyPoseOut> _poses;
};

} // namespace engine
