// Child pools (CloneInner), showing children by bits, and delayed calls.
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/CommonExtension.h"
#include "support/TestEngine.h"

namespace {

// The component that the pool tests look for and count.
class Cell : public engine::Component {
public:
    // A clone carries the tag along, so it shows which cell it was copied from.
    int tag = 0;
};
// Has nothing of its own; it is the component whose node holds the children and on which the
// delayed calls run.
class Panel : public engine::Component {};
// Cannot be copied, so a node holding it clones without it.
class Unique : public engine::Component {
public:
    // Declaring the deleted copy constructor suppresses the implicit default one, so it has to be
    // asked for here.
    Unique() = default;
    Unique(const Unique&) = delete;
};

class CommonExtensionTest : public testing_support::TestEngine {
protected:
    // Every test starts from one panel on a node without children.
    CommonExtensionTest() {
        engine::Node* node = world().createNode("panel");
        panel = node->addComponent<Panel>();
    }

    // Children from a pattern: 'C' a child with a Cell, 'h' the same but hidden, 'x' a plain
    // child. Children are named after their position ("x1"); cells get tags 1, 2, 3...
    void build(const std::string& pattern) {
        // Only 'C' and 'h' advance the tag: "CxC" makes C0 with tag 1, x1 without a Cell, and C2
        // with tag 2.
        int tag = 0;
        for (size_t i = 0; i < pattern.size(); ++i) {
            char kind = pattern[i];
            engine::Node* child = panel->node()->createChild(std::string(1, kind) + std::to_string(i));
            if (kind == 'C' || kind == 'h') child->addComponent<Cell>()->tag = ++tag;
            if (kind == 'h') child->setActive(false);
        }
    }

    // Each child as its name with "+" when shown and "-" when hidden.
    std::vector<std::string> state() const {
        // Reads each child's own flag, so a hidden parent would not change the result.
        std::vector<std::string> out;
        for (engine::Node* child : panel->node()->children())
            out.push_back(child->name() + (child->activeSelf() ? "+" : "-"));
        return out;
    }

    // Hidden cells are included, and children without a Cell are passed over.
    std::vector<Cell*> cellsInChildOrder() const {
        std::vector<Cell*> out;
        for (engine::Node* child : panel->node()->children())
            if (Cell* c = child->getComponent<Cell>()) out.push_back(c);
        return out;
    }

    // The node owns the component; this is only a pointer to it.
    Panel* panel = nullptr;
};

using Names = std::vector<std::string>;

// Shown matches are renamed with their rank among the matches, hidden ones to a bare "Cell_", and
// other children keep name and state. For "CxCC" with 5, the three cells become 1 to 3 and two
// clones are added at the end as 4 and 5, with x1 untouched. "xx" has nothing to copy, so the
// result is empty, and -2 acts like 0.
TEST_F(CommonExtensionTest, CloneInnerShowsExactlyCountMatchingChildrenInChildOrder) {
    struct Case {
        const char* pattern;
        int count;
        size_t returned;
        Names after;
    };
    const std::vector<Case> cases = {
        {"CxC", 0, 0, {"Cell_-", "x1+", "Cell_-"}},
        {"xx", 3, 0, {"x0+", "x1+"}},
        {"CCC", 1, 1, {"Cell_1+", "Cell_-", "Cell_-"}},
        {"hxCC", 2, 2, {"Cell_1+", "x1+", "Cell_2+", "Cell_-"}},
        {"CxCC", 5, 5, {"Cell_1+", "x1+", "Cell_2+", "Cell_3+", "Cell_4+", "Cell_5+"}},
        {"C", -2, 0, {"Cell_-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        for (engine::Node* child : panel->node()->children()) child->destroy();
        // Lets the destroyed children of the previous case leave the child list, so that state()
        // sees only what build adds.
        frames(1);
        build(c.pattern);
        std::vector<Cell*> result = CommonExtension::CloneInner<Cell>(panel, c.count, nullptr);
        EXPECT_EQ(result.size(), c.returned);
        EXPECT_EQ(state(), c.after);
        // The list is the first cells in child order.
        std::vector<Cell*> cells = cellsInChildOrder();
        // Cuts the list to the number returned. The minimum keeps resize from padding it with null
        // pointers should the result be longer, so the comparison then fails on size.
        cells.resize(std::min(cells.size(), result.size()));
        EXPECT_EQ(result, cells);
    }
}

TEST_F(CommonExtensionTest, CloneInnerCopiesTheLastMatchWhenThereIsNoHost) {
    build("CxCC");
    std::vector<Cell*> result = CommonExtension::CloneInner<Cell>(panel, 5, nullptr);
    ASSERT_EQ(result.size(), 5u);
    std::vector<int> tags;
    for (Cell* c : result) tags.push_back(c->tag);
    // Tags 1 and 2 are the first cells themselves; both clones repeat tag 3, from the last cell.
    EXPECT_EQ(tags, (std::vector<int>{1, 2, 3, 3, 3}));
    EXPECT_NE(result[3], result[2]);
    EXPECT_NE(result[4], result[3]);
    EXPECT_EQ(result[3]->node()->parent(), panel->node());
    // The pattern fills positions 0 to 3, so the two clones take 4 and 5.
    EXPECT_EQ(result[4]->node()->siblingIndex(), 5);
}

TEST_F(CommonExtensionTest, CloneInnerShowsHiddenChildrenAgainBeforeCloningMore) {
    build("CCC");
    std::vector<Cell*> three = CommonExtension::CloneInner<Cell>(panel, 3, nullptr);
    CommonExtension::CloneInner<Cell>(panel, 1, nullptr);
    EXPECT_EQ(state(), (Names{"Cell_1+", "Cell_-", "Cell_-"}));

    // The same pointers in the same order: the hidden cells were reused, not replaced. Callers may
    // therefore keep what they hold on a cell while the count goes down and up again.
    EXPECT_EQ(CommonExtension::CloneInner<Cell>(panel, 3, nullptr), three);
    EXPECT_EQ(state(), (Names{"Cell_1+", "Cell_2+", "Cell_3+"}));

    std::vector<Cell*> four = CommonExtension::CloneInner<Cell>(panel, 4, nullptr);
    EXPECT_EQ(panel->node()->childCount(), 4u);
    // Only the fourth is new; growing the pool leaves the earlier cells in place.
    EXPECT_EQ(std::vector<Cell*>(four.begin(), four.begin() + 3), three);
}

TEST_F(CommonExtensionTest, CloneInnerClonesAGivenHostAndLeavesTheHostAlone) {
    build("x");
    engine::Node* templateNode = world().createNode("cellTemplate");
    Cell* host = templateNode->addComponent<Cell>();
    host->tag = 9;
    // With the host hidden, its clones have to be switched on by CloneInner itself, which the loop
    // below checks.
    templateNode->setActive(false);

    std::vector<Cell*> result = CommonExtension::CloneInner<Cell>(panel, 2, host);
    ASSERT_EQ(result.size(), 2u);
    // The plain child is no match and the host lies outside the panel, so both shown cells are
    // clones.
    EXPECT_EQ(state(), (Names{"x0+", "Cell_1+", "Cell_2+"}));
    for (Cell* c : result) {
        EXPECT_EQ(c->tag, 9);
        EXPECT_TRUE(c->node()->activeInHierarchy());
    }
    EXPECT_FALSE(templateNode->activeSelf());
    EXPECT_EQ(templateNode->name(), "cellTemplate");
    EXPECT_EQ(templateNode->parent(), nullptr);
}

// For the Node type the child itself is the match, so both the child with a Cell and the plain one
// are counted and renamed with the prefix "Node_".
TEST_F(CommonExtensionTest, CloneInnerOnNodesCountsEveryChild) {
    build("Cx");
    std::vector<engine::Node*> nodes = CommonExtension::CloneInner<engine::Node>(panel, 3, nullptr);
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(state(), (Names{"Node_1+", "Node_2+", "Node_3+"}));
    // The third is a copy of the plain child.
    EXPECT_EQ(nodes[2]->getComponent<Cell>(), nullptr);
}

// A clone of the node comes without its Unique, so there is nothing to return for it. The call
// logs this and gives back the one existing component instead of three.
TEST_F(CommonExtensionTest, CloneInnerStopsShortWhenTheKindCannotBeCopied) {
    engine::LogCapture capture;
    panel->node()->createChild("only")->addComponent<Unique>();
    std::vector<Unique*> result = CommonExtension::CloneInner<Unique>(panel, 3, nullptr);
    EXPECT_EQ(result.size(), 1u);
    EXPECT_FALSE(capture.lines().empty());
    // The rejected copy is gone from the child list once a frame has passed.
    frames(1);
    // The copy without the component was not left behind.
    EXPECT_EQ(panel->node()->childCount(), 1u);
}

// Bit i stands for child i: 5 is binary 101 and shows children 0 and 2, while -1 has every bit
// set. Bit 40 has no child among five, so all are hidden. Each call sets every child either way,
// so the cases need no reset between them.
TEST_F(CommonExtensionTest, SetActiveBitInnerShowsTheChildrenWhoseBitIsSet) {
    build("xxxxx");
    struct Case {
        int64_t value;
        const char* shown; // one flag per child
    };
    const std::vector<Case> cases = {
        {0, "00000"}, {1, "10000"}, {2, "01000"}, {4, "00100"}, {5, "10100"}, {-1, "11111"}, {int64_t{1} << 40, "00000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        CommonExtension::SetActiveBitInner(panel, c.value);
        std::string shown;
        for (engine::Node* child : panel->node()->children()) shown += child->activeSelf() ? '1' : '0';
        EXPECT_EQ(shown, c.shown);
    }
}

TEST_F(CommonExtensionTest, SetActiveBitInnerUsesAllSixtyFourBitsAndHidesChildrenBeyond) {
    build(std::string(70, 'x'));
    // Shifting a 64-bit value by 64 or more is undefined in C++, so children 64 to 69 cannot be
    // tested by a shift and have to be hidden by a rule of their own.
    CommonExtension::SetActiveBitInner(panel, std::numeric_limits<int64_t>::min()); // bit 63 only
    for (size_t i = 0; i < 70; ++i) EXPECT_EQ(panel->node()->child(i)->activeSelf(), i == 63) << i;
}

TEST_F(CommonExtensionTest, CallDelayWithZeroCallsInALaterFrameNotDuringTheCall) {
    int calls = 0;
    engine::RoutineHandle handle = CommonExtension::CallDelay(
        panel, [&] { ++calls; }, 0.0f);
    // Even a delay of zero must not call back from inside CallDelay, so a caller can store the
    // handle before the callback runs.
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(handle.isDone());
    frames(1);
    EXPECT_EQ(calls, 1);
    // More frames show that the call is made once and not repeated.
    frames(5);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(handle.isDone());
}

TEST_F(CommonExtensionTest, CallDelayWaitsTheDelayInGameTime) {
    int calls = 0;
    CommonExtension::CallDelay(
        panel, [&] { ++calls; }, 0.5f);
    frames(20, 1.0f / 60.0f); // a third of a second
    EXPECT_EQ(calls, 0);
    // Forty frames in all make two thirds of a second, past the delay of 0.5.
    frames(20, 1.0f / 60.0f);
    EXPECT_EQ(calls, 1);
}

// Each case ends the wait in another way, and the handle must report done in all of them. The
// callback holds a reference to a counter local to the loop, so a routine that lived on would
// write to a dead variable.
TEST_F(CommonExtensionTest, CallDelayEndsWithoutCallingWhenItsComponentGoesFirst) {
    struct Case {
        const char* name;
        void (*cancel)(Panel* self, engine::RoutineHandle& handle);
    };
    const std::vector<Case> cases = {
        {"node destroyed", [](Panel* self, engine::RoutineHandle&) { self->node()->destroy(); }},
        {"component destroyed", [](Panel* self, engine::RoutineHandle&) { self->destroy(); }},
        {"node hidden", [](Panel* self, engine::RoutineHandle&) { self->node()->setActive(false); }},
        {"parent hidden", [](Panel* self, engine::RoutineHandle&) { self->node()->parent()->setActive(false); }},
        {"stopped", [](Panel*, engine::RoutineHandle& handle) { handle.stop(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Node* parent = world().createNode("holder");
        // A handle rather than a plain pointer, because one case destroys the node and the check
        // further down has to notice that.
        engine::Handle<engine::Node> selfNode(parent->createChild("self"));
        Panel* self = selfNode->addComponent<Panel>();
        int calls = 0;
        engine::RoutineHandle handle = CommonExtension::CallDelay(
            self, [&] { ++calls; }, 0.1f);
        // The wait has to be under way but not over when it is cancelled, so these two frames must
        // stay short of the 0.1 second delay.
        frames(2);
        c.cancel(self, handle);
        frames(12);
        EXPECT_TRUE(handle.isDone());
        // Showing it again does not bring the call back.
        parent->setActive(true);
        if (selfNode) selfNode->setActive(true);
        frames(12);
        EXPECT_EQ(calls, 0);
        // Removes the holder so that nothing of this case is left in the world for the next one.
        parent->destroy();
        frames(1);
    }
}

// The handle is done from the start, and the request is not kept: activating the node afterwards
// does not make up for it.
TEST_F(CommonExtensionTest, CallDelayOnAnInactiveComponentStartsNothing) {
    engine::LogCapture capture;
    panel->node()->setActive(false);
    int calls = 0;
    engine::RoutineHandle handle = CommonExtension::CallDelay(
        panel, [&] { ++calls; }, 0.0f);
    EXPECT_TRUE(handle.isDone());
    panel->node()->setActive(true);
    frames(3);
    EXPECT_EQ(calls, 0);
}

// A null callback is accepted: the routine runs its delay and ends without calling anything.
TEST_F(CommonExtensionTest, CallDelayWithoutCallbackJustEnds) {
    engine::RoutineHandle handle = CommonExtension::CallDelay(panel, nullptr, 0.0f);
    frames(1);
    EXPECT_TRUE(handle.isDone());
}

// DoCallDelay only makes the routine, and the component that starts it runs it. The timing matches
// CallDelay: nothing during the start, then one call in the next frame.
TEST_F(CommonExtensionTest, DoCallDelayCanBeStartedByTheCaller) {
    int calls = 0;
    engine::RoutineHandle handle = panel->startRoutine(CommonExtension::DoCallDelay([&] { ++calls; }, 0.0f));
    EXPECT_EQ(calls, 0);
    frames(1);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(handle.isDone());
}

} // namespace
