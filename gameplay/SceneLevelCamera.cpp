// SceneLevel: the camera's two placements around the building (the fitted overview and the side
// view of a swing) and the glide between them.
#include "gameplay/SceneLevel.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/app/Screen.h"
#include "engine/scene/Node.h"
#include "engine/tween/NodeTweens.h"

namespace {
constexpr float DEG_TO_RAD = 0.017453292f;
} // namespace

float SceneLevel::fittedCameraDistance(float baseWidth, float bodyHeight, float modelWidthxHeight, int screenWidth,
                                       int screenHeight, float fovDegrees) {
    const float fit = std::max(baseWidth, bodyHeight * modelWidthxHeight);
    const float a = static_cast<float>(std::min(screenWidth, screenHeight)) /
                    static_cast<float>(std::max(std::max(screenWidth, screenHeight), 1));
    const float halfAngle = a * fovDegrees * DEG_TO_RAD * 0.5f;
    return fit * 0.5f / std::tan(halfAngle);
}

glm::vec3 SceneLevel::placementPosition(glm::vec3 value) const {
    const engine::Node* body = tranBuildingBody.get();
    const glm::vec3 bodyPos = body ? body->position() : glm::vec3(0.0f);
    const float yaw = value.x * DEG_TO_RAD;
    const float pitch = value.y * DEG_TO_RAD;
    const float d = value.z;
    return bodyPos +
           glm::vec3(std::cos(pitch) * std::sin(yaw) * d, std::sin(pitch) * d, std::cos(pitch) * std::cos(yaw) * d);
}

glm::vec3 SceneLevel::placementTarget() const {
    const engine::Node* body = tranBuildingBody.get();
    const engine::Node* base = tranBuildingBase.get();
    const glm::vec3 bodyPos = body ? body->position() : glm::vec3(0.0f);
    const glm::vec3 basePos = base ? base->position() : glm::vec3(0.0f);
    return {basePos.x, basePos.y + bodyPos.y, basePos.z};
}

void SceneLevel::frameSwingView(const std::vector<glm::vec3>& positions, const glm::vec3& half) {
    const engine::Node* body = tranBuildingBody.get();
    if (!body) return;
    const glm::mat4 view = glm::lookAt(placementPosition(showCameraPos), placementTarget(), glm::vec3(0, 1, 0));
    const float aspect = static_cast<float>(engine::Screen::width()) /
                         static_cast<float>(std::max(engine::Screen::height(), 1));
    cameraFieldOfView = swingViewFraming.fieldOfView(positions, -half, view * body->worldMatrix(), aspect);
}

void SceneLevel::lookAt(glm::vec3 value, std::function<void()> callback) {
    engine::Node* body = tranBuildingBody.get();
    engine::Node* base = tranBuildingBase.get();
    engine::Camera* camera = mainCamera.get();
    if (!body || !base || !camera) {
        if (callback) callback();
        return;
    }
    const glm::vec3 targetPos = placementPosition(value);
    const glm::vec3 targetLook = placementTarget();

    isLookAniming = true;
    engine::Handle<engine::Camera> cameraHandle(camera);
    // A new building brings its own field of view: the first move after the build glides it
    // there with the camera, every later move finds it there already.
    const float fromFov = camera->fieldOfView();
    const float toFov = cameraFieldOfView;
    // The glide starts from where the last completed move left the camera, not from where the
    // camera is; the tween is bound to this controller, so `this` is alive whenever it runs.
    engine::progress(this, changeCamreaTime, [this, cameraHandle, targetPos, targetLook, fromFov, toFov](float t) {
        engine::Camera* c = cameraHandle.get();
        if (!c) return;
        engine::Node* n = c->node();
        n->setPosition(glm::mix(cachedCameraPos, targetPos, t));
        n->lookAt(glm::mix(cachedCameraTarget, targetLook, t), glm::vec3(0, 1, 0));
        c->setFieldOfView(fromFov + (toFov - fromFov) * t);
    }).onComplete([this, cameraHandle, targetPos, targetLook, toFov, callback = std::move(callback)] {
        isLookAniming = false;
        cachedCameraPos = targetPos;
        cachedCameraTarget = targetLook;
        if (engine::Camera* c = cameraHandle.get()) c->setFieldOfView(toFov);
        if (callback) callback();
    });
}
