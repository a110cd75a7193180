/*
 * Holds the physics settings of a component and passes them on through a PhysicsBody it owns.
 * Setters store the value first and then hand over the whole set, so a setting made while there is
 * no server body stays in the component. Velocity, force and sleep calls go straight to the server
 * instead, and without one they do nothing or read as zero or false. Enabling gathers the node's
 * colliders and joints before the body enters the world; disabling takes the body out first and
 * then lets the colliders go.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>

#include "engine/physics/Collider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Node.h"
#include "engine/time/Time.h"

namespace engine {

Rigidbody::Rigidbody() : _body(std::make_unique<PhysicsBody>(nullptr, this)) {}

// The copy takes the settings only and gets a new body of its own; velocity and sleep state live
// in the server and do not come along.
Rigidbody::Rigidbody(const Rigidbody& other)
    : Component(other), _mass(other._mass), _kinematic(other._kinematic), _useGravity(other._useGravity),
      _linearDamping(other._linearDamping), _angularDamping(other._angularDamping), _constraints(other._constraints),
      _linearSleepThreshold(other._linearSleepThreshold), _angularSleepThreshold(other._angularSleepThreshold),
      _body(std::make_unique<PhysicsBody>(nullptr, this)) {}

Rigidbody::~Rigidbody() {
    if (PhysicsWorld* world = _body->world()) world->remove(_body.get());
    // A copy of the list, because detach takes entries off the original while the loop runs.
    std::vector<Collider*> colliders = _body->colliders();
    for (Collider* c : colliders) _body->detach(c);
}

BodySettings Rigidbody::settings() const {
    BodySettings s;
    s.kinematic = _kinematic;
    s.mass = _mass;
    s.useGravity = _useGravity;
    s.linearDamping = _linearDamping;
    s.angularDamping = _angularDamping;
    const uint8_t k = _constraints;
    // A set flag turns its axis factor to 0. FREEZE_POSITION_Y with FREEZE_ROTATION_X is 2 + 8 =
    // 10, which gives a linear factor of (1, 0, 1) and an angular factor of (0, 1, 1).
    s.linearFactor = glm::vec3(k & FREEZE_POSITION_X ? 0 : 1, k & FREEZE_POSITION_Y ? 0 : 1, k & FREEZE_POSITION_Z ? 0 : 1);
    s.angularFactor = glm::vec3(k & FREEZE_ROTATION_X ? 0 : 1, k & FREEZE_ROTATION_Y ? 0 : 1, k & FREEZE_ROTATION_Z ? 0 : 1);
    s.linearSleepThreshold = _linearSleepThreshold;
    s.angularSleepThreshold = _angularSleepThreshold;
    return s;
}

void Rigidbody::applySettings() {
    if (PhysicsServer* server = _body->server()) server->setSettings(_body->id(), settings());
}

void Rigidbody::onEnable() {
    PhysicsWorld* world = PhysicsWorld::forComponent();
    if (!world) return;
    _body->_node = node();
    for (Collider* c : node()->getComponents<Collider>()) {
        // Colliders already on this body stay as they are, and inactive ones are left out. Any
        // other must leave its present owner before it is attached here.
        if (c->_owner == _body.get() || !c->isActiveAndEnabled()) continue;
        c->leaveOwner();
        _body->attach(c);
    }
    for (HingeJoint* j : node()->getComponents<HingeJoint>())
        if (j->isActiveAndEnabled()) j->attachToBody();
    // Comes last, so that the colliders and joints are attached by the time the world gets the
    // body.
    world->add(_body.get());
}

void Rigidbody::onDisable() {
    // Fetched before the removal, because the loop below still needs the world to make the
    // colliders static.
    PhysicsWorld* world = _body->world();
    if (world) world->remove(_body.get());
    // Each detach takes the collider off the body's list.
    while (!_body->colliders().empty()) {
        Collider* c = _body->colliders().front();
        _body->detach(c);
        // Disabling only the Rigidbody leaves its colliders in the world as static objects;
        // hiding the node takes them out too (their own onDisable follows or already ran).
        if (world && c->isActiveAndEnabled()) c->becomeStatic(*world);
    }
}

void Rigidbody::setMass(float mass) {
    if (mass == _mass) return;
    _mass = mass;
    applySettings();
}

void Rigidbody::setKinematic(bool kinematic) {
    if (kinematic == _kinematic) return;
    _kinematic = kinematic;
    // Mass and flags change now, so that an impulse given right after the switch counts; the
    // body moves to its new place in Bullet's lists and filters at the next step or query.
    applySettings();
    if (PhysicsWorld* world = _body->world()) world->markDirty(_body.get());
}

void Rigidbody::setUseGravity(bool use) {
    if (use == _useGravity) return;
    _useGravity = use;
    applySettings();
}

glm::vec3 Rigidbody::velocity() const {
    PhysicsServer* server = _body->server();
    return server ? server->velocity(_body->id()) : glm::vec3(0.0f);
}

void Rigidbody::setVelocity(const glm::vec3& velocity) {
    if (PhysicsServer* server = _body->server()) server->setVelocity(_body->id(), velocity);
}

glm::vec3 Rigidbody::angularVelocity() const {
    PhysicsServer* server = _body->server();
    return server ? server->angularVelocity(_body->id()) : glm::vec3(0.0f);
}

void Rigidbody::setAngularVelocity(const glm::vec3& velocity) {
    if (PhysicsServer* server = _body->server()) server->setAngularVelocity(_body->id(), velocity);
}

void Rigidbody::addForce(const glm::vec3& force, ForceMode mode) {
    PhysicsServer* server = _body->server();
    if (!server || _kinematic) return;
    // The floor keeps a zero or negative mass from cancelling or reversing the two modes that
    // multiply by it. With mass 2, an acceleration of 9 becomes a force of 18, and a velocity
    // change of 3 an impulse of 6.
    const float mass = std::max(_mass, 1e-6f);
    switch (mode) {
    case ForceMode::Force: server->addForce(_body->id(), force); break;
    case ForceMode::Acceleration: server->addForce(_body->id(), force * mass); break;
    case ForceMode::Impulse: server->addImpulse(_body->id(), force); break;
    case ForceMode::VelocityChange: server->addImpulse(_body->id(), force * mass); break;
    }
}

void Rigidbody::addTorque(const glm::vec3& torque, ForceMode mode) {
    PhysicsServer* server = _body->server();
    if (!server || _kinematic) return;
    switch (mode) {
    case ForceMode::Force: server->addTorque(_body->id(), torque); break;
    case ForceMode::Impulse: server->addTorqueImpulse(_body->id(), torque); break;
    // Whatever the inertia: a change of angular velocity, at once or spread over one step.
    case ForceMode::VelocityChange: server->addAngularVelocity(_body->id(), torque); break;
    // At a fixed step of 0.02 s, an angular acceleration of 5 adds 0.1 radians per second in this
    // call.
    case ForceMode::Acceleration: server->addAngularVelocity(_body->id(), torque * Time::fixedDeltaTime); break;
    }
}

void Rigidbody::sleep() {
    if (PhysicsServer* server = _body->server()) server->sleep(_body->id());
}

void Rigidbody::wakeUp() {
    if (PhysicsServer* server = _body->server()) server->wakeUp(_body->id());
}

bool Rigidbody::isSleeping() const {
    PhysicsServer* server = _body->server();
    return server && server->isSleeping(_body->id());
}

void Rigidbody::setSleepThresholds(float linear, float angular) {
    // Stored as given, without a range check, and sent on even when nothing changed.
    _linearSleepThreshold = linear;
    _angularSleepThreshold = angular;
    applySettings();
}

void Rigidbody::setLinearDamping(float damping) {
    // Clamped before it is stored, so the getter returns the value in use: 1.5 reads back as 1.
    _linearDamping = std::clamp(damping, 0.0f, 1.0f);
    applySettings();
}

void Rigidbody::setAngularDamping(float damping) {
    _angularDamping = std::clamp(damping, 0.0f, 1.0f);
    applySettings();
}

void Rigidbody::setConstraints(uint8_t constraints) {
    if (constraints == _constraints) return;
    _constraints = constraints;
    applySettings();
}

} // namespace engine
