// Routines: waits, ends with their owner, nesting, and delayed calls by name.
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "support/TestEngine.h"

namespace {

using engine::Routine;

// Runs small coroutines on a component and compares the steps they record with the expected order.
// startRoutine runs a body up to its first wait before it returns, and frames then advances the
// engine to resume it. Routines that record take a raw Trace pointer, so that Trace must live as
// long as they can resume. The use count of its token shows whether a coroutine frame still
// exists.
class Owner : public engine::Component {};

struct Trace {
    std::vector<std::string> steps;
    // Destroyed with the routine frame: tells whether locals are cleaned up.
    std::shared_ptr<int> token = std::make_shared<int>(0);
};

// With a count of 2 it records frame0 on starting, frame1 one frame later and done after the
// second. With a count of 0 it never suspends, so it has ended by the time startRoutine returns.
Routine waitFrames(Trace* trace, int count) {
    auto local = trace->token; // held by the frame
    for (int i = 0; i < count; ++i) {
        trace->steps.push_back("frame" + std::to_string(i));
        co_await engine::nextFrame();
    }
    trace->steps.push_back("done");
}

Routine waitSeconds(Trace* trace, float s) {
    trace->steps.push_back("before");
    co_await engine::seconds(s);
    trace->steps.push_back("after");
}

Routine child(Trace* trace) {
    trace->steps.push_back("child");
    co_await engine::nextFrame();
    trace->steps.push_back("child done");
}

// The child runs to its own first wait within the parent's step, so "child" is recorded before
// startRoutine returns.
Routine parentOf(Trace* trace) {
    co_await child(trace);
    trace->steps.push_back("parent done");
}

Routine waitFor(Trace* trace, engine::RoutineHandle other) {
    co_await other;
    trace->steps.push_back("other ended");
}

Routine throwing() {
    co_await engine::nextFrame();
    throw std::runtime_error("boom");
}

// Has no engine base class: a keepWaiting method is enough for a routine to wait on it through a
// shared_ptr.
struct Flag {
    bool ready = false;
    bool keepWaiting() const { return !ready; }
};

Routine waitLoader(Trace* trace, std::shared_ptr<Flag> flag) {
    co_await flag;
    trace->steps.push_back("loaded");
}

class RoutineTest : public testing_support::TestEngine {
protected:
    // Members are initialised in this order, after the base: the node needs the world, and the
    // owner needs the node.
    engine::Node* node = world().createNode("owner");
    Owner* owner = node->addComponent<Owner>();
    Trace trace;
};

using Steps = std::vector<std::string>;

TEST_F(RoutineTest, RunsToItsFirstWaitAtOnceThenOneStepPerFrame) {
    auto handle = owner->startRoutine(waitFrames(&trace, 2));
    EXPECT_EQ(trace.steps, (Steps{"frame0"}));
    frames(1);
    EXPECT_EQ(trace.steps, (Steps{"frame0", "frame1"}));
    frames(1);
    EXPECT_TRUE(handle.isDone());
    // Only the Trace's own reference is left, so the coroutine frame and its copy of the token are
    // gone.
    EXPECT_EQ(trace.token.use_count(), 1);
}

TEST_F(RoutineTest, SecondsCountGameTimeAndZeroStillWaitsForALaterFrame) {
    owner->startRoutine(waitSeconds(&trace, 0.0f));
    EXPECT_EQ(trace.steps, (Steps{"before"}));
    frames(1);
    EXPECT_EQ(trace.steps, (Steps{"before", "after"}));

    trace.steps.clear();
    owner->startRoutine(waitSeconds(&trace, 0.1f));
    frames(5); // 5/60 s < 0.1 s
    EXPECT_EQ(trace.steps, (Steps{"before"}));
    // The sixth frame brings the total to 6/60 = 0.1 s, and reaching the delay exactly is enough
    // to resume.
    frames(1);
    EXPECT_EQ(trace.steps, (Steps{"before", "after"}));
}

TEST_F(RoutineTest, EndsWhenItsOwnerIsDestroyedAndFreesItsLocals) {
    auto handle = owner->startRoutine(waitFrames(&trace, 100));
    EXPECT_EQ(trace.token.use_count(), 2);
    node->destroy();
    frames(1); // this frame's resume still runs; the node goes at its end
    frames(1);
    EXPECT_TRUE(handle.isDone());
    EXPECT_EQ(trace.token.use_count(), 1);
    EXPECT_LE(trace.steps.size(), 3u);
}

TEST_F(RoutineTest, EndsWhenItsNodeIsDeactivatedAndDoesNotComeBack) {
    auto handle = owner->startRoutine(waitFrames(&trace, 100));
    node->setActive(false);
    EXPECT_TRUE(handle.isDone());
    EXPECT_EQ(trace.token.use_count(), 1);
    node->setActive(true);
    frames(2);
    EXPECT_EQ(trace.steps, (Steps{"frame0"}));
}

TEST_F(RoutineTest, AHandleKeptFromAnEndedRoutineNeverReachesTheRoutineThatTookItsSlot) {
    auto old = owner->startRoutine(waitFrames(&trace, 0));
    EXPECT_TRUE(old.isDone());
    frames(1); // the scheduler drops it at the end of this frame's pass
    Trace next;
    auto fresh = owner->startRoutine(waitFrames(&next, 3));
    // An assertion rather than an expectation, because the checks below prove nothing unless both
    // routines used the same slot.
    ASSERT_EQ(fresh.id().index, old.id().index) << "the freed slot is the one reused";
    EXPECT_TRUE(old.isDone());
    EXPECT_FALSE(fresh.isDone());
    EXPECT_FALSE(old == fresh);
    EXPECT_TRUE(old == engine::RoutineHandle());
    // Stopping through the old handle must leave the new routine alone, which its full list of
    // steps then shows.
    old.stop();
    frames(3);
    EXPECT_EQ(next.steps, (Steps{"frame0", "frame1", "frame2", "done"}));
}

TEST_F(RoutineTest, CannotStartOnAnInactiveNode) {
    // Must exist before the refused start, so that the single line logged for it is captured.
    engine::LogCapture log;
    node->setActive(false);
    auto handle = owner->startRoutine(waitFrames(&trace, 1));
    EXPECT_TRUE(handle.isDone());
    EXPECT_TRUE(trace.steps.empty());
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(RoutineTest, NestedRoutinesAndHandlesAreAwaited) {
    auto parent = owner->startRoutine(parentOf(&trace));
    // Records nothing yet, as it suspends on the parent's handle straight away.
    owner->startRoutine(waitFor(&trace, parent));
    EXPECT_EQ(trace.steps, (Steps{"child"}));
    frames(3);
    EXPECT_EQ(trace.steps, (Steps{"child", "child done", "parent done", "other ended"}));
}

TEST_F(RoutineTest, StoppingAParentStopsTheRoutineItIsWaitingIn) {
    auto parent = owner->startRoutine(parentOf(&trace));
    // The parent is suspended inside the child here. If only the parent stopped, "child done"
    // would still appear in the next frame.
    parent.stop();
    frames(2);
    EXPECT_EQ(trace.steps, (Steps{"child"}));
}

TEST_F(RoutineTest, WaitsOnAnythingWithKeepWaiting) {
    auto flag = std::make_shared<Flag>();
    owner->startRoutine(waitLoader(&trace, flag));
    frames(3);
    EXPECT_TRUE(trace.steps.empty());
    flag->ready = true;
    frames(1);
    EXPECT_EQ(trace.steps, (Steps{"loaded"}));
}

TEST_F(RoutineTest, AnExceptionEndsTheRoutineWithAnError) {
    engine::LogCapture log;
    auto handle = owner->startRoutine(throwing());
    frames(1);
    EXPECT_TRUE(handle.isDone());
    EXPECT_TRUE(log.contains("boom"));
}

TEST_F(RoutineTest, DelayedCallsRunLaterAndCanBeCancelledByName) {
    std::vector<std::string> ran;
    // Even a delay of zero does not run the call inside invoke; it waits for the next frame.
    owner->invoke("a", 0.0f, [&] { ran.push_back("a"); });
    owner->invoke("b", 0.05f, [&] { ran.push_back("b"); });
    owner->invoke("b", 0.05f, [&] { ran.push_back("b2"); });
    owner->invoke("c", 0.05f, [&] { ran.push_back("c"); });
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(owner->isInvoking("b"));
    // One cancel removes both calls filed under the name, so neither b nor b2 runs.
    owner->cancelInvoke("b");
    EXPECT_FALSE(owner->isInvoking("b"));
    frames(1);
    EXPECT_EQ(ran, (Steps{"a"}));
    // Four frames have now passed, about 0.067 s, which is beyond the 0.05 s delay of c.
    frames(3);
    EXPECT_EQ(ran, (Steps{"a", "c"}));
    EXPECT_FALSE(owner->isInvoking("c"));
}

TEST_F(RoutineTest, TenThousandRoutinesResumeTogether) {
    // Sized once and never grown, because each routine keeps a pointer to its element.
    std::vector<Trace> traces(10000);
    for (auto& t : traces) owner->startRoutine(waitFrames(&t, 1));
    frames(1);
    for (auto& t : traces) ASSERT_EQ(t.steps.back(), "done");
    // Finished routines leave the scheduler within the frame in which they end.
    EXPECT_EQ(world().routines().size(), 0u);
}

} // namespace
