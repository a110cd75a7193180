// PhysicsWorld: the physics of the scene, an engine system binding the PhysicsServer (which knows
// nothing of nodes and components) to the components Rigidbody, Collider and HingeJoint. Add one
// to the Engine before building scenes with physics (PhysicsWorld::install). The frame loop calls
// fixedStep(0.02) after the components' fixedUpdate; one call is exactly one Bullet step of dt
// (the engine owns the accumulator and caps the steps per frame). A step:
//   1. inputs: applies what changed since the last one: bodies switched between kinematic and
//      dynamic, colliders switched between trigger and solid, shown, hidden, resized, and every
//      node that was moved (kinematic and static objects follow their node, dynamic ones
//      teleport); the server then takes them in (PhysicsServer::applyInputs);
//   2. the server simulates one step (PhysicsServer::simulate);
//   3. outputs: writes the world pose of every awake dynamic body back to its node, then reports
//      trigger enter events, then exit events, to every component of both nodes (each side gets
//      the other's collider; disabled components too, not those being destroyed), pairs in
//      creation order of their colliders, the side made first hearing first.
//
// Trigger events are those of the server (see PhysicsServer.h: a dynamic body's are one step
// late). A collider that is hidden, disabled or destroyed (from the moment destroy() is asked
// for) leaves without an exit event, and so do the events still queued for it in the same step;
// callbacks may hide, show, destroy, switch and move anything, and run queries.
//
// Layers (PhysicsLayer.h) decide which colliders can meet at all. The boxes of a standing
// building cost nothing per step (the server's world of standing objects).
//
// The step looks only at the nodes that moved: nodes that carry a physics object tell the
// scene when they (or an ancestor) change their transform (Node::setPhysicsBodies).
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/app/EngineSystem.h"
#include "engine/physics/PhysicsLayer.h"
#include "engine/physics/PhysicsServer.h"
#include "engine/scene/Handle.h"

class btDiscreteDynamicsWorld;

namespace engine {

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
    glm::vec3 gravity() const { return _server->gravity(); }
    void setGravity(const glm::vec3& gravity) { _server->setGravity(gravity); }

    // Seconds a body must rest before it falls asleep (1 by default). Bullet keeps this in a
    // process-wide setting, so it applies to every Bullet world in the process.
    float sleepDelay() const { return PhysicsServer::sleepDelay(); }
    void setSleepDelay(float seconds) { PhysicsServer::setSleepDelay(seconds); }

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

    // Applies pending changes and node moves to the server now (the inputs of a step). Steps
    // and queries do this themselves; needed only to look at Bullet directly.
    void syncTransforms();

    // Pairs of objects whose bounds overlap after the last step: Bullet's broadphase pairs, and
    // the standing objects the probing ones met (for tests and benchmarks).
    int broadphasePairCount() const { return _server->broadphasePairCount(); }
    // Objects whose node the last syncTransforms looked at (for tests and benchmarks): those
    // whose node or an ancestor moved, not the ones that stand.
    size_t lastSyncedCount() const { return _lastSynced; }
    // Objects in the world of standing objects.
    size_t standingCount() const { return _server->standingCount(); }
    // Objects in the world (bodies and static colliders).
    size_t objectCount() const { return _objects.size(); }
    // The Bullet world itself, for tests and benchmarks to look at. Objects added to it directly
    // would be simulated wrongly: its per-step walks cover only what the server put in.
    btDiscreteDynamicsWorld& bulletWorld() { return _server->bulletWorld(); }
    // The scene-free simulation this binds.
    PhysicsServer& server() { return *_server; }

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

    // The current world for a component that comes into it; logs once when there is none.
    static PhysicsWorld* forComponent();

    // --- membership, called by the components ---
    void add(PhysicsBody* body);
    void remove(PhysicsBody* body);
    // Rebuilds the body's shape, flags and filter at the next step or query.
    void markDirty(PhysicsBody* body);
    // The server's records of a body or collider of this world, and their end. The tables map
    // the server's ids back to them.
    BodyId makeBody(PhysicsBody* body, bool rigid, const BodySettings& settings);
    void dropBody(PhysicsBody* body);
    ColliderId makeCollider(Collider* collider);
    void dropCollider(Collider* collider);
    // Chains the object into its node's list of physics objects, and out.
    static void linkToNode(PhysicsBody* body);
    static void unlinkFromNode(PhysicsBody* body);

    // --- outputs ---
    void writeBack();
    void takeEvents();
    void dispatchTriggerEvents();
    std::vector<RaycastHit> resolve(const std::vector<QueryHit>& hits) const;

    std::unique_ptr<PhysicsServer> _server;
    size_t _lastSynced = 0;
    // Scratch of a sync: the moved nodes, a walk below them, the entries to look at (indices
    // into _objects).
    std::vector<Node*> _moved;
    std::vector<Node*> _below;
    std::vector<int> _toCheck;

    // Every object in the world, with its node and what it was last placed from.
    std::vector<Entry> _objects;
    std::vector<PhysicsBody*> _dirty;
    // By the index of their server ids.
    std::vector<PhysicsBody*> _bodyOf;
    std::vector<Collider*> _colliderOf;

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
