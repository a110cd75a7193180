// Ease: the easing curves a tween can run on, and ease() which evaluates one. Every curve maps
// the linear progress t of a leg (0 at its start, 1 at its end) to the eased progress, with
// ease(e, 0) == 0 and ease(e, 1) == 1 exactly, so tweens land on their end values exactly.
#pragma once

#include <cstdint>

namespace engine {

enum class Ease : std::uint8_t {
    Linear,
    InQuad,
    OutQuad, // the default of every tween: fast start, gentle landing
    InOutQuad,
    OutCubic,
    OutBack,   // overshoots the end by about 10% before settling
    InOutBack, // back easing at both ends (overshoot 1.70158): dips below 0, then above 1
    InFlash,   // accelerating ease-in whose speed pulses three times on the way (see Ease.cpp)
};

// Eased progress for linear progress t. t is clamped to [0, 1] (NaN reads as 0); the result
// may leave [0, 1] for the back eases.
float ease(Ease type, float t);

} // namespace engine
