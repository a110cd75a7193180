// The frame limiter's arithmetic: how long a frame waits, and which refresh rate it paces to.
#include <gtest/gtest.h>

#include "engine/app/FramePacer.h"

namespace {

using engine::FramePacer;

TEST(FramePacerTest, AFrameIsToppedUpToOneRefreshPeriodFromItsStart) {
    struct Case {
        double frameStart, now, refreshHz, expected;
    };
    const Case cases[] = {
        {10.0, 10.004, 50, 0.016},         // early: waits for the rest of the 20 ms
        {10.0, 10.0, 100, 0.01},           // no work at all: a whole period
        {10.0, 10.02, 50, 0.0},            // exactly on time
        {10.0, 10.035, 50, 0.0},           // late: no wait, and no debt carried into the next frame
        {10.0, 9.5, 50, 0.02},             // a clock that went backwards waits one period at most
        {0.0, 0.001, 0, 1.0 / 60 - 0.001}, // a display that does not say: 60 Hz
        {0.0, 0.0, 144, 1.0 / 144},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(FramePacer::sleepTime(c.frameStart, c.now, c.refreshHz), c.expected, 1e-9)
            << "start " << c.frameStart << " now " << c.now << " at " << c.refreshHz << " Hz";
}

TEST(FramePacerTest, OnlyARealDisplayRateIsTakenAtItsWord) {
    struct Case {
        double reported, expected;
    };
    const Case cases[] = {{60, 60}, {59.94, 59.94}, {75, 75}, {144, 144}, {0, 60}, {-1, 60}, {1, 60}, {100000, 60}};
    for (const Case& c : cases) EXPECT_EQ(FramePacer::refreshOrDefault(c.reported), c.expected) << c.reported;
}

TEST(FramePacerTest, PacedFramesKeepACadenceInsteadOfAddingUpTheWakeUpsLateness) {
    struct Case {
        double frameStart, lastDeadline, expected;
    };
    const Case cases[] = {
        {10.0001, 10.0, 10.0}, // woke 0.1 ms after the deadline: counts from the deadline
        {10.0, 10.0, 10.0},    // woke on time
        {10.03, 10.0, 10.03},  // more than a period after it: a late frame came between
        {9.99, 10.0, 9.99},    // before the deadline (a clock that went backwards)
        {0.5, -1.0, 0.5},      // nothing paced yet
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(FramePacer::paceFrom(c.frameStart, c.lastDeadline, 50), c.expected)
            << "start " << c.frameStart << " last deadline " << c.lastDeadline;
    // Over many frames that each wake 80 µs late, the frames still last one period on average.
    double deadline = -1.0, start = 100.0;
    for (int frame = 0; frame < 600; ++frame) {
        const double from = FramePacer::paceFrom(start, deadline, 60);
        const double workDone = start + 0.004;
        deadline = workDone + FramePacer::sleepTime(from, workDone, 60);
        start = deadline + 0.00008;
    }
    EXPECT_NEAR(start - 100.0, 600.0 / 60.0, 0.001);
}

} // namespace
