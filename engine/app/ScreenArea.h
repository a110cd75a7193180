// ScreenArea: a part of the window, for drawing a frame only where it changed.
#pragma once

#include <glm/glm.hpp>

namespace engine {

// A rectangle of the window in pixels, bottom-left origin, min inclusive and max exclusive, or the
// whole window; empty when min is not below max on both axes.
struct ScreenArea {
    bool whole = false;
    glm::ivec2 min{0, 0};
    glm::ivec2 max{0, 0};

    static ScreenArea all() { return {true, {0, 0}, {0, 0}}; }
    bool empty() const { return !whole && (min.x >= max.x || min.y >= max.y); }
    // The smallest area that holds both.
    void include(const ScreenArea& other) {
        if (other.empty() || whole) return;
        if (other.whole || empty()) {
            *this = other;
            return;
        }
        min = glm::min(min, other.min);
        max = glm::max(max, other.max);
    }
};

} // namespace engine
