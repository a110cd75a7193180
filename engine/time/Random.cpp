#include "engine/time/Random.h"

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

} // namespace engine
