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

Rigidbody::Rigidbody(const Rigidbody& other)
    : Component(other), _mass(other._mass), _kinematic(other._kinematic), _useGravity(other._useGravity),
      _linearDamping(other._linearDamping), _angularDamping(other._angularDamping), _constraints(other._constraints),
      _body(std::make_unique<PhysicsBody>(nullptr, this)) {
    const btRigidBody* from = other._body->rigid();
    _body->rigid()->setSleepingThresholds(from->getLinearSleepingThreshold(), from->getAngularSleepingThreshold());
}

Rigidbody::~Rigidbody() {
    if (PhysicsWorld* world = _body->world()) world->remove(_body.get());
    std::vector<Collider*> colliders = _body->colliders();
    for (Collider* c : colliders) _body->detach(c);
}

void Rigidbody::onEnable() {
    PhysicsWorld* world = PhysicsWorld::forComponent();
    if (!world) return;
    _body->_node = node();
    for (Collider* c : node()->getComponents<Collider>()) {
        if (c->_owner == _body.get() || !c->isActiveAndEnabled()) continue;
        c->leaveOwner();
        _body->attach(c);
    }
    for (HingeJoint* j : node()->getComponents<HingeJoint>())
        if (j->isActiveAndEnabled()) j->attachToBody();
    world->add(_body.get());
}

void Rigidbody::onDisable() {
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
    if (!_kinematic) _body->applyMassAndFlags();
}

void Rigidbody::setKinematic(bool kinematic) {
    if (kinematic == _kinematic) return;
    _kinematic = kinematic;
    // Mass and flags change now, so that an impulse given right after the switch counts; the
    // body moves to its new place in Bullet's lists and filters at the next step or query.
    _body->applyMassAndFlags();
    if (PhysicsWorld* world = _body->world()) world->markDirty(_body.get());
    if (!kinematic) _body->rigid()->activate(true);
}

void Rigidbody::setUseGravity(bool use) {
    if (use == _useGravity) return;
    _useGravity = use;
    _body->applyGravity(_body->world() ? _body->world()->gravity() : glm::vec3(0.0f, -9.81f, 0.0f));
    if (!_kinematic) _body->rigid()->activate(true);
}

glm::vec3 Rigidbody::velocity() const {
    if (_kinematic) return glm::vec3(0.0f);
    return toGlm(_body->rigid()->getLinearVelocity());
}

void Rigidbody::setVelocity(const glm::vec3& velocity) {
    if (_kinematic) return;
    btRigidBody* rb = _body->rigid();
    rb->setLinearVelocity(toBullet(velocity) * rb->getLinearFactor());
    rb->activate(true);
}

glm::vec3 Rigidbody::angularVelocity() const {
    if (_kinematic) return glm::vec3(0.0f);
    return toGlm(_body->rigid()->getAngularVelocity());
}

void Rigidbody::setAngularVelocity(const glm::vec3& velocity) {
    if (_kinematic) return;
    btRigidBody* rb = _body->rigid();
    rb->setAngularVelocity(toBullet(velocity) * rb->getAngularFactor());
    rb->activate(true);
}

void Rigidbody::addForce(const glm::vec3& force, ForceMode mode) {
    if (_kinematic) return;
    btRigidBody* rb = _body->rigid();
    const float mass = std::max(_mass, 1e-6f);
    switch (mode) {
    case ForceMode::Force: rb->applyCentralForce(toBullet(force)); break;
    case ForceMode::Acceleration: rb->applyCentralForce(toBullet(force * mass)); break;
    case ForceMode::Impulse: rb->applyCentralImpulse(toBullet(force)); break;
    case ForceMode::VelocityChange: rb->applyCentralImpulse(toBullet(force * mass)); break;
    }
    rb->activate(true);
}

void Rigidbody::addTorque(const glm::vec3& torque, ForceMode mode) {
    if (_kinematic) return;
    btRigidBody* rb = _body->rigid();
    switch (mode) {
    case ForceMode::Force: rb->applyTorque(toBullet(torque)); break;
    case ForceMode::Impulse: rb->applyTorqueImpulse(toBullet(torque)); break;
    // Whatever the inertia: a change of angular velocity, at once or spread over one step.
    case ForceMode::VelocityChange:
        rb->setAngularVelocity(rb->getAngularVelocity() + toBullet(torque) * rb->getAngularFactor());
        break;
    case ForceMode::Acceleration:
        rb->setAngularVelocity(rb->getAngularVelocity() + toBullet(torque * Time::fixedDeltaTime) * rb->getAngularFactor());
        break;
    }
    rb->activate(true);
}

void Rigidbody::sleep() {
    btRigidBody* rb = _body->rigid();
    if (PhysicsWorld* world = _body->world(); world && _kinematic) world->sleepNow(_body.get());
    rb->setLinearVelocity(btVector3(0, 0, 0));
    rb->setAngularVelocity(btVector3(0, 0, 0));
    rb->clearForces();
    rb->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::wakeUp() {
    PhysicsWorld* world = _body->world();
    if (world && _kinematic)
        world->keepAwake(_body.get(), world->idleSteps());
    else
        _body->rigid()->activate(true);
}

bool Rigidbody::isSleeping() const { return _body->rigid()->getActivationState() == ISLAND_SLEEPING; }

void Rigidbody::setSleepThresholds(float linear, float angular) { _body->rigid()->setSleepingThresholds(linear, angular); }

void Rigidbody::setLinearDamping(float damping) {
    _linearDamping = std::clamp(damping, 0.0f, 1.0f);
    _body->rigid()->setDamping(_linearDamping, _angularDamping);
}

void Rigidbody::setAngularDamping(float damping) {
    _angularDamping = std::clamp(damping, 0.0f, 1.0f);
    _body->rigid()->setDamping(_linearDamping, _angularDamping);
}

void Rigidbody::setConstraints(uint8_t constraints) {
    if (constraints == _constraints) return;
    _constraints = constraints;
    _body->applyMassAndFlags();
}

} // namespace engine
