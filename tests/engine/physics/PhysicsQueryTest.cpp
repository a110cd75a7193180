// Rays and box sweeps: every collider along the way, nearest first, triggers included.
#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "engine/scene/Node.h"

namespace {

using engine::PhysicsLayer;
using physics_test::Kind;

// Checks PhysicsWorld::raycast and boxSweep against scenes whose hit distances can be worked out
// by hand. Boxes are placed through the fixture's helper, a query is made, and the names of the
// hit nodes are compared in order, often together with distance, point and normal. In most tests
// no physics step runs between changing the scene and querying it, so a query has to see new,
// moved, hidden and destroyed colliders at once. The row built in SetUp serves the ordering and
// limit tests, while QueryWorldTest starts from an empty world.
class PhysicsQueryTest : public physics_test::PhysicsFixture {
protected:
    // Five standing trigger boxes at x = 2, 4, ..., 10 and a solid static wall at x = 12.
    void SetUp() override {
        // Each box is 1 wide, so its near face lies at 2i - 0.5: 1.5, 3.5, 5.5, 7.5 and 9.5.
        for (int i = 1; i <= 5; ++i)
            box("b" + std::to_string(i), {2.0f * static_cast<float>(i), 0, 0}, Kind::Kinematic, true, glm::vec3(1),
                PhysicsLayer::StandingBox);
        // Unlike the row it is solid, static and on another layer, so the queries are checked on
        // both sorts of collider and a layer mask can separate them.
        box("wall", {12, 0, 0}, Kind::Static, false, glm::vec3(1), PhysicsLayer::Ground);
    }
    const std::vector<std::string> ALL{"b1", "b2", "b3", "b4", "b5", "wall"};
};

TEST_F(PhysicsQueryTest, ARayReturnsEveryColliderItCrossesInOrderWithPointNormalAndDistance) {
    auto hits = physics.raycast({0, 0, 0}, {1, 0, 0});
    ASSERT_EQ(names(hits), ALL);
    for (size_t i = 0; i < hits.size(); ++i) {
        // i = 0 gives 1.5, the face of b1; i = 5 gives 11.5, the face of the wall.
        const float face = 2.0f * static_cast<float>(i + 1) - 0.5f;
        EXPECT_NEAR(hits[i].distance, face, 1e-3f);
        EXPECT_NEAR(hits[i].point.x, face, 1e-3f);
        EXPECT_NEAR(glm::dot(hits[i].normal, glm::vec3(-1, 0, 0)), 1.0f, 1e-3f);
    }
}

TEST_F(PhysicsQueryTest, ARayFromTheOtherSideSeesThemReversed) {
    // The direction has length 2, yet the distance below is 20 - 12.5 = 7.5: distances are in
    // world units, not multiples of the direction. The reversed names also show that the order
    // doesn't come from the order of creation.
    auto hits = physics.raycast({20, 0, 0}, {-2, 0, 0});
    EXPECT_EQ(names(hits), (std::vector<std::string>{"wall", "b5", "b4", "b3", "b2", "b1"}));
    EXPECT_NEAR(hits.front().distance, 7.5f, 1e-3f);
    EXPECT_NEAR(hits.front().normal.x, 1.0f, 1e-3f);
}

// One limit applied to both a ray and a sweep, which must give the same expected names.
struct LimitCase {
    const char* name;
    float maxDistance;
    engine::LayerMask layers;
    std::vector<std::string> expected;
};

class QueryLimits : public PhysicsQueryTest, public testing::WithParamInterface<LimitCase> {};

TEST_P(QueryLimits, RaysAndSweepsStopAtTheirDistanceAndSeeOnlyTheirLayers) {
    const LimitCase& c = GetParam();
    EXPECT_EQ(names(physics.raycast({0, 0, 0}, {1, 0, 0}, c.maxDistance, c.layers)), c.expected);
    // A box of half size 0.25 reaches each face 0.25 sooner.
    EXPECT_EQ(names(physics.boxSweep({0, 0, 0}, glm::vec3(0.25f), glm::quat(1, 0, 0, 0), {1, 0, 0}, c.maxDistance - 0.25f,
                                     c.layers)),
              c.expected);
}

// A ray of 4 passes the faces at 1.5 and 3.5 but not 5.5, while 5.6 passes the third by 0.1. The
// matching sweeps travel 3.75 and 5.35 to contacts at 1.25, 3.25 and 5.25. An empty mask hits
// nothing.
INSTANTIATE_TEST_SUITE_P(Limits, QueryLimits,
                         testing::Values(LimitCase{"Short", 4.0f, engine::ALL_LAYERS, {"b1", "b2"}},
                                         LimitCase{"JustPastTheThird", 5.6f, engine::ALL_LAYERS, {"b1", "b2", "b3"}},
                                         LimitCase{"StandingOnly",
                                                   100.0f,
                                                   engine::layerBit(PhysicsLayer::StandingBox),
                                                   {"b1", "b2", "b3", "b4", "b5"}},
                                         LimitCase{"GroundOnly", 100.0f, engine::layerBit(PhysicsLayer::Ground), {"wall"}},
                                         LimitCase{"NoLayer", 100.0f, 0u, {}}),
                         [](const testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

TEST_F(PhysicsQueryTest, ABoxSweepReturnsEveryHitAlongTheWayWithDistancesToFirstContact) {
    auto hits = physics.boxSweep({0, 0, 0}, glm::vec3(0.4f), glm::quat(1, 0, 0, 0), {1, 0, 0});
    ASSERT_EQ(names(hits), ALL);
    for (size_t i = 0; i < hits.size(); ++i) {
        const float face = 2.0f * static_cast<float>(i + 1) - 0.5f;
        // The distance is how far the box's centre travels until its front touches: 1.5 - 0.4 =
        // 1.1 for b1. The point below lies on the face that was hit, so it stays at 1.5.
        EXPECT_NEAR(hits[i].distance, face - 0.4f, 0.02f);
        EXPECT_NEAR(hits[i].point.x, face, 0.02f);
        EXPECT_NEAR(hits[i].normal.x, -1.0f, 1e-2f);
    }
}

TEST_F(PhysicsQueryTest, ABoxSweepGrazingThePathFromTheSideStillHitsIt) {
    // Boxes at y = 0 span -0.5..0.5; a box of half height 0.6 centred at y = 1 reaches down to 0.4.
    EXPECT_EQ(names(physics.boxSweep({0, 1, 0}, glm::vec3(0.6f), glm::quat(1, 0, 0, 0), {1, 0, 0})), ALL);
    // Raised to 1.2 the box reaches down only to 0.6, which clears the tops at 0.5.
    EXPECT_TRUE(physics.boxSweep({0, 1.2f, 0}, glm::vec3(0.6f), glm::quat(1, 0, 0, 0), {1, 0, 0}).empty());
}

TEST_F(PhysicsQueryTest, AZeroSizedSweepIsARay) {
    auto sweep = physics.boxSweep({0, 0, 0}, glm::vec3(0), glm::quat(1, 0, 0, 0), {1, 0, 0});
    auto ray = physics.raycast({0, 0, 0}, {1, 0, 0});
    // Must be an ASSERT: the loop indexes both lists by the ray's size.
    ASSERT_EQ(names(sweep), names(ray));
    for (size_t i = 0; i < ray.size(); ++i) EXPECT_FLOAT_EQ(sweep[i].distance, ray[i].distance);
}

TEST_F(PhysicsQueryTest, HiddenAndDestroyedCollidersAreNotHit) {
    // One is hidden and one destroyed, with no frame run before the queries, so both must drop out
    // immediately.
    world().findRoot("b2")->setActive(false);
    world().findRoot("b4")->destroy();
    const std::vector<std::string> left{"b1", "b3", "b5", "wall"};
    EXPECT_EQ(names(physics.raycast({0, 0, 0}, {1, 0, 0})), left);
    EXPECT_EQ(names(physics.boxSweep({0, 0, 0}, glm::vec3(0.3f), glm::quat(1, 0, 0, 0), {1, 0, 0})), left);
}

class QueryWorldTest : public physics_test::PhysicsFixture {};

TEST_F(QueryWorldTest, ASweepStartingInsideABlockReportsEveryBoxItOverlapsThenTheRest) {
    // A 5 x 5 x 5 block of standing boxes; a box of half size 1.2 starts at its centre and moves
    // along +z. It overlaps the 3 x 3 x 3 core at once and meets the rest of the z rows on its way.
    for (int x = -2; x <= 2; ++x)
        for (int y = -2; y <= 2; ++y)
            for (int z = -2; z <= 2; ++z)
                box(std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(z),
                    {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)}, Kind::Kinematic, true,
                    glm::vec3(1), PhysicsLayer::StandingBox);
    steps();
    // The box spans -1.2..1.2. Boxes centred at 1 begin at 0.5 and overlap it; those at 2 begin at
    // 1.5, so the ones ahead are met after 0.3.
    auto hits = physics.boxSweep({0, 0, 0}, glm::vec3(1.2f), glm::quat(1, 0, 0, 0), {0, 0, 1});
    std::vector<std::string> atStart, later;
    // A distance of exactly 0 marks a box overlapped at the start.
    for (auto& h : hits) (h.distance == 0.0f ? atStart : later).push_back(h.collider->node()->name());
    // Overlapping at the start: |x|, |y| <= 1 and z in -1..1; met later: the rows z = 2.
    EXPECT_EQ(atStart.size(), 27u);
    // Three x values times three y values, at z = 2 only; the boxes at z = -2 lie behind the
    // sweep.
    EXPECT_EQ(later.size(), 9u);
    // The name is "x,y,z", so what follows the last comma is z.
    for (auto& n : later) EXPECT_EQ(n.substr(n.rfind(',') + 1), "2") << n;
    // Equal distances are allowed, as the overlapped boxes all share 0.
    for (size_t i = 1; i < hits.size(); ++i) EXPECT_LE(hits[i - 1].distance, hits[i].distance);
}

TEST_F(QueryWorldTest, AnUnboundedQueryReachesTheFarEndOfTheWorld) {
    // Created before the nearer box, so the expected order can come only from distance. Its near
    // face is 949.5 from the ray's start.
    box("far", {0, 0, 900}, Kind::Static);
    box("near", {0, 0, 3}, Kind::Static);
    EXPECT_EQ(names(physics.raycast({0, 0, -50}, {0, 0, 1})), (std::vector<std::string>{"near", "far"}));
    EXPECT_EQ(names(physics.boxSweep({0, 0, -50}, glm::vec3(0.5f), glm::quat(1, 0, 0, 0), {0, 0, 1})),
              (std::vector<std::string>{"near", "far"}));
}

TEST_F(QueryWorldTest, ARotatedSweepBoxUsesItsRotation) {
    // A flat box 4 wide in x, turned 90 degrees about y, is 4 wide in z: it reaches boxes at z = 1.5.
    box("side", {5, 0, 1.5f}, Kind::Static);
    // The turn lays the half size of 2 along z, so the box covers z = -2..2 and meets "side",
    // which spans 1..2. Unturned it reaches only z = 0.2 and passes by.
    const glm::quat turned = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    EXPECT_TRUE(physics.boxSweep({0, 0, 0}, {2.0f, 0.2f, 0.2f}, glm::quat(1, 0, 0, 0), {1, 0, 0}).empty());
    EXPECT_EQ(names(physics.boxSweep({0, 0, 0}, {2.0f, 0.2f, 0.2f}, turned, {1, 0, 0})), (std::vector<std::string>{"side"}));
}

TEST_F(QueryWorldTest, NodeScaleAndCentreShapeTheBox) {
    engine::Node* n = box("scaled", {0, 0, 0}, Kind::Static);
    n->setLocalScale({4, 1, 1});
    collider(n)->setCenter({0.5f, 0, 0}); // 2 units to the right once scaled
    auto hits = physics.raycast({-10, 0, 0}, {1, 0, 0});
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NEAR(hits[0].point.x, 0.0f, 1e-3f); // spans 0..4
    hits = physics.raycast({10, 0, 0}, {-1, 0, 0});
    EXPECT_NEAR(hits[0].point.x, 4.0f, 1e-3f);
    // Scaled again later: the box follows.
    n->setLocalScale({2, 1, 1});
    // At scale 2 the box is 2 wide with its centre at 0.5 * 2 = 1, so it spans 0..2 and the ray
    // from the right meets it at 2.
    hits = physics.raycast({10, 0, 0}, {-1, 0, 0});
    EXPECT_NEAR(hits[0].point.x, 2.0f, 1e-3f);
}

TEST_F(QueryWorldTest, ABodyWithTwoCollidersReportsWhichOneWasHit) {
    engine::Node* n = world().createNode("pair");
    n->addComponent<engine::Rigidbody>()->setKinematic(true);
    auto* left = n->addComponent<engine::BoxCollider>();
    left->setCenter({-2, 0, 0});
    auto* right = n->addComponent<engine::BoxCollider>();
    right->setCenter({2, 0, 0});
    right->setTrigger(true);
    auto hits = physics.raycast({-10, 0, 0}, {1, 0, 0});
    // Two hits on one body: results are per collider, not per body. The near faces are at -2.5 and
    // 1.5, which from x = -10 gives 7.5 and 11.5.
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].collider, left);
    EXPECT_NEAR(hits[0].distance, 7.5f, 1e-3f);
    EXPECT_EQ(hits[1].collider, right);
    EXPECT_NEAR(hits[1].distance, 11.5f, 1e-3f);
    EXPECT_EQ(left->attachedRigidbody(), n->getComponent<engine::Rigidbody>());
}

} // namespace
