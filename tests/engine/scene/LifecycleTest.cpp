// The order in which the engine calls component hooks, and deferred destruction.
#include <string>
#include <vector>

#include "support/TestEngine.h"

namespace {

// One log shared by the recorders of a test, so the order of calls between different components
// can be compared as well as the order within one.
std::vector<std::string> calls;

// Writes "tag.hook" to the shared log for each hook it overrides. Tests with several recorders
// give them different tags to tell their entries apart.
class Recorder : public engine::Component {
public:
    explicit Recorder(std::string tag = "r") : tag(std::move(tag)) {}
    void awake() override { calls.push_back(tag + ".awake"); }
    void onEnable() override { calls.push_back(tag + ".onEnable"); }
    void start() override { calls.push_back(tag + ".start"); }
    void update() override { calls.push_back(tag + ".update"); }
    void fixedUpdate() override { calls.push_back(tag + ".fixedUpdate"); }
    void lateUpdate() override { calls.push_back(tag + ".lateUpdate"); }
    void onDisable() override { calls.push_back(tag + ".onDisable"); }
    void onDestroy() override { calls.push_back(tag + ".onDestroy"); }
    std::string tag;
};

// Overrides nothing per frame: must not join any per-frame list.
class Quiet : public engine::Component {};

class LifecycleTest : public testing_support::TestEngine {
protected:
    // The log is global and outlives a test, so it is emptied before the next one adds nodes.
    LifecycleTest() { calls.clear(); }
};

using Calls = std::vector<std::string>;

TEST_F(LifecycleTest, AddingCallsAwakeAndOnEnableAtOnceAndStartBeforeTheFirstUpdate) {
    engine::Node* node = world().createNode("n");
    node->addComponent<Recorder>();
    EXPECT_EQ(calls, (Calls{"r.awake", "r.onEnable"}));
    calls.clear();
    frames(1, 0.02f);
    // The frame is as long as one fixed step, yet no fixedUpdate is logged: a component gets none
    // ahead of its start. The next frame of the same length does log one, before update.
    EXPECT_EQ(calls, (Calls{"r.start", "r.update", "r.lateUpdate"}));
    calls.clear();
    frames(1, 0.02f);
    EXPECT_EQ(calls, (Calls{"r.fixedUpdate", "r.update", "r.lateUpdate"}));
}

TEST_F(LifecycleTest, FixedStepsFollowTheAccumulatorAndAreCappedPerFrame) {
    world().createNode("n")->addComponent<Recorder>();
    // A frame of zero length gets start out of the way without adding time to the accumulator, so
    // the counts below begin from nothing.
    frames(1, 0.0f); // start
    auto fixedCount = [] {
        return std::count(calls.begin(), calls.end(), std::string("r.fixedUpdate"));
    };
    calls.clear();
    frames(1, 0.05f); // 2 steps, 0.01 carried
    EXPECT_EQ(fixedCount(), 2);
    calls.clear();
    // The 0.01 s carried over plus 0.015 s make 0.025 s. One step of 0.02 s is taken and about
    // 0.005 s stays.
    frames(1, 0.015f); // about 0.025 accumulated: 1 step
    EXPECT_EQ(fixedCount(), 1);
    calls.clear();
    frames(1, 1.0f); // a stall: capped, backlog dropped
    EXPECT_EQ(fixedCount(), engine.config().maxFixedStepsPerFrame);
    calls.clear();
    frames(1, 0.0f);
    // A kept backlog from the one-second stall would run many steps here even though no time
    // passes. One step is tolerated for what may remain in the accumulator.
    EXPECT_LE(fixedCount(), 1);
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrameAndHandlesThenReadEmpty) {
    engine::Node* node = world().createNode("n");
    auto* rec = node->addComponent<Recorder>();
    engine::Handle<engine::Node> nodeHandle(node);
    engine::Handle<Recorder> recHandle(rec);
    frames(1);
    calls.clear();
    node->destroy();
    // destroy() only marks the node. It can still be reached through pointers and handles until
    // the frame ends.
    EXPECT_TRUE(nodeHandle);
    EXPECT_TRUE(node->isDestroying());
    frames(1);
    // Marked components no longer update, then go with onDisable and onDestroy.
    EXPECT_EQ(calls, (Calls{"r.onDisable", "r.onDestroy"}));
    EXPECT_FALSE(nodeHandle);
    EXPECT_FALSE(recHandle);
    EXPECT_EQ(world().findRoot("n"), nullptr);
}

TEST_F(LifecycleTest, DestroyingAParentTakesItsSubtreeAndComponentsAlone) {
    engine::Node* parent = world().createNode("p");
    engine::Node* child = parent->createChild("c");
    child->addComponent<Recorder>("child");
    auto* own = parent->addComponent<Recorder>("own");
    engine::Handle<engine::Node> childHandle(child);
    // Destroying one component is deferred like destroying a node, and it leaves the node and its
    // children in place.
    own->destroy();
    frames(1);
    EXPECT_EQ(parent->componentCount(), 0u);
    EXPECT_TRUE(childHandle);
    parent->destroy();
    frames(1);
    EXPECT_FALSE(childHandle);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "child.onDestroy"), calls.end());
}

TEST_F(LifecycleTest, HidingAndShowingCallsOnDisableAndOnEnableDownTheSubtree) {
    engine::Node* parent = world().createNode("p");
    engine::Node* child = parent->createChild("c");
    child->addComponent<Recorder>("c");
    calls.clear();
    parent->setActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    // Hiding the parent changes only the child's effective state. Its own flag stays set, which is
    // why showing the parent brings it back.
    EXPECT_TRUE(child->activeSelf());
    frames(1);
    EXPECT_EQ(calls, (Calls{"c.onDisable"})); // no start or update while hidden
    calls.clear();
    parent->setActive(true);
    frames(1);
    // The start held back while hidden is made up for after onEnable and before the first update.
    // There is no second awake, as that ran when the component was added.
    EXPECT_EQ(calls, (Calls{"c.onEnable", "c.start", "c.update", "c.lateUpdate"}));
}

TEST_F(LifecycleTest, HidingAListOfNodesCallsEachOnDisableOnceInListOrder) {
    // Longer than the look-ahead of the list walk, with the cases that change what is left of
    // it: a node hidden before, a child whose parent comes first, and a callback that hides a
    // later node of the list itself.
    struct HidesAnother : Recorder {
        using Recorder::Recorder;
        // Logs its own call before hiding the other node, so the other node's entry comes directly
        // after "hider.onDisable".
        void onDisable() override {
            Recorder::onDisable();
            if (other) other->setActive(false);
        }
        engine::Node* other = nullptr;
    };
    std::vector<engine::Node*> nodes;
    for (int i = 0; i < 20; ++i) {
        engine::Node* node = world().createNode("n" + std::to_string(i));
        node->addComponent<Recorder>(std::to_string(i));
        nodes.push_back(node);
    }
    // This node is hidden before the list call and must get no second onDisable from it.
    nodes[3]->setActive(false);
    engine::Node* child = nodes[5]->createChild("child");
    child->addComponent<Recorder>("child");
    // The child goes to index 9, behind its parent at index 5, so it is already hidden when the
    // walk gets to it. The insertion also moves the later nodes up by one, which makes nodes[15]
    // the node tagged "14".
    nodes.insert(nodes.begin() + 9, child);
    nodes[1]->addComponent<HidesAnother>("hider")->other = nodes[15];
    calls.clear();

    engine::Node::setActive(nodes, false);

    Calls expected;
    // Builds the expected log by tag, not by list index. Node 1 brings the hider's entry and that
    // of node 14, node 5 brings its child's, and node 3 adds none.
    for (int i = 0; i < 20; ++i) {
        if (i == 3) continue;
        expected.push_back(std::to_string(i) + ".onDisable");
        if (i == 1) expected.insert(expected.end(), {"hider.onDisable", "14.onDisable"});
        if (i == 5) expected.push_back("child.onDisable");
        if (i == 14) expected.pop_back(); // hidden by the hider already
    }
    EXPECT_EQ(calls, expected);
    // Nodes that were skipped because they were hidden earlier must also end up inactive.
    for (engine::Node* node : nodes) EXPECT_FALSE(node->activeInHierarchy()) << node->name();
}

TEST_F(LifecycleTest, ComponentAddedInsideAnUpdateStartsInTheNextFrame) {
    struct Spawner : engine::Component {
        void update() override {
            // Awake and onEnable of the new component run inside this call, while the engine is in
            // the middle of its updates. The flag keeps it to one spawn.
            if (!spawned) node()->addComponent<Recorder>("late");
            spawned = true;
        }
        bool spawned = false;
    };
    world().createNode("n")->addComponent<Spawner>();
    frames(1);
    EXPECT_EQ(calls, (Calls{"late.awake", "late.onEnable"}));
    calls.clear();
    frames(1);
    EXPECT_EQ(calls, (Calls{"late.start", "late.update", "late.lateUpdate"}));
}

TEST_F(LifecycleTest, ComponentsThatDoNotUpdateStayOffThePerFrameLists) {
    engine::Node* node = world().createNode("n");
    for (int i = 0; i < 100; ++i) node->addComponent<Quiet>();
    node->addComponent<Recorder>();
    // The 100 components without an update hook add nothing to the list, so only the recorder is
    // counted.
    EXPECT_EQ(world().updateListSize(), 1u);
}

TEST_F(LifecycleTest, DisablingAComponentStopsItsUpdatesButNotItsNode) {
    engine::Node* node = world().createNode("n");
    auto* rec = node->addComponent<Recorder>();
    frames(1);
    calls.clear();
    rec->setEnabled(false);
    frames(1);
    // An enabled flag on the component is enough to stop start, update and lateUpdate, and the
    // change itself is reported once.
    EXPECT_EQ(calls, (Calls{"r.onDisable"}));
    EXPECT_TRUE(node->activeInHierarchy());
}

} // namespace
