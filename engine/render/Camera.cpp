/*
 * Keeps a list of the enabled cameras, from which the drawing camera is chosen, and turns a
 * camera's node placement and lens into matrices, screen conversions and a plain-value snapshot.
 * Enabling appends a camera to the shared list and disabling removes it, with each camera
 * remembering its own index there. The conversions build on the unshaken view matrix; the shake
 * enters only through the matrix meant for drawing. Setters for the lens reject bad values and
 * keep the old ones, so the projection code relies on a valid angle and 0 < near < far.
 */
#include "engine/render/Camera.h"

#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/app/Screen.h"
#include "engine/log/Log.h"
#include "engine/scene/Node.h"

namespace engine {
namespace {

// Enabled cameras in the order they were enabled.
std::vector<Camera*>& enabledCameras() {
    // Built on the first call, so it exists whenever a camera first needs it.
    static std::vector<Camera*> cameras;
    return cameras;
}

} // namespace

// _slot is left out on purpose and starts at -1: the copy is not in the list yet. With a copied
// slot, onEnable() would return early and onDisable() would erase the other camera's entry.
Camera::Camera(const Camera& other)
    : Component(other), skyTop(other.skyTop), skyHorizon(other.skyHorizon), skyBottom(other.skyBottom),
      backgroundColor(other.backgroundColor), _main(other._main), _fieldOfView(other._fieldOfView), _near(other._near),
      _far(other._far), _orthographic(other._orthographic), _orthographicSize(other._orthographicSize),
      _background(other._background), _shake(other._shake) {}

// Takes the camera off the list so main() cannot return a dangling pointer; does nothing if it was
// disabled before.
Camera::~Camera() { onDisable(); }

void Camera::onEnable() {
    if (_slot >= 0) return;
    auto& cameras = enabledCameras();
    _slot = static_cast<int>(cameras.size());
    cameras.push_back(this);
}

void Camera::onDisable() {
    if (_slot < 0) return;
    auto& cameras = enabledCameras();
    // Keep the order: main() picks the first one enabled.
    cameras.erase(cameras.begin() + _slot);
    // Entries behind the gap moved down by one, so their slots must follow: removing slot 1 of
    // three cameras turns slot 2 into slot 1.
    for (size_t i = static_cast<size_t>(_slot); i < cameras.size(); ++i) cameras[i]->_slot = static_cast<int>(i);
    _slot = -1;
}

Camera* Camera::main() {
    const auto& cameras = enabledCameras();
    for (Camera* camera : cameras)
        if (camera->_main) return camera;
    return cameras.empty() ? nullptr : cameras.front();
}

void Camera::setFieldOfView(float degrees) {
    // Written as a negated range test so that NaN, which fails every comparison, is rejected too.
    if (!(degrees > 0.0f && degrees < 180.0f)) {
        Log::error("camera: field of view " + std::to_string(degrees) + " is not between 0 and 180 degrees; kept " +
                   std::to_string(_fieldOfView));
        return;
    }
    _fieldOfView = degrees;
}

void Camera::setClipPlanes(float nearClip, float farClip) {
    if (!(nearClip > 0.0f && farClip > nearClip)) {
        Log::error("camera: clip planes need 0 < near < far, not " + std::to_string(nearClip) + " and " +
                   std::to_string(farClip));
        return;
    }
    _near = nearClip;
    _far = farClip;
}

glm::ivec2 Camera::screenSize() const { return Screen::size(); }

float Camera::aspect() const {
    const glm::ivec2 size = screenSize();
    return static_cast<float>(size.x) / static_cast<float>(size.y);
}

glm::mat4 Camera::viewMatrix() const {
    // The node looks along +z; OpenGL's view looks along -z. A half turn about y maps one to the
    // other without mirroring the picture.
    const glm::mat4 halfTurn = glm::mat4(glm::vec4(-1, 0, 0, 0), glm::vec4(0, 1, 0, 0), glm::vec4(0, 0, -1, 0),
                                         glm::vec4(0, 0, 0, 1));
    // The conjugate inverts a unit quaternion. Building from rotation and position alone is what
    // leaves the node's scale out.
    const glm::mat4 inverseRotation = glm::mat4_cast(glm::conjugate(node()->rotation()));
    // Applied right to left: move the eye to the origin, undo the rotation, then half turn. For an
    // unrotated camera at the origin, (1, 0, 5) becomes (-1, 0, -5): ahead, and left on screen.
    return halfTurn * inverseRotation * glm::translate(glm::mat4(1.0f), -node()->position());
}

glm::mat4 Camera::drawViewMatrix() const {
    if (_shake == glm::vec3(0.0f)) return viewMatrix();
    const glm::vec3 r = glm::radians(_shake);
    // Roll, then pitch and yaw, all about the eye: the picture turns, the camera stays put.
    const glm::mat4 turn = glm::rotate(
        glm::rotate(glm::rotate(glm::mat4(1.0f), r.y, glm::vec3(0, 1, 0)), r.x, glm::vec3(1, 0, 0)), r.z,
        glm::vec3(0, 0, 1));
    // Multiplied on the left, the turn acts in view space, where the eye is the origin.
    return turn * viewMatrix();
}

glm::mat4 Camera::projectionMatrix() const {
    const float a = aspect();
    // The size is half the height: 5 at aspect 2 spans -10 to 10 across and -5 to 5 up.
    if (_orthographic)
        return glm::ortho(-_orthographicSize * a, _orthographicSize * a, -_orthographicSize, _orthographicSize, _near, _far);
    return glm::perspective(glm::radians(_fieldOfView), a, _near, _far);
}

glm::vec3 Camera::worldToScreenPoint(const glm::vec3& world) const {
    const glm::vec4 view = viewMatrix() * glm::vec4(world, 1.0f);
    const glm::vec2 size(screenSize());
    const float depth = -view.z;
    glm::vec2 ndc;
    if (_orthographic) {
        ndc = glm::vec2(view.x / (_orthographicSize * aspect()), view.y / _orthographicSize);
    } else {
        // Points on the camera's plane have no projection; push them to a far-off screen point
        // on the correct side instead of dividing by zero.
        const float d = std::abs(depth) < 1e-6f ? 1e-6f : depth;
        const float t = std::tan(glm::radians(_fieldOfView) * 0.5f);
        // d * t is half the visible height at that depth. At 60 degrees and depth 10 it is about
        // 5.77, so view.y = 5.77 gives 1, the top edge.
        ndc = glm::vec2(view.x / (d * t * aspect()), view.y / (d * t));
    }
    return {(ndc.x * 0.5f + 0.5f) * size.x, (ndc.y * 0.5f + 0.5f) * size.y, depth};
}

CameraView Camera::view() const {
    CameraView v;
    v.view = drawViewMatrix();
    v.projection = projectionMatrix();
    // Unlike v.view, this never contains the shake.
    v.placement = viewMatrix();
    v.position = node()->position();
    v.forward = node()->forward();
    v.screenSize = screenSize();
    v.fieldOfView = _fieldOfView;
    v.nearClip = _near;
    v.farClip = _far;
    v.orthographic = _orthographic;
    v.orthographicSize = _orthographicSize;
    v.background = _background;
    v.skyTop = skyTop;
    v.skyHorizon = skyHorizon;
    v.skyBottom = skyBottom;
    v.backgroundColor = backgroundColor;
    return v;
}

// Fills in just the placement, screen size and lens, then leaves the calculation to CameraView.
glm::vec3 Camera::screenToWorldPoint(const glm::vec3& screen) const {
    CameraView lens;
    lens.placement = viewMatrix();
    lens.screenSize = screenSize();
    lens.fieldOfView = _fieldOfView;
    lens.orthographic = _orthographic;
    lens.orthographicSize = _orthographicSize;
    return lens.screenToWorldPoint(screen);
}

Ray Camera::screenPointToRay(const glm::vec2& screen) const {
    const glm::vec3 origin = screenToWorldPoint({screen.x, screen.y, _near});
    glm::vec3 direction;
    // Orthographic rays are parallel and differ only in origin; perspective rays fan out from the
    // eye through the near-plane point.
    if (_orthographic)
        direction = node()->forward();
    else
        direction = glm::normalize(origin - node()->position());
    return {origin, direction};
}

} // namespace engine
