// The random source's range rules and seeding.
#include <gtest/gtest.h>

#include <set>

#include "engine/time/Random.h"
#include "engine/time/UtcClock.h"

namespace {

TEST(Random, IntegerRangesExcludeTheUpperBoundAndCoverTheRest) {
    // A fixed seed keeps the run repeatable. With 2000 draws over five possible values, a value
    // left out by chance is practically ruled out.
    engine::Random::seed(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int v = engine::Random::range(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 3);
        seen.insert(v);
    }
    // The five values are -2, -1, 0, 1 and 2.
    EXPECT_EQ(seen.size(), 5u);
    // An empty range such as (4, 4) and a reversed one such as (4, 1) both give back the first
    // argument.
    EXPECT_EQ(engine::Random::range(4, 4), 4);
    EXPECT_EQ(engine::Random::range(4, 1), 4);
}

TEST(Random, FloatRangesStayWithinBothBounds) {
    engine::Random::seed(7);
    for (int i = 0; i < 2000; ++i) {
        float v = engine::Random::range(0.5f, 1.0f);
        ASSERT_GE(v, 0.5f);
        ASSERT_LE(v, 1.0f);
    }
    EXPECT_EQ(engine::Random::range(2.0f, 2.0f), 2.0f);
}

TEST(Random, TheSameSeedRepeatsTheSameDraws) {
    engine::Random::seed(42);
    std::vector<int> first;
    for (int i = 0; i < 20; ++i) first.push_back(engine::Random::range(0, 1000));
    engine::Random::seed(42);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(engine::Random::range(0, 1000), first[i]);
}

TEST(UtcClock, CountsTicksFromYearOneAndCanBeMoved) {
    engine::UtcClock::setSource([] { return engine::UtcClock::UNIX_EPOCH_TICKS; });
    EXPECT_EQ(engine::UtcClock::nowTicks(), 621355968000000000LL);
    engine::UtcClock::advance(90.5);
    // 90.5 seconds at 10,000,000 ticks a second is 905,000,000 ticks.
    EXPECT_EQ(engine::UtcClock::nowTicks(), 621355968000000000LL + 905000000LL);
    // The source is shared by the whole process, so the pinned time must not outlast this test.
    engine::UtcClock::setSource({});
    // The system clock: some time after 2020-01-01 (637134336000000000).
    EXPECT_GT(engine::UtcClock::nowTicks(), 637134336000000000LL);
}

} // namespace
