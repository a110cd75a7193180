// Ray: a half line from an origin along a unit direction, in world space. Cameras make them from
// screen points (aiming, taps); physics queries take them.
#pragma once

#include <glm/glm.hpp>

namespace engine {

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f}; // unit length

    glm::vec3 point(float distance) const { return origin + direction * distance; }
};

} // namespace engine
