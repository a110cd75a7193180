#include "engine/physics/PhysicsBody.h"

#include <algorithm>

#include "engine/physics/Collider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Node.h"

namespace engine {

PhysicsBody::PhysicsBody(Node* node, Rigidbody* rigidbody)
    : _node(node), _rigidbody(rigidbody), _empty(std::make_unique<btEmptyShape>()) {
    if (rigidbody) {
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, _empty.get(), btVector3(0, 0, 0));
        _object = std::make_unique<btRigidBody>(info);
    } else {
        _object = std::make_unique<btCollisionObject>();
        _object->setCollisionShape(_empty.get());
    }
    _object->setUserPointer(this);
}

PhysicsBody::~PhysicsBody() {
    if (_parkedIn) _parkedIn->unpark(this);
    for (Collider* c : _colliders) {
        c->_owner = nullptr;
        c->_childIndex = -1;
    }
    for (HingeJoint* j : _joints) {
        j->_attached = false;
        j->_rigidbody.reset();
    }
}

PhysicsBody::Kind PhysicsBody::kind() const {
    if (!_rigidbody) return Kind::Static;
    return _rigidbody->_kinematic ? Kind::Kinematic : Kind::Dynamic;
}

Collider* PhysicsBody::colliderAt(int childIndex) const {
    if (_colliders.empty()) return nullptr;
    if (_compound && childIndex >= 0 && childIndex < static_cast<int>(_colliders.size()))
        return _colliders[static_cast<size_t>(childIndex)];
    return _colliders.front();
}

void PhysicsBody::attach(Collider* collider) {
    if (collider->_owner == this) return;
    collider->_owner = this;
    collider->_childIndex = static_cast<int>(_colliders.size());
    _colliders.push_back(collider);
}

void PhysicsBody::detach(Collider* collider) {
    auto it = std::find(_colliders.begin(), _colliders.end(), collider);
    if (it == _colliders.end()) return;
    _colliders.erase(it);
    collider->_owner = nullptr;
    collider->_childIndex = -1;
    // Bullet may still point at the shape until the body is rebuilt at the next sync.
    if (collider->_shape) _retired.push_back(std::move(collider->_shape));
}

void PhysicsBody::attachJoint(HingeJoint* joint) {
    if (std::find(_joints.begin(), _joints.end(), joint) == _joints.end()) _joints.push_back(joint);
}

void PhysicsBody::detachJoint(HingeJoint* joint) { std::erase(_joints, joint); }

btTransform PhysicsBody::nodePose() const {
    const glm::quat rotation = glm::normalize(_node->rotation());
    const glm::vec3 position = _node->position();
    btTransform pose(toBullet(rotation), toBullet(position));
    if (!_rigidbody && !_colliders.empty()) {
        // A static object is the box itself: its origin is the collider's centre.
        const glm::vec3 offset = _colliders.front()->_center * _node->lossyScale();
        pose.setOrigin(pose * toBullet(offset));
    }
    return pose;
}

void PhysicsBody::buildShape() {
    _scale = _node->lossyScale();
    for (size_t i = 0; i < _colliders.size(); ++i) {
        Collider* c = _colliders[i];
        if (c->_shape) _retired.push_back(std::move(c->_shape));
        c->_shape = c->makeShape(_scale);
        c->_childIndex = static_cast<int>(i);
    }
    std::unique_ptr<btCompoundShape> previous = std::move(_compound);
    btCollisionShape* shape = _empty.get();
    if (!_colliders.empty()) {
        const bool single = _colliders.size() == 1 && (!_rigidbody || _colliders.front()->_center == glm::vec3(0.0f));
        if (single) {
            shape = _colliders.front()->_shape.get();
        } else {
            _compound = std::make_unique<btCompoundShape>(true, static_cast<int>(_colliders.size()));
            for (Collider* c : _colliders) {
                btTransform local(btQuaternion::getIdentity(), toBullet(c->_center * _scale));
                _compound->addChildShape(local, c->_shape.get());
            }
            shape = _compound.get();
        }
    }
    _object->setCollisionShape(shape);
    // Out of the world, nothing refers to the old shapes any more.
    previous.reset();
    _retired.clear();
}

void PhysicsBody::applyMassAndFlags() {
    _hasTrigger = false;
    _allTriggers = !_colliders.empty();
    for (Collider* c : _colliders) {
        _hasTrigger = _hasTrigger || c->_isTrigger;
        _allTriggers = _allTriggers && c->_isTrigger;
    }
    int flags = _object->getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (_allTriggers) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    btRigidBody* rb = rigid();
    if (!rb) {
        _object->setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
        return;
    }
    const Rigidbody& settings = *_rigidbody;
    if (settings._kinematic) {
        // Static and kinematic both: Bullet then leaves the body out of its per-step lists of
        // moving bodies (several passes over every body each step), which is what makes
        // thousands of standing boxes cheap. We place it and put it to sleep ourselves.
        rb->setMassProps(0.0f, btVector3(0, 0, 0));
        flags |= btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT;
        rb->setLinearVelocity(btVector3(0, 0, 0));
        rb->setAngularVelocity(btVector3(0, 0, 0));
        rb->clearForces();
    } else {
        const float mass = std::max(settings._mass, 1e-6f);
        btVector3 inertia(0, 0, 0);
        btCollisionShape* shape = _object->getCollisionShape();
        if (shape && shape != _empty.get()) shape->calculateLocalInertia(mass, inertia);
        rb->setMassProps(mass, inertia);
    }
    _object->setCollisionFlags(flags);
    rb->updateInertiaTensor();
    rb->setDamping(settings._linearDamping, settings._angularDamping);
    const uint8_t k = settings._constraints;
    rb->setLinearFactor(
        btVector3(k & FREEZE_POSITION_X ? 0 : 1, k & FREEZE_POSITION_Y ? 0 : 1, k & FREEZE_POSITION_Z ? 0 : 1));
    rb->setAngularFactor(
        btVector3(k & FREEZE_ROTATION_X ? 0 : 1, k & FREEZE_ROTATION_Y ? 0 : 1, k & FREEZE_ROTATION_Z ? 0 : 1));
    applyGravity(_world ? _world->gravity() : glm::vec3(0.0f, -9.81f, 0.0f));
}

void PhysicsBody::applyGravity(const glm::vec3& worldGravity) {
    btRigidBody* rb = rigid();
    if (!rb) return;
    if (_rigidbody->_useGravity) {
        rb->setFlags(rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        rb->setGravity(toBullet(worldGravity));
    } else {
        rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb->setGravity(btVector3(0, 0, 0));
    }
}

void PhysicsBody::rebuild() {
    buildShape();
    applyMassAndFlags();
    _group = 0;
    _mask = 0;
    const bool isStatic = _rigidbody == nullptr;
    for (Collider* c : _colliders) {
        _group |= physics_filter::group(c->_layer, isStatic);
        _mask |= physics_filter::mask(c->_layer, isStatic);
    }
    const btTransform pose = nodePose();
    _object->setWorldTransform(pose);
    _object->setInterpolationWorldTransform(pose);
    if (btRigidBody* rb = rigid()) rb->updateInertiaTensor();
}

} // namespace engine
