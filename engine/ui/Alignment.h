// Alignment: where content sits inside a rectangle (a text in its box, children in a layout
// group), as one of nine points: upper, middle or lower row, left, centre or right column.
#pragma once

#include <glm/vec2.hpp>

namespace engine {

enum class Alignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// The alignment as fractions of the rectangle: x 0 left, 0.5 centre, 1 right; y 0 bottom,
// 0.5 middle, 1 top.
inline glm::vec2 alignmentFraction(Alignment a) {
    const int i = static_cast<int>(a);
    return {static_cast<float>(i % 3) * 0.5f, 1.0f - static_cast<float>(i / 3) * 0.5f};
}

} // namespace engine
