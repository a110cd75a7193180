// The random source's range rules and seeding.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>
#include <vector>

#include "engine/time/Random.h"
#include "engine/time/UtcClock.h"

namespace {

// From -2 up to but not including 3 there are five values, and 2000 draws from a fixed seed must
// meet them all. An empty or reversed range gives its lower bound, as range(4, 1) gives 4.
TEST(Random, IntegerRangesExcludeTheUpperBoundAndCoverTheRest) {
    engine::Random::seed(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int v = engine::Random::range(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 3);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(engine::Random::range(4, 4), 4);
    EXPECT_EQ(engine::Random::range(4, 1), 4);
}

// Unlike the integer version, the upper bound itself is allowed here.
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

// Checks the fast shuffle against the plain method it must equal, item by item and draw by draw.
TEST(Random, TheInsertionShuffleLeavesItemsWhereInsertingThemOneByOneWould) {
    // The plain way: each item in turn inserted into a list at range(0, count + 1).
    auto insertOneByOne = [](size_t n) {
        std::vector<size_t> list;
        // With draws 0, 0, 1 the list grows as [0], [1, 0], [1, 2, 0]. The upper bound is the size
        // plus one because inserting at the very end is allowed.
        for (size_t i = 0; i < n; ++i)
            list.insert(list.begin() + engine::Random::range(0, static_cast<int>(list.size()) + 1), i);
        // Turns the list round, from which item is at a place to which place an item has: [1, 2,
        // 0] becomes {2, 0, 1}. That is the form insertionShuffle returns.
        std::vector<size_t> placeOf(n);
        for (size_t place = 0; place < n; ++place) placeOf[list[place]] = place;
        return placeOf;
    };
    for (size_t n : {0u, 1u, 2u, 3u, 8u, 17u, 1000u, 4097u}) {
        SCOPED_TRACE("items " + std::to_string(n));
        for (uint32_t seed : {1u, 99u}) {
            engine::Random::seed(seed);
            const std::vector<size_t> expected = insertOneByOne(n);
            // The draw that follows the plain method's n draws. The shuffle must leave the
            // generator at the same point, or later draws would differ.
            const int drawAfter = engine::Random::range(0, 1 << 30);
            // Back to the same seed, so that both methods use the same sequence.
            engine::Random::seed(seed);
            const std::vector<size_t> got = engine::Random::insertionShuffle(n);
            EXPECT_EQ(got, expected);
            // One draw per item, no more: what the game draws next stays the same.
            EXPECT_EQ(engine::Random::range(0, 1 << 30), drawAfter);
            // Sorted, the places must read 0 to n - 1: no place is taken twice and none is left
            // out.
            std::vector<size_t> places = got;
            std::sort(places.begin(), places.end());
            std::vector<size_t> every(n);
            std::iota(every.begin(), every.end(), size_t{0});
            EXPECT_EQ(places, every) << "not one item per place";
        }
    }
}

// A tick is a ten-millionth of a second, so 90.5 s adds 905,000,000 ticks.
TEST(UtcClock, CountsTicksFromYearOneAndCanBeMoved) {
    engine::UtcClock::setSource([] { return engine::UtcClock::UNIX_EPOCH_TICKS; });
    EXPECT_EQ(engine::UtcClock::nowTicks(), 621355968000000000LL);
    engine::UtcClock::advance(90.5);
    EXPECT_EQ(engine::UtcClock::nowTicks(), 621355968000000000LL + 905000000LL);
    // An empty source returns to the system clock. The source is shared by the whole process, so a
    // fixed one left here would reach later tests.
    engine::UtcClock::setSource({});
    // The system clock: some time after 2020-01-01 (637134336000000000).
    EXPECT_GT(engine::UtcClock::nowTicks(), 637134336000000000LL);
}

} // namespace
