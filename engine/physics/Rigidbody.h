// Rigidbody: makes its node a body of the physics world. The colliders on the same node are the
// body's shape (one box, or a compound when there are several or one is off-centre); colliders
// on child nodes are not part of it (they stay static objects of their own). The centre of mass
// is the node's origin.
//
// A kinematic body follows its node: move the node and the body is placed there at the next
// step (a teleport, with no velocity). A dynamic body moves under physics and writes its world
// pose back to its node after every step; moving its node teleports it and keeps its velocity.
// Everything here can be changed at any time between steps, kinematic <-> dynamic included.
//
// A body whose colliders are all triggers passes through everything (the hammer head); mixing
// trigger and solid colliders on one body is not supported: such a body collides with all of
// its colliders, and its trigger colliders still report.
#pragma once

#include <cstdint>
#include <memory>

#include <glm/glm.hpp>

#include "engine/scene/Component.h"

namespace engine {

class PhysicsBody;
struct BodySettings;

enum class ForceMode {
    Force,          // newtons, applied over the next step
    Impulse,        // newton-seconds, applied at once
    Acceleration,   // metres per second squared over the next step, whatever the mass
    VelocityChange, // metres per second at once, whatever the mass
};

// Axes a dynamic body may not move along or turn about (world axes); a flag set.
enum RigidbodyConstraints : uint8_t {
    CONSTRAINTS_NONE = 0,
    FREEZE_POSITION_X = 1u << 0,
    FREEZE_POSITION_Y = 1u << 1,
    FREEZE_POSITION_Z = 1u << 2,
    FREEZE_ROTATION_X = 1u << 3,
    FREEZE_ROTATION_Y = 1u << 4,
    FREEZE_ROTATION_Z = 1u << 5,
    FREEZE_POSITION = FREEZE_POSITION_X | FREEZE_POSITION_Y | FREEZE_POSITION_Z,
    FREEZE_ROTATION = FREEZE_ROTATION_X | FREEZE_ROTATION_Y | FREEZE_ROTATION_Z,
};

class Rigidbody : public Component {
public:
    Rigidbody();
    Rigidbody(const Rigidbody& other);
    ~Rigidbody() override;

    // Kilograms; values <= 0 are taken as a tiny positive mass.
    float mass() const { return _mass; }
    void setMass(float mass);

    bool isKinematic() const { return _kinematic; }
    // Becoming kinematic stops the body where it is (velocities cleared); becoming dynamic
    // wakes it, at rest, so an impulse right after starts it moving.
    void setKinematic(bool kinematic);

    bool useGravity() const { return _useGravity; }
    void setUseGravity(bool use);

    // World units per second. A kinematic body always reads zero (it is teleported).
    glm::vec3 velocity() const;
    void setVelocity(const glm::vec3& velocity);
    // Radians per second about the world axes.
    glm::vec3 angularVelocity() const;
    void setAngularVelocity(const glm::vec3& velocity);

    // Through the centre of mass. Ignored by kinematic bodies; wakes a sleeping body.
    void addForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void addImpulse(const glm::vec3& impulse) { addForce(impulse, ForceMode::Impulse); }
    void addTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);

    // A sleeping body is left out of the simulation until something wakes it (a touch from an
    // awake body, a force, a move of its node, wakeUp); its trigger pairs with other sleepers
    // are kept as they were. A dynamic body falls asleep by itself once it has been slower than
    // its thresholds for PhysicsWorld::sleepDelay seconds; a kinematic body once its node has
    // not moved for that long, and one step after it comes into the world.
    void sleep();
    void wakeUp();
    bool isSleeping() const;
    // Speeds under which the body counts as resting (units/s and radians/s).
    void setSleepThresholds(float linear, float angular);

    // Fraction of the velocity lost per second, 0 to 1.
    float linearDamping() const { return _linearDamping; }
    void setLinearDamping(float damping);
    float angularDamping() const { return _angularDamping; }
    void setAngularDamping(float damping);

    uint8_t constraints() const { return _constraints; }
    void setConstraints(uint8_t constraints);

    void onEnable() override;
    void onDisable() override;

private:
    friend class Collider;
    friend class HingeJoint;
    friend class PhysicsBody;
    friend class PhysicsWorld;

    // What the server makes of the settings above.
    BodySettings settings() const;
    // Hands the settings to the server body, when there is one.
    void applySettings();

    float _mass = 1.0f;
    bool _kinematic = false;
    bool _useGravity = true;
    float _linearDamping = 0.0f;
    // A little angular damping lets tumbling debris settle; a pendulum loses next to nothing.
    float _angularDamping = 0.05f;
    uint8_t _constraints = CONSTRAINTS_NONE;
    // Bullet's defaults.
    float _linearSleepThreshold = 0.8f;
    float _angularSleepThreshold = 1.0f;
    // Made last: it reads the settings above.
    std::unique_ptr<PhysicsBody> _body;
};

} // namespace engine
