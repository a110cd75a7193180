// CameraView: what the Renderer and its passes need of the camera of a frame, as plain values:
// the matrices it draws with, where it stands and looks, its lens (for the conversion from
// screen points that fits the shadow map to the view) and its background. The scene binding
// takes one from the main Camera each frame (Camera::view()); nothing in it refers to a node.
#pragma once

#include <glm/glm.hpp>

namespace engine {

enum class CameraBackground {
    Sky,   // a vertical gradient: skyBottom below the horizon, skyHorizon at it, skyTop above
    Color, // backgroundColor
};

struct CameraView {
    // World to view space as drawn (a camera shake included), and view to clip space.
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    // World to view space of the camera's placement (no shake): what conversions go by.
    glm::mat4 placement{1.0f};
    glm::vec3 position{0.0f};
    // Unit vector the camera looks along.
    glm::vec3 forward{0.0f, 0.0f, 1.0f};
    // The screen the lens projects onto, in pixels.
    glm::ivec2 screenSize{1, 1};
    // Degrees, vertical; world units.
    float fieldOfView = 60.0f;
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    bool orthographic = false;
    // Half the view's height in world units, when orthographic.
    float orthographicSize = 5.0f;

    CameraBackground background = CameraBackground::Sky;
    glm::vec3 skyTop{0.0f};
    glm::vec3 skyHorizon{0.0f};
    glm::vec3 skyBottom{0.0f};
    glm::vec3 backgroundColor{0.0f};

    float aspect() const { return static_cast<float>(screenSize.x) / static_cast<float>(screenSize.y); }
    // The world point at screen point (x, y) (pixels, bottom-left origin) and distance z in front
    // of the camera, by its placement.
    glm::vec3 screenToWorldPoint(const glm::vec3& screen) const;
};

} // namespace engine
