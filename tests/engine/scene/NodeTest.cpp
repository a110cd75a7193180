// Hierarchy, transforms, cloning and scene loads of the scene graph.
#include <glm/gtc/epsilon.hpp>

#include "engine/scene/Node.h"
#include "support/TestEngine.h"

namespace {

using testing_support::TestEngine;

// Pairs two node handles with a plain value for the clone test. The hook sends each handle through
// the clone map, which swaps a node inside the cloned tree for its copy and keeps one outside it.
// It leaves the value alone, so a 7 in the copy shows that clone itself carries plain members
// over.
class Holder : public engine::Component {
public:
    engine::Handle<engine::Node> inside;
    engine::Handle<engine::Node> outside;
    int value = 0;
    void onCloned(const engine::CloneMap& map) override {
        inside = map.remap(inside.get());
        outside = map.remap(outside.get());
    }
};

class NodeTest : public TestEngine {};

// Allows 1e-4 of absolute error per component, because rotations and normalizing leave rounding
// errors that an exact comparison would reject.
bool near(const glm::vec3& a, const glm::vec3& b) { return glm::all(glm::epsilonEqual(a, b, 1e-4f)); }

TEST_F(NodeTest, FindWalksRelativePathsAndSeesInactiveNodes) {
    engine::Node* root = world().createNode("UiGame");
    engine::Node* panel = root->createChild("panel");
    engine::Node* button = panel->createChild("btnRun");
    panel->setActive(false);
    EXPECT_EQ(root->find("panel/btnRun"), button);
    // The first segment matches and the last does not; the result is null, not the deepest node
    // reached.
    EXPECT_EQ(root->find("panel/missing"), nullptr);
    // A path given to find starts below the node searched, while path() begins with the root's own
    // name.
    EXPECT_EQ(button->path(), "UiGame/panel/btnRun");
}

TEST_F(NodeTest, SiblingOrderCanBeChanged) {
    engine::Node* root = world().createNode("r");
    engine::Node* a = root->createChild("a");
    engine::Node* b = root->createChild("b");
    engine::Node* c = root->createChild("c");
    // The order goes from a, b, c to c, a, b here, and to c, b, a once a moves last, which leaves
    // b at index 1.
    c->setAsFirstSibling();
    EXPECT_EQ(root->child(0), c);
    a->setAsLastSibling();
    EXPECT_EQ(root->children(), (std::vector<engine::Node*>{c, b, a}));
    EXPECT_EQ(b->siblingIndex(), 1);
}

TEST_F(NodeTest, WorldTransformsComposeAndReparentingCanKeepTheWorldPose) {
    engine::Node* parent = world().createNode("p");
    parent->setLocalPosition({10, 0, 0});
    parent->setLocalEulerAngles({0, 90, 0});
    parent->setLocalScale(glm::vec3(2.0f));
    engine::Node* child = parent->createChild("c");
    child->setLocalPosition({0, 0, 1});
    // Turned 90° about y, +z goes to +x, scaled by 2.
    EXPECT_TRUE(near(child->position(), {12, 0, 0}));
    // The inverse undoes the steps backwards: (12,0,0) less (10,0,0) is (2,0,0), turned back it is
    // (0,0,2), and halved (0,0,1).
    EXPECT_TRUE(near(parent->inverseTransformPoint(child->position()), {0, 0, 1}));

    engine::Node* other = world().createNode("o");
    // With true the world pose stays. The new parent has no transform of its own, so the child's
    // local position becomes (12,0,0) and its local scale 2.
    child->setParent(other, true);
    EXPECT_TRUE(near(child->position(), {12, 0, 0}));
    EXPECT_TRUE(near(child->lossyScale(), {2, 2, 2}));
    // With false the local values stay instead: (12,0,0) is now read relative to the first parent,
    // so the child moves in the world.
    child->setParent(parent, false);
    EXPECT_TRUE(near(child->localPosition(), {12, 0, 0}));
}

TEST_F(NodeTest, LookAtTurnsForwardTowardsTheTarget) {
    engine::Node* n = world().createNode("cam");
    n->setPosition({0, 5, -10});
    n->lookAt({0, 0, 0});
    EXPECT_TRUE(near(n->forward(), glm::normalize(glm::vec3(0, -5, 10))));
}

TEST_F(NodeTest, ParentingIntoItsOwnSubtreeIsRefused) {
    engine::LogCapture log;
    engine::Node* a = world().createNode("a");
    engine::Node* b = a->createChild("b");
    // b already hangs below a, so this link would close a cycle. The call must leave both parents
    // as they were and log one line.
    a->setParent(b);
    EXPECT_EQ(b->parent(), a);
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(NodeTest, CloneCopiesTheTreeAndRepointsInnerReferences) {
    engine::Node* original = world().createNode("tpl");
    engine::Node* part = original->createChild("part");
    part->setLocalPosition({1, 2, 3});
    part->setActive(false);
    engine::Node* elsewhere = world().createNode("elsewhere");
    auto* holder = original->addComponent<Holder>();
    holder->inside = part;
    holder->outside = elsewhere;
    holder->value = 7;

    engine::Node* parent = world().createNode("parent");
    engine::Node* copy = original->clone(parent);
    ASSERT_EQ(copy->parent(), parent);
    auto* copied = copy->getComponent<Holder>();
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, holder);
    EXPECT_EQ(copied->value, 7);
    // The inner handle has to name the copy's own part, not the original's; the outer one has no
    // copy to go to and still names the same node.
    EXPECT_EQ(copied->inside.get(), copy->find("part"));
    EXPECT_EQ(copied->outside.get(), elsewhere);
    EXPECT_FALSE(copy->find("part")->activeSelf());
    EXPECT_TRUE(near(copy->find("part")->localPosition(), {1, 2, 3}));
}

TEST_F(NodeTest, CloningANodeIntoItselfCopiesOnlyTheOriginalChildren) {
    engine::Node* list = world().createNode("list");
    list->createChild("item");
    // The copy lands among the children being copied. It must take only those present beforehand,
    // or it would contain itself: list ends with item and the copy, the copy with item alone.
    engine::Node* copy = list->clone(list);
    EXPECT_EQ(list->childCount(), 2u);
    EXPECT_EQ(copy->childCount(), 1u);
}

TEST_F(NodeTest, LoadingASceneReplacesTheOthersButKeepsPersistentNodes) {
    world().registerScene("a", [](engine::Scene&) { engine::World::current()->createNode("fromA"); });
    world().registerScene("b", [](engine::Scene&) { engine::World::current()->createNode("fromB"); });
    world().loadSceneNow("a");
    engine::Node* keeper = world().createNode("keeper");
    keeper->createChild("kid");
    keeper->dontDestroyOnLoad();
    // A handle, not a raw pointer, because the load destroys this node and the handle can then be
    // asked whether it is gone.
    engine::Handle<engine::Node> fromA(world().findRoot("fromA"));
    ASSERT_TRUE(fromA);

    auto load = world().loadScene("b");
    // loadScene only requests the load, which happens in the next frame; loadSceneNow above had
    // finished on return.
    EXPECT_FALSE(load->done);
    frames(1);
    EXPECT_TRUE(load->done);
    EXPECT_FALSE(fromA);
    EXPECT_NE(world().findRoot("fromB"), nullptr);
    EXPECT_EQ(world().findRoot("keeper"), keeper);
    EXPECT_EQ(keeper->scene(), &world().persistentScene());
    EXPECT_EQ(keeper->find("kid")->scene(), &world().persistentScene());
    EXPECT_EQ(world().currentScene().name(), "b");
}

TEST_F(NodeTest, LoadingAnUnknownSceneLogsAndNeverCompletes) {
    engine::LogCapture log;
    auto load = world().loadScene("nowhere");
    // Two frames are one more than a good load needs in the test above, so a false flag is not
    // mere lateness.
    frames(2);
    EXPECT_FALSE(load->done);
    EXPECT_TRUE(log.contains("nowhere"));
}

} // namespace
