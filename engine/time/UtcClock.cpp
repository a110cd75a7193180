/*
 * Computes the time afresh on each call, as source plus offset, so an advance lasts until
 * setSource clears it.
 */
#include "engine/time/UtcClock.h"

#include <chrono>

namespace engine {

int64_t UtcClock::nowTicks() {
    int64_t base;
    if (_source) {
        base = _source();
    } else {
        auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
        base = UNIX_EPOCH_TICKS + std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count() / 100;
    }
    return base + _offset;
}

// Fractions of a tick are cut off: 1.5 seconds adds 15,000,000 ticks.
void UtcClock::advance(double seconds) { _offset += static_cast<int64_t>(seconds * TICKS_PER_SECOND); }

void UtcClock::setSource(std::function<int64_t()> source) {
    _source = std::move(source);
    _offset = 0;
}

} // namespace engine
