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

} // namespace engine
