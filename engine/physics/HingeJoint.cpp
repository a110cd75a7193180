/*
 * Ties a hinge to the Rigidbody on its node and asks the physics world to create the constraint.
 * Attaching only registers the joint with the body and marks it dirty; the world builds the
 * constraint at its next sync, when the body is dynamic.
 */
#include "engine/physics/HingeJoint.h"

#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Node.h"

namespace engine {

HingeJoint::HingeJoint() = default;

HingeJoint::HingeJoint(const HingeJoint& other) : Component(other), _anchor(other._anchor), _axis(other._axis) {}

HingeJoint::~HingeJoint() { detachFromBody(); }

void HingeJoint::setAnchor(const glm::vec3& anchor) {
    _anchor = anchor;
    refresh();
}

void HingeJoint::setAxis(const glm::vec3& axis) {
    _axis = axis;
    refresh();
}

glm::vec3 HingeJoint::worldAnchor() const {
    // While held, the pivot is the point stored when the constraint was made, not the node's
    // current anchor.
    if (_constraint) return _worldPivot;
    return node()->transformPoint(_anchor);
}

void HingeJoint::onEnable() { attachToBody(); }

void HingeJoint::onDisable() { detachFromBody(); }

void HingeJoint::attachToBody() {
    if (_attached) return;
    // Without a Rigidbody on the node the joint waits: the Rigidbody takes it in when it is
    // added and enabled.
    Rigidbody* body = node()->getComponent<Rigidbody>();
    if (!body) return;
    _rigidbody = body;
    body->_body->attachJoint(this);
    // Set before refresh, which returns at once for an unattached joint.
    _attached = true;
    refresh();
}

void HingeJoint::detachFromBody() {
    // The world must drop the constraint before it is freed below, since Bullet keeps a raw
    // pointer to it.
    if (_world) _world->dropJoint(this);
    _constraint.reset();
    if (_attached) {
        if (Rigidbody* body = _rigidbody.get()) body->_body->detachJoint(this);
        _attached = false;
    }
    _rigidbody.reset();
}

void HingeJoint::refresh() {
    if (!_attached) return;
    Rigidbody* body = _rigidbody.get();
    if (!body) return;
    // Outside a world nothing is marked; the world marks a body's joints when it adds the body.
    if (PhysicsWorld* world = body->_body->world()) world->markJointDirty(this);
}

} // namespace engine
