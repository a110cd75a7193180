#include "gameplay/SwingViewFraming.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

constexpr float DEG_TO_RAD = 0.017453292f;
// A corner closer than this in front of the camera (or behind it) means the camera stands in
// the building: it cannot be framed.
constexpr float MIN_DEPTH = 0.1f;

// The spread of the boxes' corners over the view plane at unit depth: (max − min) of x / depth
// and of y / depth; nothing when a corner is not in front of the camera.
std::optional<glm::vec2> spread(const std::vector<glm::vec3>& boxes, const glm::vec3& offset, const glm::mat4& bodyToView) {
    if (boxes.empty()) return std::nullopt;
    glm::vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    // A box's eight corners are its centre's view point plus the view images of (±0.5, ±0.5, ±0.5).
    const glm::vec3 ax(bodyToView[0]), ay(bodyToView[1]), az(bodyToView[2]);
    glm::vec3 corner[8];
    for (int c = 0; c < 8; ++c)
        corner[c] = ((c & 1) ? 0.5f : -0.5f) * ax + ((c & 2) ? 0.5f : -0.5f) * ay + ((c & 4) ? 0.5f : -0.5f) * az;
    for (const glm::vec3& box : boxes) {
        const glm::vec3 centre(bodyToView * glm::vec4(box + offset, 1.0f));
        for (const glm::vec3& d : corner) {
            const glm::vec3 v = centre + d;
            const float depth = -v.z;
            if (!(depth > MIN_DEPTH)) return std::nullopt;
            const glm::vec2 p(v.x / depth, v.y / depth);
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
    }
    return hi - lo;
}

} // namespace

glm::vec2 SwingViewFraming::screenShare(const std::vector<glm::vec3>& boxes, const glm::vec3& offset,
                                        const glm::mat4& bodyToView, float aspect, float fovDegrees) {
    const std::optional<glm::vec2> s = spread(boxes, offset, bodyToView);
    if (!s || !(aspect > 0.0f)) return glm::vec2(0.0f);
    // The view spans ±tan(fov / 2) at unit depth vertically, aspect times that across.
    const float t = std::tan(fovDegrees * DEG_TO_RAD * 0.5f);
    return {s->x / (2.0f * t * aspect), s->y / (2.0f * t)};
}

float SwingViewFraming::fieldOfView(const std::vector<glm::vec3>& boxes, const glm::vec3& offset,
                                    const glm::mat4& bodyToView, float aspect) const {
    const std::optional<glm::vec2> s = spread(boxes, offset, bodyToView);
    if (!s || !(aspect > 0.0f)) return widestFieldOfView;
    const float widestTan = std::tan(widestFieldOfView * DEG_TO_RAD * 0.5f);
    const float narrowestTan = std::tan(std::min(narrowestFieldOfView, widestFieldOfView) * DEG_TO_RAD * 0.5f);
    // The share it would take at the widest view decides the share it is given: a bigger
    // building fills more of the screen, and one that already fills it keeps the widest view.
    const float widestShareNow = s->x / (2.0f * widestTan * aspect);
    const float share = std::min(widestShare, baseShare + shareGrowth * widestShareNow);
    float t = s->x / (2.0f * aspect * std::max(share, 1e-3f));
    // A tall building widens the view again until its height leaves room for the hammer.
    t = std::max(t, s->y / (2.0f * std::max(heightShare, 1e-3f)));
    t = std::clamp(t, narrowestTan, widestTan);
    return 2.0f * std::atan(t) / DEG_TO_RAD;
}
