// BulletWorld leans on how Bullet is built inside (BulletWorld.h lists what). These checks fail
// when a Bullet we build with moves or changes any of it, before the physics quietly goes wrong:
// the layout at compile time, and at run time that what is read there is what Bullet's own API
// and its own island manager give.
#include <gtest/gtest.h>

#include <cstddef>
#include <algorithm>
#include <memory>
#include <tuple>
#include <type_traits>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <BulletCollision/CollisionDispatch/btUnionFind.h>
#include <btBulletDynamicsCommon.h>

#include "engine/physics/BulletWorld.h"
#include "engine/physics/ServerRecords.h"

namespace {

using engine::BulletWorld;

// --- layout -----------------------------------------------------------------------------------

static_assert(std::is_base_of_v<btBroadphaseProxy, btDbvtProxy>, "a Dbvt proxy is the proxy the broadphase hands out");
static_assert(std::is_same_v<decltype(btDbvtProxy::leaf), btDbvtNode*>);
static_assert(std::is_same_v<decltype(btDbvtProxy::stage), int>);
static_assert(btDbvtBroadphase::DYNAMIC_SET == 0 && btDbvtBroadphase::FIXED_SET == 1 && btDbvtBroadphase::STAGECOUNT == 2,
              "stage STAGECOUNT is the tree of still objects");
static_assert(std::is_same_v<decltype(btDbvtBroadphase::m_deferedcollide), bool>);
static_assert(std::is_same_v<decltype(btElement::m_sz), int>, "islands are built from m_sz as an object index");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// The 64-bit, single-precision Bullet 3.24 of Debian 12.
static_assert(sizeof(btBroadphaseProxy) == 56 && sizeof(btDbvtProxy) == 88, "btDbvtProxy changed size");
static_assert(offsetof(btDbvtProxy, leaf) == 56 && offsetof(btDbvtProxy, stage) == 80, "btDbvtProxy fields moved");
static_assert(offsetof(btDbvtBroadphase, m_sets) == 8 && offsetof(btDbvtBroadphase, m_deferedcollide) == 221,
              "btDbvtBroadphase fields moved");
static_assert(sizeof(btElement) == 8 && offsetof(btElement, m_sz) == 4, "btUnionFind's element changed");
#pragma GCC diagnostic pop

// The island manager the world makes, which BulletWorld replaces, and who frees it.
struct IslandManagerSlots : btDiscreteDynamicsWorld {
    static_assert(std::is_same_v<decltype(m_islandManager), btSimulationIslandManager*>);
    static_assert(std::is_same_v<decltype(m_ownsIslandManager), bool>);
};

// --- the broadphase trees -----------------------------------------------------------------------

class BroadphaseTrees : public testing::Test {
protected:
    BroadphaseTrees() : dispatcher(&configuration) {}
    ~BroadphaseTrees() override {
        for (btBroadphaseProxy* p : proxies) broadphase.destroyProxy(p, &dispatcher);
    }
    btBroadphaseProxy* proxy(const btVector3& min, const btVector3& max) {
        proxies.push_back(broadphase.createProxy(min, max, 0, nullptr, 1, 1, &dispatcher));
        return proxies.back();
    }
    int pairs() { return broadphase.getOverlappingPairCache()->getNumOverlappingPairs(); }
    // What Bullet reports as the bounds of everything in it: with one object, its leaf.
    void expectLeafIsTheBroadphaseBounds(btBroadphaseProxy* p) {
        btVector3 min, max;
        broadphase.getBroadphaseAabb(min, max);
        const BulletWorld::LeafState s = BulletWorld::leafState(p);
        EXPECT_EQ(s.min, min);
        EXPECT_EQ(s.max, max);
    }

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    std::vector<btBroadphaseProxy*> proxies;
};

TEST_F(BroadphaseTrees, ALeafIsReadWhereTheBroadphaseKeepsItAndIsStillOnceInTheTreeOfStillObjects) {
    btBroadphaseProxy* p = proxy(btVector3(0, 0, 0), btVector3(1, 1, 1));
    EXPECT_FALSE(BulletWorld::leafState(p).still);
    EXPECT_EQ(broadphase.m_sets[btDbvtBroadphase::DYNAMIC_SET].m_leaves, 1);
    expectLeafIsTheBroadphaseBounds(p);
    // Left alone, it moves to the tree of objects that stand still within two passes.
    for (int i = 0; i < 2; ++i) broadphase.calculateOverlappingPairs(&dispatcher);
    EXPECT_TRUE(BulletWorld::leafState(p).still);
    EXPECT_EQ(broadphase.m_sets[btDbvtBroadphase::FIXED_SET].m_leaves, 1);
    expectLeafIsTheBroadphaseBounds(p);
    // Moved, it is among the moving ones again, its leaf around its new bounds.
    broadphase.setAabb(p, btVector3(5, 0, 0), btVector3(6, 1, 1), &dispatcher);
    const BulletWorld::LeafState moved = BulletWorld::leafState(p);
    EXPECT_FALSE(moved.still);
    EXPECT_EQ(broadphase.m_sets[btDbvtBroadphase::DYNAMIC_SET].m_leaves, 1);
    EXPECT_LE(moved.min.x(), 5.0f);
    EXPECT_GE(moved.max.x(), 6.0f);
    expectLeafIsTheBroadphaseBounds(p);
}

// What PhysicsServer::switchOn relies on to know when it must make the pairs of an object itself.
TEST_F(BroadphaseTrees, OnlyAnUpdateOutOfItsLeafOrOutOfTheStillTreeMakesTheBroadphaseLookForPairs) {
    const btVector3 min(0, 0, 0), max(1, 1, 1);
    btBroadphaseProxy* a = proxy(min, max);
    proxy(btVector3(0.5f, 0, 0), btVector3(1.5f, 1, 1));
    ASSERT_EQ(pairs(), 1);
    auto forget = [&] {
        broadphase.getOverlappingPairCache()->removeOverlappingPairsContainingProxy(a, &dispatcher);
        ASSERT_EQ(pairs(), 0);
    };
    // Out of its leaf: a new leaf (with a margin around the bounds), and the pair is found again.
    forget();
    const btVector3 shift(0.3f, 0, 0);
    const BulletWorld::LeafState first = BulletWorld::leafState(a);
    broadphase.setAabb(a, min + shift, max + shift, &dispatcher);
    const BulletWorld::LeafState moved = BulletWorld::leafState(a);
    EXPECT_FALSE(moved.min == first.min);
    EXPECT_EQ(pairs(), 1);
    // Bounds that stay inside that leaf: the leaf is as it was, and no pair is looked for.
    forget();
    broadphase.setAabb(a, min + shift, max + shift + btVector3(0.01f, 0, 0), &dispatcher);
    const BulletWorld::LeafState inside = BulletWorld::leafState(a);
    EXPECT_FALSE(inside.still);
    EXPECT_TRUE(moved.min == inside.min && moved.max == inside.max);
    EXPECT_EQ(pairs(), 0);
    // From the tree of still objects, even to the same bounds: found again.
    for (int i = 0; i < 2; ++i) broadphase.calculateOverlappingPairs(&dispatcher);
    ASSERT_TRUE(BulletWorld::leafState(a).still);
    forget();
    broadphase.setAabb(a, min + shift, max + shift, &dispatcher);
    EXPECT_EQ(pairs(), 1);
}

TEST_F(BroadphaseTrees, ABroadphaseThatDefersPairFindingMakesNoPairsAsObjectsComeInOrMove) {
    BulletWorld::deferPairFinding(broadphase);
    btBroadphaseProxy* a = proxy(btVector3(0, 0, 0), btVector3(1, 1, 1));
    proxy(btVector3(0.5f, 0, 0), btVector3(1.5f, 1, 1));
    broadphase.setAabb(a, btVector3(0.2f, 0, 0), btVector3(1.2f, 1, 1), &dispatcher);
    EXPECT_EQ(pairs(), 0);
}

// --- contacts looked up ----------------------------------------------------------------------

// A compound of two boxes side by side, a box, and a box whose filter the probe's does not meet,
// in a collision world; a probe box overlapping the compound's second child and the first box.
class Touches : public testing::Test {
protected:
    Touches() : dispatcher(&configuration), world(&dispatcher, &broadphase, &configuration) {
        compoundShape.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(-1, 0, 0)), &unit);
        compoundShape.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(1, 0, 0)), &unit);
        place(compound, compoundShape, btVector3(0, 0, 0), 1);
        place(single, unit, btVector3(2.4f, 1.0f, 0), 1);
        place(filtered, unit, btVector3(1.6f, -0.8f, 0), 2);
        probe.setCollisionShape(&unit);
        probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(1.7f, 0.3f, 0)));
        world.addCollisionObject(&probe, 1, 1);
    }
    ~Touches() override {
        for (btCollisionObject* o : {&compound, &single, &filtered, &probe}) world.removeCollisionObject(o);
    }
    void place(btCollisionObject& object, btCollisionShape& shape, const btVector3& at, int group) {
        object.setCollisionShape(&shape);
        object.setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        world.addCollisionObject(&object, group, group);
    }

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btCollisionWorld world;
    btBoxShape unit{btVector3(0.5f, 0.5f, 0.5f)};
    btCompoundShape compoundShape;
    btCollisionObject compound, single, filtered, probe;
};

TEST_F(Touches, TheContactsLookedUpAreBulletsOwnBetweenTheSameObjectsAndChildren) {
    std::vector<BulletWorld::Touch> touches;
    const int candidates = BulletWorld::touches(probe, broadphase, dispatcher, touches);
    // Bullet's own contact test of the probe, as the same (object, probe child, other child).
    struct Own : btCollisionWorld::ContactResultCallback {
        const btCollisionObject* probe = nullptr;
        std::vector<std::tuple<const btCollisionObject*, int, int>> found;
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                                 const btCollisionObjectWrapper* w1, int, int index1) override {
            if (cp.getDistance() >= 0) return 0;
            if (w0->getCollisionObject() == probe)
                found.emplace_back(w1->getCollisionObject(), index0, index1);
            else
                found.emplace_back(w0->getCollisionObject(), index1, index0);
            return 0;
        }
    } own;
    own.probe = &probe;
    own.m_collisionFilterGroup = 1;
    own.m_collisionFilterMask = 1;
    world.contactTest(&probe, own);
    // Which objects and children touch (Bullet's own test makes its points another way, so
    // their number may differ); a child index of -1 is a shape that has no children.
    using Found = std::vector<std::tuple<const btCollisionObject*, int, int>>;
    auto distinct = [](Found found) {
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        return found;
    };
    Found ours;
    for (const BulletWorld::Touch& t : touches) ours.emplace_back(t.other, t.indexProbe, t.indexOther);
    EXPECT_EQ(distinct(ours), distinct(own.found));
    // The control: the compound's second child and the box, not the box of another filter.
    EXPECT_EQ(distinct(ours), distinct({{&compound, -1, 1}, {&single, -1, -1}}));
    EXPECT_EQ(candidates, 2);
}

// --- the islands ----------------------------------------------------------------------------------

// Two towers of boxes and one box dropped onto a third spot, on a static ground, stepped until
// they rest; in BulletWorld (told its dynamic bodies, with the ground as its one awake static
// object) or in Bullet's own world.
struct Towers {
    explicit Towers(bool ours) : dispatcher(&configuration) {
        if (ours)
            world = std::make_unique<BulletWorld>(&dispatcher, &broadphase, &solver, &configuration, dynamic, awake);
        else
            world = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, &solver, &configuration);
        world->setGravity(btVector3(0, -9.81f, 0));
        if (ours) world->setForceUpdateAllAabbs(false);
        add(0.0f, btVector3(0, -0.5f, 0), ground, ours);
        for (int i = 0; i < 4; ++i) add(1.0f, btVector3(-3, 0.5f + static_cast<float>(i) * 1.01f, 0), box, ours);
        for (int i = 0; i < 3; ++i) add(1.0f, btVector3(3.1f, 0.5f + static_cast<float>(i) * 1.01f, 0.2f), box, ours);
        add(1.0f, btVector3(0.3f, 4.0f, 0), box, ours);
    }
    ~Towers() {
        for (auto& r : records) world->removeRigidBody(r->rigid());
    }
    void add(float mass, const btVector3& at, btBoxShape& shape, bool ours) {
        auto r = std::make_unique<engine::ServerBody>();
        r->isRigid = true;
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape.calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &shape, inertia);
        info.m_startWorldTransform.setOrigin(at);
        r->object = std::make_unique<btRigidBody>(info);
        world->addRigidBody(r->rigid());
        if (mass > 0) {
            dynamic.push_back(r.get());
        } else {
            awake.push_back(r.get());
            // As PhysicsServer does for whatever is not dynamic.
            if (ours) r->object->setIslandTag(-1);
        }
        records.push_back(std::move(r));
    }

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btBoxShape ground{btVector3(10, 0.5f, 10)};
    btBoxShape box{btVector3(0.5f, 0.5f, 0.5f)};
    std::vector<engine::ServerBody*> dynamic;
    std::vector<engine::ServerBody*> awake;
    std::vector<std::unique_ptr<engine::ServerBody>> records;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
};

TEST(BulletWorldIslands, BulletWorldGroupsSimulatesAndPutsToSleepExactlyAsBulletsOwnWorld) {
    Towers ours(true), bullets(false);
    int asleep = 0;
    for (int step = 0; step < 400; ++step) {
        ours.world->stepSimulation(0.02f, 0, 0.02f);
        bullets.world->stepSimulation(0.02f, 0, 0.02f);
        for (size_t i = 0; i < ours.dynamic.size(); ++i) {
            const btCollisionObject* a = ours.dynamic[i]->object.get();
            const btCollisionObject* b = bullets.dynamic[i]->object.get();
            SCOPED_TRACE(testing::Message() << "step " << step << ", box " << i);
            ASSERT_EQ(a->getIslandTag(), b->getIslandTag());
            ASSERT_EQ(a->getActivationState(), b->getActivationState());
            ASSERT_EQ(a->getWorldTransform().getOrigin(), b->getWorldTransform().getOrigin());
            ASSERT_EQ(a->getWorldTransform().getRotation(), b->getWorldTransform().getRotation());
        }
    }
    for (engine::ServerBody* body : ours.dynamic) asleep += body->object->getActivationState() == ISLAND_SLEEPING;
    // The control: the towers came to rest and slept by islands, so the islands were used.
    EXPECT_EQ(asleep, static_cast<int>(ours.dynamic.size()));
    // The first tower and the dropped box rest apart: islands of their own.
    EXPECT_NE(ours.dynamic[0]->object->getIslandTag(), ours.dynamic.back()->object->getIslandTag());
}

} // namespace
