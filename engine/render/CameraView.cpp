/*
 * Turns screen points into world points by undoing the lens in view space, where -z lies ahead,
 * and then the camera's placement; the drawn matrices play no part.
 */
#include "engine/render/CameraView.h"

#include <cmath>

namespace engine {

glm::vec3 CameraView::screenToWorldPoint(const glm::vec3& screen) const {
    const glm::vec2 size(screenSize);
    const glm::vec2 ndc(screen.x / size.x * 2.0f - 1.0f, screen.y / size.y * 2.0f - 1.0f);
    glm::vec3 local;
    if (orthographic) {
        local = {ndc.x * orthographicSize * aspect(), ndc.y * orthographicSize, -screen.z};
    } else {
        const float t = std::tan(glm::radians(fieldOfView) * 0.5f);
        // At 60 degrees and screen.z 10, t is about 0.577, so the top edge lies 5.77 units up.
        local = {ndc.x * screen.z * t * aspect(), ndc.y * screen.z * t, -screen.z};
    }
    return glm::vec3(glm::inverse(placement) * glm::vec4(local, 1.0f));
}

} // namespace engine
