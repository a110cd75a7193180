// The order in which the engine calls component hooks, and deferred destruction.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "support/TestEngine.h"

namespace {

// Records every hook call of the Recorder components in one shared list and compares it with the
// order expected from the engine. Some hooks run inside the call that causes them, such as awake
// and onEnable in addComponent, while start and the updates come from frames. Tests therefore
// clear the list after their setup when only later calls matter. The list outlasts a single test,
// so the fixture empties it before each one. Destruction is deferred, so its effects are checked
// after a further frame.
std::vector<std::string> calls;

class Recorder : public engine::Component {
public:
    // In the initialiser the inner name is the parameter, so the argument is moved into the member
    // of the same name.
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
    LifecycleTest() { calls.clear(); }
};

using Calls = std::vector<std::string>;

TEST_F(LifecycleTest, AddingCallsAwakeAndOnEnableAtOnceAndStartBeforeTheFirstUpdate) {
    engine::Node* node = world().createNode("n");
    node->addComponent<Recorder>();
    EXPECT_EQ(calls, (Calls{"r.awake", "r.onEnable"}));
    calls.clear();
    // The frame is as long as one fixed step, yet no fixedUpdate is expected: none reaches a
    // component before its start. The second frame then opens with one.
    frames(1, 0.02f);
    EXPECT_EQ(calls, (Calls{"r.start", "r.update", "r.lateUpdate"}));
    calls.clear();
    frames(1, 0.02f);
    EXPECT_EQ(calls, (Calls{"r.fixedUpdate", "r.update", "r.lateUpdate"}));
}

TEST_F(LifecycleTest, FixedStepsFollowTheAccumulatorAndAreCappedPerFrame) {
    world().createNode("n")->addComponent<Recorder>();
    // A frame of zero length gets start out of the way without adding time to the accumulator.
    frames(1, 0.0f); // start
    auto fixedCount = [] { return std::count(calls.begin(), calls.end(), std::string("r.fixedUpdate")); };
    calls.clear();
    frames(1, 0.05f); // 2 steps, 0.01 carried
    EXPECT_EQ(fixedCount(), 2);
    calls.clear();
    // The carried 0.01 plus 0.015 makes 0.025, which pays for one step of 0.02 and leaves about
    // 0.005.
    frames(1, 0.015f); // about 0.025 accumulated: 1 step
    EXPECT_EQ(fixedCount(), 1);
    calls.clear();
    // Without the cap, one second would take about 50 steps of 0.02.
    frames(1, 1.0f); // a stall: capped, backlog dropped
    EXPECT_EQ(fixedCount(), engine.config().maxFixedStepsPerFrame);
    calls.clear();
    // Adds no time, so a backlog kept from the stall would show here as further steps. One step is
    // tolerated for a remainder.
    frames(1, 0.0f);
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
    // Between destroy and the end of the frame the node still exists and its handle still
    // resolves; only isDestroying tells the difference.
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
    // Destroying a component removes it alone: its node and the child below stay, as the checks
    // after the frame show.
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
    EXPECT_TRUE(child->activeSelf());
    // Run while hidden to show that start is put off, not lost: it arrives in the first frame
    // after the parent is shown.
    frames(1);
    EXPECT_EQ(calls, (Calls{"c.onDisable"})); // no start or update while hidden
    calls.clear();
    parent->setActive(true);
    frames(1);
    EXPECT_EQ(calls, (Calls{"c.onEnable", "c.start", "c.update", "c.lateUpdate"}));
}

TEST_F(LifecycleTest, HidingAListOfNodesCallsEachOnDisableOnceInListOrder) {
    // Longer than the look-ahead of the list walk, with the cases that change what is left of
    // it: a node hidden before, a child whose parent comes first, and a callback that hides a
    // later node of the list itself.
    struct HidesAnother : Recorder {
        using Recorder::Recorder;
        void onDisable() override {
            // Recorded before the other node is hidden, so the hider's own entry comes ahead of
            // the one it causes.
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
    nodes[3]->setActive(false);
    engine::Node* child = nodes[5]->createChild("child");
    child->addComponent<Recorder>("child");
    // Placed after its parent, the child is already inactive when the walk reaches it and must not
    // be called again. The insertion also moves later nodes up by one, so nodes[15] below is the
    // node tagged 14.
    nodes.insert(nodes.begin() + 9, child);
    nodes[1]->addComponent<HidesAnother>("hider")->other = nodes[15];
    calls.clear();

    engine::Node::setActive(nodes, false);

    // Built in creation order with the exceptions worked in: node 3 is skipped, as it was hidden
    // before the list was cleared, and the child follows its parent 5 rather than standing at its
    // own place in the list.
    Calls expected;
    for (int i = 0; i < 20; ++i) {
        if (i == 3) continue;
        expected.push_back(std::to_string(i) + ".onDisable");
        // Node 1 holds two components, called in the order they were added; the second then hides
        // node 14 in the middle of the walk.
        if (i == 1) expected.insert(expected.end(), {"hider.onDisable", "14.onDisable"});
        if (i == 5) expected.push_back("child.onDisable");
        if (i == 14) expected.pop_back(); // hidden by the hider already
    }
    EXPECT_EQ(calls, expected);
    for (engine::Node* node : nodes) EXPECT_FALSE(node->activeInHierarchy()) << node->name();
}

TEST_F(LifecycleTest, ComponentAddedInsideAnUpdateStartsInTheNextFrame) {
    struct Spawner : engine::Component {
        void update() override {
            // Adds to the node while the update phase is running. The new component gets awake and
            // onEnable inside this call, but none of this frame's remaining phases.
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
    // The hundred Quiet components are left out, so only the Recorder is counted.
    EXPECT_EQ(world().updateListSize(), 1u);
}

TEST_F(LifecycleTest, DisablingAComponentStopsItsUpdatesButNotItsNode) {
    engine::Node* node = world().createNode("n");
    auto* rec = node->addComponent<Recorder>();
    frames(1);
    calls.clear();
    rec->setEnabled(false);
    frames(1);
    EXPECT_EQ(calls, (Calls{"r.onDisable"}));
    EXPECT_TRUE(node->activeInHierarchy());
}

// Components that are not active and enabled when their start comes leave the start queue: a
// level with thousands of disabled renderers must not pay for them every frame.
TEST_F(LifecycleTest, ComponentsThatCannotStartYetLeaveTheStartQueueAndStartOnceTheyCan) {
    struct Case {
        const char* how;
        // Each case uses just the argument it needs to make the waiting components able to start.
        void (*wake)(engine::Node* parent, engine::Node* node, Recorder* r, engine::Node* elsewhere);
    };
    const Case cases[] = {
        {"enabled", [](engine::Node*, engine::Node*, Recorder* r, engine::Node*) { r->setEnabled(true); }},
        {"node shown", [](engine::Node*, engine::Node* n, Recorder*, engine::Node*) { n->setActive(true); }},
        {"parent shown", [](engine::Node* p, engine::Node*, Recorder*, engine::Node*) { p->setActive(true); }},
        {"moved under a shown node", [](engine::Node*, engine::Node* n, Recorder*, engine::Node* e) { n->setParent(e); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        calls.clear();
        engine::Node* elsewhere = world().createNode("elsewhere");
        engine::Node* parent = world().createNode("parent");
        engine::Node* node = world().createNode("node", parent);
        std::vector<Recorder*> waiting;
        for (int i = 0; i < 1000; ++i) waiting.push_back(node->addComponent<Recorder>("w"));
        // Disables the components only in the "enabled" case; in the others they stay enabled and
        // a hidden node holds them back.
        for (Recorder* r : waiting) r->setEnabled(std::string(c.how) != "enabled");
        if (std::string(c.how) == "node shown") node->setActive(false);
        // Covers two cases, "parent shown" and "moved under a shown node": both start below a
        // hidden parent and differ in how the node gets out.
        if (std::string(c.how) != "enabled" && std::string(c.how) != "node shown") parent->setActive(false);
        frames(1);
        EXPECT_EQ(world().startQueueSize(), 0u);
        // More frames with nothing changed, to show that components dropped from the queue neither
        // start nor return by themselves.
        frames(3);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), std::string("w.start")), 0);
        EXPECT_EQ(world().startQueueSize(), 0u);
        // Passes only the first component, so the "enabled" case starts 1 of the 1000, while
        // showing or moving the node starts them all.
        c.wake(parent, node, waiting.front(), elsewhere);
        if (std::string(c.how) == "enabled") {
            // Enabling puts the component back in the queue at once, before another frame runs.
            EXPECT_EQ(world().startQueueSize(), 1u);
        }
        frames(1);
        const long started = std::count(calls.begin(), calls.end(), std::string("w.start"));
        EXPECT_EQ(started, std::string(c.how) == "enabled" ? 1 : 1000);
        EXPECT_EQ(world().startQueueSize(), 0u);
        // Hidden again and shown again, a started component does not start twice.
        node->setActive(false);
        frames(1);
        node->setActive(true);
        frames(1);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), std::string("w.start")), started);
        // Clears the scene for the next case; the node goes with whichever of the two it now hangs
        // under.
        elsewhere->destroy();
        parent->destroy();
        frames(1);
    }
}

// Components start in the order they were added, whichever frame they became able to start in.
TEST_F(LifecycleTest, ComponentsThatCameBackStartInTheOrderTheyWereAdded) {
    engine::Node* node = world().createNode("n");
    auto* first = node->addComponent<Recorder>("first");
    // Disabled before its first frame, so that frame drops it from the start queue and it has to
    // join again later.
    first->setEnabled(false);
    frames(1);
    calls.clear();
    node->addComponent<Recorder>("second");
    // Rejoins the queue after second was added, yet must start ahead of it, so the order cannot
    // simply be that of joining.
    first->setEnabled(true);
    // Drops the awake and onEnable calls made just above, leaving only those of the next frame.
    calls.clear();
    frames(1);
    EXPECT_EQ(calls, (Calls{"first.start", "second.start", "first.update", "second.update", "first.lateUpdate",
                            "second.lateUpdate"}));
}

// A start that enables a waiting component: one added after the starting one still starts in
// this phase, one added before it in the next.
TEST_F(LifecycleTest, AComponentEnabledFromAStartStartsInThatPhaseOnlyWhenAddedAfterTheStartingOne) {
    struct Enabler : Recorder {
        explicit Enabler(std::string tag) : Recorder(std::move(tag)) {}
        void start() override {
            Recorder::start();
            // The handle reads empty when no target is set or the target has been freed, and then
            // nothing is enabled.
            if (Recorder* t = target.get()) t->setEnabled(true);
        }
        engine::Handle<Recorder> target;
    };
    for (bool targetFirst : {false, true}) {
        SCOPED_TRACE(targetFirst ? "target added first" : "target added after");
        engine::Node* node = world().createNode("n");
        Recorder* target = nullptr;
        if (targetFirst) target = node->addComponent<Recorder>("target");
        auto* enabler = node->addComponent<Enabler>("enabler");
        if (!targetFirst) target = node->addComponent<Recorder>("target");
        enabler->target = target;
        // Both are disabled for one frame so that they leave the start queue. Enabling the enabler
        // alone then means that the target can come back only through the enabler's start.
        enabler->setEnabled(false);
        target->setEnabled(false);
        frames(1);
        enabler->setEnabled(true);
        calls.clear();
        frames(1);
        const bool sameFrame = std::find(calls.begin(), calls.end(), "target.start") != calls.end();
        // Added after the enabler, the target still has its turn ahead in this phase; added before
        // it, its turn has passed and it waits for the next frame.
        EXPECT_EQ(sameFrame, !targetFirst);
        frames(1);
        // The list has not been cleared since before the previous frame, so this covers both
        // frames: the target starts exactly once in either order.
        EXPECT_EQ(std::count(calls.begin(), calls.end(), std::string("target.start")), 1);
        node->destroy();
        frames(1);
    }
}

} // namespace
