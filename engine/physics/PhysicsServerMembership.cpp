// PhysicsServer: bodies coming into the world and leaving it, in and out of Bullet, parked, in the
// main world or in the world of standing objects.
#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "engine/physics/BulletWorld.h"
#include "engine/physics/PhysicsServer.h"
#include "engine/physics/ServerRecords.h"
#include "engine/time/Time.h"

namespace engine {

void PhysicsServer::addBody(BodyId id) {
    ServerBody* b = body(id);
    if (!b || b->inWorld) return;
    b->inWorld = true;
    insertIntoBullet(b);
    b->entry = static_cast<int>(_objects.size());
    _objects.push_back(b);
    if (b->kind() == BodyKind::Dynamic) {
        _dynamicOrderDirty = true;
        _dynamicCandidates.push_back(b);
    }
    for (ServerJoint* j : b->joints) markJointDirty(j);
}

void PhysicsServer::removeBody(BodyId id) {
    ServerBody* b = body(id);
    if (!b || !b->inWorld) return;
    if (b->bulletStatic)
        park(b);
    else
        removeFromBullet(b);
    const size_t index = static_cast<size_t>(b->entry);
    if (index + 1 != _objects.size()) {
        _objects[index] = _objects.back();
        _objects[index]->entry = static_cast<int>(index);
    }
    _objects.pop_back();
    b->entry = -1;
    if (b->awake) {
        std::erase(_awake, b);
        b->awake = false;
    }
    if (std::find(_dynamic.begin(), _dynamic.end(), b) != _dynamic.end()) {
        std::erase(_dynamic, b);
        _dynamicOrderDirty = true;
    }
    std::erase(_dynamicCandidates, b);
    b->inWorld = false;
}

void PhysicsServer::rebuild(BodyId id) {
    ServerBody* b = body(id);
    if (!b || !b->inWorld) return;
    removeFromBullet(b);
    insertIntoBullet(b);
    for (ServerJoint* j : b->joints) markJointDirty(j);
    _dynamicOrderDirty = true;
    _dynamicCandidates.push_back(b);
}

int64_t PhysicsServer::idleSteps() {
    return std::max<int64_t>(1, static_cast<int64_t>(std::ceil(sleepDelay() / Time::fixedDeltaTime)));
}

void PhysicsServer::keepAwake(ServerBody* b, int64_t steps) {
    b->object->activate(true);
    b->sleepAtStep = std::max(b->sleepAtStep, _stepCount + steps);
    if (!b->awake) {
        b->awake = true;
        _awake.push_back(b);
    }
}

void PhysicsServer::sleepNow(ServerBody* b) {
    if (b->awake) {
        std::erase(_awake, b);
        b->awake = false;
    }
    b->sleepAtStep = 0;
    b->object->setActivationState(ISLAND_SLEEPING);
}

bool PhysicsServer::belongsStanding(const ServerBody* b) {
    if (b->kind() == BodyKind::Dynamic || !b->allTriggers) return false;
    for (const ServerCollider* c : b->colliders)
        if (c->def.layer != PhysicsLayer::StandingBox) return false;
    return true;
}

bool PhysicsServer::probesStanding(const ServerBody* b) {
    const int standing = physics_filter::group(PhysicsLayer::StandingBox, false) |
                         physics_filter::group(PhysicsLayer::StandingBox, true);
    return (b->mask & standing) != 0;
}

btCollisionWorld& PhysicsServer::bulletOf(const ServerBody* b) {
    return b->inStanding ? *_standing : static_cast<btCollisionWorld&>(*_world);
}

btBroadphaseInterface& PhysicsServer::broadphaseOf(const ServerBody* b) {
    return b->inStanding ? *_standingBroadphase : *_broadphase;
}

btDispatcher& PhysicsServer::dispatcherOf(const ServerBody* b) {
    return b->inStanding ? static_cast<btDispatcher&>(*_standingDispatcher) : *_dispatcher;
}

void PhysicsServer::addProbe(ServerBody* b) {
    if (b->probeEntry >= 0) return;
    b->probeEntry = static_cast<int>(_probes.size());
    _probes.push_back(b);
}

void PhysicsServer::removeProbe(ServerBody* b) {
    if (b->probeEntry < 0) return;
    const size_t index = static_cast<size_t>(b->probeEntry);
    if (index + 1 != _probes.size()) {
        _probes[index] = _probes.back();
        _probes[index]->probeEntry = static_cast<int>(index);
    }
    _probes.pop_back();
    b->probeEntry = -1;
}

void PhysicsServer::insertIntoBullet(ServerBody* b) {
    build(b);
    btCollisionObject* object = b->object.get();
    btRigidBody* rb = b->rigid();
    const bool dynamic = b->kind() == BodyKind::Dynamic;
    const bool standing = belongsStanding(b);
    bool resumed = false;
    if (b->parked) {
        // A body that became dynamic while out must be in Bullet's list of moving bodies; one
        // that stopped or started standing goes to the other world.
        if (dynamic || standing != b->inStanding) {
            unpark(b);
        } else {
            resumeParked(b);
            switchOn(b);
            resumed = true;
        }
    }
    if (!resumed) {
        b->inStanding = standing;
        if (standing) {
            _standing->addCollisionObject(object, b->group, b->mask);
        } else if (rb) {
            _world->addRigidBody(rb, b->group, b->mask);
        } else {
            _world->addCollisionObject(object, b->group, b->mask);
        }
        b->bulletStatic = object->isStaticObject();
    }
    if (!b->inStanding && probesStanding(b)) addProbe(b);
    if (rb) applyGravity(b);
    if (dynamic) {
        rb->activate(true);
        return;
    }
    // Never in an island (see BulletWorld), also after having been dynamic.
    object->setIslandTag(-1);
    object->setCompanionId(-1);
    // Static objects and kinematic bodies sleep (Bullet then neither recomputes their bounds nor
    // pairs them with other sleepers), except for the next step: a newcomer has to meet what
    // it overlaps once, after which the contacts are kept while both sleep.
    keepAwake(b, 1);
}

void PhysicsServer::park(ServerBody* b) {
    releaseFromBullet(b);
    removeProbe(b);
    btCollisionObject* object = b->object.get();
    btBroadphaseProxy* proxy = object->getBroadphaseHandle();
    proxy->m_collisionFilterGroup = 0;
    proxy->m_collisionFilterMask = 0;
    // Its pairs go, and with them their contacts: the filter keeps new ones from being made.
    btOverlappingPairCache* pairs = broadphaseOf(b).getOverlappingPairCache();
    if (pairs->getNumOverlappingPairs() > 0) pairs->removeOverlappingPairsContainingProxy(proxy, &dispatcherOf(b));
    object->setActivationState(ISLAND_SLEEPING);
    b->parked = true;
    b->parkedEntry = static_cast<int>(_parked.size());
    _parked.push_back(b);
}

void PhysicsServer::unpark(ServerBody* b) {
    resumeParked(b);
    if (b->inStanding)
        _standing->removeCollisionObject(b->object.get());
    else if (btRigidBody* rb = b->rigid())
        _world->removeRigidBody(rb);
    else
        _world->removeCollisionObject(b->object.get());
    b->inStanding = false;
}

void PhysicsServer::resumeParked(ServerBody* b) {
    const size_t index = static_cast<size_t>(b->parkedEntry);
    if (index + 1 != _parked.size()) {
        _parked[index] = _parked.back();
        _parked[index]->parkedEntry = static_cast<int>(index);
    }
    _parked.pop_back();
    b->parked = false;
    b->parkedEntry = -1;
}

void PhysicsServer::switchOn(ServerBody* b) {
    btCollisionObject* object = b->object.get();
    btBroadphaseProxy* proxy = object->getBroadphaseHandle();
    proxy->m_collisionFilterGroup = b->group;
    proxy->m_collisionFilterMask = b->mask;
    if (b->inStanding) {
        // Nothing there keeps pairs: the probes look standing objects up where they are.
        _standing->updateSingleAabb(object);
        return;
    }
    // Pose and shape may have changed while it was out. Bullet's broadphase looks for pairs of
    // an object only when it comes in or moves out of its tree leaf (or out of the tree of
    // objects that stand still); when it did neither, the pairs it has where it stands are made
    // here.
    const BulletWorld::LeafState before = BulletWorld::leafState(proxy);
    _world->updateSingleAabb(object);
    const BulletWorld::LeafState after = BulletWorld::leafState(proxy);
    if (before.still || !(before.min == after.min && before.max == after.max)) return;
    struct Pairing final : btBroadphaseAabbCallback {
        btBroadphaseProxy* self;
        btOverlappingPairCache* cache;
        bool process(const btBroadphaseProxy* other) override {
            if (other != self) cache->addOverlappingPair(self, const_cast<btBroadphaseProxy*>(other));
            return true;
        }
    } pairing;
    pairing.self = proxy;
    pairing.cache = _broadphase->getOverlappingPairCache();
    _broadphase->aabbTest(proxy->m_aabbMin, proxy->m_aabbMax, pairing);
}

void PhysicsServer::releaseFromBullet(ServerBody* b) {
    // Constraints go before their body; they take hold again once it is back.
    for (ServerJoint* j : b->joints) {
        if (j->constraint) {
            dropJoint(j);
            markJointDirty(j);
        }
    }
    btCollisionObject* object = b->object.get();
    if (object->hasContactResponse()) {
        // Whatever rests on it must notice that it is gone: Bullet would leave it asleep in the air.
        const int manifolds = _dispatcher->getNumManifolds();
        for (int i = 0; i < manifolds; ++i) {
            btPersistentManifold* m = _dispatcher->getManifoldByIndexInternal(i);
            if (m->getNumContacts() == 0) continue;
            if (m->getBody0() == object) const_cast<btCollisionObject*>(m->getBody1())->activate();
            if (m->getBody1() == object) const_cast<btCollisionObject*>(m->getBody0())->activate();
        }
    }
}

void PhysicsServer::removeFromBullet(ServerBody* b) {
    releaseFromBullet(b);
    removeProbe(b);
    btCollisionObject* object = b->object.get();
    if (b->inStanding)
        _standing->removeCollisionObject(object);
    else if (btRigidBody* rb = b->rigid())
        _world->removeRigidBody(rb);
    else
        _world->removeCollisionObject(object);
    b->inStanding = false;
}

} // namespace engine
