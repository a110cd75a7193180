/*
 * Links the colliders and joints of a node to one server body. makeHome creates that body and
 * gives everything attached so far its counterpart in the same server, while attach and
 * attachJoint do so at once when a home exists. Each attached collider points back through _owner,
 * and the destructor clears these links before giving up the server body.
 */
#include "engine/physics/PhysicsBody.h"

#include <algorithm>

#include "engine/physics/Collider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

// Counts ancestors: a node without a parent gives 0, its grandchild 2.
int depthOf(const Node* node) {
    int depth = 0;
    for (const Node* n = node->parent(); n; n = n->parent()) ++depth;
    return depth;
}

} // namespace

PhysicsBody::PhysicsBody(Node* node, Rigidbody* rigidbody) : _node(node), _rigidbody(rigidbody) {
    if (rigidbody)
        if (PhysicsWorld* world = PhysicsWorld::current()) makeHome(*world);
}

PhysicsBody::~PhysicsBody() {
    for (Collider* c : _colliders) c->_owner = nullptr;
    for (HingeJoint* j : _joints) {
        j->_attached = false;
        j->_rigidbody.reset();
    }
    leaveHome();
}

PhysicsServer* PhysicsBody::server() const { return _home ? &_home->server() : nullptr; }

void PhysicsBody::makeHome(PhysicsWorld& world) {
    if (_home == &world) return;
    leaveHome();
    _home = &world;
    _id = world.makeBody(this, _rigidbody != nullptr, _rigidbody ? _rigidbody->settings() : BodySettings{});
    for (Collider* c : _colliders) {
        c->makeHome(world);
        world.server().attachCollider(c->_id, _id);
    }
    for (HingeJoint* j : _joints) j->_joint = world.server().createJoint(_id, j->_anchor, j->_axis);
}

void PhysicsBody::leaveHome() {
    if (!_home) return;
    _home->dropBody(this);
    // The server destroys a body's hinges along with it, so these ids are dead. Colliders outlive
    // their body there and keep theirs.
    for (HingeJoint* j : _joints) j->_joint = {};
    _home = nullptr;
    _id = {};
}

void PhysicsBody::attach(Collider* collider) {
    if (collider->_owner == this) return;
    collider->_owner = this;
    _colliders.push_back(collider);
    if (_home) {
        // Must come before attachCollider, since it may give the collider a new id in this world.
        collider->makeHome(*_home);
        _home->server().attachCollider(collider->_id, _id);
    }
}

void PhysicsBody::detach(Collider* collider) {
    auto it = std::find(_colliders.begin(), _colliders.end(), collider);
    if (it == _colliders.end()) return;
    _colliders.erase(it);
    collider->_owner = nullptr;
    // A collider whose home is another world has an id from that world's server, which must not be
    // used here.
    if (_home && collider->_home == _home) _home->server().detachCollider(collider->_id);
}

void PhysicsBody::attachJoint(HingeJoint* joint) {
    if (std::find(_joints.begin(), _joints.end(), joint) != _joints.end()) return;
    _joints.push_back(joint);
    if (_home) joint->_joint = _home->server().createJoint(_id, joint->_anchor, joint->_axis);
}

void PhysicsBody::detachJoint(HingeJoint* joint) {
    std::erase(_joints, joint);
    // A joint that never got a server hinge has the none id, which the server ignores.
    if (_home) _home->server().destroyJoint(joint->_joint);
    joint->_joint = {};
}

BodyPose PhysicsBody::nodePose() const {
    // Only bodies can be dynamic, and only dynamic bodies are written back in that order.
    return {_node->position(), _node->rotation(), _node->lossyScale(), _rigidbody ? depthOf(_node) : 0};
}

} // namespace engine
