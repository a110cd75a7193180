// BulletWorld: Bullet's discrete dynamics world, taught what PhysicsServer already knows: which
// objects can be awake. Internal to engine/physics, and the one place that leans on how Bullet
// is built inside rather than on its API (tests/engine/physics/BulletWorldTest.cpp checks each
// of those against the Bullet we build with).
//
// Bullet walks every collision object four times per step (bounds of awake objects, kinematic
// velocities, and twice for the simulation islands), asleep or not. With thousands of standing
// boxes those walks are most of a step. Here they walk only the dynamic bodies and the static
// or kinematic objects PhysicsServer keeps awake; everything else sleeps, and for a sleeping
// object the walks do nothing that matters:
//   - bounds: only awake objects are updated (setForceUpdateAllAabbs(false)); PhysicsServer
//     updates a sleeping object's bounds itself when it is moved;
//   - kinematic velocities: only awake kinematic bodies get them;
//   - islands: static and kinematic objects never join an island (their island tag stays -1,
//     which PhysicsServer sets whenever an object comes in that is not dynamic).
// The awake list also holds standing objects, which live in PhysicsServer's world of standing
// objects, not here: the walks skip them.
//
// What is read or replaced of Bullet's insides:
//   - the island manager (a protected member of btDiscreteDynamicsWorld, swapped for one that
//     walks the dynamic bodies only; it stores islands by index into the world's object array
//     the way Bullet's own does);
//   - a broadphase proxy's stage and tree leaf (btDbvtProxy), to tell whether updating its
//     bounds made the broadphase look for its pairs (leafState);
//   - btDbvtBroadphase's switch that defers pair finding (deferPairFinding);
//   - btManifoldResult's record of which objects and children a contact point is between
//     (touches).
#pragma once

#include <vector>

#include <btBulletDynamicsCommon.h>

namespace engine {

struct ServerBody;

class BulletWorld final : public btDiscreteDynamicsWorld {
public:
    // dynamic: every dynamic body in the world; awake: the static and kinematic objects that may
    // be awake. Both lists belong to the PhysicsServer and must be current whenever Bullet steps.
    BulletWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                btCollisionConfiguration* configuration, const std::vector<ServerBody*>& dynamic,
                const std::vector<ServerBody*>& awake);

    void updateAabbs() override;

    // Where a proxy of a btDbvtBroadphase stands in its trees: still (in the tree of objects
    // that have not moved for a while) and the bounds of its tree leaf. Updating an object's
    // bounds makes the broadphase look for its pairs when it was still or its leaf changed.
    struct LeafState {
        bool still;
        btVector3 min;
        btVector3 max;
    };
    static LeafState leafState(const btBroadphaseProxy* proxy);
    // Objects coming in or moving no longer make the broadphase look for their pairs (a
    // broadphase kept only for lookups).
    static void deferPairFinding(btDbvtBroadphase& broadphase);

    // One penetrating contact point of a probe with an object of a broadphase, and the child
    // each is on (compound shapes number their children; other shapes have child 0).
    struct Touch {
        const btCollisionObject* other;
        int indexProbe;
        int indexOther;
    };
    // The penetrating contact points of probe with the objects of broadphase that Bullet would
    // pair it with (bounds grown by the contact threshold overlapping, filters meeting), made
    // afresh by the dispatcher's algorithms: the points Bullet's contacts of a step would have.
    // Replaces what out held; returns how many objects it looked at.
    static int touches(btCollisionObject& probe, btBroadphaseInterface& broadphase, btDispatcher& dispatcher,
                       std::vector<Touch>& out);

protected:
    void saveKinematicState(btScalar timeStep) override;

private:
    const std::vector<ServerBody*>& _dynamic;
    const std::vector<ServerBody*>& _awake;
};

} // namespace engine
