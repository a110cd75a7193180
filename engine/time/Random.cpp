#include "engine/time/Random.h"

#include <limits>

namespace engine {

std::mt19937& Random::engine() {
    static std::mt19937 generator(std::random_device{}());
    return generator;
}

void Random::seed(uint32_t value) { engine().seed(value); }

int Random::range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Our own mapping over the raw 32-bit output: std distributions differ between libraries,
    // and a seeded run must repeat on every platform.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    uint64_t draw = (static_cast<uint64_t>(engine()()) * span) >> 32;
    return static_cast<int>(minInclusive + static_cast<int64_t>(draw));
}

float Random::value() { return static_cast<float>(static_cast<double>(engine()()) / 4294967295.0); }

float Random::range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * value();
}

std::vector<size_t> Random::insertionShuffle(size_t n) {
    // Item i lands at the draw_i-th of the places the items after it leave free: walked from the
    // last item back, each takes its rank among the free places.
    std::vector<int> draws(n);
    for (size_t i = 0; i < n; ++i) draws[i] = range(0, static_cast<int>(i) + 1);
    // A Fenwick tree of free places, to find the k-th free one in O(log n). It is padded to a
    // power of two with entries no rank can pass, so that the descent needs no bounds test and
    // no branch the draws would make unpredictable.
    size_t top = 1;
    while (top <= n) top *= 2;
    std::vector<int> tree(top + 1, std::numeric_limits<int>::max());
    for (size_t i = 1; i <= n; ++i) tree[i] = 0;
    for (size_t i = 1; i <= n; ++i) {
        tree[i] += 1;
        const size_t parent = i + (i & (~i + 1));
        if (parent <= n) tree[parent] += tree[i];
    }
    std::vector<size_t> placeOf(n);
    for (size_t i = n; i-- > 0;) {
        int k = draws[i] + 1; // 1-based rank among the free places
        size_t pos = 0;
        for (size_t step = top / 2; step; step >>= 1) {
            const int t = tree[pos + step];
            const bool right = t < k;
            pos += right ? step : 0;
            k -= right ? t : 0;
        }
        placeOf[i] = pos; // 0-based place
        for (size_t j = pos + 1; j <= n; j += j & (~j + 1)) tree[j] -= 1;
    }
    return placeOf;
}

} // namespace engine
