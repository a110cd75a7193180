#include "engine/physics/BulletWorld.h"

#include <new>

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

#include "engine/physics/PhysicsBody.h"

namespace engine {

namespace {

// Bullet's island manager numbers the non-static objects, unites those in contact or jointed,
// and stores each one's island; the same over the dynamic bodies only (Bullet's own version
// walks every object to skip the static ones).
class DynamicIslandManager final : public btSimulationIslandManager {
public:
    explicit DynamicIslandManager(const std::vector<PhysicsBody*>& dynamic) : _dynamic(dynamic) {}

    void updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) override {
        int index = 0;
        for (PhysicsBody* body : _dynamic) {
            btCollisionObject* object = body->object();
            object->setIslandTag(index++);
            object->setCompanionId(-1);
            object->setHitFraction(1.0f);
        }
        initUnionFind(index);
        findUnions(dispatcher, world);
    }

    void storeIslandActivationState(btCollisionWorld*) override {
        int index = 0;
        for (PhysicsBody* body : _dynamic) {
            btCollisionObject* object = body->object();
            object->setIslandTag(getUnionFind().find(index));
            // Islands are built by index into the world's object array.
            getUnionFind().getElement(index).m_sz = object->getWorldArrayIndex();
            object->setCompanionId(-1);
            ++index;
        }
    }

private:
    const std::vector<PhysicsBody*>& _dynamic;
};

} // namespace

BulletWorld::BulletWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                         btCollisionConfiguration* configuration, const std::vector<PhysicsBody*>& dynamic,
                         const std::vector<PhysicsBody*>& awake)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration), _dynamic(dynamic), _awake(awake) {
    // Replace the island manager the base made, allocated the way the base frees it.
    m_islandManager->~btSimulationIslandManager();
    btAlignedFree(m_islandManager);
    void* memory = btAlignedAlloc(sizeof(DynamicIslandManager), 16);
    m_islandManager = new (memory) DynamicIslandManager(dynamic);
    m_ownsIslandManager = true;
}

void BulletWorld::updateAabbs() {
    for (PhysicsBody* body : _dynamic)
        if (body->object()->isActive()) updateSingleAabb(body->object());
    // Standing objects are kept awake for a while too, but in a world of their own.
    for (PhysicsBody* body : _awake)
        if (!body->inStanding() && body->object()->isActive()) updateSingleAabb(body->object());
}

void BulletWorld::saveKinematicState(btScalar timeStep) {
    for (PhysicsBody* body : _awake) {
        if (body->inStanding()) continue;
        btRigidBody* rb = body->rigid();
        if (rb && rb->isKinematicObject() && rb->getActivationState() != ISLAND_SLEEPING) rb->saveKinematicState(timeStep);
    }
}

} // namespace engine
