// UtcClock: the current UTC time as the game stores it, in 100-nanosecond ticks since
// 00:00 UTC on 1 January of year 1. The clock can be moved or replaced so that offline
// income and other wall-clock rules are testable (and scriptable in the driver).
// The time it reads stays within year 1 to year 9999 however far it is moved, so that a
// difference of two readings never overflows and no reading is the largest 64-bit value,
// which the saved game keeps for "no recorded time".
#pragma once

#include <cstdint>
#include <functional>

namespace engine {

class UtcClock {
public:
    // Ticks between 0001-01-01 and the Unix epoch 1970-01-01.
    static constexpr int64_t UNIX_EPOCH_TICKS = 621355968000000000LL;
    static constexpr int64_t TICKS_PER_SECOND = 10000000LL;
    // The last tick of 9999-12-31, the latest time the clock reads.
    static constexpr int64_t MAX_TICKS = 3155378975999999999LL;

    // Now, in ticks: the source (system clock by default) plus the offset, held to
    // 0..MAX_TICKS.
    static int64_t nowTicks();
    // Moves the clock forward (or back) by a number of seconds from now on. The offset stops at
    // ±MAX_TICKS rather than wrapping; NaN leaves the clock where it is.
    static void advance(double seconds);
    // Replaces the source; an empty function restores the system clock. Clears the offset.
    static void setSource(std::function<int64_t()> source);

private:
    static inline std::function<int64_t()> _source;
    static inline int64_t _offset = 0;
};

} // namespace engine
