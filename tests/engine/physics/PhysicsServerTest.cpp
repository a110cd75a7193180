// The physics server on its own, with no scene: bodies, colliders and events by id.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/physics/PhysicsServer.h"

namespace {

using engine::BodyId;
using engine::BodyPose;
using engine::ColliderDef;
using engine::ColliderId;
using engine::PhysicsLayer;
using engine::PhysicsServer;
using engine::SlotId;
using engine::SlotTable;

constexpr float DT = 0.02f;

class PhysicsServerTest : public testing::Test {
protected:
    // A body of one box collider, in the world at position.
    struct Made {
        BodyId body;
        ColliderId collider;
    };
    Made box(const glm::vec3& position, bool rigid, bool kinematic = false, bool trigger = false,
             const glm::vec3& size = glm::vec3(1.0f), PhysicsLayer layer = PhysicsLayer::Default) {
        engine::BodySettings settings;
        settings.kinematic = kinematic;
        const BodyId body = server.createBody(rigid, settings);
        ColliderDef def;
        def.size = size;
        def.trigger = trigger;
        def.layer = layer;
        def.order = ++order;
        const ColliderId collider = server.createCollider(def);
        server.attachCollider(collider, body);
        server.setPose(body, {position, glm::quat(1, 0, 0, 0), glm::vec3(1.0f), 0});
        server.addBody(body);
        return {body, collider};
    }
    void step() {
        server.applyInputs();
        server.simulate(DT);
    }
    // The events of the last step, "+" or "-" and the two colliders' names.
    std::string events(const std::vector<std::pair<ColliderId, std::string>>& names) const {
        auto nameOf = [&](ColliderId id) {
            for (const auto& [c, n] : names)
                if (c == id) return n;
            return std::string("?");
        };
        std::string out;
        for (const engine::TriggerEvent& e : server.events()) out += (e.enter ? "+" : "-") + nameOf(e.a) + nameOf(e.b) + " ";
        return out;
    }

    PhysicsServer server;
    uint64_t order = 0;
};

TEST_F(PhysicsServerTest, ADynamicBodyFallsOntoAStaticOneAndItsPosesComeOutByIdUntilItSleeps) {
    box({0, -0.5f, 0}, false, false, false, {20, 1, 20});
    const BodyId falling = box({0, 3, 0}, true).body;
    float lastY = 3;
    float lowest = 3;
    int stepsWithPose = 0;
    for (int i = 0; i < 400; ++i) {
        step();
        for (const engine::BodyPoseOut& p : server.poses()) {
            ASSERT_EQ(p.body, falling);
            lastY = p.position.y;
            lowest = std::min(lowest, lastY);
            ++stepsWithPose;
        }
    }
    EXPECT_LT(lowest, 0.6f);
    EXPECT_NEAR(lastY, 0.5f, 0.02f);
    EXPECT_TRUE(server.isSleeping(falling));
    // Asleep, it is not written out any more.
    EXPECT_LT(stepsWithPose, 400);
    EXPECT_TRUE(server.poses().empty());
}

TEST_F(PhysicsServerTest, AKinematicTriggerMovedThroughABoxEntersAndExitsByColliderIdTheOlderFirst) {
    const auto wall = box({0, 0, 0}, false);
    const auto head = box({-3, 0, 0}, true, true, true, glm::vec3(0.5f));
    const std::vector<std::pair<ColliderId, std::string>> names = {{wall.collider, "wall"}, {head.collider, "head"}};
    std::vector<std::string> seen;
    for (int i = 0; i <= 12; ++i) {
        server.moveBody(head.body,
                        {{-3.0f + 0.5f * static_cast<float>(i), 0, 0}, glm::quat(1, 0, 0, 0), glm::vec3(1.0f), 0});
        step();
        if (!server.events().empty()) seen.push_back(std::to_string(i) + ": " + events(names));
    }
    // Overlapping while the centres are less than 0.75 apart: from x = -0.5 (step 5) to 0.5.
    EXPECT_EQ(seen, (std::vector<std::string>{"5: +wallhead ", "8: -wallhead "}));
}

TEST_F(PhysicsServerTest, IdsOfDestroyedThingsAddressNothingEvenWhenTheirSlotIsGivenAgain) {
    const auto first = box({0, 5, 0}, true);
    server.destroyCollider(first.collider);
    server.destroyBody(first.body);
    EXPECT_FALSE(server.inWorld(first.body));
    EXPECT_EQ(server.objectCount(), 0u);
    const auto second = box({0, 5, 0}, true);
    ASSERT_EQ(second.body.index(), first.body.index());
    ASSERT_EQ(second.collider.index(), first.collider.index());
    EXPECT_FALSE(server.inWorld(first.body));
    EXPECT_FALSE(server.bodyOf(first.collider));
    EXPECT_EQ(server.bodyOf(second.collider), second.body);
    // What is asked of the old ids does not reach the new body.
    server.setVelocity(first.body, {0, 50, 0});
    server.removeBody(first.body);
    EXPECT_TRUE(server.inWorld(second.body));
    EXPECT_EQ(server.velocity(second.body), glm::vec3(0.0f));
}

TEST_F(PhysicsServerTest, QueriesAnswerWithColliderIdsNearestFirstWithinTheLayersAsked) {
    const auto far = box({6, 0, 0}, false);
    const auto near = box({2, 0, 0}, false);
    const auto standing = box({4, 0, 0}, true, true, true, glm::vec3(1.0f), PhysicsLayer::StandingBox);
    server.applyInputs();
    auto ids = [](const std::vector<engine::QueryHit>& hits) {
        std::vector<ColliderId> out;
        for (const auto& h : hits) out.push_back(h.collider);
        return out;
    };
    const auto all = server.raycast({0, 0, 0}, {1, 0, 0}, 100.0f, engine::ALL_LAYERS);
    EXPECT_EQ(ids(all), (std::vector<ColliderId>{near.collider, standing.collider, far.collider}));
    ASSERT_EQ(all.size(), 3u);
    EXPECT_NEAR(all[0].distance, 1.5f, 1e-3f);
    EXPECT_NEAR(all[0].normal.x, -1.0f, 1e-3f);
    EXPECT_EQ(ids(server.raycast({0, 0, 0}, {1, 0, 0}, 100.0f, engine::layerBit(PhysicsLayer::StandingBox))),
              std::vector<ColliderId>{standing.collider});
    EXPECT_EQ(ids(server.boxSweep({0, 0, 0}, glm::vec3(0.2f), glm::quat(1, 0, 0, 0), {1, 0, 0}, 3.0f,
                                  engine::layerBit(PhysicsLayer::Default))),
              std::vector<ColliderId>{near.collider});
}

// Bodies, colliders and joints take their ids from tables under the rules of every generational
// id: a freed slot goes to the next thing made, with a new generation, until the slot reaches its
// last generation; then it is retired and a new slot is used, so that no old id matches again.
TEST(PhysicsServerIdTest, EveryKindOfIdReusesItsSlotUntilItsLastGenerationThenTakesANewOne) {
    PhysicsServer server(SlotTable::LAST_GENERATION - 2);
    // A dynamic body in the world for the colliders to be part of and the joints to hold.
    const BodyId host = server.createBody(true);
    server.addBody(host);
    struct Kind {
        const char* name;
        std::function<SlotId()> make;
        std::function<void(SlotId)> destroy;
        // Whether the id addresses something, seen through what the server answers for it.
        std::function<bool(SlotId)> lives;
    };
    const Kind kinds[] = {
        {"body",
         [&] {
             const BodyId b = server.createBody(true);
             server.addBody(b);
             return b.slot();
         },
         [&](SlotId s) { server.destroyBody(BodyId(s)); }, [&](SlotId s) { return server.inWorld(BodyId(s)); }},
        {"collider",
         [&] {
             const ColliderId c = server.createCollider({});
             server.attachCollider(c, host);
             return c.slot();
         },
         [&](SlotId s) { server.destroyCollider(ColliderId(s)); },
         [&](SlotId s) { return server.bodyOf(ColliderId(s)) == host; }},
        {"joint",
         [&] {
             const engine::JointId j = server.createJoint(host, {0, 1, 0}, {0, 0, 1});
             server.applyInputs();
             return j.slot();
         },
         [&](SlotId s) { server.destroyJoint(engine::JointId(s)); },
         [&](SlotId s) { return server.isHolding(engine::JointId(s)); }},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        EXPECT_FALSE(kind.lives(SlotId{}));
        const SlotId first = kind.make();
        ASSERT_TRUE(kind.lives(first));
        kind.destroy(first);
        EXPECT_FALSE(kind.lives(first));

        const SlotId second = kind.make();
        EXPECT_EQ(second.index, first.index);
        EXPECT_FALSE(kind.lives(first));
        EXPECT_TRUE(kind.lives(second));
        // Destroying through the old id leaves the new occupant alone.
        kind.destroy(first);
        EXPECT_TRUE(kind.lives(second));

        // The slot's last life is over: it is never given again.
        kind.destroy(second);
        const SlotId third = kind.make();
        EXPECT_NE(third.index, first.index);
        EXPECT_FALSE(kind.lives(first));
        EXPECT_FALSE(kind.lives(second));
        EXPECT_TRUE(kind.lives(third));
    }
}

} // namespace
