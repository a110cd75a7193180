// Node moves through the frame loop: advanced once per frame, silent once the node is gone.
#include <glm/gtc/epsilon.hpp>

#include "engine/scene/Node.h"
#include "engine/tween/NodeTweens.h"
#include "support/TestEngine.h"

namespace {

class NodeTweensTest : public testing_support::TestEngine {};

TEST_F(NodeTweensTest, AMoveReachesItsTargetAndCompletesOnce) {
    engine::Node* n = world().createNode("n");
    int completed = 0;
    engine::moveTo(n, {0, 10, 0}, 0.5f).onComplete([&] { ++completed; });
    frames(15); // 0.25 s: out-quad is three quarters of the way
    EXPECT_NEAR(n->position().y, 7.5f, 0.05f);
    frames(20);
    EXPECT_FLOAT_EQ(n->position().y, 10.0f);
    EXPECT_EQ(completed, 1);
}

TEST_F(NodeTweensTest, AMoveOfADestroyedNodeEndsQuietly) {
    engine::Node* n = world().createNode("n");
    int completed = 0;
    auto tween = engine::moveYTo(n, 5.0f, 0.2f).onComplete([&] { ++completed; });
    frames(2);
    n->destroy();
    frames(30);
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(tween.isActive());
}

} // namespace
