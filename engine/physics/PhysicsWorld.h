// PhysicsWorld: the rigid-body simulation of the scene, on Bullet. An engine system: add one to
// the Engine before building scenes with physics (PhysicsWorld::install). The frame loop calls
// fixedStep(0.02) after the components' fixedUpdate; one call is exactly one Bullet step of dt
// (the engine owns the accumulator and caps the steps per frame). A step:
//   1. applies what changed since the last one: bodies switched between kinematic and dynamic,
//      colliders switched between trigger and solid, shown, hidden, resized, and every node
//      that was moved (kinematic and static objects follow their node, dynamic ones teleport);
//   2. steps Bullet once;
//   3. writes the world pose of every awake dynamic body back to its node;
//   4. reports trigger enter events, then exit events, to every component of both nodes (each
//      side gets the other's collider; disabled components too, not those being destroyed),
//      pairs in creation order of their colliders, the side made first hearing first.
//
// Trigger events come from Bullet's contact manifolds (penetrating points only), compared with
// the previous step. The manifolds are made before Bullet moves the dynamic bodies, so events
// of a dynamic body describe its pose at the start of the step (one step late); kinematic and
// static objects are placed before the step and are never late. A collider that is hidden,
// disabled or destroyed (from the moment destroy() is asked for) leaves without an exit event,
// and so do the events still queued for it in the same step; callbacks may hide, show, destroy,
// switch and move anything, and run queries.
//
// Layers (PhysicsLayer.h) decide which colliders can meet at all. Objects that do not move cost
// almost nothing: static objects and resting kinematic bodies sleep, and Bullet's per-step walks
// skip them (BulletWorld). An object that moved, or just came in, stays awake for sleepDelay so
// that it meets what it overlaps, sleeping or not.
//
// Standing objects (static or kinematic triggers all on the StandingBox layer: the boxes of a
// standing building) cost nothing per step at all. They are kept in a Bullet collision world of
// their own that is never stepped, so that neither Bullet's broadphase passes (bounds, pair
// finding, tree upkeep) nor the moving debris ever walk them. Each step, the few objects of the
// main world that meet that layer (the hammer) look up what they overlap there at the pose the
// step's contacts are made at, with the same narrow phase Bullet's contacts use; those overlaps
// join the trigger pairs of the main world. Queries look in both worlds.
//
// The step looks only at the nodes that moved: nodes that carry a physics object tell the
// scene when they (or an ancestor) change their transform (Node::setPhysicsBodies).
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/app/EngineSystem.h"
#include "engine/physics/PhysicsLayer.h"
#include "engine/scene/Handle.h"

class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btBroadphaseInterface;
class btSequentialImpulseConstraintSolver;
class btDiscreteDynamicsWorld;
class btCollisionWorld;
class btDispatcher;

namespace engine {

class BulletWorld;
class Collider;
class Engine;
class HingeJoint;
class Node;
class PhysicsBody;

// One hit of a query. The collider pointer is valid for the duration of the call that got it.
struct RaycastHit {
    Collider* collider = nullptr;
    // World point where the ray or the swept box first touches the collider.
    glm::vec3 point{0.0f};
    // Surface normal of the collider at that point, facing the query.
    glm::vec3 normal{0.0f};
    // Along the query direction, from its origin; 0 for a box that already overlaps at the start.
    float distance = 0.0f;
};

class PhysicsWorld final : public EngineSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The physics world of the running engine; nullptr when there is none.
    static PhysicsWorld* current();
    // The engine's physics world, added to it first if it has none.
    static PhysicsWorld& install(Engine& engine);

    // Units per second squared; (0, -9.81, 0) by default.
    glm::vec3 gravity() const { return _gravity; }
    void setGravity(const glm::vec3& gravity);

    // Seconds a body must rest before it falls asleep (1 by default). Bullet keeps this in a
    // process-wide setting, so it applies to every Bullet world in the process.
    float sleepDelay() const;
    void setSleepDelay(float seconds);

    void fixedStep(float fixedDeltaTime) override;

    // Every collider the ray passes, nearest first. The ray does not see a collider it starts
    // inside. maxDistance infinite reaches the whole world.
    std::vector<RaycastHit> raycast(const glm::vec3& origin, const glm::vec3& direction,
                                    float maxDistance = std::numeric_limits<float>::infinity(),
                                    LayerMask layers = ALL_LAYERS);
    // Every collider a box touches when moved from center along direction, nearest first;
    // colliders it overlaps at the start come first with distance 0. halfExtents all zero
    // makes it a ray. Triggers are seen like any other collider.
    std::vector<RaycastHit> boxSweep(const glm::vec3& center, const glm::vec3& halfExtents, const glm::quat& rotation,
                                     const glm::vec3& direction, float maxDistance = std::numeric_limits<float>::infinity(),
                                     LayerMask layers = ALL_LAYERS);

    // Applies pending changes and node moves to Bullet now. Steps and queries do this
    // themselves; needed only to look at Bullet directly.
    void syncTransforms();

    // Pairs of objects whose bounds overlap after the last step: Bullet's broadphase pairs, and
    // the standing objects the probing ones met (for tests and benchmarks).
    int broadphasePairCount() const;
    // Objects whose node the last syncTransforms looked at (for tests and benchmarks): those
    // whose node or an ancestor moved, not the ones that stand.
    size_t lastSyncedCount() const { return _lastSynced; }
    // Objects in the world of standing objects (see above).
    size_t standingCount() const;
    // Objects in the world (bodies and static colliders).
    size_t objectCount() const { return _objects.size(); }
    // The Bullet world itself, for tests and benchmarks to look at. Objects added to it directly
    // would be simulated wrongly: its per-step walks cover only what PhysicsWorld put in.
    btDiscreteDynamicsWorld& bulletWorld();

private:
    // current() is asked by every collider that is shown or hidden (tens of thousands per level
    // build): the engine's answer is remembered until this world goes away.
    static inline const Engine* _currentEngine = nullptr;
    static inline PhysicsWorld* _currentWorld = nullptr;

    friend class Collider;
    friend class HingeJoint;
    friend class PhysicsBody;
    friend class Rigidbody;

    // What an object was last placed from. A node's own version is bumped by any change of its
    // local transform and by a new parent; the ancestors are summed up in one key that is worked
    // out once per parent per step, so that a standing object costs one look at its node.
    struct Entry {
        Node* node;
        const Node* parent;
        uint64_t version;
        uint64_t parentKey;
        PhysicsBody* body;
    };
    static void record(Entry& entry);
    // An unordered pair of colliders, lower serial first.
    struct Pair {
        Collider* a;
        Collider* b;
        uint64_t serialA;
        uint64_t serialB;
        bool operator<(const Pair& o) const { return serialA != o.serialA ? serialA < o.serialA : serialB < o.serialB; }
        bool operator==(const Pair& o) const { return a == o.a && b == o.b; }
    };

    // The current world for a component that comes into it; logs once when there is none.
    static PhysicsWorld* forComponent();

    // --- membership, called by the components ---
    void add(PhysicsBody* body);
    void remove(PhysicsBody* body);
    // Re-applies the body's shape, flags and filter at the next step or query.
    void markDirty(PhysicsBody* body);
    // Keeps a static object or kinematic body awake for at least that many steps (Bullet
    // skips pairs of two sleeping objects, so something that moved or just came in must be
    // awake to meet the sleeping objects it overlaps).
    void keepAwake(PhysicsBody* body, int64_t steps);
    int64_t idleSteps() const;
    void sleepNow(PhysicsBody* body);
    void markJointDirty(HingeJoint* joint);
    void dropJoint(HingeJoint* joint);
    // Forgets every pair of a collider that leaves the world (no exit event).
    void forgetPairs(Collider* collider);

    // --- the step ---
    void insertIntoBullet(PhysicsBody* body);
    void removeFromBullet(PhysicsBody* body);
    // Hiding thousands of standing boxes at once must not cost thousands of Bullet removals
    // (each a broadphase tree removal, and an insertion when shown again): an object that
    // Bullet does not simulate (static or kinematic) stays in Bullet when it leaves the world,
    // with a collision filter that no pair, contact or query passes, and without pairs.
    // Coming back in, it is switched on again in place. A dynamic body is taken out as before.
    void park(PhysicsBody* body);
    // Takes a parked object out of Bullet for good.
    void unpark(PhysicsBody* body);
    // Drops a parked object from the list of parked ones (it stays in Bullet as it is).
    void resumeParked(PhysicsBody* body);
    // Gives a resumed object its filter, bounds and pairs back.
    void switchOn(PhysicsBody* body);
    // What an object leaving Bullet does first: its joints let go, and what rests on it wakes.
    void releaseFromBullet(PhysicsBody* body);
    void pushPose(Entry& entry);
    void applyJoints();
    void holdJoint(HingeJoint* joint);
    void writeBack();
    void sleepIdleObjects();
    // The overlaps of the probing objects with standing objects, where they stand now.
    void findStandingPairs();
    void findTriggerPairs();
    // Whether an object belongs in the world of standing objects, and the Bullet world, the
    // broadphase and the dispatcher it is in.
    static bool belongsStanding(const PhysicsBody* body);
    btCollisionWorld& bulletOf(const PhysicsBody* body);
    btBroadphaseInterface& broadphaseOf(const PhysicsBody* body);
    btDispatcher& dispatcherOf(const PhysicsBody* body);
    // Objects of the main world that can meet standing objects look them up each step.
    static bool probesStanding(const PhysicsBody* body);
    void addProbe(PhysicsBody* body);
    void removeProbe(PhysicsBody* body);
    // Chains the object into its node's list of physics objects, and out.
    static void linkToNode(PhysicsBody* body);
    static void unlinkFromNode(PhysicsBody* body);
    void dispatchTriggerEvents();
    float reach(const glm::vec3& from) const;

    glm::vec3 _gravity{0.0f, -9.81f, 0.0f};
    // Both read by the Bullet world as it steps, so made before it and freed after it.
    // The dynamic bodies in the world, parents before children (for writing poses back).
    std::vector<PhysicsBody*> _dynamic;
    // The static objects and kinematic bodies kept awake because they moved or came in lately.
    std::vector<PhysicsBody*> _awake;
    std::unique_ptr<btDefaultCollisionConfiguration> _configuration;
    std::unique_ptr<btCollisionDispatcher> _dispatcher;
    std::unique_ptr<btBroadphaseInterface> _broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> _solver;
    std::unique_ptr<BulletWorld> _world;
    // The standing objects: a collision world that is only ever queried.
    std::unique_ptr<btCollisionDispatcher> _standingDispatcher;
    std::unique_ptr<btBroadphaseInterface> _standingBroadphase;
    std::unique_ptr<btCollisionWorld> _standing;
    // Objects of the main world that meet standing ones, and what they overlapped before the
    // last step.
    std::vector<PhysicsBody*> _probes;
    std::vector<Pair> _standingPairs;
    int _standingCandidates = 0;
    size_t _lastSynced = 0;
    // Scratch of a sync: the moved nodes, a walk below them, the entries to look at (indices
    // into _objects).
    std::vector<Node*> _moved;
    std::vector<Node*> _below;
    std::vector<int> _toCheck;

    // Every object in the world, with its node and what it was last placed from.
    std::vector<Entry> _objects;
    // Objects out of the world but parked in Bullet.
    std::vector<PhysicsBody*> _parked;
    bool _dynamicOrderDirty = false;
    // Bodies added or changed since _dynamic was last put in order: they may be dynamic now.
    std::vector<PhysicsBody*> _dynamicCandidates;
    std::vector<PhysicsBody*> _dirty;
    std::vector<HingeJoint*> _dirtyJoints;
    std::vector<HingeJoint*> _heldJoints;
    int64_t _stepCount = 0;

    std::vector<Pair> _pairs;
    std::vector<Pair> _newPairs;
    struct Event {
        Handle<Collider> a;
        Handle<Collider> b;
        uint32_t generationA;
        uint32_t generationB;
        bool enter;
    };
    std::vector<Event> _events;
};

} // namespace engine
