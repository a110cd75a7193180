// PhysicsServer: the step. Inputs (moves, joints, the order of the dynamic bodies), the
// simulation, and what it puts out (poses, trigger events).
#include <algorithm>

#include <btBulletDynamicsCommon.h>

#include "engine/physics/BulletWorld.h"
#include "engine/physics/PhysicsServer.h"
#include "engine/physics/ServerRecords.h"

namespace engine {

// --- inputs -------------------------------------------------------------------------------------

void PhysicsServer::moveBody(BodyId id, const BodyPose& pose) {
    ServerBody* b = body(id);
    if (!b || !b->inWorld) return;
    b->pose = pose;
    if (pose.scale != b->builtScale) {
        // A new scale means new shapes: the body goes out and comes back in (keeping its velocity).
        removeFromBullet(b);
        insertIntoBullet(b);
        if (b->kind() != BodyKind::Dynamic) keepAwake(b, idleSteps());
        for (ServerJoint* j : b->joints) markJointDirty(j);
        return;
    }
    const btTransform placed = b->bulletPose();
    btCollisionObject* object = b->object.get();
    object->setWorldTransform(placed);
    switch (b->kind()) {
    case BodyKind::Static: keepAwake(b, idleSteps()); break;
    case BodyKind::Kinematic: {
        // A teleport: no velocity from the jump, and awake so that it meets sleeping objects.
        btRigidBody* rb = b->rigid();
        rb->setInterpolationWorldTransform(placed);
        rb->setLinearVelocity(btVector3(0, 0, 0));
        rb->setAngularVelocity(btVector3(0, 0, 0));
        keepAwake(b, idleSteps());
        break;
    }
    case BodyKind::Dynamic: {
        btRigidBody* rb = b->rigid();
        rb->setInterpolationWorldTransform(placed);
        rb->updateInertiaTensor();
        rb->activate(true);
        for (ServerJoint* j : b->joints) markJointDirty(j);
        break;
    }
    }
    bulletOf(b).updateSingleAabb(object);
}

void PhysicsServer::applyInputs() {
    if (!_dirtyJoints.empty()) {
        std::vector<ServerJoint*> joints = std::move(_dirtyJoints);
        _dirtyJoints.clear();
        for (ServerJoint* j : joints) holdJoint(j);
    }
    orderDynamic();
}

void PhysicsServer::markJointDirty(ServerJoint* joint) {
    if (std::find(_dirtyJoints.begin(), _dirtyJoints.end(), joint) == _dirtyJoints.end()) _dirtyJoints.push_back(joint);
}

void PhysicsServer::dropJoint(ServerJoint* joint) {
    if (joint->constraint) {
        auto held = std::find(_heldJoints.begin(), _heldJoints.end(), joint);
        if (held != _heldJoints.end()) {
            _world->removeConstraint(joint->constraint.get());
            _heldJoints.erase(held);
        }
        joint->constraint.reset();
    }
    std::erase(_dirtyJoints, joint);
}

void PhysicsServer::holdJoint(ServerJoint* joint) {
    if (joint->constraint) {
        _world->removeConstraint(joint->constraint.get());
        std::erase(_heldJoints, joint);
        joint->constraint.reset();
    }
    ServerBody* b = joint->body;
    // Idle while kinematic or out of the world; marked again when that changes.
    if (!b->inWorld || b->kind() != BodyKind::Dynamic) return;
    const glm::vec3 scale = b->pose.scale;
    glm::vec3 axis = joint->axis * scale;
    if (glm::dot(axis, axis) < 1e-12f) axis = glm::vec3(1.0f, 0.0f, 0.0f);
    const btVector3 pivotInBody = toBullet(joint->anchor * scale);
    btRigidBody* rb = b->rigid();
    // Bullet's one-body hinge takes the world side of the joint from the body's pose now.
    joint->constraint = std::make_unique<btHingeConstraint>(*rb, pivotInBody, toBullet(glm::normalize(axis)));
    _world->addConstraint(joint->constraint.get(), true);
    _heldJoints.push_back(joint);
    joint->worldPivot = toGlm(rb->getCenterOfMassTransform() * pivotInBody);
}

void PhysicsServer::orderDynamic() {
    if (!_dynamicOrderDirty) return;
    _dynamicOrderDirty = false;
    // The dynamic bodies there were and the ones that may have become dynamic since, not a
    // walk over every object. In write order, then in the order of the list of objects (the
    // order also numbers Bullet's islands, so it must not depend on how the list was come by).
    std::vector<std::pair<std::pair<int, int>, ServerBody*>> keyed;
    keyed.reserve(_dynamic.size() + _dynamicCandidates.size());
    for (std::vector<ServerBody*>* from : {&_dynamic, &_dynamicCandidates})
        for (ServerBody* b : *from)
            if (b->inWorld && b->kind() == BodyKind::Dynamic) keyed.push_back({{b->pose.writeOrder, b->entry}, b});
    _dynamicCandidates.clear();
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    keyed.erase(std::unique(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.second == b.second; }),
                keyed.end());
    _dynamic.clear();
    for (const auto& k : keyed) _dynamic.push_back(k.second);
}

// --- simulation and outputs ----------------------------------------------------------------------

void PhysicsServer::simulate(float dt) {
    // Where Bullet's contacts of this step are made: before it moves anything.
    findStandingPairs();
    _world->stepSimulation(dt, 0, dt);
    ++_stepCount;
    _poses.clear();
    for (ServerBody* b : _dynamic) {
        btRigidBody* rb = b->rigid();
        if (!rb->isActive()) continue;
        const btTransform& t = rb->getWorldTransform();
        _poses.push_back({b->id, toGlm(t.getOrigin()), toGlm(t.getRotation())});
    }
    sleepIdleObjects();
    findTriggerPairs();
}

void PhysicsServer::sleepIdleObjects() {
    for (size_t i = 0; i < _awake.size();) {
        ServerBody* b = _awake[i];
        if (_stepCount >= b->sleepAtStep) {
            b->object->setActivationState(ISLAND_SLEEPING);
            b->awake = false;
            _awake[i] = _awake.back();
            _awake.pop_back();
        } else {
            ++i;
        }
    }
}

void PhysicsServer::findStandingPairs() {
    _triggers.begin();
    _standingCandidates = 0;
    if (_probes.empty() || _standing->getNumCollisionObjects() == 0) return;
    std::vector<BulletWorld::Touch> touches;
    for (ServerBody* probe : _probes) {
        btCollisionObject* object = probe->object.get();
        if (!object->getBroadphaseHandle()) continue;
        _standingCandidates += BulletWorld::touches(*object, *_standingBroadphase, *_standingDispatcher, touches);
        for (const BulletWorld::Touch& t : touches) {
            auto* other = static_cast<ServerBody*>(t.other->getUserPointer());
            if (!other || (!probe->isRigid && !other->isRigid)) continue;
            ServerCollider* ca = probe->colliderAt(t.indexProbe);
            ServerCollider* cb = other->colliderAt(t.indexOther);
            if (!ca || !cb || ca == cb) continue;
            if (!ca->def.trigger && !cb->def.trigger) continue;
            _triggers.add(ca->id, ca->def.order, cb->id, cb->def.order);
        }
    }
}

void PhysicsServer::findTriggerPairs() {
    // The standing pairs found before the step are in already.
    const int manifolds = _dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = _dispatcher->getManifoldByIndexInternal(i);
        const int contacts = m->getNumContacts();
        if (contacts == 0) continue;
        auto* a = static_cast<ServerBody*>(m->getBody0()->getUserPointer());
        auto* b = static_cast<ServerBody*>(m->getBody1()->getUserPointer());
        if (!a || !b || (!a->hasTrigger && !b->hasTrigger)) continue;
        if (!a->isRigid && !b->isRigid) continue;
        for (int j = 0; j < contacts; ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            // Only real overlap: Bullet also keeps points that are merely close.
            if (p.getDistance() >= 0) continue;
            ServerCollider* ca = a->colliderAt(p.m_index0);
            ServerCollider* cb = b->colliderAt(p.m_index1);
            if (!ca || !cb || ca == cb) continue;
            if (!ca->def.trigger && !cb->def.trigger) continue;
            _triggers.add(ca->id, ca->def.order, cb->id, cb->def.order);
        }
    }
    _triggers.finish();
}

} // namespace engine
