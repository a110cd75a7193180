/*
 * Checks the easing curves and the tweens built on them by advancing a TweenManager by hand with
 * fixed steps and comparing what the setters receive with values worked out from the curve. The
 * manager runs the tweens, and a Tween is a handle that configures, queries or kills one. to()
 * reads its start through a getter once any delay is over, while fromTo() is given it. Creation
 * writes nothing, so options chained after it hold from the first update. A step writes the value,
 * then calls onUpdate, then onComplete if the tween has ended. Handles may outlive their tween,
 * its target or the manager.
 */
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/log/Log.h"
#include "engine/scene/Object.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenManager.h"

using namespace engine;

namespace {

// Kept by hand: a curve added to Ease is covered by the test of the end points only once it is
// listed here.
const Ease ALL_EASES[] = {Ease::Linear,   Ease::InQuad,  Ease::OutQuad,   Ease::InOutQuad,
                          Ease::OutCubic, Ease::OutBack, Ease::InOutBack, Ease::InFlash};

// ---------------------------------------------------------------------------------------------
// Eases

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOneExactlyAndClampsItsInput) {
    for (const Ease e : ALL_EASES) {
        SCOPED_TRACE(static_cast<int>(e));
        // Exact equality, not nearness: the curve has to begin and end precisely on 0 and 1.
        EXPECT_EQ(ease(e, 0.0f), 0.0f);
        EXPECT_EQ(ease(e, 1.0f), 1.0f);
        EXPECT_EQ(ease(e, -0.5f), 0.0f);
        EXPECT_EQ(ease(e, 1.5f), 1.0f);
        // NaN fails each comparison, so clamping with "below 0" and "above 1" alone would let it
        // through and into the animated value. It must count as the start.
        EXPECT_EQ(ease(e, std::numeric_limits<float>::quiet_NaN()), 0.0f);
    }
}

TEST(Ease, CurvesMatchTheirFormulasAtKnownPoints) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // Back values from Penner's formulas (overshoot 1.70158; in-out scales it by 1.525).
    const Case cases[] = {
        {Ease::Linear, 0.5f, 0.5f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.25f, 0.4375f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::OutQuad, 0.75f, 0.9375f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.5f, 0.5f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::InOutBack, 0.1f, -0.037518552f},
        {Ease::InOutBack, 0.25f, -0.09968184375f},
        {Ease::InOutBack, 0.5f, 0.5f},
        {Ease::InOutBack, 0.75f, 1.09968184375f},
        {Ease::InOutBack, 0.9f, 1.037518552f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.ease)) + " at " + std::to_string(c.t));
        EXPECT_NEAR(ease(c.ease, c.t), c.expected, 1e-6f);
    }
}

// The overshoot here is 1.70158 * 1.525, about 2.595, which brings the curve back to zero only
// near t = 0.36. Both 0.05 and 0.3 lie inside the dip, and 0.7 and 0.95 mirror them.
TEST(Ease, InOutBackDipsBelowZeroNearTheStartAndPassesOneNearTheEnd) {
    EXPECT_LT(ease(Ease::InOutBack, 0.05f), 0.0f);
    EXPECT_LT(ease(Ease::InOutBack, 0.3f), 0.0f);
    EXPECT_GT(ease(Ease::InOutBack, 0.7f), 1.0f);
    EXPECT_GT(ease(Ease::InOutBack, 0.95f), 1.0f);
}

// Tests the shape and not fixed values: the curve may not fall from one sample to the next nor run
// ahead of linear progress. The small tolerance allows for float rounding between neighbouring
// samples.
TEST(Ease, InFlashAcceleratesWithoutEverTurningBack) {
    float previous = 0.0f;
    for (int i = 1; i <= 1000; ++i) {
        const float t = i / 1000.0f;
        const float v = ease(Ease::InFlash, t);
        EXPECT_GE(v, previous - 1e-6f) << "at " << t;
        EXPECT_LE(v, t + 1e-6f) << "an ease-in stays behind linear progress, at " << t;
        previous = v;
    }
    // Most of the way is covered in the second half.
    EXPECT_LT(ease(Ease::InFlash, 0.5f), 0.3f);
}

// ---------------------------------------------------------------------------------------------
// Tweens

class TweenTest : public ::testing::Test {
protected:
    // A float tween of `value` that records every write.
    Tween floatTo(float end, float duration) {
        // No ease is set, so the default OutQuad applies; tests that want plain proportions ask
        // for Linear. The end value and duration are fixed here, but the start is whatever `value`
        // holds when the tween first runs.
        return tweens.to<float>([this] { return value; },
                                [this](float v) {
                                    value = v;
                                    writes.push_back(v);
                                },
                                end, duration);
    }

    TweenManager tweens;
    float value = 0.0f;
    // The setter's calls in order. Its size shows whether an update wrote at all, which `value`
    // can't show when the same number is written again.
    std::vector<float> writes;
};

// One update by dt seconds, and the value expected straight after it. Steps add up, so a row
// depends on the rows before it.
struct Step {
    float dt;
    float expected;
};

TEST_F(TweenTest, OutQuadTweenFollowsItsCurveAndCompletesOnceAtTheEndValue) {
    value = 2.0f;
    int completed = 0;
    Tween t = floatTo(10.0f, 1.0f).onComplete([&] { ++completed; });
    EXPECT_TRUE(writes.empty()) << "nothing is written in the creating call";
    EXPECT_TRUE(t.isActive());

    // Start plus distance times curve: 2 + 8 * 0.4375 = 5.5, then 8 and 9.5. The quarter steps are
    // exact in binary, so no drift builds up.
    const Step steps[] = {{0.25f, 2.0f + 8.0f * 0.4375f}, {0.25f, 2.0f + 8.0f * 0.75f}, {0.25f, 2.0f + 8.0f * 0.9375f}};
    for (const Step& s : steps) {
        tweens.update(s.dt);
        EXPECT_FLOAT_EQ(value, s.expected);
        EXPECT_EQ(completed, 0);
    }
    tweens.update(0.5f); // overshooting the end lands on it
    EXPECT_EQ(value, 10.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(t.isActive());
    EXPECT_EQ(tweens.activeCount(), 0);

    tweens.update(0.25f);
    // Three steps and the final one make four writes. The update after completion must add neither
    // a write nor a second completion.
    EXPECT_EQ(writes.size(), 4u);
    EXPECT_EQ(completed, 1);
}

// The callback reads the animated variable itself, so it would see the previous value if it ran
// before the setter.
TEST_F(TweenTest, OnUpdateRunsAfterEveryWriteAndSeesTheNewValue) {
    std::vector<float> seen;
    floatTo(4.0f, 1.0f).setEase(Ease::Linear).onUpdate([&] { seen.push_back(value); });
    tweens.update(0.5f);
    tweens.update(0.5f);
    EXPECT_EQ(seen, (std::vector<float>{2.0f, 4.0f}));
}

TEST_F(TweenTest, DelayWaitsThenReadsTheStartValueAndCarriesTheRestOfTheStep) {
    Tween t = floatTo(10.0f, 1.0f).setEase(Ease::Linear).setDelay(0.3f);
    tweens.update(0.25f);
    EXPECT_TRUE(writes.empty());
    EXPECT_TRUE(t.isActive());

    // Changing the value during the delay tells a late read of the start from an early one: a
    // start read at creation would be 0 and give 2 below, not 5.2.
    value = 4.0f;         // the start value is whatever the getter says once the delay is over
    tweens.update(0.25f); // 0.05 s past the delay
    ASSERT_EQ(writes.size(), 1u);
    // The two updates make 0.5 s, of which the delay takes 0.3, so 0.2 s has been played: 4 + 6 *
    // 0.2 = 5.2.
    EXPECT_NEAR(value, 4.0f + 6.0f * 0.2f, 1e-5f);
    tweens.update(0.5f);
    EXPECT_NEAR(value, 4.0f + 6.0f * 0.7f, 1e-5f);
    tweens.update(0.5f);
    EXPECT_EQ(value, 10.0f);
    EXPECT_FALSE(t.isActive());
}

// A tween without length plays all its legs in one update, yet writes once, with the value where
// the last leg ends. Two yoyo legs from 1 to 3 therefore write 1, and three restart legs write 3.
TEST_F(TweenTest, ZeroDurationCompletesOnTheNextUpdateNotBefore) {
    struct Case {
        int loops;
        LoopType type;
        float expected;
    };
    const Case cases[] = {{1, LoopType::Restart, 3.0f}, {3, LoopType::Restart, 3.0f}, {2, LoopType::Yoyo, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.loops) + " legs");
        // A manager for each case, so that only the tween under test is advanced.
        TweenManager manager;
        std::vector<float> seen;
        int completed = 0;
        manager.fromTo<float>([&](float v) { seen.push_back(v); }, 1.0f, 3.0f, 0.0f)
            .setLoops(c.loops, c.type)
            .onComplete([&] { ++completed; });
        EXPECT_TRUE(seen.empty());
        EXPECT_EQ(completed, 0);
        manager.update(0.016f);
        EXPECT_EQ(seen, std::vector<float>{c.expected});
        EXPECT_EQ(completed, 1);
    }
}

TEST_F(TweenTest, YoyoPlaysEveryOtherLegBackwards) {
    // OutQuad from 0 to 10 over 1 s, two legs: the second leg is the first one played in reverse.
    int completed = 0;
    // Playing in reverse means running the curve itself backwards. At 1.25 s the second leg reads
    // OutQuad at 0.75 and gives 9.375; easing afresh from 10 to 0 would give 5.625.
    floatTo(10.0f, 1.0f).setLoops(2, LoopType::Yoyo).onComplete([&] { ++completed; });
    const Step steps[] = {
        {0.25f, 4.375f}, {0.25f, 7.5f}, {0.25f, 9.375f}, {0.25f, 10.0f}, // forward
        {0.25f, 9.375f}, {0.25f, 7.5f}, {0.25f, 4.375f},                 // backward
    };
    for (const Step& s : steps) {
        tweens.update(s.dt);
        EXPECT_FLOAT_EQ(value, s.expected);
    }
    EXPECT_EQ(completed, 0);
    tweens.update(0.25f);
    EXPECT_EQ(value, 0.0f) << "an even number of yoyo legs ends where it started";
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, EndlessYoyoKeepsReversingAcrossLongAndShortSteps) {
    // Linear from 0 to 10 over 1 s, forever; times are cumulative.
    Tween t = floatTo(10.0f, 1.0f).setEase(Ease::Linear).setLoops(-1, LoopType::Yoyo);
    const Step steps[] = {
        {0.5f, 5.0f},  // t = 0.5, leg 0 forward
        {1.0f, 5.0f},  // t = 1.5, leg 1 backward
        {0.25f, 2.5f}, // t = 1.75
        {1.0f, 7.5f},  // t = 2.75, leg 2 forward
        {2.0f, 7.5f},  // t = 4.75, leg 4 forward: two legs passed in one step
        {1.0f, 2.5f},  // t = 5.75, leg 5 backward
        {0.25f, 0.0f}, // t = 6.0, start of leg 6: back at the start
        {10.5f, 5.0f}, // t = 16.5, leg 16 forward
    };
    for (const Step& s : steps) {
        tweens.update(s.dt);
        EXPECT_NEAR(value, s.expected, 1e-4f);
    }
    EXPECT_TRUE(t.isActive());
}

TEST_F(TweenTest, RestartLoopsRunEachLegFromTheStartValue) {
    int completed = 0;
    floatTo(10.0f, 1.0f).setEase(Ease::Linear).setLoops(3, LoopType::Restart).onComplete([&] { ++completed; });
    // The times add up to 0.25, 0.75, 1.25, 2.0 and 2.5 s. At exactly 2.0 the third leg has begun,
    // so the value is its start, 0, and not the end of the second.
    const Step steps[] = {{0.25f, 2.5f}, {0.5f, 7.5f}, {0.5f, 2.5f}, {0.75f, 0.0f}, {0.5f, 5.0f}};
    for (const Step& s : steps) {
        tweens.update(s.dt);
        EXPECT_NEAR(value, s.expected, 1e-5f);
    }
    EXPECT_EQ(completed, 0);
    // 3.25 s lies beyond the last of the three legs, so the tween ends on its end value instead of
    // starting again.
    tweens.update(0.75f);
    EXPECT_EQ(value, 10.0f);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, FromToRestartsFromItsGivenStartAndNeverReadsTheValue) {
    // A start read from here would give 52 at the halfway point instead of 3.
    value = 100.0f;
    tweens.fromTo<float>([this](float v) { value = v; }, 2.0f, 4.0f, 1.0f).setEase(Ease::Linear).setLoops(-1);
    tweens.update(0.5f);
    EXPECT_FLOAT_EQ(value, 3.0f);
    // At 1.5 s the second leg is half done: 2 + 2 * 0.5 = 3 again.
    tweens.update(1.0f);
    EXPECT_FLOAT_EQ(value, 3.0f);
}

TEST_F(TweenTest, KillStopsWithoutCompletingAndLeavesAHarmlessHandle) {
    int completed = 0;
    int updated = 0;
    Tween t = floatTo(10.0f, 1.0f).onUpdate([&] { ++updated; }).onComplete([&] { ++completed; });
    tweens.update(0.5f);
    // The value stays where the kill caught it; only kill(true) moves it to the end.
    const float stoppedAt = value;
    t.kill();
    EXPECT_FALSE(t.isActive());
    EXPECT_EQ(tweens.activeCount(), 0);

    // Everything on a dead handle is ignored, and does not bring the tween back.
    t.setEase(Ease::Linear).setDelay(1.0f).setLoops(-1).onComplete([&] { completed += 100; });
    t.kill();
    t.kill(true);
    tweens.update(1.0f);
    EXPECT_EQ(value, stoppedAt);
    EXPECT_EQ(completed, 0);
    // The single update before the kill. Killing doesn't call onUpdate by itself.
    EXPECT_EQ(updated, 1);
    EXPECT_FALSE(t.isActive());
    EXPECT_FALSE(Tween().isActive());
    Tween().kill(true); // an empty handle too
}

// A handle has to identify its tween and not just a slot, because slots are used again. The old
// handle here points at a slot that now belongs to another tween.
TEST_F(TweenTest, AHandleKeptFromADeadTweenNeverReachesTheTweenThatTookItsPlace) {
    Tween old = floatTo(10.0f, 1.0f);
    old.kill();
    tweens.update(0.0f); // reclaims its storage too
    // The number of slots before the new tween. If it hasn't grown afterwards, the new tween sits
    // in a used slot, which the rest of this test depends on.
    const uint32_t slots = engine::liveSlots().slotCount();
    float other = 0.0f;
    int completed = 0;
    Tween fresh = tweens.fromTo<float>([&](float v) { other = v; }, 0.0f, 1.0f, 1.0f).setEase(Ease::Linear);
    fresh.onComplete([&] { ++completed; });
    ASSERT_EQ(engine::liveSlots().slotCount(), slots) << "the new tween took the freed id slot";

    // Had these options reached the new tween, its 5 s delay alone would keep `other` at 0 in the
    // check after the next update.
    old.setEase(Ease::InFlash).setDelay(5.0f).setLoops(-1).onComplete([&] { completed += 100; });
    old.kill(true);
    EXPECT_FALSE(old.isActive());
    EXPECT_TRUE(fresh.isActive());
    tweens.update(0.5f);
    EXPECT_FLOAT_EQ(other, 0.5f);
    tweens.update(0.5f);
    EXPECT_EQ(other, 1.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(writes.empty());
}

TEST_F(TweenTest, KillWithCompleteJumpsToWhereTheTweenWouldEnd) {
    struct Case {
        const char* name;
        int loops;
        LoopType type;
        float runFor; // seconds advanced before the kill
        float expected;
    };
    // An endless tween has no last leg, so it jumps to the end of the leg it is in. At 2.5 s that
    // is leg 2, forward, which ends at 10; at 1.5 s it is leg 1, backward, which ends at 0. A
    // limited tween goes to the end of its last leg, whichever one it is in.
    const Case cases[] = {
        {"single leg, halfway", 1, LoopType::Restart, 0.5f, 10.0f},
        {"not started yet", 1, LoopType::Restart, 0.0f, 10.0f},
        {"two yoyo legs end at the start", 2, LoopType::Yoyo, 0.5f, 0.0f},
        {"three restart legs", 3, LoopType::Restart, 1.5f, 10.0f},
        {"endless yoyo, forward leg", -1, LoopType::Yoyo, 2.5f, 10.0f},
        {"endless yoyo, backward leg", -1, LoopType::Yoyo, 1.5f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TweenManager manager;
        float v = 0.0f;
        std::vector<std::string> events;
        Tween t = manager.to<float>([&] { return v; }, [&](float x) { v = x; }, 10.0f, 1.0f)
                      .setLoops(c.loops, c.type)
                      .onUpdate([&] { events.push_back("update " + std::to_string(v)); })
                      .onComplete([&] { events.push_back("complete"); });
        // With 0 the tween isn't updated at all, so the kill meets one that hasn't yet read its
        // start.
        if (c.runFor > 0.0f) {
            manager.update(c.runFor);
        }
        // Forgets the calls of the normal run, so that what remains comes from the kill alone: one
        // update, then one completion.
        events.clear();
        t.kill(true);
        EXPECT_EQ(v, c.expected);
        EXPECT_EQ(events, (std::vector<std::string>{"update " + std::to_string(c.expected), "complete"}));
        EXPECT_FALSE(t.isActive());
        manager.update(1.0f);
        EXPECT_EQ(events.size(), 2u);
    }
}

// Binds one tween through a Handle and another through a plain pointer. Both must notice that the
// object is gone, without a further write, update or completion.
TEST_F(TweenTest, TweenBoundToAFreedTargetDiesSilently) {
    auto target = std::make_unique<Object>("target");
    int calls = 0;
    Tween byHandle = floatTo(10.0f, 1.0f).setTarget(Handle<Object>(target.get())).onUpdate([&] { ++calls; }).onComplete([&] {
        ++calls;
    });
    Tween byPointer = tweens.to<int>([] { return 0; }, [&](int) { ++calls; }, 5, 1.0f)
                          .setTarget(target.get())
                          .onComplete([&] { ++calls; });
    tweens.update(0.5f);
    // One onUpdate from the first tween and one setter call from the second.
    EXPECT_EQ(calls, 2);
    const std::size_t written = writes.size();

    target.reset();
    tweens.update(0.1f);
    EXPECT_FALSE(byHandle.isActive());
    EXPECT_FALSE(byPointer.isActive());
    byHandle.kill(true); // no completion for a tween whose target is gone
    tweens.update(1.0f);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(writes.size(), written);
}

TEST_F(TweenTest, KillWithCompleteOfATweenWhoseTargetIsGoneStaysSilent) {
    auto target = std::make_unique<Object>();
    int completed = 0;
    Tween t = floatTo(10.0f, 1.0f).setTarget(target.get()).onComplete([&] { ++completed; });
    target.reset(); // freed between updates: the tween has not noticed yet
    // The kill has to check the target itself, since no update has run that could have ended the
    // tween.
    t.kill(true);
    EXPECT_TRUE(writes.empty());
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(t.isActive());
}

TEST_F(TweenTest, KillTweensOfStopsOnlyThatTargetsTweens) {
    Object a("a");
    Object b("b");
    std::vector<std::string> completed;
    // The name is captured by value, because the callback outlives this call and its parameters. A
    // null target leaves the tween unbound.
    auto make = [&](Object* target, const std::string& name) {
        Tween t = tweens.fromTo<float>([](float) {}, 0.0f, 1.0f, 1.0f).onComplete([&completed, name] {
            completed.push_back(name);
        });
        if (target) {
            t.setTarget(target);
        }
        return t;
    };
    Tween a1 = make(&a, "a1");
    Tween b1 = make(&b, "b1");
    Tween a2 = make(&a, "a2");
    Tween free1 = make(nullptr, "free");

    tweens.killTweensOf(nullptr, true); // no target means no tween, not every untargeted one
    EXPECT_EQ(tweens.activeCount(), 4);

    tweens.killTweensOf(&a, true);
    // Both of that target's tweens complete, in the order of creation, although one of another
    // target was created between them.
    EXPECT_EQ(completed, (std::vector<std::string>{"a1", "a2"}));
    EXPECT_FALSE(a1.isActive());
    EXPECT_FALSE(a2.isActive());
    EXPECT_TRUE(b1.isActive());

    tweens.killTweensOf(&b);
    EXPECT_FALSE(b1.isActive());
    EXPECT_TRUE(free1.isActive());
    // Without the second argument the kill is silent, so b1 adds no name.
    EXPECT_EQ(completed.size(), 2u);
}

TEST_F(TweenTest, TweenCreatedInACallbackStartsAdvancingFromTheNextUpdate) {
    std::vector<float> second;
    floatTo(1.0f, 0.1f).onComplete([&] {
        tweens.fromTo<float>([&](float v) { second.push_back(v); }, 0.0f, 10.0f, 1.0f).setEase(Ease::Linear);
    });
    // The first tween ends 0.1 s into this step. The tween made in its callback gets nothing of
    // the step, neither the 0.1 s left over nor the whole.
    tweens.update(0.2f);
    EXPECT_TRUE(second.empty());
    EXPECT_EQ(tweens.activeCount(), 1);
    tweens.update(0.25f);
    // 0.25 s of a linear second from 0 to 10 gives 2.5, in one write.
    EXPECT_EQ(second, std::vector<float>{2.5f}) << "advanced by the next update's dt only";
}

TEST_F(TweenTest, TweenKilledInACallbackIsNotAdvancedAgain) {
    int laterWrites = 0;
    int laterCompleted = 0;
    Tween later;
    // Captures `later` by reference before it has a tween. That works because the callback runs
    // only in update(), after the assignment on the next line.
    floatTo(1.0f, 1.0f).onUpdate([&] { later.kill(); });
    // With a duration of 0 this tween would write and complete in the first update. It is created
    // second and so comes after the one that kills it, which must be enough to stop it within the
    // same pass.
    later = tweens.fromTo<float>([&](float) { ++laterWrites; }, 0.0f, 1.0f, 0.0f).onComplete([&] { ++laterCompleted; });
    tweens.update(0.1f);
    tweens.update(0.1f);
    EXPECT_EQ(laterWrites, 0);
    EXPECT_EQ(laterCompleted, 0);
    EXPECT_EQ(tweens.activeCount(), 1);
}

TEST_F(TweenTest, TweenKillingItselfFromItsCallbacks) {
    // Killed from its own onUpdate on the step that would complete it: no completion.
    int completed = 0;
    Tween self;
    // The step of 1 s goes past the end at 0.5 s, so completion is due right after onUpdate. The
    // manager has to look again whether the tween still lives before it completes it.
    self = floatTo(1.0f, 0.5f).onUpdate([&] { self.kill(); }).onComplete([&] { ++completed; });
    tweens.update(1.0f);
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(self.isActive());

    // Completed from its own onUpdate: the end value is written and it completes exactly once.
    int updates = 0;
    Tween other;
    other = floatTo(8.0f, 1.0f)
                .onUpdate([&] {
                    ++updates;
                    // Completing from inside onUpdate writes the end value and calls onComplete,
                    // but must not call onUpdate again, or this callback would call itself without
                    // end. The count of one update checks that.
                    other.kill(true);
                })
                .onComplete([&] { ++completed; });
    tweens.update(0.1f);
    EXPECT_EQ(value, 8.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(updates, 1);
    tweens.update(0.1f);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, OnUpdateMayReplaceItselfThroughTheHandle) {
    std::vector<std::string> calls;
    Tween t;
    t = floatTo(1.0f, 1.0f).onUpdate([&] {
        calls.push_back("first");
        // Replaces the function that is running at this moment. The manager therefore has to keep
        // the running one alive until it returns, and the new one takes over from the next update.
        t.onUpdate([&] { calls.push_back("second"); });
    });
    tweens.update(0.1f);
    tweens.update(0.1f);
    tweens.update(0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "second"}));
}

TEST_F(TweenTest, TweensCompletingInOneUpdateCompleteInCreationOrderEvenInReusedSlots) {
    // Free a few slots first, so that the new tweens do not sit in creation order in storage.
    std::vector<Tween> churn;
    // Five tweens are made and two in the middle are killed and reclaimed by an update of 0 s. The
    // other three are killed with no update in between, so the storage becomes free out of order.
    for (int i = 0; i < 5; ++i) {
        churn.push_back(floatTo(1.0f, 1.0f));
    }
    churn[1].kill();
    churn[3].kill();
    tweens.update(0.0f);
    for (Tween& t : churn) {
        t.kill();
    }

    std::vector<int> order;
    // In order of their end times these would complete as 3, 6, 1, 5, 2, 4, 0. One step covers
    // them all, and then the order of creation decides.
    const float durations[] = {0.3f, 0.1f, 0.2f, 0.0f, 0.25f, 0.15f, 0.05f};
    for (int i = 0; i < 7; ++i) {
        tweens.fromTo<float>([](float) {}, 0.0f, 1.0f, durations[i]).onComplete([&order, i] { order.push_back(i); });
    }
    tweens.update(0.5f);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
}

TEST_F(TweenTest, IntTweenRoundsToNearestWithTiesToEven) {
    struct Case {
        int from;
        int to;
        int atHalf; // the linear midpoint, rounded
    };
    // The midpoints are 1.5, 2.5, 0.5, -2.5, 6.5 and 10.5, all ties, and each goes to the even
    // neighbour. Rounding halves away from zero would give 3, 1, -3, 7 and 11 for the last five.
    const Case cases[] = {{0, 3, 2}, {0, 5, 2}, {-1, 2, 0}, {0, -5, -2}, {-1, 14, 6}, {10, 11, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        TweenManager manager;
        int v = c.from;
        std::vector<int> seen;
        manager
            .to<int>([&] { return v; },
                     [&](int x) {
                         v = x;
                         seen.push_back(x);
                     },
                     c.to, 1.0f)
            .setEase(Ease::Linear);
        manager.update(0.5f);
        manager.update(0.5f);
        EXPECT_EQ(seen, (std::vector<int>{c.atHalf, c.to}));
    }
}

TEST_F(TweenTest, IntCountdownPassesEveryValueInTurnAndLandsOnTheTarget) {
    // A highlight that runs three times over four cells to stop on cell 2: -1 to 14 in 3 s, at
    // 60 frames a second. The setter sees repeats; the distinct values must come in order.
    int v = -1;
    std::vector<int> distinct;
    tweens.to<int>([&] { return v; },
                   [&](int x) {
                       // Consecutive repeats are dropped, but a step back would still be recorded
                       // and fail the comparison.
                       if (distinct.empty() || x != distinct.back()) {
                           distinct.push_back(x);
                       }
                       v = x;
                   },
                   14, 3.0f);
    // 200 frames are about 3.33 s, enough to pass the end even though 1/60 isn't exact. OutQuad is
    // fastest at its start, twice the average, which is 10 cells a second or a sixth of a cell per
    // frame, so no value is skipped.
    for (int i = 0; i < 200; ++i) {
        tweens.update(1.0f / 60.0f);
    }
    std::vector<int> expected;
    for (int i = -1; i <= 14; ++i) {
        expected.push_back(i);
    }
    EXPECT_EQ(distinct, expected);
    EXPECT_EQ(tweens.activeCount(), 0);
}

TEST_F(TweenTest, Int64TweenKeepsLargeValuesExact) {
    struct Case {
        const char* name;
        std::int64_t from;
        std::int64_t to;
        std::vector<std::int64_t> quarters; // linear, at 0.25, 0.5, 0.75 and 1 of the way
    };
    const std::int64_t big = std::int64_t{1} << 62; // doubles there are 1024 apart
    // In the first case a sum made in doubles would lose the 250, so the distance covered has to
    // be added to the start as an integer. In the second the distance is 1.8e19, more than int64
    // holds, so it can't simply be subtracted in that type. The third moves by one unit per
    // quarter, downwards.
    const Case cases[] = {
        {"beyond double precision", big, big + 1000, {big + 250, big + 500, big + 750, big + 1000}},
        {"wider than the type itself",
         -9'000'000'000'000'000'000,
         9'000'000'000'000'000'000,
         {-4'500'000'000'000'000'000, 0, 4'500'000'000'000'000'000, 9'000'000'000'000'000'000}},
        {"balance going down",
         1'234'567'890'123'456'789,
         1'234'567'890'123'456'789 - 4,
         {1'234'567'890'123'456'788, 1'234'567'890'123'456'787, 1'234'567'890'123'456'786, 1'234'567'890'123'456'785}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TweenManager manager;
        std::int64_t v = c.from;
        std::vector<std::int64_t> seen;
        manager
            .to<std::int64_t>([&] { return v; },
                              [&](std::int64_t x) {
                                  v = x;
                                  seen.push_back(x);
                              },
                              c.to, 1.0f)
            .setEase(Ease::Linear);
        for (int i = 0; i < 4; ++i) {
            manager.update(0.25f);
        }
        EXPECT_EQ(seen, c.quarters);
    }
}

// The tween spans the whole range of its type, so any overshoot falls outside it. At 0.25 the
// curve is about -0.1 and at 0.75 about 1.1; both must stop at the limit, because wrapping would
// throw the value to the opposite end.
TEST_F(TweenTest, BackEaseOvershootClampsAtTheIntegerLimitsInsteadOfWrapping) {
    using Int = std::numeric_limits<int>;
    using Int64 = std::numeric_limits<std::int64_t>;
    std::vector<int> ints;
    std::vector<std::int64_t> longs;
    tweens.fromTo<int>([&](int x) { ints.push_back(x); }, Int::min(), Int::max(), 1.0f).setEase(Ease::InOutBack);
    tweens.fromTo<std::int64_t>([&](std::int64_t x) { longs.push_back(x); }, Int64::min(), Int64::max(), 1.0f)
        .setEase(Ease::InOutBack);
    tweens.update(0.25f); // about 10% below the start
    tweens.update(0.5f);  // about 10% past the end
    tweens.update(0.25f);
    EXPECT_EQ(ints, (std::vector<int>{Int::min(), Int::max(), Int::max()}));
    EXPECT_EQ(longs, (std::vector<std::int64_t>{Int64::min(), Int64::max(), Int64::max()}));
}

TEST_F(TweenTest, VectorTweensInterpolateEveryComponent) {
    glm::vec3 position(1.0f, 2.0f, 3.0f);
    tweens.to<glm::vec3>([&] { return position; }, [&](glm::vec3 p) { position = p; }, glm::vec3(3.0f, -2.0f, 3.0f), 1.0f)
        .setEase(Ease::Linear);
    glm::vec2 anchored(0.0f);
    tweens.fromTo<glm::vec2>([&](glm::vec2 p) { anchored = p; }, glm::vec2(10.0f, 0.0f), glm::vec2(0.0f, 10.0f), 1.0f)
        .setEase(Ease::Linear);
    glm::vec4 colour(0.0f);
    tweens.fromTo<glm::vec4>([&](glm::vec4 c) { colour = c; }, glm::vec4(0.0f), glm::vec4(1.0f, 0.5f, 0.25f, 1.0f), 2.0f)
        .setEase(Ease::Linear);

    // Half of the first two tweens but a quarter of the third, which lasts 2 s. Each component
    // moves by its own distance: y goes from 2 to -2 and stands at 0, while z has none to cover
    // and stays 3.
    tweens.update(0.5f);
    EXPECT_EQ(position, glm::vec3(2.0f, 0.0f, 3.0f));
    EXPECT_EQ(anchored, glm::vec2(5.0f, 5.0f));
    EXPECT_EQ(colour, glm::vec4(0.25f, 0.125f, 0.0625f, 0.25f));
    tweens.update(0.5f);
    EXPECT_EQ(position, glm::vec3(3.0f, -2.0f, 3.0f));
    EXPECT_EQ(anchored, glm::vec2(0.0f, 10.0f));
}

TEST_F(TweenTest, EndValueIsWrittenExactlyWhereInterpolationWouldRound) {
    // 0.1 + (0.7 - 0.1) * 1 is not 0.7 in floating point.
    value = 0.1f;
    // The last write has to be the end value as given, not the result of the interpolation formula
    // at 1.
    floatTo(0.7f, 1.0f);
    tweens.update(1.0f);
    EXPECT_EQ(value, 0.7f);
}

TEST(TweenManagerLifetime, HandlesOutlivingTheirManagerReadInactive) {
    Tween t;
    {
        TweenManager manager;
        t = manager.fromTo<float>([](float) {}, 0.0f, 1.0f, 1.0f);
        EXPECT_TRUE(t.isActive());
    }
    // The manager has left its scope and its tweens went with it. Options and kill(true) on the
    // handle are then ignored, as they are for a killed tween.
    EXPECT_FALSE(t.isActive());
    t.setLoops(3).kill(true);
}

TEST(TweenManagerErrors, EmptyFunctionsAndNestedUpdatesAreLoggedAndRefused) {
    LogCapture log;
    TweenManager manager;
    // A missing setter here and a missing getter below both yield a handle without a tween and one
    // log line each.
    EXPECT_FALSE(manager.fromTo<float>(nullptr, 0.0f, 1.0f, 1.0f).isActive());
    EXPECT_FALSE(manager
                     .to<int>(
                         nullptr, [](int) {}, 1, 1.0f)
                     .isActive());
    EXPECT_EQ(log.lines().size(), 2u);

    int writes = 0;
    Tween nesting = manager.fromTo<float>([&](float) { ++writes; }, 0.0f, 1.0f, 1.0f).onUpdate([&] {
        // If this nested update ran, its full second would finish the tween and write again. It is
        // refused instead, with one write and one more log line.
        manager.update(1.0f);
    });
    manager.update(0.1f);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(log.lines().size(), 3u);
    // Without this the callback would run again in the next update and log another line, which
    // would spoil the final count.
    nesting.kill();

    // A negative duration is bad data, not a reason to stop: it counts as 0.
    float v = 0.0f;
    manager.fromTo<float>([&](float x) { v = x; }, 0.0f, 2.0f, -1.0f);
    // A duration of 0 is over as soon as it is updated, so even a step of 0 s writes the end
    // value.
    manager.update(0.0f);
    EXPECT_EQ(v, 2.0f);
    EXPECT_EQ(log.lines().size(), 4u);
}

} // namespace
