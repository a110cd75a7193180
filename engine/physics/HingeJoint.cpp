/*
 * Ties a hinge to the Rigidbody on its node. Enabling attaches it through that body's PhysicsBody,
 * which makes the server's hinge if it has a server body; disabling or destroying takes it out
 * again. Anchor and axis are stored at any time, but refresh passes them on only while attached.
 */
#include "engine/physics/HingeJoint.h"

#include "engine/physics/PhysicsBody.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Node.h"

namespace engine {

HingeJoint::HingeJoint() = default;

// Only the anchor and axis are copied; the new joint is unattached until it is enabled.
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

PhysicsServer* HingeJoint::server() const {
    Rigidbody* body = _attached ? _rigidbody.get() : nullptr;
    return body ? body->_body->server() : nullptr;
}

bool HingeJoint::isHolding() const {
    PhysicsServer* s = server();
    return s && s->isHolding(_joint);
}

glm::vec3 HingeJoint::worldAnchor() const {
    // The server keeps a pivot even for a hinge that is not holding, so isHolding is asked first.
    if (isHolding()) return server()->jointPivot(_joint);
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
    _attached = true;
    refresh();
}

void HingeJoint::detachFromBody() {
    if (_attached) {
        // The handle reads null once the Rigidbody is gone; then only the local state is left to
        // clear.
        if (Rigidbody* body = _rigidbody.get()) body->_body->detachJoint(this);
        _attached = false;
    }
    _joint = {};
    _rigidbody.reset();
}

void HingeJoint::refresh() {
    if (!_attached) return;
    if (PhysicsServer* s = server()) s->setJoint(_joint, _anchor, _axis);
}

} // namespace engine
