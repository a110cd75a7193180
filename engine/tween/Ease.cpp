#include "engine/tween/Ease.h"

#include <cmath>
#include <numbers>

namespace engine {

namespace {

// Overshoot of the back eases. InOutBack scales it by 1.525 so that each end overshoots by
// about 10%, the same amount OutBack overshoots its single end.
constexpr float BACK_OVERSHOOT = 1.70158f;
constexpr float BACK_OVERSHOOT_IN_OUT = BACK_OVERSHOOT * 1.525f;

// InFlash: the speed rises linearly as in InQuad but pulses with it, three times, by ±50%:
//   speed(t) = 2t * (1 + A cos(w t)),  A = 0.5,  w = 2 pi * 3
// Integrated from 0:
//   f(t) = t^2 + 2A (t sin(w t) / w + (cos(w t) - 1) / w^2)
// The speed never drops below zero (A < 1), so the curve never turns back; it stays at or below
// linear progress, and f(1) == 1 because w is a whole number of turns. A flying image seems to
// flicker forward in bursts while it speeds up, and arrives at three times the average speed.
constexpr float FLASH_AMPLITUDE = 0.5f;
constexpr float FLASH_OMEGA = 2.0f * std::numbers::pi_v<float> * 3.0f;

float inFlash(float t) {
    const float wt = FLASH_OMEGA * t;
    return t * t +
           2.0f * FLASH_AMPLITUDE * (t * std::sin(wt) / FLASH_OMEGA + (std::cos(wt) - 1.0f) / (FLASH_OMEGA * FLASH_OMEGA));
}

} // namespace

float ease(Ease type, float t) {
    // The end points are answered exactly here so that no curve's rounding can miss them.
    if (!(t > 0.0f)) {
        return 0.0f;
    }
    if (t >= 1.0f) {
        return 1.0f;
    }
    switch (type) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2.0f - t);
    case Ease::InOutQuad:
        if (t < 0.5f) {
            return 2.0f * t * t;
        } else {
            const float u = 2.0f - 2.0f * t;
            return 1.0f - u * u * 0.5f;
        }
    case Ease::OutCubic: {
        const float u = 1.0f - t;
        return 1.0f - u * u * u;
    }
    case Ease::OutBack: {
        const float u = t - 1.0f;
        return 1.0f + (BACK_OVERSHOOT + 1.0f) * u * u * u + BACK_OVERSHOOT * u * u;
    }
    case Ease::InOutBack: {
        constexpr float s = BACK_OVERSHOOT_IN_OUT;
        if (t < 0.5f) {
            const float u = 2.0f * t;
            return u * u * ((s + 1.0f) * u - s) * 0.5f;
        } else {
            const float u = 2.0f * t - 2.0f;
            return (u * u * ((s + 1.0f) * u + s) + 2.0f) * 0.5f;
        }
    }
    case Ease::InFlash: return inFlash(t);
    }
    return t;
}

} // namespace engine
