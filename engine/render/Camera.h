// Camera: a perspective (or orthographic) view from its node, and the conversions between world
// points and screen points that aiming and taps need. The camera looks along its node's forward
// (+z) with the node's up as up; in this right-handed world the screen's right is then the
// node's -x (Node::lookAt gives the expected picture; just do not take node->right() for screen
// right). Scale on the camera's node is ignored.
//
// Screen points are in pixels with the origin at the BOTTOM-LEFT of the screen, x to the right,
// y up; the screen is Screen::size(): the window's drawable area, or the virtual screen when
// there is no window (headless), so every conversion works in headless mode too.
//
// The Renderer draws what the main camera sees (Camera::main()), with its background; the scene
// binding hands it the camera's view() each frame.
#pragma once

#include <glm/glm.hpp>

#include "engine/render/CameraView.h"
#include "engine/render/Ray.h"
#include "engine/scene/Component.h"

namespace engine {

class Camera : public Component {
public:
    using Background = CameraBackground;

    Camera() = default;
    Camera(const Camera& other);
    ~Camera() override;

    void onEnable() override;
    void onDisable() override;

    // The camera that draws the scene: the first enabled camera marked main, else the first
    // enabled camera; nullptr when none is active. Mark the scene's camera main when other
    // cameras (the UI's) may be enabled before it.
    static Camera* main();
    bool isMain() const { return _main; }
    void setMain(bool main) { _main = main; }

    // Vertical field of view, degrees (0, 180).
    float fieldOfView() const { return _fieldOfView; }
    void setFieldOfView(float degrees);
    float nearClip() const { return _near; }
    float farClip() const { return _far; }
    // near > 0 and far > near; bad values are logged and ignored.
    void setClipPlanes(float nearClip, float farClip);
    bool orthographic() const { return _orthographic; }
    void setOrthographic(bool orthographic) { _orthographic = orthographic; }
    // Half the view's height in world units, when orthographic.
    float orthographicSize() const { return _orthographicSize; }
    void setOrthographicSize(float halfHeight) { _orthographicSize = halfHeight > 0.0f ? halfHeight : _orthographicSize; }

    Background background() const { return _background; }
    void setBackground(Background background) { _background = background; }
    glm::vec3 skyTop{0.27f, 0.52f, 0.86f};
    glm::vec3 skyHorizon{0.78f, 0.88f, 0.97f};
    glm::vec3 skyBottom{0.62f, 0.70f, 0.78f};
    glm::vec3 backgroundColor{0.3f, 0.3f, 0.35f};

    // --- screen and matrices -------------------------------------------------------------
    // The screen in pixels (Screen::size()).
    glm::ivec2 screenSize() const;
    float aspect() const;
    // World to view space (OpenGL convention: the view looks along -z).
    glm::mat4 viewMatrix() const;
    // View to clip space for the current screen's aspect.
    glm::mat4 projectionMatrix() const;
    glm::mat4 viewProjectionMatrix() const { return projectionMatrix() * viewMatrix(); }

    // --- shake ---------------------------------------------------------------------------
    // A turn of the drawn picture about the eye (a camera shake), in view space: x pitch, y
    // yaw, z roll, degrees. It moves only what is drawn: the node, viewMatrix() and every
    // conversion below keep the camera's placement, so aiming and the game never see it.
    glm::vec3 shake() const { return _shake; }
    void setShake(const glm::vec3& degrees) { _shake = degrees; }
    // viewMatrix() turned by the shake: what the renderer draws with. Exactly viewMatrix()
    // while the shake is zero.
    glm::mat4 drawViewMatrix() const;

    // What the Renderer draws with: matrices, placement, lens and background as plain values.
    CameraView view() const;

    // --- conversions ---------------------------------------------------------------------
    // The screen point of a world point: x, y in pixels (bottom-left origin), z the distance in
    // front of the camera along its forward, in world units (negative behind it).
    glm::vec3 worldToScreenPoint(const glm::vec3& world) const;
    // The world point at screen point (x, y) and distance z in front of the camera, the inverse
    // of worldToScreenPoint.
    glm::vec3 screenToWorldPoint(const glm::vec3& screen) const;
    // The ray from the near plane through a screen point (pixels, bottom-left origin), away from
    // the camera.
    Ray screenPointToRay(const glm::vec2& screen) const;

private:
    bool _main = false;
    float _fieldOfView = 60.0f;
    float _near = 0.3f;
    float _far = 1000.0f;
    bool _orthographic = false;
    float _orthographicSize = 5.0f;
    Background _background = Background::Sky;
    glm::vec3 _shake{0.0f};
    // Position in the list of enabled cameras; -1 while not enabled.
    int _slot = -1;
};

} // namespace engine
