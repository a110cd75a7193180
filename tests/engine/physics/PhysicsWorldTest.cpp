// The world as a whole: what the layers keep out of the broadphase, and tearing down with
// everything in place.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include "engine/physics/HingeJoint.h"
#include "PhysicsFixture.h"
#include "engine/app/EngineSetup.h"
#include "engine/scene/Node.h"

namespace {

using engine::PhysicsLayer;
using physics_test::Kind;
using physics_test::TriggerLog;

class PhysicsWorldTest : public physics_test::PhysicsFixture {
protected:
    // A solid block of unit boxes touching face to face, kinematic triggers of the given layer.
    void block(int sx, int sy, int sz, PhysicsLayer layer, std::vector<std::string>* log = nullptr) {
        for (int x = 0; x < sx; ++x)
            for (int y = 0; y < sy; ++y)
                for (int z = 0; z < sz; ++z) {
                    engine::Node* b = box("b", {static_cast<float>(x), static_cast<float>(y) + 0.5f, static_cast<float>(z)},
                                          Kind::Kinematic, true, glm::vec3(1), layer);
                    if (log) b->addComponent<TriggerLog>(log);
                }
    }
    // Broadphase pairs in which an object of that layer takes part.
    int pairsWith(PhysicsLayer layer) {
        auto& pairs = physics.bulletWorld().getBroadphase()->getOverlappingPairCache()->getOverlappingPairArray();
        const int bits = engine::physics_filter::group(layer, false) | engine::physics_filter::group(layer, true);
        int n = 0;
        for (int i = 0; i < pairs.size(); ++i)
            if ((pairs[i].m_pProxy0->m_collisionFilterGroup & bits) || (pairs[i].m_pProxy1->m_collisionFilterGroup & bits))
                ++n;
        return n;
    }
};

TEST_F(PhysicsWorldTest, ThreeThousandStandingBoxesInContactMakeNoBroadphasePairs) {
    block(15, 10, 20, PhysicsLayer::StandingBox);
    steps(3);
    EXPECT_EQ(physics.objectCount(), 3000u);
    EXPECT_EQ(physics.broadphasePairCount(), 0);
    // Only the hammer meets them: a head overlapping 3 x 3 x 3 of them pairs with exactly those.
    std::vector<std::string> log;
    engine::Node* head = box("head", {7, 5.5f, 10}, Kind::Kinematic, true, glm::vec3(1.5f), PhysicsLayer::Hammer);
    head->addComponent<TriggerLog>(&log);
    steps();
    EXPECT_EQ(physics.broadphasePairCount(), 27);
    EXPECT_EQ(std::count(log.begin(), log.end(), "head+b"), 27);
}

TEST_F(PhysicsWorldTest, TheSameBoxesOnTheDefaultLayerWouldPairWithEveryNeighbour) {
    // The control for the test above: the count is real, and the layer is what keeps it at 0.
    block(15, 10, 20, PhysicsLayer::Default);
    steps(3);
    EXPECT_GT(physics.broadphasePairCount(), 3 * 3000);
}

TEST_F(PhysicsWorldTest, LooseBoxesFallThroughStandingBoxesWithoutEverPairingWithThem) {
    std::vector<std::string> log;
    block(6, 1, 6, PhysicsLayer::StandingBox, &log);
    box("ground", {2.5f, -5.5f, 2.5f}, Kind::Static, false, {20, 1, 20}, PhysicsLayer::Ground);
    std::vector<engine::Node*> loose;
    for (int i = 0; i < 12; ++i)
        loose.push_back(box("loose", {static_cast<float>(i % 4) * 1.6f, 4.0f + static_cast<float>(i / 4) * 1.2f, 2.5f},
                            Kind::Dynamic, false, glm::vec3(1), PhysicsLayer::LooseBox));
    int maxPairs = 0;
    for (int i = 0; i < 150; ++i) {
        steps();
        EXPECT_EQ(pairsWith(PhysicsLayer::StandingBox), 0);
        maxPairs = std::max(maxPairs, physics.broadphasePairCount());
    }
    EXPECT_GT(maxPairs, 0); // they did meet the ground and each other
    for (engine::Node* b : loose) EXPECT_LT(b->position().y, -1.5f);
    EXPECT_TRUE(log.empty());
}

TEST_F(PhysicsWorldTest, DestroyingBodiesJointsAndStaticObjectsMidGameLeavesTheRestWorking) {
    std::vector<std::string> log;
    block(3, 1, 3, PhysicsLayer::StandingBox, &log);
    // Hung from (1, 8.5, 0) and let go to one side, the head swings through the block's middle row.
    engine::Node* head = box("head", {1, 0.5f, -2.5f}, Kind::Dynamic, true, glm::vec3(0.5f), PhysicsLayer::Hammer);
    head->addComponent<engine::HingeJoint>()->setAnchor({0, 8, 2.5f});
    engine::Node* other = box("other", {20, 5, 0}, Kind::Dynamic);
    engine::Node* wall = box("wall", {20, 0, 0}, Kind::Static);
    int entered = 0;
    for (int i = 0; i < 200 && !entered; ++i) {
        steps();
        entered = static_cast<int>(std::count(log.begin(), log.end(), "b+head"));
    }
    ASSERT_GT(entered, 0);
    // Inside the boxes: the head goes with its joint and body, then a static and a dynamic one.
    head->destroy();
    steps(3);
    EXPECT_EQ(std::count(log.begin(), log.end(), "b-head"), 0);
    wall->destroy();
    steps(100);
    EXPECT_LT(other->position().y, -10.0f); // the wall under it is gone
    other->destroy();
    steps();
    EXPECT_EQ(physics.objectCount(), 9u);
    EXPECT_EQ(physics.broadphasePairCount(), 0);
}

TEST_F(PhysicsWorldTest, RemovingOnlyTheBodyOfAHingedHeadIdlesItsJoint) {
    engine::Node* head = box("head", {0, 0, -3}, Kind::Dynamic, true, glm::vec3(0.2f));
    auto* joint = head->addComponent<engine::HingeJoint>();
    joint->setAnchor({0, 0, 3});
    steps(10);
    ASSERT_TRUE(joint->isHolding());
    body(head)->destroy();
    steps(10);
    EXPECT_FALSE(joint->isHolding());
    // A new body picks the joint up again.
    head->addComponent<engine::Rigidbody>();
    steps(5);
    EXPECT_TRUE(joint->isHolding());
}

// Hidden objects may stay in Bullet switched off; whatever way they come back, each is in Bullet
// once, where its node now is, and nowhere else.
TEST_F(PhysicsWorldTest, ObjectsHiddenAndShownAgainAreInBulletOnceWhereTheirNodeIs) {
    std::vector<std::string> log;
    block(3, 1, 3, PhysicsLayer::StandingBox, &log);
    engine::Node* head = box("head", {1, 0.5f, 1}, Kind::Kinematic, true, glm::vec3(0.5f), PhysicsLayer::Hammer);
    head->addComponent<TriggerLog>(&log);
    engine::Node* wall = box("wall", {10, 0.5f, 1}, Kind::Static);
    engine::Node* ball = box("ball", {20, 0.5f, 1}, Kind::Dynamic);
    physics.setGravity(glm::vec3(0.0f));
    steps(3);
    ASSERT_EQ(std::count(log.begin(), log.end(), "head+b"), 1);
    const int inBullet = physics.bulletWorld().getNumCollisionObjects();
    auto hitsAt = [&](float z) { return physics.raycast({-50, 0.5f, z}, {1, 0, 0}).size(); };
    ASSERT_EQ(hitsAt(1), 6u); // a row of three boxes, the head, the wall and the ball
    // Shown again after a few steps, in the same step, and somewhere else.
    struct Case {
        int stepsHidden;
        float z;
    };
    for (const Case& c : {Case{4, 1}, Case{0, 1}, Case{3, 7}, Case{0, 1}}) {
        SCOPED_TRACE(testing::Message() << c.stepsHidden << " steps hidden, shown at z " << c.z);
        log.clear();
        for (engine::Node* n : {head, wall, ball}) n->setActive(false);
        EXPECT_EQ(hitsAt(1) + hitsAt(7), 3u);
        steps(c.stepsHidden);
        EXPECT_TRUE(log.empty());
        for (engine::Node* n : {head, wall, ball}) {
            n->setPosition({n->position().x, 0.5f, c.z});
            n->setActive(true);
        }
        steps();
        EXPECT_EQ(physics.bulletWorld().getNumCollisionObjects(), inBullet);
        EXPECT_EQ(hitsAt(c.z), c.z == 1 ? 6u : 3u);
        EXPECT_EQ(std::count(log.begin(), log.end(), "head+b"), c.z == 1 ? 1 : 0);
        EXPECT_EQ(std::count(log.begin(), log.end(), "head-b"), 0);
    }
    // A kinematic body made dynamic while hidden is simulated once shown; one destroyed while
    // hidden leaves Bullet.
    head->setActive(false);
    body(head)->setKinematic(false);
    body(head)->setVelocity({0, 0, 5});
    wall->setActive(false);
    wall->destroy();
    steps(5);
    EXPECT_EQ(head->position().z, 1.0f);
    head->setActive(true);
    steps(10);
    EXPECT_GT(head->position().z, 1.5f);
    EXPECT_EQ(physics.bulletWorld().getNumCollisionObjects(), inBullet - 1);
}

// --- standing objects: a world of their own that steps never walk -----------------------------

TEST_F(PhysicsWorldTest, StandingBoxesThatDoNotMoveAreNotLookedAtAndAHeadMovingThroughMeetsEach) {
    block(10, 10, 10, PhysicsLayer::StandingBox);
    steps(2);
    EXPECT_EQ(physics.standingCount(), 1000u);
    EXPECT_EQ(physics.bulletWorld().getNumCollisionObjects(), 0);
    for (int i = 0; i < 5; ++i) {
        steps();
        EXPECT_EQ(physics.lastSyncedCount(), 0u);
    }
    // Along the row at y 5.5, z 4: the head is the one object looked at, and meets each box once.
    std::vector<std::string> log;
    engine::Node* head = box("head", {-3, 5.5f, 4}, Kind::Kinematic, true, glm::vec3(0.5f), PhysicsLayer::Hammer);
    head->addComponent<TriggerLog>(&log);
    steps();
    for (int i = 0; i < 30; ++i) {
        head->setPosition(head->position() + glm::vec3(0.5f, 0, 0));
        steps();
        EXPECT_EQ(physics.lastSyncedCount(), 1u);
    }
    EXPECT_EQ(physics.bulletWorld().getNumCollisionObjects(), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "head+b"), 10);
    EXPECT_EQ(std::count(log.begin(), log.end(), "head-b"), 10);
    EXPECT_EQ(log.size(), 20u);
}

// The same swing through the same boxes, once with the boxes in the main world (Default layer,
// which the hammer meets too) and once standing: the head hears the same enters and exits in
// the same steps.
TEST_F(PhysicsWorldTest, AHeadSwingingThroughStandingBoxesHearsWhatItWouldInTheMainWorld) {
    auto swing = [this](PhysicsLayer layer) {
        std::vector<engine::Node*> made;
        int i = 0;
        for (int x = 0; x < 5; ++x)
            for (int y = 0; y < 3; ++y)
                for (int z = 0; z < 5; ++z)
                    made.push_back(
                        box("b" + std::to_string(i++),
                            {static_cast<float>(x) - 2.0f, static_cast<float>(y) + 0.5f, static_cast<float>(z) - 2.0f},
                            Kind::Kinematic, true, glm::vec3(1), layer));
        std::vector<std::string> log;
        engine::Node* head = box("head", {0.3f, 1.2f, -4.5f}, Kind::Dynamic, true, glm::vec3(0.6f, 0.3f, 0.6f),
                                 PhysicsLayer::Hammer);
        head->addComponent<engine::HingeJoint>()->setAnchor({0, 7, 4.5f});
        head->addComponent<TriggerLog>(&log);
        for (int step = 0; step < 250; ++step) {
            const size_t before = log.size();
            steps();
            for (size_t k = before; k < log.size(); ++k) log[k] = std::to_string(step) + ":" + log[k];
        }
        head->destroy();
        for (engine::Node* n : made) n->destroy();
        steps();
        return log;
    };
    const std::vector<std::string> inMainWorld = swing(PhysicsLayer::Default);
    const std::vector<std::string> standing = swing(PhysicsLayer::StandingBox);
    EXPECT_GT(inMainWorld.size(), 20u);
    EXPECT_EQ(standing, inMainWorld);
}

TEST_F(PhysicsWorldTest, AStandingBoxThatBreaksLooseFallsSyncedAndOneStandingAgainIsMetWhereItStands) {
    std::vector<engine::Node*> boxes;
    for (int x = 0; x < 3; ++x)
        for (int z = 0; z < 3; ++z)
            boxes.push_back(box(x == 1 && z == 1 ? "m" : "b", {static_cast<float>(x), 0.5f, static_cast<float>(z)},
                                Kind::Kinematic, true, glm::vec3(1), PhysicsLayer::StandingBox));
    box("ground", {1, -5.5f, 1}, Kind::Static, false, {20, 1, 20}, PhysicsLayer::Ground);
    steps(2);
    ASSERT_EQ(physics.standingCount(), 9u);
    engine::Node* middle = boxes[4];
    collider(middle)->setTrigger(false);
    collider(middle)->setLayer(PhysicsLayer::LooseBox);
    body(middle)->setKinematic(false);
    steps();
    EXPECT_EQ(physics.standingCount(), 8u);
    size_t synced = 0;
    for (int i = 0; i < 60; ++i) {
        steps();
        synced = std::max(synced, physics.lastSyncedCount());
    }
    EXPECT_LT(middle->position().y, -3.0f);
    EXPECT_EQ(synced, 1u); // only the one that falls
    // Back up, standing: seen by queries and met by the hammer where it now stands.
    collider(middle)->setTrigger(true);
    collider(middle)->setLayer(PhysicsLayer::StandingBox);
    body(middle)->setKinematic(true);
    middle->setPosition({1, 0.5f, 1});
    middle->setRotation(glm::quat(1, 0, 0, 0));
    steps();
    EXPECT_EQ(physics.standingCount(), 9u);
    EXPECT_EQ(names(physics.raycast({-5, 0.5f, 1}, {1, 0, 0})), (std::vector<std::string>{"b", "m", "b"}));
    std::vector<std::string> log;
    engine::Node* head = box("head", {1, 0.5f, 1}, Kind::Kinematic, true, glm::vec3(0.5f), PhysicsLayer::Hammer);
    head->addComponent<TriggerLog>(&log);
    steps();
    EXPECT_EQ(log, (std::vector<std::string>{"head+m"}));
}

TEST_F(PhysicsWorldTest, AStandingBoxHiddenAndShownElsewhereIsFoundThereOnly) {
    std::vector<std::string> log;
    engine::Node* target = box("t", {0, 0.5f, 0}, Kind::Kinematic, true, glm::vec3(1), PhysicsLayer::StandingBox);
    box("b", {1, 0.5f, 0}, Kind::Kinematic, true, glm::vec3(1), PhysicsLayer::StandingBox);
    engine::Node* head = box("head", {0, 0.5f, 0}, Kind::Kinematic, true, glm::vec3(0.5f), PhysicsLayer::Hammer);
    head->addComponent<TriggerLog>(&log);
    steps(3);
    ASSERT_EQ(log, (std::vector<std::string>{"head+t"}));
    log.clear();
    // Hidden with the head in it: no exit, gone from queries.
    target->setActive(false);
    steps(3);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(names(physics.boxSweep({-5, 0.5f, 0}, glm::vec3(0.1f), glm::quat(1, 0, 0, 0), {1, 0, 0}, 20,
                                     layerBit(PhysicsLayer::StandingBox))),
              (std::vector<std::string>{"b"}));
    // Shown at z 5: found there, not where it was, and no longer met by the head.
    target->setPosition({0, 0.5f, 5});
    target->setActive(true);
    steps(3);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(names(physics.raycast({-5, 0.5f, 5}, {1, 0, 0})), (std::vector<std::string>{"t"}));
    EXPECT_EQ(names(physics.raycast({-5, 0.5f, 0}, {1, 0, 0}, 100, layerBit(PhysicsLayer::StandingBox))),
              (std::vector<std::string>{"b"}));
    head->setPosition({0, 0.5f, 5});
    steps();
    EXPECT_EQ(log, (std::vector<std::string>{"head+t"}));
}

TEST_F(PhysicsWorldTest, MovingTheParentOfStandingBoxesMovesThemAllOnceAndThenNoneIsLookedAt) {
    engine::Node* building = world().createNode("building");
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y)
            for (int z = 0; z < 3; ++z)
                box("b", {static_cast<float>(x), static_cast<float>(y) + 0.5f, static_cast<float>(z)}, Kind::Kinematic, true,
                    glm::vec3(1), PhysicsLayer::StandingBox, building);
    steps(2);
    building->setPosition({10, 0, 0});
    steps();
    EXPECT_EQ(physics.lastSyncedCount(), 27u);
    steps();
    EXPECT_EQ(physics.lastSyncedCount(), 0u);
    const std::vector<engine::RaycastHit> hits = physics.raycast({-5, 0.5f, 0}, {1, 0, 0});
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_NEAR(hits.front().distance, 14.5f, 1e-3f);
}

// Raycasts from its onDestroy: the physics world must still be there while scenes are torn down.
class QueriesOnDestroy : public engine::Component {
public:
    explicit QueriesOnDestroy(int* hits) : _hits(hits) {}
    void onDestroy() override {
        if (auto* physics = engine::PhysicsWorld::current())
            *_hits = static_cast<int>(physics->raycast({-10, 0.5f, 0}, {1, 0, 0}).size());
    }

private:
    int* _hits;
};

TEST(PhysicsTeardown, AnEngineDestroyedWithEverythingInPlaceFreesItCleanly) {
    int hitsSeenAtTeardown = -1;
    {
        engine::EngineConfig config;
        config.headless = true;
        engine::Engine engine(config);
        engine::EngineSetup physicsOnly = engine::EngineSetup::none();
        physicsOnly.physics = true;
        engine::addStandardSystems(engine, physicsOnly);
        engine::World& world = engine.world();
        auto add = [&](const char* name, glm::vec3 pos, Kind kind, bool trigger, engine::PhysicsLayer layer) {
            engine::Node* n = world.createNode(name);
            n->setPosition(pos);
            if (kind != Kind::Static) n->addComponent<engine::Rigidbody>()->setKinematic(kind == Kind::Kinematic);
            auto* c = n->addComponent<engine::BoxCollider>();
            c->setTrigger(trigger);
            c->setLayer(layer);
            return n;
        };
        add("ground", {0, -0.5f, 0}, Kind::Static, false, PhysicsLayer::Ground)->setLocalScale({30, 1, 30});
        for (int i = 0; i < 20; ++i)
            add("standing", {static_cast<float>(i % 5), 0.5f + static_cast<float>(i / 5), 0}, Kind::Kinematic, true,
                PhysicsLayer::StandingBox);
        for (int i = 0; i < 10; ++i)
            add("loose", {static_cast<float>(i), 3.0f, 3}, Kind::Dynamic, false, PhysicsLayer::LooseBox);
        engine::Node* head = add("head", {2, 0.5f, -3}, Kind::Dynamic, true, PhysicsLayer::Hammer);
        head->addComponent<engine::HingeJoint>()->setAnchor({0, 6, 0});
        head->getComponent<engine::Rigidbody>()->addImpulse({0, 0, 6});
        add("volume", {0, -5, 0}, Kind::Static, true, PhysicsLayer::Recycle)->setLocalScale({40, 2, 40});
        world.createNode("watcher")->addComponent<QueriesOnDestroy>(&hitsSeenAtTeardown);
        for (int i = 0; i < 40; ++i) engine.frame(0.02f);
        // Hidden objects too, body and static.
        head->setActive(false);
        world.findRoot("ground")->setActive(false);
        engine.frame(0.02f);
    }
    // The watcher ran while the world was half torn down and the physics world still stood.
    EXPECT_GE(hitsSeenAtTeardown, 0);
}

} // namespace
