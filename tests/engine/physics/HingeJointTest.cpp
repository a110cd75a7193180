// The hinge joint: a pendulum hung from a point fixed in the world, like the hammer.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/HingeJoint.h"
#include "PhysicsFixture.h"
#include "engine/scene/Node.h"

namespace {

using engine::PhysicsLayer;
using physics_test::Kind;
using physics_test::TriggerLog;

constexpr float G = 9.81f;
const glm::vec3 PIVOT{0, 20, 0};

class HingeJointTest : public physics_test::PhysicsFixture {
protected:
    // A small trigger head level with the pivot, `length` behind it (-z), hinged about x.
    // The node may be scaled: the anchor is given in its local units.
    engine::Node* pendulum(float length, float scale = 1.0f) {
        engine::Node* head = box("head", PIVOT + glm::vec3(0, 0, -length), Kind::Dynamic, true, glm::vec3(0.2f),
                                 PhysicsLayer::Hammer);
        head->setLocalScale(glm::vec3(scale));
        auto* joint = head->addComponent<engine::HingeJoint>();
        joint->setAnchor(head->inverseTransformPoint(PIVOT));
        joint->setAxis({1, 0, 0});
        return head;
    }
    static engine::HingeJoint* joint(engine::Node* n) { return n->getComponent<engine::HingeJoint>(); }
};

struct PendulumCase {
    const char* name;
    float length;
    float scale;
};

class Pendulum : public HingeJointTest, public testing::WithParamInterface<PendulumCase> {};

TEST_P(Pendulum, ReleasedLevelWithItsPivotItPassesTheBottomAtTheFreeFallSpeed) {
    const PendulumCase& c = GetParam();
    engine::Node* head = pendulum(c.length, c.scale);
    steps();
    EXPECT_TRUE(joint(head)->isHolding());
    EXPECT_NEAR(glm::distance(joint(head)->worldAnchor(), PIVOT), 0.0f, 1e-3f);

    float lowest = 1e9f, speedAtLowest = 0, maxStretch = 0;
    // A quarter period of a small swing is 0.5 pi sqrt(L/g); a release from level takes longer.
    const int n = static_cast<int>(2.0f * std::sqrt(c.length / G) / engine::Time::fixedDeltaTime) + 20;
    for (int i = 0; i < n; ++i) {
        steps();
        maxStretch = std::max(maxStretch, std::abs(glm::distance(head->position(), PIVOT) - c.length));
        if (head->position().y < lowest) {
            lowest = head->position().y;
            speedAtLowest = glm::length(body(head)->velocity());
        }
    }
    EXPECT_NEAR(lowest, PIVOT.y - c.length, 0.02f * c.length);
    const float expected = std::sqrt(2 * G * c.length);
    EXPECT_NEAR(speedAtLowest, expected, 0.03f * expected);
    EXPECT_LT(maxStretch, 0.01f * c.length);
    // It swings in its plane and past the bottom, forward.
    EXPECT_NEAR(head->position().x, 0.0f, 1e-3f);
    EXPECT_GT(head->position().z, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Lengths, Pendulum,
                         testing::Values(PendulumCase{"Short", 2.0f, 1.0f}, PendulumCase{"Long", 12.0f, 1.0f},
                                         PendulumCase{"ScaledHead", 8.0f, 3.0f}),
                         [](const testing::TestParamInfo<PendulumCase>& info) { return std::string(info.param.name); });

TEST_F(HingeJointTest, AHeadSwingingThroughStandingTriggerBoxesLosesNoSpeedAndReportsEach) {
    // A row of standing boxes across the bottom of the swing, each reported once in and once out.
    const float length = 6.0f;
    std::vector<std::string> log;
    for (int i = -2; i <= 2; ++i) {
        engine::Node* b = box("s" + std::to_string(i + 2), PIVOT + glm::vec3(0, -length, static_cast<float>(i)),
                              Kind::Kinematic, true, glm::vec3(1), PhysicsLayer::StandingBox);
        b->addComponent<TriggerLog>(&log);
    }
    engine::Node* head = pendulum(length);
    float top = -1e9f;
    for (int i = 0; i < 150; ++i) {
        steps();
        if (head->position().z > 0) top = std::max(top, head->position().y);
    }
    // Back up on the far side to (almost) the height it started from.
    EXPECT_NEAR(top, PIVOT.y, 0.05f * length);
    for (int i = 0; i < 5; ++i) {
        const std::string s = "s" + std::to_string(i);
        EXPECT_EQ(std::count(log.begin(), log.end(), s + "+head"), 1) << s;
        EXPECT_EQ(std::count(log.begin(), log.end(), s + "-head"), 1) << s;
    }
}

TEST_F(HingeJointTest, AKinematicHeadIsCarriedByItsNodeAndHingesWhereItIsReleased) {
    // The hammer's set-up: frozen, moved with its anchor re-set, then released.
    engine::Node* head = pendulum(5.0f);
    body(head)->setKinematic(true);
    steps(3);
    EXPECT_FALSE(joint(head)->isHolding());
    const glm::vec3 newPivot{10, 30, 0};
    head->setPosition(newPivot + glm::vec3(0, 0, -4));
    joint(head)->setAnchor(head->inverseTransformPoint(newPivot));
    steps(3);
    EXPECT_EQ(head->position(), newPivot + glm::vec3(0, 0, -4));
    body(head)->setKinematic(false);
    body(head)->addImpulse({0, -3, 0});
    steps();
    EXPECT_TRUE(joint(head)->isHolding());
    EXPECT_NEAR(glm::distance(joint(head)->worldAnchor(), newPivot), 0.0f, 1e-3f);
    for (int i = 0; i < 60; ++i) {
        steps();
        EXPECT_NEAR(glm::distance(head->position(), newPivot), 4.0f, 0.05f);
    }
}

TEST_F(HingeJointTest, WithoutItsJointTheHeadFallsFreely) {
    engine::Node* head = pendulum(3.0f);
    steps(10);
    joint(head)->destroy();
    steps(60);
    EXPECT_LT(head->position().y, PIVOT.y - 5.0f);
}

TEST_F(HingeJointTest, AJointAddedBeforeItsBodyHoldsOnceTheBodyComes) {
    engine::Node* head = world().createNode("head");
    head->setPosition(PIVOT + glm::vec3(0, 0, -3));
    auto* j = head->addComponent<engine::HingeJoint>();
    j->setAnchor({0, 0, 3});
    head->addComponent<engine::BoxCollider>()->setSize(glm::vec3(0.2f));
    head->addComponent<engine::Rigidbody>();
    steps(30);
    EXPECT_TRUE(j->isHolding());
    EXPECT_NEAR(glm::distance(head->position(), PIVOT), 3.0f, 0.03f);
}

} // namespace
