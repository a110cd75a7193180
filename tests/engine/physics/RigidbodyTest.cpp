// Rigid bodies: kinematic ones follow their node, dynamic ones drive it; switching between the
// two, and between trigger and solid, at any time; forces, gravity, sleep.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "PhysicsFixture.h"
#include "engine/scene/Node.h"

namespace {

using engine::ForceMode;
using engine::PhysicsLayer;
using physics_test::Kind;

constexpr float G = 9.81f;

class RigidbodyTest : public physics_test::PhysicsFixture {
protected:
    // The x of the first face a ray along +x from far left meets at height y.
    float faceAt(float y, float z = 0) {
        auto hits = physics.raycast({-50, y, z}, {1, 0, 0});
        return hits.empty() ? 999.0f : hits.front().point.x;
    }
};

TEST_F(RigidbodyTest, AKinematicBodyFollowsItsNodeAndItsParents) {
    engine::Node* parent = world().createNode("parent");
    engine::Node* n = box("k", {0, 0, 0}, Kind::Kinematic, false, glm::vec3(1), PhysicsLayer::Default, parent);
    steps();
    EXPECT_NEAR(faceAt(0), -0.5f, 1e-3f);
    n->setLocalPosition({3, 0, 0});
    steps();
    EXPECT_NEAR(faceAt(0), 2.5f, 1e-3f);
    parent->setPosition({0, 10, 0});
    steps();
    EXPECT_EQ(faceAt(0), 999.0f);
    EXPECT_NEAR(faceAt(10), 2.5f, 1e-3f);
    // Turned a quarter about y, the child at local x 3 is now at world z -3.
    parent->setRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    steps();
    EXPECT_NEAR(faceAt(10, -3), -0.5f, 1e-3f);
    // Moved between steps, a query sees the new place at once.
    n->setLocalPosition({0, 0, 0});
    EXPECT_NEAR(faceAt(10, 0), -0.5f, 1e-3f);
    // Teleports give a kinematic body no speed.
    EXPECT_EQ(body(n)->velocity(), glm::vec3(0));
}

TEST_F(RigidbodyTest, AStaticColliderFollowsItsNodeToo) {
    engine::Node* n = box("s", {0, 0, 0}, Kind::Static);
    steps();
    n->setPosition({0, 0, 4});
    EXPECT_EQ(faceAt(0), 999.0f);
    EXPECT_NEAR(faceAt(0, 4), -0.5f, 1e-3f);
}

TEST_F(RigidbodyTest, ADynamicBodyFallsAndWritesItsWorldPoseToItsNode) {
    // Under a parent that is moved and turned: the body falls straight down in the world.
    engine::Node* parent = world().createNode("parent");
    parent->setPosition({5, 0, 0});
    parent->setRotation(glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 0, 1)));
    engine::Node* n = box("d", {5, 20, 2}, Kind::Dynamic, false, glm::vec3(1), PhysicsLayer::Default, parent);
    n->setPosition({5, 20, 2});
    steps(50); // one second
    // The fall after 50 steps of semi-implicit Euler: g dt^2 (1 + ... + 50).
    const float fallen = G * 0.02f * 0.02f * 50 * 51 / 2;
    EXPECT_NEAR(n->position().y, 20 - fallen, 0.01f);
    EXPECT_NEAR(n->position().x, 5, 1e-3f);
    EXPECT_NEAR(n->position().z, 2, 1e-3f);
    EXPECT_NEAR(body(n)->velocity().y, -G, 0.01f);
}

TEST_F(RigidbodyTest, LooseBoxesComeToRestOnTheGroundAndFallAsleep) {
    box("ground", {0, -0.5f, 0}, Kind::Static, false, {20, 1, 20}, PhysicsLayer::Ground);
    std::vector<engine::Node*> boxes;
    for (int i = 0; i < 5; ++i)
        boxes.push_back(box("b" + std::to_string(i), {0.3f * static_cast<float>(i), 2.0f + 1.2f * static_cast<float>(i), 0},
                            Kind::Dynamic, false, glm::vec3(1), PhysicsLayer::LooseBox));
    body(boxes[0])->addImpulse({2, 0, 1});
    steps(250); // five seconds
    for (engine::Node* b : boxes) {
        SCOPED_TRACE(b->name());
        EXPECT_GT(b->position().y, 0.4f);
        EXPECT_LT(b->position().y, 6.0f);
        EXPECT_TRUE(body(b)->isSleeping());
    }
    // A push wakes one up.
    body(boxes[4])->addImpulse({0, 3, 0});
    EXPECT_FALSE(body(boxes[4])->isSleeping());
    steps();
    EXPECT_GT(body(boxes[4])->velocity().y, 0.0f);
}

TEST_F(RigidbodyTest, SwitchingKinematicAndDynamicBetweenSteps) {
    engine::Node* n = box("b", {0, 10, 0}, Kind::Kinematic);
    steps(10);
    EXPECT_EQ(n->position().y, 10.0f);
    body(n)->setKinematic(false);
    steps(25);
    const float y = n->position().y;
    EXPECT_LT(y, 9.0f);
    EXPECT_LT(body(n)->velocity().y, -4.0f);
    // Frozen where it is, then carried by its node.
    body(n)->setKinematic(true);
    steps(10);
    EXPECT_EQ(n->position().y, y);
    EXPECT_EQ(body(n)->velocity(), glm::vec3(0));
    n->setPosition({0, 30, 0});
    steps();
    EXPECT_NEAR(faceAt(30), -0.5f, 1e-3f);
    // Dynamic again: starts from rest at the node's place.
    body(n)->setKinematic(false);
    steps();
    EXPECT_LT(n->position().y, 30.0f);
    EXPECT_GT(n->position().y, 29.99f);
}

TEST_F(RigidbodyTest, AnImpulseRightAfterBecomingDynamicCounts) {
    // The break of a standing box: solid, dynamic and pushed, all in one go between steps.
    engine::Node* n = box("b", {0, 0, 0}, Kind::Kinematic, true, glm::vec3(1), PhysicsLayer::StandingBox);
    steps();
    collider(n)->setTrigger(false);
    collider(n)->setLayer(PhysicsLayer::LooseBox);
    body(n)->setKinematic(false);
    body(n)->setUseGravity(false);
    body(n)->addImpulse({0, 0, 3});
    steps(10);
    EXPECT_NEAR(body(n)->velocity().z, 3.0f, 1e-4f);
    EXPECT_NEAR(n->position().z, 0.6f, 1e-3f);
}

struct ForceCase {
    const char* name;
    ForceMode mode;
    float amount;
    float speedAfterOneStep; // for a 2 kg body
};

class ForceModes : public RigidbodyTest, public testing::WithParamInterface<ForceCase> {};

TEST_P(ForceModes, ChangeTheSpeedByTheirRule) {
    const ForceCase& c = GetParam();
    engine::Node* n = box("b", {0, 0, 0}, Kind::Dynamic);
    body(n)->setMass(2.0f);
    body(n)->setUseGravity(false);
    steps();
    body(n)->addForce({c.amount, 0, 0}, c.mode);
    steps();
    EXPECT_NEAR(body(n)->velocity().x, c.speedAfterOneStep, 1e-4f);
    // A force lasts one step only; the speed stays.
    steps();
    EXPECT_NEAR(body(n)->velocity().x, c.speedAfterOneStep, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Modes, ForceModes,
                         testing::Values(ForceCase{"Force", ForceMode::Force, 10, 10 / 2.0f * 0.02f},
                                         ForceCase{"Acceleration", ForceMode::Acceleration, 10, 10 * 0.02f},
                                         ForceCase{"Impulse", ForceMode::Impulse, 1, 0.5f},
                                         ForceCase{"VelocityChange", ForceMode::VelocityChange, 1, 1.0f}),
                         [](const testing::TestParamInfo<ForceCase>& info) { return std::string(info.param.name); });

TEST_F(RigidbodyTest, AKinematicBodyIgnoresForces) {
    engine::Node* n = box("b", {0, 0, 0}, Kind::Kinematic);
    body(n)->addImpulse({5, 0, 0});
    body(n)->setVelocity({5, 0, 0});
    steps(5);
    EXPECT_EQ(n->position(), glm::vec3(0));
}

TEST_F(RigidbodyTest, GravityCanBeSwitchedOffPerBodyAndChangedForTheWorld) {
    engine::Node* floating = box("floating", {0, 0, 0}, Kind::Dynamic);
    engine::Node* falling = box("falling", {5, 0, 0}, Kind::Dynamic);
    body(floating)->setUseGravity(false);
    physics.setGravity({0, -1, 0});
    steps(50);
    EXPECT_EQ(floating->position().y, 0.0f);
    EXPECT_NEAR(body(falling)->velocity().y, -1.0f, 1e-3f);
    // A sleeping body feels the new gravity once it wakes.
    body(falling)->sleep();
    physics.setGravity({0, 0, 5});
    body(falling)->wakeUp();
    steps(10);
    EXPECT_NEAR(body(falling)->velocity().z, 1.0f, 1e-3f);
}

TEST_F(RigidbodyTest, FrozenAxesDoNotMove) {
    engine::Node* n = box("b", {0, 5, 0}, Kind::Dynamic);
    body(n)->setConstraints(engine::FREEZE_POSITION_Y | engine::FREEZE_ROTATION);
    body(n)->addImpulse({1, 0, 0});
    body(n)->addTorque({0, 5, 0}, ForceMode::Impulse);
    steps(20);
    EXPECT_FLOAT_EQ(n->position().y, 5.0f);
    EXPECT_GT(n->position().x, 0.3f);
    EXPECT_EQ(body(n)->angularVelocity(), glm::vec3(0));
}

TEST_F(RigidbodyTest, TheTriggerFlagDecidesWhetherABoxRestsOnAnotherOrFallsThrough) {
    engine::Node* ground = box("ground", {0, -0.5f, 0}, Kind::Static, false, {10, 1, 10});
    engine::Node* b = box("b", {0, 2, 0}, Kind::Dynamic);
    steps(100);
    EXPECT_NEAR(b->position().y, 0.5f, 0.05f);
    // The ground becomes a trigger: the box falls through it.
    collider(ground)->setTrigger(true);
    steps(50);
    EXPECT_LT(b->position().y, -2.0f);
    // A trigger box falls through solid ground; made solid above it again, it lands.
    b->setPosition({0, 3, 0});
    body(b)->setVelocity({0, 0, 0});
    collider(ground)->setTrigger(false);
    collider(b)->setTrigger(true);
    steps(50);
    EXPECT_LT(b->position().y, -2.0f);
    b->setPosition({0, 3, 0});
    body(b)->setVelocity({0, 0, 0});
    collider(b)->setTrigger(false);
    steps(100);
    EXPECT_NEAR(b->position().y, 0.5f, 0.05f);
}

TEST_F(RigidbodyTest, AKinematicBodySleepsUnlessItsNodeMovedLately) {
    engine::Node* n = box("k", {0, 0, 0}, Kind::Kinematic, true);
    steps(2);
    EXPECT_TRUE(body(n)->isSleeping());
    n->setPosition({1, 0, 0});
    steps();
    EXPECT_FALSE(body(n)->isSleeping());
    steps(static_cast<int>(physics.sleepDelay() / engine::Time::fixedDeltaTime) + 1);
    EXPECT_TRUE(body(n)->isSleeping());
    body(n)->wakeUp();
    EXPECT_FALSE(body(n)->isSleeping());
    body(n)->sleep();
    EXPECT_TRUE(body(n)->isSleeping());
}

TEST_F(RigidbodyTest, ADynamicBodyTeleportedByItsNodeKeepsItsSpeed) {
    engine::Node* n = box("b", {0, 0, 0}, Kind::Dynamic);
    body(n)->setUseGravity(false);
    body(n)->setVelocity({1, 0, 0});
    steps(5);
    n->setPosition({0, 50, 0});
    steps(5);
    EXPECT_NEAR(n->position().y, 50.0f, 1e-4f);
    EXPECT_NEAR(n->position().x, 0.1f, 1e-4f);
}

TEST_F(RigidbodyTest, WithoutItsRigidbodyTheCollidersStayAsStaticObjects) {
    engine::Node* n = box("b", {0, 0, 0}, Kind::Dynamic);
    body(n)->setUseGravity(false);
    steps();
    EXPECT_NE(collider(n)->attachedRigidbody(), nullptr);
    body(n)->setEnabled(false);
    EXPECT_EQ(collider(n)->attachedRigidbody(), nullptr);
    EXPECT_NEAR(faceAt(0), -0.5f, 1e-3f);
    body(n)->setEnabled(true);
    EXPECT_EQ(collider(n)->attachedRigidbody(), body(n));
    body(n)->destroy();
    steps();
    EXPECT_EQ(collider(n)->attachedRigidbody(), nullptr);
    EXPECT_NEAR(faceAt(0), -0.5f, 1e-3f);
}

TEST_F(RigidbodyTest, ClonedBoxesAreBodiesOfTheirOwn) {
    // The building is made by cloning box templates.
    engine::Node* original = box("t", {0, 0, 0}, Kind::Kinematic, true, glm::vec3(1), PhysicsLayer::StandingBox);
    std::vector<engine::Node*> copies;
    for (int i = 1; i <= 3; ++i) {
        engine::Node* c = original->clone(nullptr);
        c->setPosition({2.0f * static_cast<float>(i), 0, 0});
        copies.push_back(c);
    }
    steps();
    EXPECT_EQ(physics.objectCount(), 4u);
    EXPECT_EQ(physics.raycast({-5, 0, 0}, {1, 0, 0}).size(), 4u);
    EXPECT_TRUE(collider(copies[0])->isTrigger());
    // One of them breaks loose and falls; the others stand.
    collider(copies[1])->setTrigger(false);
    collider(copies[1])->setLayer(PhysicsLayer::LooseBox);
    body(copies[1])->setKinematic(false);
    steps(25);
    EXPECT_LT(copies[1]->position().y, -1.0f);
    for (engine::Node* n : {original, copies[0], copies[2]}) EXPECT_EQ(n->position().y, 0.0f);
}

} // namespace
