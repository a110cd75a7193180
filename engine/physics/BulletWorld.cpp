#include "engine/physics/BulletWorld.h"

#include <new>

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

#include "engine/physics/ServerRecords.h"

namespace engine {

namespace {

// Bullet's island manager numbers the non-static objects, unites those in contact or jointed,
// and stores each one's island; the same over the dynamic bodies only (Bullet's own version
// walks every object to skip the static ones).
class DynamicIslandManager final : public btSimulationIslandManager {
public:
    explicit DynamicIslandManager(const std::vector<ServerBody*>& dynamic) : _dynamic(dynamic) {}

    void updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) override {
        int index = 0;
        for (ServerBody* body : _dynamic) {
            btCollisionObject* object = body->object.get();
            object->setIslandTag(index++);
            object->setCompanionId(-1);
            object->setHitFraction(1.0f);
        }
        initUnionFind(index);
        findUnions(dispatcher, world);
    }

    void storeIslandActivationState(btCollisionWorld*) override {
        int index = 0;
        for (ServerBody* body : _dynamic) {
            btCollisionObject* object = body->object.get();
            object->setIslandTag(getUnionFind().find(index));
            // Islands are built by index into the world's object array.
            getUnionFind().getElement(index).m_sz = object->getWorldArrayIndex();
            object->setCompanionId(-1);
            ++index;
        }
    }

private:
    const std::vector<ServerBody*>& _dynamic;
};

struct Touching final : btBroadphaseAabbCallback {
    // Records the points of one probe-object pair; btManifoldResult knows which child each is on.
    struct Points final : btManifoldResult {
        std::vector<BulletWorld::Touch>* out = nullptr;
        Points(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b) : btManifoldResult(a, b) {}
        void addContactPoint(const btVector3&, const btVector3&, btScalar depth) override {
            if (depth < 0) out->push_back({m_body1Wrap->getCollisionObject(), m_index0, m_index1});
        }
    };

    btCollisionObject* probe = nullptr;
    btDispatcher* dispatcher = nullptr;
    int group = 0;
    int mask = 0;
    int candidates = 0;
    std::vector<BulletWorld::Touch>* out = nullptr;

    bool process(const btBroadphaseProxy* proxy) override {
        // Bullet's broadphase filter, the one its pairs pass.
        if (!(proxy->m_collisionFilterGroup & mask) || !(group & proxy->m_collisionFilterMask)) return true;
        auto* other = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (other == probe) return true;
        ++candidates;
        btCollisionObjectWrapper a(nullptr, probe->getCollisionShape(), probe, probe->getWorldTransform(), -1, -1);
        btCollisionObjectWrapper b(nullptr, other->getCollisionShape(), other, other->getWorldTransform(), -1, -1);
        btCollisionAlgorithm* algorithm = dispatcher->findAlgorithm(&a, &b, nullptr, BT_CONTACT_POINT_ALGORITHMS);
        if (!algorithm) return true;
        Points points(&a, &b);
        points.out = out;
        btDispatcherInfo info;
        algorithm->processCollision(&a, &b, info, &points);
        algorithm->~btCollisionAlgorithm();
        dispatcher->freeCollisionAlgorithm(algorithm);
        return true;
    }
};

} // namespace

BulletWorld::BulletWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                         btCollisionConfiguration* configuration, const std::vector<ServerBody*>& dynamic,
                         const std::vector<ServerBody*>& awake)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration), _dynamic(dynamic), _awake(awake) {
    // Replace the island manager the base made, allocated the way the base frees it.
    m_islandManager->~btSimulationIslandManager();
    btAlignedFree(m_islandManager);
    void* memory = btAlignedAlloc(sizeof(DynamicIslandManager), 16);
    m_islandManager = new (memory) DynamicIslandManager(dynamic);
    m_ownsIslandManager = true;
}

void BulletWorld::updateAabbs() {
    for (ServerBody* body : _dynamic)
        if (body->object->isActive()) updateSingleAabb(body->object.get());
    // Standing objects are kept awake for a while too, but in a world of their own.
    for (ServerBody* body : _awake)
        if (!body->inStanding && body->object->isActive()) updateSingleAabb(body->object.get());
}

void BulletWorld::saveKinematicState(btScalar timeStep) {
    for (ServerBody* body : _awake) {
        if (body->inStanding) continue;
        btRigidBody* rb = body->rigid();
        if (rb && rb->isKinematicObject() && rb->getActivationState() != ISLAND_SLEEPING) rb->saveKinematicState(timeStep);
    }
}

BulletWorld::LeafState BulletWorld::leafState(const btBroadphaseProxy* proxy) {
    const auto* leaf = static_cast<const btDbvtProxy*>(proxy);
    const btDbvtVolume& volume = leaf->leaf->volume;
    return {leaf->stage == btDbvtBroadphase::STAGECOUNT, volume.Mins(), volume.Maxs()};
}

void BulletWorld::deferPairFinding(btDbvtBroadphase& broadphase) { broadphase.m_deferedcollide = true; }

int BulletWorld::touches(btCollisionObject& probe, btBroadphaseInterface& broadphase, btDispatcher& dispatcher,
                         std::vector<Touch>& out) {
    out.clear();
    const btBroadphaseProxy* proxy = probe.getBroadphaseHandle();
    Touching touching;
    touching.probe = &probe;
    touching.dispatcher = &dispatcher;
    touching.group = proxy ? proxy->m_collisionFilterGroup : 0;
    touching.mask = proxy ? proxy->m_collisionFilterMask : 0;
    touching.out = &out;
    btVector3 lo, hi;
    probe.getCollisionShape()->getAabb(probe.getWorldTransform(), lo, hi);
    // Bullet pairs objects whose bounds, grown by the contact threshold, overlap.
    const btVector3 grow(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    broadphase.aabbTest(lo - grow, hi + grow, touching);
    return touching.candidates;
}

} // namespace engine
