// SceneLevel: the camera's two placements around the building (the fitted overview and the side
// view of a swing) and the glide between them.
#include "gameplay/SceneLevel.h"

#include <algorithm>
#include <cmath>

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

void SceneLevel::lookAt(glm::vec3 value, std::function<void()> callback) {
    engine::Node* body = tranBuildingBody.get();
    engine::Node* base = tranBuildingBase.get();
    engine::Camera* camera = mainCamera.get();
    if (!body || !base || !camera) {
        if (callback) callback();
        return;
    }
    const float yaw = value.x * DEG_TO_RAD;
    const float pitch = value.y * DEG_TO_RAD;
    const float d = value.z;
    const glm::vec3 bodyPos = body->position();
    const glm::vec3 targetPos =
        bodyPos + glm::vec3(std::cos(pitch) * std::sin(yaw) * d, std::sin(pitch) * d, std::cos(pitch) * std::cos(yaw) * d);
    const glm::vec3 basePos = base->position();
    const glm::vec3 targetLook(basePos.x, basePos.y + bodyPos.y, basePos.z);

    isLookAniming = true;
    engine::Handle<engine::Node> cameraNode(camera->node());
    // The glide starts from where the last completed move left the camera, not from where the
    // camera is; the tween is bound to this controller, so `this` is alive whenever it runs.
    engine::progress(this, changeCamreaTime,
                     [this, cameraNode, targetPos, targetLook](float t) {
                         engine::Node* n = cameraNode.get();
                         if (!n) return;
                         n->setPosition(glm::mix(cachedCameraPos, targetPos, t));
                         n->lookAt(glm::mix(cachedCameraTarget, targetLook, t), glm::vec3(0, 1, 0));
                     })
        .onComplete([this, targetPos, targetLook, callback = std::move(callback)] {
            isLookAniming = false;
            cachedCameraPos = targetPos;
            cachedCameraTarget = targetLook;
            if (callback) callback();
        });
}
