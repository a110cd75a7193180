/*
 * Ties the bodies and colliders of the scene to the records of a PhysicsServer, which does the
 * simulating and the queries. Tables indexed by server id lead from a record back to its
 * component, and bodies in the world also hold a slot in one dense list. A fixed step sends moved
 * nodes to the server, simulates, writes poses back to the nodes and then calls the trigger
 * callbacks. Queries send the moves first too, so they see the scene as it is now. Callbacks come
 * last because they may change the scene, run queries or step again.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>

#include "engine/app/Engine.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

// Changes whenever the node or one of its ancestors changes its local transform or parent: a
// cheap test for "the world pose may have changed" that needs no matrix maths for the
// thousands of objects that stand still.
uint64_t chainKey(const Node* node) {
    // A null node gives 0. The key is multiplied at each level, so the order of the ancestors
    // counts, and the address tells apart two parents with equal versions. Unsigned overflow just
    // wraps.
    uint64_t key = 0;
    for (const Node* n = node; n; n = n->parent())
        key = key * 0x9E3779B97F4A7C15ull + n->transformVersion() * 0xBF58476D1CE4E5B9ull +
              static_cast<uint64_t>(reinterpret_cast<uintptr_t>(n));
    return key;
}

// Grows the table to fit the index and fills the gap with null: index 5 in a table of 2 makes it 6
// long with 2 to 4 empty. Walks over the tables must therefore skip null.
template <class T>
void putAt(std::vector<T*>& table, uint32_t index, T* value) {
    if (index >= table.size()) table.resize(index + 1, nullptr);
    table[index] = value;
}

} // namespace

PhysicsWorld::PhysicsWorld() : _server(std::make_unique<PhysicsServer>()) {}

// Detaches everything in two passes: first the bodies in the world, then all that have a server
// record, which includes bodies outside the world at the moment. The server goes last, once no
// component holds an id into it.
PhysicsWorld::~PhysicsWorld() {
    // Otherwise current() would go on returning the destroyed world from its cache.
    if (_currentWorld == this) {
        _currentWorld = nullptr;
        _currentEngine = nullptr;
    }
    // The components that outlive the world find themselves out of it, with no server records.
    for (Entry& e : _objects) {
        PhysicsBody* body = e.body;
        unlinkFromNode(body);
        body->_world = nullptr;
        body->_entry = -1;
        body->_dirty = false;
    }
    _objects.clear();
    for (PhysicsBody* body : _bodyOf) {
        if (!body) continue;
        // The joint ids belong to the server about to be freed, so they are cleared along with the
        // body's own.
        for (HingeJoint* j : body->_joints) j->_joint = {};
        body->_home = nullptr;
        body->_id = {};
    }
    for (Collider* collider : _colliderOf) {
        if (!collider) continue;
        collider->_home = nullptr;
        collider->_id = {};
    }
    _server.reset();
}

// Caches the lookup for the current engine; null when there is no engine or it has no
// PhysicsWorld.
PhysicsWorld* PhysicsWorld::current() {
    Engine* engine = Engine::current();
    if (!engine) return nullptr;
    // A missing world is not remembered: while _currentWorld is null each call asks the engine
    // again, so a world installed later is found.
    if (engine != _currentEngine || !_currentWorld) {
        _currentEngine = engine;
        _currentWorld = engine->system<PhysicsWorld>();
    }
    return _currentWorld;
}

// As current(), but logs an error the first time there is no world. The flag is static, so later
// failures return null silently.
PhysicsWorld* PhysicsWorld::forComponent() {
    PhysicsWorld* world = current();
    static bool reported = false;
    if (!world && !reported) {
        reported = true;
        Log::error(
            "physics: the engine has no PhysicsWorld, colliders and bodies stay out of the simulation "
            "(add one with PhysicsWorld::install before building scenes)");
    }
    return world;
}

// Can be called again: an engine that already has a PhysicsWorld keeps it.
PhysicsWorld& PhysicsWorld::install(Engine& engine) {
    if (PhysicsWorld* existing = engine.system<PhysicsWorld>()) return *existing;
    return *engine.addSystem(std::make_unique<PhysicsWorld>());
}

// Puts the body at the head of its node's list, which runs through _nextOnNode. syncTransforms
// finds the bodies of a moved node by this list.
void PhysicsWorld::linkToNode(PhysicsBody* body) {
    Node* node = body->node();
    body->_nextOnNode = node->physicsBodies();
    node->setPhysicsBodies(body);
}

void PhysicsWorld::unlinkFromNode(PhysicsBody* body) {
    Node* node = body->node();
    if (node->physicsBodies() == body) {
        node->setPhysicsBodies(body->_nextOnNode);
    } else {
        // The list is singly linked, so the body before this one has to be searched for.
        for (PhysicsBody* b = node->physicsBodies(); b; b = b->_nextOnNode)
            if (b->_nextOnNode == body) {
                b->_nextOnNode = body->_nextOnNode;
                break;
            }
    }
    body->_nextOnNode = nullptr;
}

// --- the server's records ---------------------------------------------------------------------

BodyId PhysicsWorld::makeBody(PhysicsBody* body, bool rigid, const BodySettings& settings) {
    const BodyId id = _server->createBody(rigid, settings);
    // Lets writeBack go from a pose to its body with one lookup.
    putAt(_bodyOf, id.index(), body);
    return id;
}

void PhysicsWorld::dropBody(PhysicsBody* body) {
    _server->destroyBody(body->_id);
    _bodyOf[body->_id.index()] = nullptr;
}

ColliderId PhysicsWorld::makeCollider(Collider* collider) {
    const ColliderId id = _server->createCollider(collider->def());
    putAt(_colliderOf, id.index(), collider);
    return id;
}

void PhysicsWorld::dropCollider(Collider* collider) {
    _server->destroyCollider(collider->_id);
    // The slot is cleared while _id still holds its index; the id is reset only afterwards.
    _colliderOf[collider->_id.index()] = nullptr;
    collider->_home = nullptr;
    collider->_id = {};
}

// --- membership -------------------------------------------------------------------------------

void PhysicsWorld::add(PhysicsBody* body) {
    if (body->_world == this) return;
    body->makeHome(*this);
    body->_world = this;
    // The pose goes in before addBody, so the body enters the simulation where its node is.
    _server->setPose(body->_id, body->nodePose());
    _server->addBody(body->_id);
    body->_entry = static_cast<int>(_objects.size());
    // The zeros are placeholders; record fills in the real versions and keys at once.
    _objects.push_back({body->node(), nullptr, 0, 0, body});
    record(_objects.back());
    linkToNode(body);
}

void PhysicsWorld::remove(PhysicsBody* body) {
    if (body->_world != this) return;
    _server->removeBody(body->_id);
    const size_t index = static_cast<size_t>(body->_entry);
    // The last entry fills the gap, so removal moves no others: taking slot 1 out of 4 puts entry
    // 3 there, and its body must learn the new index.
    if (index + 1 != _objects.size()) {
        _objects[index] = _objects.back();
        _objects[index].body->_entry = static_cast<int>(index);
    }
    _objects.pop_back();
    body->_entry = -1;
    unlinkFromNode(body);
    // A body left in _dirty would reach syncTransforms with an _entry of -1 and index outside
    // _objects.
    if (body->_dirty) {
        std::erase(_dirty, body);
        body->_dirty = false;
    }
    body->_world = nullptr;
}

// Queues the body to be rebuilt at the next sync. The flag keeps it in the list once; a body
// outside this world is ignored, as add sends its pose anyway.
void PhysicsWorld::markDirty(PhysicsBody* body) {
    if (body->_world != this || body->_dirty) return;
    body->_dirty = true;
    _dirty.push_back(body);
}

// --- inputs -----------------------------------------------------------------------------------

void PhysicsWorld::record(Entry& entry) {
    // Remembers the state the server was last given. The parent chain has its own key, so that
    // siblings can share one walk up the tree.
    entry.version = entry.node->transformVersion();
    entry.parent = entry.node->parent();
    entry.parentKey = chainKey(entry.parent);
}

// Brings the server up to date with the scene: rebuilds dirty bodies, then finds and moves those
// whose nodes moved. Both the step and the queries start with it.
void PhysicsWorld::syncTransforms() {
    // Bodies whose shape, flags or filter changed are made afresh where their node is now.
    for (PhysicsBody* body : _dirty) {
        body->_dirty = false;
        _server->setPose(body->_id, body->nodePose());
        _server->rebuild(body->_id);
        // With the state recorded, the check below passes over this body even if its node is also
        // among the moved ones.
        record(_objects[static_cast<size_t>(body->_entry)]);
    }
    _dirty.clear();

    // Only the objects whose node or an ancestor moved: their nodes said so. They are placed
    // in the order of the list of objects, as a walk over all of them would.
    _toCheck.clear();
    if (!_objects.empty()) {
        // Only the world of the first object's node is asked, so the bodies here are expected to
        // share one scene world.
        _objects.front().node->world().takeMovedNodes(_moved);
        for (Node* moved : _moved) {
            _below.clear();
            _below.push_back(moved);
            // Walks down from the moved node with a stack of its own, since a moved parent carries
            // the bodies below it along. Branches without physics are not entered.
            while (!_below.empty()) {
                Node* n = _below.back();
                _below.pop_back();
                for (PhysicsBody* b = n->physicsBodies(); b; b = b->_nextOnNode)
                    if (b->_world == this) _toCheck.push_back(b->_entry);
                if (!n->hasPhysicsBelow()) continue;
                for (size_t i = 0; i < n->childCount(); ++i) {
                    Node* child = n->child(i);
                    if (child->physicsBodies() || child->hasPhysicsBelow()) _below.push_back(child);
                }
            }
        }
        _moved.clear();
        std::sort(_toCheck.begin(), _toCheck.end());
        // A body is reached twice when both its node and an ancestor moved; sorting has put such
        // duplicates side by side.
        _toCheck.erase(std::unique(_toCheck.begin(), _toCheck.end()), _toCheck.end());
    }
    // Counts the bodies looked at, including those the check below finds unchanged.
    _lastSynced = _toCheck.size();
    // Null and 0 are a matching pair, because chainKey gives 0 for null: nodes without a parent
    // need no walk.
    const Node* lastParent = nullptr;
    uint64_t lastParentKey = 0;
    for (int index : _toCheck) {
        Entry& e = _objects[static_cast<size_t>(index)];
        // A changed version of the node itself is enough to send the pose; the parent chain is
        // compared only when that version is the same.
        if (e.node->transformVersion() == e.version) {
            // Siblings sit next to each other in the list: one chain walk serves them all.
            if (e.parent != lastParent) {
                lastParent = e.parent;
                lastParentKey = chainKey(e.parent);
            }
            if (lastParentKey == e.parentKey) continue;
        }
        record(e);
        _server->moveBody(e.body->_id, e.body->nodePose());
    }

    // Comes after all the moves, so that joints are built from the final poses and the dynamic
    // bodies are put in order before the step.
    _server->applyInputs();
}

// --- the step and its outputs -------------------------------------------------------------------

void PhysicsWorld::fixedStep(float fixedDeltaTime) {
    syncTransforms();
    // The one call that touches neither the scene nor this binding (PhysicsServer::simulate).
    _server->simulate(fixedDeltaTime);
    // Before the events, so that callbacks find the nodes where this step left them.
    writeBack();
    takeEvents();
    dispatchTriggerEvents();
}

// The server lists only dynamic bodies that are still active, so nodes of sleeping bodies are left
// alone.
void PhysicsWorld::writeBack() {
    for (const BodyPoseOut& pose : _server->poses()) {
        PhysicsBody* body = _bodyOf[pose.body.index()];
        Node* node = body->node();
        node->setPosition(pose.position);
        node->setRotation(pose.rotation);
        // Writing the node changes its version. Recorded here, the change is not taken for a move
        // at the next sync, which would wake the body and rebuild its joints.
        record(_objects[static_cast<size_t>(body->_entry)]);
    }
}

void PhysicsWorld::takeEvents() {
    _events.clear();
    for (const TriggerEvent& e : _server->events()) {
        Collider* a = _colliderOf[e.a.index()];
        Collider* b = _colliderOf[e.b.index()];
        // A collider being destroyed has left as far as events go.
        if (a->isDestroying() || b->isDestroying()) continue;
        // The generations are kept to tell later whether a collider has changed since the event
        // was taken.
        _events.push_back({a, b, a->_generation, b->_generation, e.enter});
    }
}

// Tells each side of an event about the other, through every component on that side's node.
void PhysicsWorld::dispatchTriggerEvents() {
    if (_events.empty()) return;
    // The callbacks may hide, destroy, switch or add colliders, and run queries or even steps:
    // work on our own copy, and check before every call that both colliders are still where
    // the event saw them.
    std::vector<Event> events = std::move(_events);
    // A moved-from vector need not be empty, so it is cleared explicitly.
    _events.clear();
    auto stillThere = [](const Event& e) {
        Collider* a = e.a.get();
        Collider* b = e.b.get();
        return a && b && a->_generation == e.generationA && b->_generation == e.generationB && a->inWorld() &&
               b->inWorld() && !a->isDestroying() && !b->isDestroying();
    };
    // A snapshot as handles: a callback may add or remove components on the node, which would
    // upset a walk by index.
    std::vector<Handle<Component>> components;
    for (const Event& e : events) {
        for (int side = 0; side < 2; ++side) {
            if (!stillThere(e)) break;
            Collider* self = side == 0 ? e.a.get() : e.b.get();
            Collider* other = side == 0 ? e.b.get() : e.a.get();
            Node* node = self->node();
            components.clear();
            for (size_t i = 0; i < node->componentCount(); ++i) components.emplace_back(node->component(i));
            for (const Handle<Component>& h : components) {
                Component* c = h.get();
                if (!c || c->isDestroying()) continue;
                // Checked again for each component, since the callback just before may have
                // removed one of the two colliders.
                if (!stillThere(e)) break;
                if (e.enter)
                    c->onTriggerEnter(*other);
                else
                    c->onTriggerExit(*other);
            }
        }
    }
}

// --- queries ------------------------------------------------------------------------------------

std::vector<RaycastHit> PhysicsWorld::resolve(const std::vector<QueryHit>& hits) const {
    // Keeps the server's order, nearest first, and leaves out colliders that are being destroyed.
    std::vector<RaycastHit> result;
    result.reserve(hits.size());
    for (const QueryHit& h : hits) {
        Collider* collider = _colliderOf[h.collider.index()];
        if (collider->isDestroying()) continue;
        result.push_back({collider, h.point, h.normal, h.distance});
    }
    return result;
}

std::vector<RaycastHit> PhysicsWorld::raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                              LayerMask layers) {
    // Moves made since the last step must reach the server first, or the ray would meet objects
    // where they used to be.
    syncTransforms();
    return resolve(_server->raycast(origin, direction, maxDistance, layers));
}

std::vector<RaycastHit> PhysicsWorld::boxSweep(const glm::vec3& center, const glm::vec3& halfExtents,
                                               const glm::quat& rotation, const glm::vec3& direction, float maxDistance,
                                               LayerMask layers) {
    syncTransforms();
    return resolve(_server->boxSweep(center, halfExtents, rotation, direction, maxDistance, layers));
}

} // namespace engine
