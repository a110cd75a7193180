// The clock's offset and readings stay within year 1 to year 9999 however far it is moved.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/time/UtcClock.h"

namespace {

using engine::UtcClock;

class UtcClockBounds : public ::testing::Test {
protected:
    // Gives the system clock back from the destructor, which runs also when a check in the test
    // has failed.
    ~UtcClockBounds() override { UtcClock::setSource({}); }
};

TEST_F(UtcClockBounds, MovesOfAnySizeStopAtTheEndsOfTheCalendar) {
    constexpr int64_t START = UtcClock::UNIX_EPOCH_TICKS;
    constexpr double INF = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::vector<double> moves;
        int64_t expected;
    };
    // 9e11 s is 9e18 ticks, which still fits in int64, but two such moves make 1.8e19, which
    // doesn't. The offset therefore has to be held to its limits as it is moved, and not only when
    // the clock is read.
    const Case cases[] = {
        {"an ordinary move", {3600}, START + 3600 * UtcClock::TICKS_PER_SECOND},
        {"twice nine hundred billion seconds", {9e11, 9e11}, UtcClock::MAX_TICKS},
        {"a move far beyond int64", {1e300}, UtcClock::MAX_TICKS},
        {"infinity", {INF}, UtcClock::MAX_TICKS},
        {"far back", {-1e300}, 0},
        {"minus infinity", {-INF}, 0},
        {"NaN stays put", {std::nan("")}, START},
        {"forward, then part of the way back", {3600, -1800}, START + 1800 * UtcClock::TICKS_PER_SECOND},
        {"many huge moves", {1e18, 1e18, 1e18, 1e18, 1e18, 1e18, 1e18, 1e18}, UtcClock::MAX_TICKS},
    };
    for (const Case& c : cases) {
        // Setting a source also drops the offset left by the case before. The NaN case relies on
        // it: it expects START right after a move to minus infinity.
        UtcClock::setSource([] { return START; });
        for (double seconds : c.moves) UtcClock::advance(seconds);
        EXPECT_EQ(UtcClock::nowTicks(), c.expected) << c.name;
    }
}

// Here the source itself is out of range, so the reading has to be held to the calendar even
// before any move. Adding a further move in the same direction must not wrap round int64 either.
TEST_F(UtcClockBounds, ASourceOutsideTheCalendarIsHeldToIt) {
    UtcClock::setSource([] { return std::numeric_limits<int64_t>::max(); });
    EXPECT_EQ(UtcClock::nowTicks(), UtcClock::MAX_TICKS);
    UtcClock::advance(1e300);
    EXPECT_EQ(UtcClock::nowTicks(), UtcClock::MAX_TICKS);
    UtcClock::setSource([] { return std::numeric_limits<int64_t>::min(); });
    UtcClock::advance(-1e300);
    EXPECT_EQ(UtcClock::nowTicks(), 0);
}

} // namespace
