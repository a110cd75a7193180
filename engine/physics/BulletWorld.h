// BulletWorld: Bullet's discrete dynamics world, taught what PhysicsWorld already knows: which
// objects can be awake. Internal to engine/physics.
//
// Bullet walks every collision object four times per step (bounds of awake objects, kinematic
// velocities, and twice for the simulation islands), asleep or not. With thousands of standing
// boxes those walks are most of a step. Here they walk only the dynamic bodies and the static
// or kinematic objects PhysicsWorld keeps awake; everything else sleeps, and for a sleeping
// object the walks do nothing that matters:
//   - bounds: only awake objects are updated (setForceUpdateAllAabbs(false)); PhysicsWorld
//     updates a sleeping object's bounds itself when its node moves;
//   - kinematic velocities: only awake kinematic bodies get them;
//   - islands: static and kinematic objects never join an island (their island tag stays -1,
//     which PhysicsWorld sets whenever an object comes in that is not dynamic).
// The awake list also holds standing objects, which live in PhysicsWorld's world of standing
// objects, not here: the walks skip them.
#pragma once

#include <vector>

#include <btBulletDynamicsCommon.h>

namespace engine {

class PhysicsBody;

class BulletWorld final : public btDiscreteDynamicsWorld {
public:
    // dynamic: every dynamic body in the world; awake: the static and kinematic objects that may
    // be awake. Both lists belong to the PhysicsWorld and must be current whenever Bullet steps.
    BulletWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                btCollisionConfiguration* configuration, const std::vector<PhysicsBody*>& dynamic,
                const std::vector<PhysicsBody*>& awake);

    void updateAabbs() override;

protected:
    void saveKinematicState(btScalar timeStep) override;

private:
    const std::vector<PhysicsBody*>& _dynamic;
    const std::vector<PhysicsBody*>& _awake;
};

} // namespace engine
