#include "gameplay/CameraShake.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Node.h"
#include "engine/time/Time.h"

namespace {

constexpr float TWO_PI = 6.2831853f;

} // namespace

void CameraShake::awake() { _camera = getComponent<engine::Camera>(); }

void CameraShake::onDisable() {
    // A hidden camera keeps no turn for when it comes back.
    _strength = 0.0f;
    apply(glm::vec3(0.0f));
}

void CameraShake::kick(float strength) {
    if (!(strength > 0.0f)) return;
    // A new kick restarts the shake only when it is stronger than what is left of the running one.
    const float left = isShaking() ? _strength * (1.0f - std::min(_age / duration, 1.0f)) : 0.0f;
    if (strength <= left) return;
    _strength = strength;
    _age = 0.0f;
}

glm::vec3 CameraShake::offsetAt(float t, float strength, float fieldOfView) const {
    if (!(t >= 0.0f) || t >= duration || !(strength > 0.0f)) return glm::vec3(0.0f);
    const float left = 1.0f - t / duration;
    // Hard at the blow, then quickly dying away.
    const float amplitude = strength * viewFraction * fieldOfView * left * left;
    // The blow comes from above: the picture jumps down first (pitch), and wobbles sideways and
    // rolls a little less, at frequencies that do not line up.
    return amplitude * glm::vec3(std::cos(TWO_PI * 17.0f * t), 0.55f * std::sin(TWO_PI * 23.0f * t + 0.7f),
                                 0.35f * std::sin(TWO_PI * 13.0f * t + 1.9f));
}

void CameraShake::update() {
    if (!isShaking()) return;
    engine::Camera* camera = _camera.get();
    if (_age >= duration || !camera) {
        _strength = 0.0f;
        apply(glm::vec3(0.0f));
        return;
    }
    // The first frame drawn after the kick shows the blow at its strongest.
    apply(offsetAt(_age, _strength, camera->fieldOfView()));
    _age += engine::Time::deltaTime();
}

void CameraShake::apply(const glm::vec3& degrees) {
    if (engine::Camera* camera = _camera.get()) camera->setShake(degrees);
}
