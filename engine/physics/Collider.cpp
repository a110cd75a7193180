/*
 * Moves a collider between three states: part of its node's Rigidbody, a static object of its own,
 * or out of the world. onEnable picks one of the first two, and onDisable and the destructor undo
 * either through leaveOwner. The setters ignore an unchanged value; otherwise shapeChanged sends
 * the whole definition to the server and marks the owning body dirty.
 */
#include "engine/physics/Collider.h"

#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {
uint64_t nextSerial = 1;
} // namespace

Collider::Collider() : _serial(nextSerial++) {}

// The copy gets its own serial and starts with no owner, home or static object, whatever state the
// source is in.
Collider::Collider(const Collider& other)
    : Component(other), _center(other._center), _isTrigger(other._isTrigger), _layer(other._layer), _serial(nextSerial++) {}

Collider::~Collider() {
    // The static object must be out of the world and free of this collider before it is destroyed
    // on the next line.
    leaveOwner();
    _static.reset();
    // Its pairs go with it.
    if (_home) _home->dropCollider(this);
}

void Collider::setCenter(const glm::vec3& center) {
    if (center == _center) return;
    _center = center;
    shapeChanged();
}

void Collider::setTrigger(bool trigger) {
    if (trigger == _isTrigger) return;
    _isTrigger = trigger;
    shapeChanged();
}

void Collider::setLayer(PhysicsLayer layer) {
    if (layer == _layer) return;
    _layer = layer;
    shapeChanged();
}

void Collider::shapeChanged() {
    if (_home) _home->server().setCollider(_id, def());
    if (_owner && _owner->world()) _owner->world()->markDirty(_owner);
}

ColliderDef Collider::def() const { return {boxSize(), _center, _isTrigger, _layer, _serial}; }

void Collider::makeHome(PhysicsWorld& world) {
    if (_home == &world) return;
    if (_home) _home->dropCollider(this);
    _home = &world;
    _id = world.makeCollider(this);
}

Rigidbody* Collider::attachedRigidbody() const { return _owner ? _owner->rigidbody() : nullptr; }

bool Collider::inWorld() const { return _owner && _owner->world(); }

void Collider::onEnable() {
    if (_owner) return; // already taken in by its node's Rigidbody
    PhysicsWorld* world = PhysicsWorld::forComponent();
    if (!world) return;
    Rigidbody* body = node()->getComponent<Rigidbody>();
    if (body && body->isActiveAndEnabled()) {
        // The body takes it in; when the body is not enabled yet, its onEnable adds both.
        body->_body->attach(this);
        if (body->_body->world()) world->markDirty(body->_body.get());
        return;
    }
    // Also reached when the node has a Rigidbody that is disabled: the collider then stands as a
    // static object.
    becomeStatic(*world);
}

void Collider::onDisable() {
    // Its Rigidbody, hidden with it, may have let go of it already.
    leaveOwner();
    ++_generation;
    if (_home) _home->server().forgetPairs(_id);
}

void Collider::leaveOwner() {
    PhysicsBody* owner = _owner;
    if (!owner) return;
    PhysicsWorld* world = owner->world();
    // A static object leaves the world with its only collider; a Rigidbody's body stays in and is
    // marked dirty to go on without this one.
    if (owner == _static.get()) {
        if (world) world->remove(owner);
        owner->detach(this);
    } else {
        owner->detach(this);
        if (world) world->markDirty(owner);
    }
}

void Collider::becomeStatic(PhysicsWorld& world) {
    // Made on first use and kept, so a later enable reuses the same object.
    if (!_static) _static = std::make_unique<PhysicsBody>(node(), nullptr);
    _static->attach(this);
    world.add(_static.get());
}

} // namespace engine
