// CameraShake: the short jolt of the level camera when the hammer strikes. It sits on the camera's
// node and turns only the drawn picture (Camera::setShake): the camera's placement, the level's
// camera moves, aiming rays and physics never see it. A kick starts a shake that dies away over
// its length and is exactly zero from its end on; a stronger kick during a shake takes over, a
// weaker one is lost in it.
//
// The wobble is a fixed sum of sines, not random draws: a shake never touches the game's random
// source, and the same swing looks the same every time.
#pragma once

#include <glm/glm.hpp>

#include "engine/render/Camera.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

class CameraShake : public engine::Component {
public:
    // Seconds a full kick lasts.
    float duration = 0.32f;
    // The largest turn of a kick of strength 1, as a fraction of the camera's vertical field of
    // view: 0.012 moves the picture by about 1.2 % of the screen's height at its peak.
    float viewFraction = 0.012f;

    void awake() override;
    void onDisable() override;
    void update() override;

    // Starts a shake; strength 1 is the hammer's first hit, 0 does nothing.
    void kick(float strength = 1.0f);
    // A shake is running: the picture is turned (or will be from this frame on).
    bool isShaking() const { return _strength > 0.0f; }
    // The turn (degrees: pitch, yaw, roll) a shake of this strength and field of view gives t
    // seconds after its kick; zero from duration on.
    glm::vec3 offsetAt(float t, float strength, float fieldOfView) const;

private:
    void apply(const glm::vec3& degrees);

    engine::Handle<engine::Camera> _camera;
    float _strength = 0.0f;
    float _age = 0.0f;
};
