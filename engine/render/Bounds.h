// Bounds: an axis-aligned box (minimum and maximum corner). Meshes keep their local bounds; the
// renderer turns them into world bounds for view culling and for fitting the shadow map.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/glm.hpp>

namespace engine {

struct Bounds {
    // An empty box: min above max, so that the first point included makes it that point.
    glm::vec3 min{std::numeric_limits<float>::max()};
    glm::vec3 max{-std::numeric_limits<float>::max()};

    Bounds() = default;
    Bounds(const glm::vec3& lo, const glm::vec3& hi) : min(lo), max(hi) {}

    bool empty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
    glm::vec3 center() const { return (min + max) * 0.5f; }
    glm::vec3 size() const { return empty() ? glm::vec3(0.0f) : max - min; }

    void include(const glm::vec3& p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    void include(const Bounds& other) {
        if (other.empty()) return;
        min = glm::min(min, other.min);
        max = glm::max(max, other.max);
    }
    bool contains(const glm::vec3& p) const {
        return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y && p.z <= max.z;
    }
    bool intersects(const Bounds& other) const {
        return !empty() && !other.empty() && min.x <= other.max.x && max.x >= other.min.x && min.y <= other.max.y &&
               max.y >= other.min.y && min.z <= other.max.z && max.z >= other.min.z;
    }

    // The box around this box after an affine transform (exact for the transformed corners'
    // hull's axis extents: each output axis sums the absolute contributions of the input axes).
    Bounds transformed(const glm::mat4& m) const {
        if (empty()) return {};
        const glm::vec3 c = center();
        const glm::vec3 e = (max - min) * 0.5f;
        const glm::vec3 wc = glm::vec3(m * glm::vec4(c, 1.0f));
        glm::vec3 we;
        for (int row = 0; row < 3; ++row)
            we[row] = std::abs(m[0][row]) * e.x + std::abs(m[1][row]) * e.y + std::abs(m[2][row]) * e.z;
        return {wc - we, wc + we};
    }
};

} // namespace engine
