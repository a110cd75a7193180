// Saturating: sums and products of balances and durations that stop at the ends of int64
// instead of wrapping round to the other sign, which would turn a huge reward into a debt.
// Every place that adds a configured amount to the player's gold or diamonds goes through it, and
// so do the increments of stored counts, which a tampered save may hold at their largest value.
#pragma once

#include <cstdint>
#include <limits>

class Saturating {
public:
    static int64_t add(int64_t a, int64_t b) {
        int64_t sum = 0;
        if (!__builtin_add_overflow(a, b, &sum)) return sum;
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    }

    static int64_t mul(int64_t a, int64_t b) {
        int64_t product = 0;
        if (!__builtin_mul_overflow(a, b, &product)) return product;
        return (a < 0) == (b < 0) ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    }

    // For the 32-bit counts (keys, swings): a separate name, since an overload of add would make
    // every call that mixes a balance with a 32-bit amount ambiguous.
    static int32_t add32(int32_t a, int32_t b) {
        int32_t sum = 0;
        if (!__builtin_add_overflow(a, b, &sum)) return sum;
        return b > 0 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
    }
};
