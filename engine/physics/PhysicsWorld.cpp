#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include "engine/app/Engine.h"
#include "engine/log/Log.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Node.h"
#include "engine/time/Time.h"

namespace engine {

namespace {

constexpr bool matrixIsSymmetric() {
    for (int a = 0; a < PHYSICS_LAYER_COUNT; ++a)
        for (int b = 0; b < PHYSICS_LAYER_COUNT; ++b)
            if (physics_filter::meets(PhysicsLayer(a), PhysicsLayer(b)) !=
                physics_filter::meets(PhysicsLayer(b), PhysicsLayer(a)))
                return false;
    return true;
}
static_assert(matrixIsSymmetric(), "the layer matrix must be symmetric");

// Changes whenever the node or one of its ancestors changes its local transform or parent: a
// cheap test for "the world pose may have changed" that needs no matrix maths for the
// thousands of objects that stand still.
uint64_t chainKey(const Node* node) {
    uint64_t key = 0;
    for (const Node* n = node; n; n = n->parent())
        key = key * 0x9E3779B97F4A7C15ull + n->transformVersion() * 0xBF58476D1CE4E5B9ull +
              static_cast<uint64_t>(reinterpret_cast<uintptr_t>(n));
    return key;
}

int depthOf(const Node* node) {
    int depth = 0;
    for (const Node* n = node->parent(); n; n = n->parent()) ++depth;
    return depth;
}

glm::vec3 worldNormal(const btCollisionObject* object, const btVector3& normal, bool inWorldSpace) {
    const btVector3 n = inWorldSpace ? normal : object->getWorldTransform().getBasis() * normal;
    return toGlm(n);
}

// One raw hit of a query, before it is turned into a collider.
struct RawHit {
    const btCollisionObject* object;
    int childIndex;
    float distance;
    glm::vec3 point;
    glm::vec3 normal;
};

struct AllRayHits : btCollisionWorld::RayResultCallback {
    btVector3 from, to;
    float length = 0;
    std::vector<RawHit> hits;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        const btVector3 point = from.lerp(to, r.m_hitFraction);
        hits.push_back({r.m_collisionObject, child, r.m_hitFraction * length, toGlm(point),
                        worldNormal(r.m_collisionObject, r.m_hitNormalLocal, normalInWorldSpace)});
        // Not lowering the closest fraction keeps Bullet reporting everything along the ray.
        return m_closestHitFraction;
    }
};

struct AllSweepHits : btCollisionWorld::ConvexResultCallback {
    float length = 0;
    std::vector<RawHit> hits;
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        hits.push_back({r.m_hitCollisionObject, child, r.m_hitFraction * length, toGlm(r.m_hitPointLocal),
                        worldNormal(r.m_hitCollisionObject, r.m_hitNormalLocal, normalInWorldSpace)});
        return m_closestHitFraction;
    }
};

// Everything a box overlaps where it stands: a convex sweep misses some of the objects it
// starts inside of.
struct StartOverlaps : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* probe = nullptr;
    std::vector<RawHit> hits;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        if (cp.getDistance() >= 0) return 0;
        const bool otherIsB = w0->getCollisionObject() == probe;
        const btCollisionObject* other = otherIsB ? w1->getCollisionObject() : w0->getCollisionObject();
        // m_normalWorldOnB points from B towards A.
        const btVector3 normal = otherIsB ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        const btVector3 point = otherIsB ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA();
        hits.push_back({other, otherIsB ? index1 : index0, 0.0f, toGlm(point), toGlm(normal)});
        return 0;
    }
};

std::vector<RaycastHit> resolveHits(std::vector<RawHit>& raw, LayerMask layers) {
    std::vector<RaycastHit> hits;
    hits.reserve(raw.size());
    for (const RawHit& h : raw) {
        auto* body = static_cast<PhysicsBody*>(h.object->getUserPointer());
        Collider* collider = body ? body->colliderAt(h.childIndex) : nullptr;
        if (!collider || collider->isDestroying()) continue;
        if (!(layers & layerBit(collider->layer()))) continue;
        hits.push_back({collider, h.point, h.normal, h.distance});
    }
    // One hit per collider, the nearest; ties in creation order.
    std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
        if (a.collider != b.collider) return a.collider < b.collider;
        return a.distance < b.distance;
    });
    hits.erase(std::unique(hits.begin(), hits.end(),
                           [](const RaycastHit& a, const RaycastHit& b) { return a.collider == b.collider; }),
               hits.end());
    std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        return a.collider->serial() < b.collider->serial();
    });
    return hits;
}

// The standing world's dispatcher makes contacts between any two objects its filter lets
// through, asleep or not: that world is never stepped, so "asleep" says nothing there, and a
// probe that rests in a standing box must go on overlapping it.
class StandingDispatcher final : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject*, const btCollisionObject*) override { return true; }
};

// The penetrating contact points between a probe and the standing objects its bounds overlap,
// made by the same collision algorithms (and so the same points) as Bullet's contacts in a
// step, afresh each time.
struct StandingOverlaps final : btBroadphaseAabbCallback {
    struct Hit {
        const btCollisionObject* other;
        int indexProbe;
        int indexOther;
    };
    // Records the points of one probe-object pair; btManifoldResult knows which child each is on.
    struct Points final : btManifoldResult {
        std::vector<Hit>* hits = nullptr;
        Points(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b) : btManifoldResult(a, b) {}
        void addContactPoint(const btVector3&, const btVector3&, btScalar depth) override {
            if (depth < 0) hits->push_back({m_body1Wrap->getCollisionObject(), m_index0, m_index1});
        }
    };

    btCollisionObject* probe = nullptr;
    btDispatcher* dispatcher = nullptr;
    int group = 0;
    int mask = 0;
    int candidates = 0;
    std::vector<Hit> hits;

    bool process(const btBroadphaseProxy* proxy) override {
        // Bullet's broadphase filter, the one the main world's pairs pass.
        if (!(proxy->m_collisionFilterGroup & mask) || !(group & proxy->m_collisionFilterMask)) return true;
        auto* other = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (other == probe) return true;
        ++candidates;
        btCollisionObjectWrapper a(nullptr, probe->getCollisionShape(), probe, probe->getWorldTransform(), -1, -1);
        btCollisionObjectWrapper b(nullptr, other->getCollisionShape(), other, other->getWorldTransform(), -1, -1);
        btCollisionAlgorithm* algorithm = dispatcher->findAlgorithm(&a, &b, nullptr, BT_CONTACT_POINT_ALGORITHMS);
        if (!algorithm) return true;
        Points points(&a, &b);
        points.hits = &hits;
        btDispatcherInfo info;
        algorithm->processCollision(&a, &b, info, &points);
        algorithm->~btCollisionAlgorithm();
        dispatcher->freeCollisionAlgorithm(algorithm);
        return true;
    }
};

} // namespace

PhysicsWorld::PhysicsWorld()
    : _configuration(std::make_unique<btDefaultCollisionConfiguration>()),
      _dispatcher(std::make_unique<btCollisionDispatcher>(_configuration.get())),
      _broadphase(std::make_unique<btDbvtBroadphase>()), _solver(std::make_unique<btSequentialImpulseConstraintSolver>()),
      _world(std::make_unique<BulletWorld>(_dispatcher.get(), _broadphase.get(), _solver.get(), _configuration.get(),
                                           _dynamic, _awake)),
      _standingDispatcher(std::make_unique<StandingDispatcher>(_configuration.get())),
      _standingBroadphase(std::make_unique<btDbvtBroadphase>()),
      _standing(
          std::make_unique<btCollisionWorld>(_standingDispatcher.get(), _standingBroadphase.get(), _configuration.get())) {
    // Nothing in the standing world pairs with anything there, and it is never stepped: its
    // broadphase need not look for pairs when objects come in or move (it would walk their
    // neighbours each time), only keep its tree for lookups.
    static_cast<btDbvtBroadphase*>(_standingBroadphase.get())->m_deferedcollide = true;
    _world->setGravity(toBullet(_gravity));
    // Only objects that are awake or were moved get their bounds recomputed.
    _world->setForceUpdateAllAabbs(false);
    setSleepDelay(1.0f);
}

PhysicsWorld::~PhysicsWorld() {
    if (_currentWorld == this) {
        _currentWorld = nullptr;
        _currentEngine = nullptr;
    }
    // Every constraint, then every object, leaves the Bullet world before anything is freed;
    // the components that outlive the world find themselves out of it.
    for (HingeJoint* j : _heldJoints) {
        _world->removeConstraint(j->_constraint.get());
        j->_constraint.reset();
    }
    for (HingeJoint* j : _heldJoints) j->_world = nullptr;
    for (HingeJoint* j : _dirtyJoints) j->_world = nullptr;
    _heldJoints.clear();
    _dirtyJoints.clear();
    for (Entry& e : _objects) {
        PhysicsBody* body = e.body;
        if (body->_inStanding)
            _standing->removeCollisionObject(body->object());
        else if (btRigidBody* rb = body->rigid())
            _world->removeRigidBody(rb);
        else
            _world->removeCollisionObject(body->object());
        unlinkFromNode(body);
        body->_probeEntry = -1;
        body->_world = nullptr;
        body->_entry = -1;
        body->_dirty = false;
        body->_awake = false;
    }
    _objects.clear();
    _probes.clear();
    for (PhysicsBody* body : _parked) {
        if (body->_inStanding)
            _standing->removeCollisionObject(body->object());
        else if (btRigidBody* rb = body->rigid())
            _world->removeRigidBody(rb);
        else
            _world->removeCollisionObject(body->object());
        body->_parkedIn = nullptr;
        body->_parkedEntry = -1;
    }
    _parked.clear();
}

PhysicsWorld* PhysicsWorld::current() {
    Engine* engine = Engine::current();
    if (!engine) return nullptr;
    if (engine != _currentEngine || !_currentWorld) {
        _currentEngine = engine;
        _currentWorld = engine->system<PhysicsWorld>();
    }
    return _currentWorld;
}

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

PhysicsWorld& PhysicsWorld::install(Engine& engine) {
    if (PhysicsWorld* existing = engine.system<PhysicsWorld>()) return *existing;
    return *engine.addSystem(std::make_unique<PhysicsWorld>());
}

void PhysicsWorld::setGravity(const glm::vec3& gravity) {
    _gravity = gravity;
    _world->setGravity(toBullet(gravity));
    // Bullet updates only the awake bodies; sleeping ones must feel it when they wake.
    for (Entry& e : _objects) e.body->applyGravity(gravity);
}

float PhysicsWorld::sleepDelay() const { return gDeactivationTime; }

void PhysicsWorld::setSleepDelay(float seconds) { gDeactivationTime = std::max(seconds, 0.0f); }

btDiscreteDynamicsWorld& PhysicsWorld::bulletWorld() { return *_world; }

int PhysicsWorld::broadphasePairCount() const {
    return _broadphase->getOverlappingPairCache()->getNumOverlappingPairs() + _standingCandidates;
}

size_t PhysicsWorld::standingCount() const { return static_cast<size_t>(_standing->getNumCollisionObjects()); }

bool PhysicsWorld::belongsStanding(const PhysicsBody* body) {
    if (body->kind() == PhysicsBody::Kind::Dynamic || !body->allTriggers()) return false;
    for (const Collider* c : body->colliders())
        if (c->layer() != PhysicsLayer::StandingBox) return false;
    return true;
}

bool PhysicsWorld::probesStanding(const PhysicsBody* body) {
    const int standing = physics_filter::group(PhysicsLayer::StandingBox, false) |
                         physics_filter::group(PhysicsLayer::StandingBox, true);
    return (body->mask() & standing) != 0;
}

btCollisionWorld& PhysicsWorld::bulletOf(const PhysicsBody* body) {
    return body->_inStanding ? *_standing : static_cast<btCollisionWorld&>(*_world);
}

btBroadphaseInterface& PhysicsWorld::broadphaseOf(const PhysicsBody* body) {
    return body->_inStanding ? *_standingBroadphase : *_broadphase;
}

btDispatcher& PhysicsWorld::dispatcherOf(const PhysicsBody* body) {
    return body->_inStanding ? static_cast<btDispatcher&>(*_standingDispatcher) : *_dispatcher;
}

void PhysicsWorld::addProbe(PhysicsBody* body) {
    if (body->_probeEntry >= 0) return;
    body->_probeEntry = static_cast<int>(_probes.size());
    _probes.push_back(body);
}

void PhysicsWorld::removeProbe(PhysicsBody* body) {
    if (body->_probeEntry < 0) return;
    const size_t index = static_cast<size_t>(body->_probeEntry);
    if (index + 1 != _probes.size()) {
        _probes[index] = _probes.back();
        _probes[index]->_probeEntry = static_cast<int>(index);
    }
    _probes.pop_back();
    body->_probeEntry = -1;
}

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
        for (PhysicsBody* b = node->physicsBodies(); b; b = b->_nextOnNode)
            if (b->_nextOnNode == body) {
                b->_nextOnNode = body->_nextOnNode;
                break;
            }
    }
    body->_nextOnNode = nullptr;
}

// --- membership ---------------------------------------------------------------------------

void PhysicsWorld::add(PhysicsBody* body) {
    if (body->_world == this) return;
    body->_world = this;
    insertIntoBullet(body);
    body->_entry = static_cast<int>(_objects.size());
    _objects.push_back({body->node(), nullptr, 0, 0, body});
    record(_objects.back());
    linkToNode(body);
    if (body->kind() == PhysicsBody::Kind::Dynamic) {
        _dynamicOrderDirty = true;
        _dynamicCandidates.push_back(body);
    }
    for (HingeJoint* j : body->joints()) markJointDirty(j);
}

void PhysicsWorld::remove(PhysicsBody* body) {
    if (body->_world != this) return;
    if (body->_bulletStatic)
        park(body);
    else
        removeFromBullet(body);
    const size_t index = static_cast<size_t>(body->_entry);
    if (index + 1 != _objects.size()) {
        _objects[index] = _objects.back();
        _objects[index].body->_entry = static_cast<int>(index);
    }
    _objects.pop_back();
    body->_entry = -1;
    unlinkFromNode(body);
    if (body->_dirty) {
        std::erase(_dirty, body);
        body->_dirty = false;
    }
    if (body->_awake) {
        std::erase(_awake, body);
        body->_awake = false;
    }
    if (std::find(_dynamic.begin(), _dynamic.end(), body) != _dynamic.end()) {
        std::erase(_dynamic, body);
        _dynamicOrderDirty = true;
    }
    std::erase(_dynamicCandidates, body);
    body->_world = nullptr;
}

void PhysicsWorld::markDirty(PhysicsBody* body) {
    if (body->_world != this || body->_dirty) return;
    body->_dirty = true;
    _dirty.push_back(body);
}

int64_t PhysicsWorld::idleSteps() const {
    return std::max<int64_t>(1, static_cast<int64_t>(std::ceil(sleepDelay() / Time::fixedDeltaTime)));
}

void PhysicsWorld::keepAwake(PhysicsBody* body, int64_t steps) {
    body->object()->activate(true);
    body->_sleepAtStep = std::max(body->_sleepAtStep, _stepCount + steps);
    if (!body->_awake) {
        body->_awake = true;
        _awake.push_back(body);
    }
}

void PhysicsWorld::sleepNow(PhysicsBody* body) {
    if (body->_awake) {
        std::erase(_awake, body);
        body->_awake = false;
    }
    body->_sleepAtStep = 0;
    body->object()->setActivationState(ISLAND_SLEEPING);
}

void PhysicsWorld::markJointDirty(HingeJoint* joint) {
    if (joint->_world && joint->_world != this) joint->_world->dropJoint(joint);
    joint->_world = this;
    if (std::find(_dirtyJoints.begin(), _dirtyJoints.end(), joint) == _dirtyJoints.end()) _dirtyJoints.push_back(joint);
}

void PhysicsWorld::dropJoint(HingeJoint* joint) {
    if (joint->_constraint) {
        auto held = std::find(_heldJoints.begin(), _heldJoints.end(), joint);
        if (held != _heldJoints.end()) {
            _world->removeConstraint(joint->_constraint.get());
            _heldJoints.erase(held);
        }
        joint->_constraint.reset();
    }
    std::erase(_dirtyJoints, joint);
    joint->_world = nullptr;
}

void PhysicsWorld::forgetPairs(Collider* collider) {
    std::erase_if(_pairs, [collider](const Pair& p) { return p.a == collider || p.b == collider; });
}

// --- Bullet membership ----------------------------------------------------------------------

void PhysicsWorld::insertIntoBullet(PhysicsBody* body) {
    if (body->_parkedIn && body->_parkedIn != this) body->_parkedIn->unpark(body);
    body->rebuild();
    btCollisionObject* object = body->object();
    btRigidBody* rb = body->rigid();
    const bool dynamic = body->kind() == PhysicsBody::Kind::Dynamic;
    const bool standing = belongsStanding(body);
    bool resumed = false;
    if (body->_parkedIn == this) {
        // A body that became dynamic while out must be in Bullet's list of moving bodies; one
        // that stopped or started standing goes to the other world.
        if (dynamic || standing != body->_inStanding) {
            unpark(body);
        } else {
            resumeParked(body);
            switchOn(body);
            resumed = true;
        }
    }
    if (!resumed) {
        body->_inStanding = standing;
        if (standing) {
            _standing->addCollisionObject(object, body->group(), body->mask());
        } else if (rb) {
            _world->addRigidBody(rb, body->group(), body->mask());
        } else {
            _world->addCollisionObject(object, body->group(), body->mask());
        }
        body->_bulletStatic = object->isStaticObject();
    }
    if (!body->_inStanding && probesStanding(body)) addProbe(body);
    if (rb) body->applyGravity(_gravity);
    if (dynamic) {
        rb->activate(true);
        return;
    }
    // Never in an island (see BulletWorld), also after having been dynamic.
    object->setIslandTag(-1);
    object->setCompanionId(-1);
    // Static objects and kinematic bodies sleep (Bullet then neither recomputes their bounds nor
    // pairs them with other sleepers), except for the next step: a newcomer has to meet what
    // it overlaps once, after which the contacts are kept while both sleep.
    keepAwake(body, 1);
}

void PhysicsWorld::park(PhysicsBody* body) {
    releaseFromBullet(body);
    removeProbe(body);
    btCollisionObject* object = body->object();
    btBroadphaseProxy* proxy = object->getBroadphaseHandle();
    proxy->m_collisionFilterGroup = 0;
    proxy->m_collisionFilterMask = 0;
    // Its pairs go, and with them their contacts: the filter keeps new ones from being made.
    btOverlappingPairCache* pairs = broadphaseOf(body).getOverlappingPairCache();
    if (pairs->getNumOverlappingPairs() > 0) pairs->removeOverlappingPairsContainingProxy(proxy, &dispatcherOf(body));
    object->setActivationState(ISLAND_SLEEPING);
    body->_parkedIn = this;
    body->_parkedEntry = static_cast<int>(_parked.size());
    _parked.push_back(body);
}

void PhysicsWorld::unpark(PhysicsBody* body) {
    resumeParked(body);
    if (body->_inStanding)
        _standing->removeCollisionObject(body->object());
    else if (btRigidBody* rb = body->rigid())
        _world->removeRigidBody(rb);
    else
        _world->removeCollisionObject(body->object());
    body->_inStanding = false;
}

void PhysicsWorld::resumeParked(PhysicsBody* body) {
    const size_t index = static_cast<size_t>(body->_parkedEntry);
    if (index + 1 != _parked.size()) {
        _parked[index] = _parked.back();
        _parked[index]->_parkedEntry = static_cast<int>(index);
    }
    _parked.pop_back();
    body->_parkedIn = nullptr;
    body->_parkedEntry = -1;
}

void PhysicsWorld::switchOn(PhysicsBody* body) {
    btCollisionObject* object = body->object();
    btBroadphaseProxy* proxy = object->getBroadphaseHandle();
    proxy->m_collisionFilterGroup = body->group();
    proxy->m_collisionFilterMask = body->mask();
    // Pose and shape may have changed while it was out. Bullet's broadphase looks for pairs of
    // an object only when it comes in or moves out of its tree leaf (or out of the tree of
    // objects that stand still); when it did neither, the pairs it has where it stands are made
    // here.
    if (body->_inStanding) {
        // Nothing there keeps pairs: the probes look standing objects up where they are.
        _standing->updateSingleAabb(object);
        return;
    }
    auto* leaf = static_cast<btDbvtProxy*>(proxy);
    const bool wasStill = leaf->stage == btDbvtBroadphase::STAGECOUNT;
    const btDbvtVolume before = leaf->leaf->volume;
    _world->updateSingleAabb(object);
    const btDbvtVolume& after = leaf->leaf->volume;
    if (wasStill || !(before.Mins() == after.Mins() && before.Maxs() == after.Maxs())) return;
    struct Pairing final : btBroadphaseAabbCallback {
        btBroadphaseProxy* self;
        btOverlappingPairCache* cache;
        bool process(const btBroadphaseProxy* other) override {
            if (other != self) cache->addOverlappingPair(self, const_cast<btBroadphaseProxy*>(other));
            return true;
        }
    } pairing;
    pairing.self = proxy;
    pairing.cache = _broadphase->getOverlappingPairCache();
    _broadphase->aabbTest(proxy->m_aabbMin, proxy->m_aabbMax, pairing);
}

void PhysicsWorld::releaseFromBullet(PhysicsBody* body) {
    // Constraints go before their body; they take hold again once it is back.
    for (HingeJoint* j : body->joints()) {
        if (j->_constraint) {
            dropJoint(j);
            markJointDirty(j);
        }
    }
    btCollisionObject* object = body->object();
    if (object->hasContactResponse()) {
        // Whatever rests on it must notice that it is gone: Bullet would leave it asleep in the air.
        const int manifolds = _dispatcher->getNumManifolds();
        for (int i = 0; i < manifolds; ++i) {
            btPersistentManifold* m = _dispatcher->getManifoldByIndexInternal(i);
            if (m->getNumContacts() == 0) continue;
            if (m->getBody0() == object) const_cast<btCollisionObject*>(m->getBody1())->activate();
            if (m->getBody1() == object) const_cast<btCollisionObject*>(m->getBody0())->activate();
        }
    }
}

void PhysicsWorld::removeFromBullet(PhysicsBody* body) {
    releaseFromBullet(body);
    removeProbe(body);
    btCollisionObject* object = body->object();
    if (body->_inStanding)
        _standing->removeCollisionObject(object);
    else if (btRigidBody* rb = body->rigid())
        _world->removeRigidBody(rb);
    else
        _world->removeCollisionObject(object);
    body->_inStanding = false;
}

// --- the step -------------------------------------------------------------------------------

void PhysicsWorld::syncTransforms() {
    // Bodies whose shape, flags or filter changed go out of Bullet and back in, rebuilt.
    for (size_t i = 0; i < _dirty.size(); ++i) {
        PhysicsBody* body = _dirty[i];
        body->_dirty = false;
        removeFromBullet(body);
        insertIntoBullet(body);
        record(_objects[static_cast<size_t>(body->_entry)]);
        for (HingeJoint* j : body->joints()) markJointDirty(j);
        _dynamicOrderDirty = true;
        _dynamicCandidates.push_back(body);
    }
    _dirty.clear();

    // Only the objects whose node or an ancestor moved: their nodes said so. They are placed
    // in the order of the list of objects, as a walk over all of them would.
    _toCheck.clear();
    if (!_objects.empty()) {
        _objects.front().node->world().takeMovedNodes(_moved);
        for (Node* moved : _moved) {
            _below.clear();
            _below.push_back(moved);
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
        _toCheck.erase(std::unique(_toCheck.begin(), _toCheck.end()), _toCheck.end());
    }
    _lastSynced = _toCheck.size();
    const Node* lastParent = nullptr;
    uint64_t lastParentKey = 0;
    for (int index : _toCheck) {
        Entry& e = _objects[static_cast<size_t>(index)];
        if (e.node->transformVersion() == e.version) {
            // Siblings sit next to each other in the list: one chain walk serves them all.
            if (e.parent != lastParent) {
                lastParent = e.parent;
                lastParentKey = chainKey(e.parent);
            }
            if (lastParentKey == e.parentKey) continue;
        }
        record(e);
        pushPose(e);
    }

    applyJoints();

    if (_dynamicOrderDirty) {
        _dynamicOrderDirty = false;
        // The dynamic bodies there were and the ones that may have become dynamic since, not a
        // walk over every object. Parents first, so that a body under another body's node is
        // written after its parent; then in the order of the list of objects (the order also
        // numbers Bullet's islands, so it must not depend on how the list was come by).
        std::vector<std::pair<std::pair<int, int>, PhysicsBody*>> keyed;
        keyed.reserve(_dynamic.size() + _dynamicCandidates.size());
        for (std::vector<PhysicsBody*>* from : {&_dynamic, &_dynamicCandidates})
            for (PhysicsBody* body : *from)
                if (body->_world == this && body->kind() == PhysicsBody::Kind::Dynamic)
                    keyed.push_back({{depthOf(body->node()), body->_entry}, body});
        _dynamicCandidates.clear();
        std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        keyed.erase(
            std::unique(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.second == b.second; }),
            keyed.end());
        _dynamic.clear();
        for (const auto& k : keyed) _dynamic.push_back(k.second);
    }
}

void PhysicsWorld::record(Entry& entry) {
    entry.version = entry.node->transformVersion();
    entry.parent = entry.node->parent();
    entry.parentKey = chainKey(entry.parent);
}

void PhysicsWorld::pushPose(Entry& entry) {
    PhysicsBody* body = entry.body;
    if (entry.node->lossyScale() != body->builtScale()) {
        // A new scale means new shapes: the body goes out and comes back in (keeping its velocity).
        removeFromBullet(body);
        insertIntoBullet(body);
        record(entry);
        if (body->kind() != PhysicsBody::Kind::Dynamic) keepAwake(body, idleSteps());
        for (HingeJoint* j : body->joints()) markJointDirty(j);
        return;
    }
    const btTransform pose = body->nodePose();
    btCollisionObject* object = body->object();
    object->setWorldTransform(pose);
    switch (body->kind()) {
    case PhysicsBody::Kind::Static: keepAwake(body, idleSteps()); break;
    case PhysicsBody::Kind::Kinematic: {
        // A teleport: no velocity from the jump, and awake so that it meets sleeping objects.
        btRigidBody* rb = body->rigid();
        rb->setInterpolationWorldTransform(pose);
        rb->setLinearVelocity(btVector3(0, 0, 0));
        rb->setAngularVelocity(btVector3(0, 0, 0));
        keepAwake(body, idleSteps());
        break;
    }
    case PhysicsBody::Kind::Dynamic: {
        btRigidBody* rb = body->rigid();
        rb->setInterpolationWorldTransform(pose);
        rb->updateInertiaTensor();
        rb->activate(true);
        for (HingeJoint* j : body->joints()) markJointDirty(j);
        break;
    }
    }
    bulletOf(body).updateSingleAabb(object);
}

void PhysicsWorld::applyJoints() {
    if (_dirtyJoints.empty()) return;
    std::vector<HingeJoint*> joints = std::move(_dirtyJoints);
    _dirtyJoints.clear();
    for (HingeJoint* j : joints) holdJoint(j);
}

void PhysicsWorld::holdJoint(HingeJoint* joint) {
    if (joint->_constraint) {
        _world->removeConstraint(joint->_constraint.get());
        std::erase(_heldJoints, joint);
        joint->_constraint.reset();
    }
    Rigidbody* rigidbody = joint->_rigidbody.get();
    if (!joint->_attached || !rigidbody || !joint->isActiveAndEnabled()) {
        joint->_world = nullptr;
        return;
    }
    PhysicsBody* body = rigidbody->_body.get();
    if (body->world() != this || body->kind() != PhysicsBody::Kind::Dynamic) {
        // Idle while kinematic or out of the world; marked again when that changes.
        joint->_world = nullptr;
        return;
    }
    const glm::vec3 scale = body->node()->lossyScale();
    glm::vec3 axis = joint->_axis * scale;
    if (glm::dot(axis, axis) < 1e-12f) axis = glm::vec3(1.0f, 0.0f, 0.0f);
    const btVector3 pivotInBody = toBullet(joint->_anchor * scale);
    btRigidBody* rb = body->rigid();
    // Bullet's one-body hinge takes the world side of the joint from the body's pose now.
    joint->_constraint = std::make_unique<btHingeConstraint>(*rb, pivotInBody, toBullet(glm::normalize(axis)));
    _world->addConstraint(joint->_constraint.get(), true);
    _heldJoints.push_back(joint);
    joint->_world = this;
    joint->_worldPivot = toGlm(rb->getCenterOfMassTransform() * pivotInBody);
}

void PhysicsWorld::fixedStep(float fixedDeltaTime) {
    syncTransforms();
    // Where Bullet's contacts of this step are made: before it moves anything.
    findStandingPairs();
    _world->stepSimulation(fixedDeltaTime, 0, fixedDeltaTime);
    ++_stepCount;
    writeBack();
    sleepIdleObjects();
    findTriggerPairs();
    dispatchTriggerEvents();
}

void PhysicsWorld::writeBack() {
    for (PhysicsBody* body : _dynamic) {
        btRigidBody* rb = body->rigid();
        if (!rb->isActive()) continue;
        const btTransform& t = rb->getWorldTransform();
        Node* node = body->node();
        node->setPosition(toGlm(t.getOrigin()));
        node->setRotation(toGlm(t.getRotation()));
        record(_objects[static_cast<size_t>(body->_entry)]);
    }
}

void PhysicsWorld::sleepIdleObjects() {
    for (size_t i = 0; i < _awake.size();) {
        PhysicsBody* body = _awake[i];
        if (_stepCount >= body->_sleepAtStep) {
            body->object()->setActivationState(ISLAND_SLEEPING);
            body->_awake = false;
            _awake[i] = _awake.back();
            _awake.pop_back();
        } else {
            ++i;
        }
    }
}

void PhysicsWorld::findStandingPairs() {
    _standingPairs.clear();
    _standingCandidates = 0;
    if (_probes.empty() || _standing->getNumCollisionObjects() == 0) return;
    StandingOverlaps overlaps;
    overlaps.dispatcher = _standingDispatcher.get();
    for (PhysicsBody* probe : _probes) {
        btCollisionObject* object = probe->object();
        btBroadphaseProxy* proxy = object->getBroadphaseHandle();
        if (!proxy) continue;
        overlaps.probe = object;
        overlaps.group = proxy->m_collisionFilterGroup;
        overlaps.mask = proxy->m_collisionFilterMask;
        overlaps.hits.clear();
        btVector3 lo, hi;
        object->getCollisionShape()->getAabb(object->getWorldTransform(), lo, hi);
        // Bullet pairs objects whose bounds, grown by the contact threshold, overlap.
        const btVector3 grow(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
        _standingBroadphase->aabbTest(lo - grow, hi + grow, overlaps);
        for (const StandingOverlaps::Hit& h : overlaps.hits) {
            auto* other = static_cast<PhysicsBody*>(h.other->getUserPointer());
            if (!other || (!probe->rigidbody() && !other->rigidbody())) continue;
            Collider* ca = probe->colliderAt(h.indexProbe);
            Collider* cb = other->colliderAt(h.indexOther);
            if (!ca || !cb || ca == cb) continue;
            if (!ca->_isTrigger && !cb->_isTrigger) continue;
            if (ca->isDestroying() || cb->isDestroying()) continue;
            if (ca->_serial > cb->_serial) std::swap(ca, cb);
            _standingPairs.push_back({ca, cb, ca->_serial, cb->_serial});
        }
    }
    _standingCandidates = overlaps.candidates;
}

void PhysicsWorld::findTriggerPairs() {
    _newPairs.clear();
    _newPairs.insert(_newPairs.end(), _standingPairs.begin(), _standingPairs.end());
    _standingPairs.clear();
    const int manifolds = _dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = _dispatcher->getManifoldByIndexInternal(i);
        const int contacts = m->getNumContacts();
        if (contacts == 0) continue;
        auto* a = static_cast<PhysicsBody*>(m->getBody0()->getUserPointer());
        auto* b = static_cast<PhysicsBody*>(m->getBody1()->getUserPointer());
        if (!a || !b || (!a->hasTrigger() && !b->hasTrigger())) continue;
        if (!a->rigidbody() && !b->rigidbody()) continue;
        for (int j = 0; j < contacts; ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            // Only real overlap: Bullet also keeps points that are merely close.
            if (p.getDistance() >= 0) continue;
            Collider* ca = a->colliderAt(p.m_index0);
            Collider* cb = b->colliderAt(p.m_index1);
            if (!ca || !cb || ca == cb) continue;
            if (!ca->_isTrigger && !cb->_isTrigger) continue;
            // A collider being destroyed has left as far as events go.
            if (ca->isDestroying() || cb->isDestroying()) continue;
            if (ca->_serial > cb->_serial) std::swap(ca, cb);
            _newPairs.push_back({ca, cb, ca->_serial, cb->_serial});
        }
    }
    std::sort(_newPairs.begin(), _newPairs.end());
    _newPairs.erase(std::unique(_newPairs.begin(), _newPairs.end()), _newPairs.end());

    _events.clear();
    // Enters before exits: a head that takes in a new box in the step the last one leaves it
    // never looks empty.
    std::vector<Pair> changed;
    std::set_difference(_newPairs.begin(), _newPairs.end(), _pairs.begin(), _pairs.end(), std::back_inserter(changed));
    for (const Pair& p : changed) _events.push_back({p.a, p.b, p.a->_generation, p.b->_generation, true});
    changed.clear();
    std::set_difference(_pairs.begin(), _pairs.end(), _newPairs.begin(), _newPairs.end(), std::back_inserter(changed));
    for (const Pair& p : changed) {
        if (p.a->isDestroying() || p.b->isDestroying()) continue;
        _events.push_back({p.a, p.b, p.a->_generation, p.b->_generation, false});
    }
    _pairs.swap(_newPairs);
}

void PhysicsWorld::dispatchTriggerEvents() {
    if (_events.empty()) return;
    // The callbacks may hide, destroy, switch or add colliders, and run queries or even steps:
    // work on our own copy, and check before every call that both colliders are still where
    // the event saw them.
    std::vector<Event> events = std::move(_events);
    _events.clear();
    auto stillThere = [](const Event& e) {
        Collider* a = e.a.get();
        Collider* b = e.b.get();
        return a && b && a->_generation == e.generationA && b->_generation == e.generationB && a->inWorld() &&
               b->inWorld() && !a->isDestroying() && !b->isDestroying();
    };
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
                if (!stillThere(e)) break;
                if (e.enter)
                    c->onTriggerEnter(*other);
                else
                    c->onTriggerExit(*other);
            }
        }
    }
}

// --- queries --------------------------------------------------------------------------------

float PhysicsWorld::reach(const glm::vec3& from) const {
    btVector3 lo, hi;
    _broadphase->getBroadphaseAabb(lo, hi);
    if (_standing->getNumCollisionObjects() > 0) {
        btVector3 slo, shi;
        _standingBroadphase->getBroadphaseAabb(slo, shi);
        lo.setMin(slo);
        hi.setMax(shi);
    }
    float farthest = 0;
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec3 c((corner & 1) ? hi.x() : lo.x(), (corner & 2) ? hi.y() : lo.y(), (corner & 4) ? hi.z() : lo.z());
        farthest = std::max(farthest, glm::length(c - from));
    }
    return farthest + 1.0f;
}

std::vector<RaycastHit> PhysicsWorld::raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                              LayerMask layers) {
    syncTransforms();
    const float length = glm::length(direction);
    if (!(length > 1e-12f) || !(maxDistance > 0)) return {};
    const glm::vec3 dir = direction / length;
    const float distance = std::min(maxDistance, reach(origin));
    AllRayHits callback;
    callback.from = toBullet(origin);
    callback.to = toBullet(origin + dir * distance);
    callback.length = distance;
    callback.m_collisionFilterGroup = physics_filter::QUERY_GROUP;
    callback.m_collisionFilterMask = physics_filter::queryMask(layers);
    // The default sub-simplex cast stops up to a centimetre short on long rays; GJK is exact.
    callback.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    _world->rayTest(callback.from, callback.to, callback);
    if (layers & layerBit(PhysicsLayer::StandingBox) && _standing->getNumCollisionObjects() > 0)
        _standing->rayTest(callback.from, callback.to, callback);
    return resolveHits(callback.hits, layers);
}

std::vector<RaycastHit> PhysicsWorld::boxSweep(const glm::vec3& center, const glm::vec3& halfExtents,
                                               const glm::quat& rotation, const glm::vec3& direction, float maxDistance,
                                               LayerMask layers) {
    const glm::vec3 half = glm::abs(halfExtents);
    const float smallest = std::min({half.x, half.y, half.z});
    if (std::max({half.x, half.y, half.z}) <= 1e-6f) return raycast(center, direction, maxDistance, layers);
    syncTransforms();
    const float length = glm::length(direction);
    if (!(length > 1e-12f) || !(maxDistance >= 0)) return {};
    const glm::vec3 dir = direction / length;
    const float distance = std::min(maxDistance, reach(center) + glm::length(half));

    btBoxShape box(toBullet(half));
    box.setMargin(std::clamp(smallest * 0.5f, 0.0f, 0.04f));
    const btQuaternion q = toBullet(glm::normalize(rotation));
    const btTransform from(q, toBullet(center));
    const btTransform to(q, toBullet(center + dir * distance));

    AllSweepHits sweep;
    sweep.length = distance;
    sweep.m_collisionFilterGroup = physics_filter::QUERY_GROUP;
    sweep.m_collisionFilterMask = physics_filter::queryMask(layers);
    const bool standing = (layers & layerBit(PhysicsLayer::StandingBox)) && _standing->getNumCollisionObjects() > 0;
    if (distance > 0) {
        _world->convexSweepTest(&box, from, to, sweep, 0.0f);
        if (standing) _standing->convexSweepTest(&box, from, to, sweep, 0.0f);
    }

    btCollisionObject probe;
    probe.setCollisionShape(&box);
    probe.setWorldTransform(from);
    StartOverlaps overlaps;
    overlaps.probe = &probe;
    overlaps.m_collisionFilterGroup = physics_filter::QUERY_GROUP;
    overlaps.m_collisionFilterMask = physics_filter::queryMask(layers);
    _world->contactTest(&probe, overlaps);
    if (standing) _standing->contactTest(&probe, overlaps);

    std::vector<RawHit> raw = std::move(sweep.hits);
    raw.insert(raw.end(), overlaps.hits.begin(), overlaps.hits.end());
    return resolveHits(raw, layers);
}

} // namespace engine
