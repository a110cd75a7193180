#include "engine/time/UtcClock.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace engine {

int64_t UtcClock::nowTicks() {
    int64_t base;
    if (_source) {
        base = _source();
    } else {
        auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
        base = UNIX_EPOCH_TICKS + std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count() / 100;
    }
    int64_t now = 0;
    if (__builtin_add_overflow(base, _offset, &now)) now = _offset > 0 ? MAX_TICKS : 0;
    return std::clamp<int64_t>(now, 0, MAX_TICKS);
}

void UtcClock::advance(double seconds) {
    if (std::isnan(seconds)) return;
    // Clamped as a double first: converting a double beyond int64 to an integer is undefined.
    constexpr double LIMIT = static_cast<double>(MAX_TICKS);
    const auto ticks = static_cast<int64_t>(std::clamp(seconds * static_cast<double>(TICKS_PER_SECOND), -LIMIT, LIMIT));
    // Both within ±MAX_TICKS, so the sum cannot overflow.
    _offset = std::clamp<int64_t>(_offset + ticks, -MAX_TICKS, MAX_TICKS);
}

void UtcClock::setSource(std::function<int64_t()> source) {
    _source = std::move(source);
    _offset = 0;
}

} // namespace engine
