// Random: the game's one random source. Seedable (--seed) so that runs repeat exactly.
// Integer ranges exclude their upper bound; float ranges include both bounds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace engine {

class Random {
public:
    static void seed(uint32_t value);
    // An integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int range(int minInclusive, int maxExclusive);
    // A float in [minInclusive, maxInclusive]; bounds may come in either order.
    static float range(float minInclusive, float maxInclusive);
    // A float in [0, 1], both included.
    static float value();
    // True with the given chance in percent: an integer drawn from 0..99 compared with <.
    static bool chance(int percent) { return range(0, 100) < percent; }
    // A shuffle of n items that inserts each in turn, item 0 first, at a uniformly random index
    // of the list built so far (0 to its count, both included): the place of item i in the
    // shuffled list. Draws range(0, i + 1) for every i in order, and costs O(n log n) rather
    // than the quadratic cost of inserting into a list.
    static std::vector<size_t> insertionShuffle(size_t n);

private:
    static std::mt19937& engine();
};

} // namespace engine
