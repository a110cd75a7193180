// PhysicsServer: construction, the tables behind the ids, and what a body, a collider and a
// hinge are made of. Membership and parking are in PhysicsServerMembership.cpp, the step in
// PhysicsServerStep.cpp, the queries in PhysicsServerQueries.cpp.
#include "engine/physics/PhysicsServer.h"

#include <algorithm>

#include <btBulletDynamicsCommon.h>

#include "engine/physics/BulletWorld.h"
#include "engine/physics/ServerRecords.h"

namespace engine {

namespace {

// Runs at compile time over all 36 ordered pairs of layers. Bullet's filter needs each object's
// group in the other's mask, so a one-sided entry would make no pair at all: if Hammer listed
// Ground but Ground did not list Hammer, the two would still pass through each other.
constexpr bool matrixIsSymmetric() {
    for (int a = 0; a < PHYSICS_LAYER_COUNT; ++a)
        for (int b = 0; b < PHYSICS_LAYER_COUNT; ++b)
            if (physics_filter::meets(PhysicsLayer(a), PhysicsLayer(b)) !=
                physics_filter::meets(PhysicsLayer(b), PhysicsLayer(a)))
                return false;
    return true;
}
static_assert(matrixIsSymmetric(), "the layer matrix must be symmetric");

// The standing world's dispatcher makes contacts between any two objects its filter lets
// through, asleep or not: that world is never stepped, so "asleep" says nothing there, and a
// probe that rests in a standing box must go on overlapping it.
class StandingDispatcher final : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    // The base class turns down a pair in which neither object is active and also asks
    // checkCollideWith; both tests are skipped here.
    bool needsCollision(const btCollisionObject*, const btCollisionObject*) override { return true; }
};

// The id of a new record, which the table then owns.
template <class Id, class T>
Id allocate(auto& table, std::unique_ptr<T> record) {
    // The table of ids keeps the raw pointer, so it is read before the record is moved. Slots
    // count from 1: the first record makes the vector two long and entry 0 stays empty.
    const SlotId slot = table.ids.acquire(record.get());
    if (slot.index >= table.records.size()) table.records.resize(slot.index + 1);
    table.records[slot.index] = std::move(record);
    return Id(slot);
}

// The record of a live id, else null. An id made by another server may lie past this one's slots.
template <class T, class Id>
T* lookUp(const auto& table, Id id) {
    // Indices run from 1, so with three slots index 3 is still valid and the test is for greater,
    // not for greater or equal.
    if (id.index() > table.ids.slotCount()) return nullptr;
    return static_cast<T*>(table.ids.resolve(id.slot()));
}

// Only for a live id: the id and its copies read none from now on, and the record is freed.
template <class Id>
void release(auto& table, Id id) {
    table.ids.release(id.slot());
    table.records[id.index()].reset();
}

// Bullet keeps its collision margin inside the box; a box thinner than two margins would end up
// with negative inner dimensions, so thin boxes get a thinner margin.
std::unique_ptr<btCollisionShape> makeBox(const ColliderDef& def, const glm::vec3& scale) {
    // The absolute value keeps a mirrored node's box positive: size (2, 1, 4) at scale (-1, 1,
    // 0.5) gives half extents (1, 0.5, 1).
    const glm::vec3 half = glm::abs(def.size * scale) * 0.5f;
    auto shape = std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z));
    const float smallest = std::min({half.x, half.y, half.z});
    // Half the smallest half extent, at most 0.04, which is reached at a half extent of 0.08. A
    // half extent of 0.03 gets a margin of 0.015 and keeps 0.015 inside, where a margin of 0.04
    // would leave -0.01.
    shape->setMargin(std::clamp(smallest * 0.5f, 0.0f, 0.04f));
    return shape;
}

} // namespace

PhysicsServer::PhysicsServer() : PhysicsServer(0) {}

PhysicsServer::PhysicsServer(uint32_t firstGeneration)
    : _empty(std::make_unique<btEmptyShape>()), _configuration(std::make_unique<btDefaultCollisionConfiguration>()),
      _dispatcher(std::make_unique<btCollisionDispatcher>(_configuration.get())),
      _broadphase(std::make_unique<btDbvtBroadphase>()), _solver(std::make_unique<btSequentialImpulseConstraintSolver>()),
      _world(std::make_unique<BulletWorld>(_dispatcher.get(), _broadphase.get(), _solver.get(), _configuration.get(),
                                           _dynamic, _awake)),
      _standingDispatcher(std::make_unique<StandingDispatcher>(_configuration.get())),
      _standingBroadphase(std::make_unique<btDbvtBroadphase>()),
      _standing(
          std::make_unique<btCollisionWorld>(_standingDispatcher.get(), _standingBroadphase.get(), _configuration.get())),
      _bodies(firstGeneration), _colliders(firstGeneration), _joints(firstGeneration) {
    // Nothing in the standing world pairs with anything there, and it is never stepped: its
    // broadphase need not look for pairs when objects come in or move.
    BulletWorld::deferPairFinding(static_cast<btDbvtBroadphase&>(*_standingBroadphase));
    _world->setGravity(toBullet(_gravity));
    // Only objects that are awake or were moved get their bounds recomputed.
    _world->setForceUpdateAllAabbs(false);
    // This writes a Bullet global, so making a server also sets the delay back to one second for
    // any other server in the process.
    setSleepDelay(1.0f);
}

PhysicsServer::~PhysicsServer() {
    // Every constraint, then every object, leaves the Bullet world before anything is freed.
    for (ServerJoint* j : _heldJoints) {
        // The constraint refers to its rigid body, so it goes while that body still exists.
        _world->removeConstraint(j->constraint.get());
        j->constraint.reset();
    }
    for (std::vector<ServerBody*>* list : {&_objects, &_parked})
        for (ServerBody* body : *list) {
            // inStanding tells which of the two Bullet worlds holds the object. A rigid body in
            // the standing world leaves as a plain collision object, because that world is only a
            // btCollisionWorld.
            if (body->inStanding)
                _standing->removeCollisionObject(body->object.get());
            else if (btRigidBody* rb = body->rigid())
                _world->removeRigidBody(rb);
            else
                _world->removeCollisionObject(body->object.get());
        }
}

ServerBody* PhysicsServer::body(BodyId id) const { return lookUp<ServerBody>(_bodies, id); }
ServerCollider* PhysicsServer::collider(ColliderId id) const { return lookUp<ServerCollider>(_colliders, id); }
ServerJoint* PhysicsServer::joint(JointId id) const { return lookUp<ServerJoint>(_joints, id); }

void PhysicsServer::setGravity(const glm::vec3& gravity) {
    _gravity = gravity;
    // Bullet passes the new value on to its active bodies that do not have world gravity disabled.
    _world->setGravity(toBullet(gravity));
    // Bullet updates only the awake bodies; sleeping ones must feel it when they wake.
    for (ServerBody* b : _objects) applyGravity(b);
}

float PhysicsServer::sleepDelay() { return gDeactivationTime; }

// Shared by every server in the process. Negative values become 0, which Bullet takes as
// deactivation switched off, not as sleeping at once.
void PhysicsServer::setSleepDelay(float seconds) { gDeactivationTime = std::max(seconds, 0.0f); }

btDiscreteDynamicsWorld& PhysicsServer::bulletWorld() { return *_world; }

int PhysicsServer::broadphasePairCount() const {
    // The standing broadphase does not look for pairs itself, so its share is counted separately
    // in _standingCandidates.
    return _broadphase->getOverlappingPairCache()->getNumOverlappingPairs() + _standingCandidates;
}

size_t PhysicsServer::standingCount() const { return static_cast<size_t>(_standing->getNumCollisionObjects()); }

// --- bodies ---------------------------------------------------------------------------------

BodyId PhysicsServer::createBody(bool rigid, const BodySettings& settings) {
    // The record lives on the heap, so the plain pointer stays good after ownership moves into the
    // table.
    auto record = std::make_unique<ServerBody>();
    ServerBody* b = record.get();
    b->isRigid = rigid;
    b->settings = settings;
    if (rigid) {
        // Mass 1 and the empty shape are placeholders: build gives the body its real shape, mass
        // and flags from its colliders and settings.
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, _empty.get(), btVector3(0, 0, 0));
        auto rb = std::make_unique<btRigidBody>(info);
        // applyMassAndFlags does not touch the sleep thresholds, so they are set here and
        // afterwards only by setSettings.
        rb->setSleepingThresholds(settings.linearSleepThreshold, settings.angularSleepThreshold);
        b->object = std::move(rb);
    } else {
        b->object = std::make_unique<btCollisionObject>();
        b->object->setCollisionShape(_empty.get());
    }
    // Leads from a Bullet object back to its record.
    b->object->setUserPointer(b);
    b->id = allocate<BodyId>(_bodies, std::move(record));
    return b->id;
}

void PhysicsServer::destroyBody(BodyId id) {
    ServerBody* b = body(id);
    if (!b) return;
    // The body leaves the world, and its parking place if it has one, before anything it is made
    // of is taken apart.
    removeBody(id);
    if (b->parked) unpark(b);
    for (ServerCollider* c : b->colliders) {
        // Colliders outlive the body and may be attached to another one later.
        c->owner = nullptr;
        c->childIndex = -1;
    }
    // Copied because destroyJoint erases each joint from b->joints, which would upset a loop over
    // that list.
    std::vector<ServerJoint*> joints = b->joints;
    for (ServerJoint* j : joints) destroyJoint(j->id);
    release(_bodies, id);
}

void PhysicsServer::setPose(BodyId id, const BodyPose& pose) {
    // Only stored here; buildShape later takes the scale from it.
    if (ServerBody* b = body(id)) b->pose = pose;
}

bool PhysicsServer::inWorld(BodyId id) const {
    const ServerBody* b = body(id);
    return b && b->inWorld;
}

BodyKind PhysicsServer::kind(BodyId id) const {
    const ServerBody* b = body(id);
    // A dead id reads as Static, so callers that need a dynamic body turn it down without a
    // separate check.
    return b ? b->kind() : BodyKind::Static;
}

void PhysicsServer::setSettings(BodyId id, const BodySettings& to) {
    ServerBody* b = body(id);
    if (!b || !b->isRigid) return;
    // The old values are kept for comparison, since the record takes the new ones before Bullet is
    // told.
    const BodySettings from = b->settings;
    b->settings = to;
    btRigidBody* rb = b->rigid();
    if (to.linearSleepThreshold != from.linearSleepThreshold || to.angularSleepThreshold != from.angularSleepThreshold)
        rb->setSleepingThresholds(to.linearSleepThreshold, to.angularSleepThreshold);
    if (to.linearDamping != from.linearDamping || to.angularDamping != from.angularDamping)
        rb->setDamping(to.linearDamping, to.angularDamping);
    // Mass and flags only when they change: a kinematic body keeps the velocity Bullet gives it
    // from its moves.
    const bool reshaped = to.kinematic != from.kinematic || to.linearFactor != from.linearFactor ||
                          to.angularFactor != from.angularFactor || (to.mass != from.mass && !to.kinematic);
    // A new mass on a kinematic body is only stored, as Bullet holds its mass at 0. Going from 5
    // to 8 while kinematic changes nothing in Bullet; when kinematic is switched off, that change
    // leads here and 8 is applied.
    if (reshaped) applyMassAndFlags(b);
    if (to.useGravity != from.useGravity) {
        applyGravity(b);
        // A body asleep in mid-air would not notice the change until something else woke it.
        if (!to.kinematic) rb->activate(true);
    }
    // Comes after applyMassAndFlags, so the body wakes with its mass and flags already those of a
    // dynamic one.
    if (from.kinematic && !to.kinematic) rb->activate(true);
}

glm::vec3 PhysicsServer::velocity(BodyId id) const {
    const ServerBody* b = body(id);
    // Bodies that are static or kinematic, and dead ids, read as zero.
    if (!b || b->kind() != BodyKind::Dynamic) return glm::vec3(0.0f);
    return toGlm(b->rigid()->getLinearVelocity());
}

void PhysicsServer::setVelocity(BodyId id, const glm::vec3& velocity) {
    ServerBody* b = body(id);
    if (!b || b->kind() != BodyKind::Dynamic) return;
    btRigidBody* rb = b->rigid();
    // Bullet stores a velocity as given, so locked axes are masked here: with a linear factor of
    // (1, 1, 0), a velocity of (3, 4, 5) becomes (3, 4, 0).
    rb->setLinearVelocity(toBullet(velocity) * rb->getLinearFactor());
    rb->activate(true);
}

glm::vec3 PhysicsServer::angularVelocity(BodyId id) const {
    const ServerBody* b = body(id);
    if (!b || b->kind() != BodyKind::Dynamic) return glm::vec3(0.0f);
    return toGlm(b->rigid()->getAngularVelocity());
}

void PhysicsServer::setAngularVelocity(BodyId id, const glm::vec3& velocity) {
    ServerBody* b = body(id);
    if (!b || b->kind() != BodyKind::Dynamic) return;
    btRigidBody* rb = b->rigid();
    rb->setAngularVelocity(toBullet(velocity) * rb->getAngularFactor());
    rb->activate(true);
}

void PhysicsServer::addForce(BodyId id, const glm::vec3& force) {
    ServerBody* b = body(id);
    if (!b || b->kind() != BodyKind::Dynamic) return;
    // Bullet applies the linear factor to forces and impulses itself, and the angular factor to
    // torques, so the four methods from here on pass their vectors unscaled.
    b->rigid()->applyCentralForce(toBullet(force));
    // Bullet does not integrate a sleeping body, so without waking it the push would have no
    // visible effect.
    b->rigid()->activate(true);
}

void PhysicsServer::addImpulse(BodyId id, const glm::vec3& impulse) {
    ServerBody* b = body(id);
    if (!b || b->kind() != BodyKind::Dynamic) return;
    b->rigid()->applyCentralImpulse(toBullet(impulse));
    b->rigid()->activate(true);
}

void PhysicsServer::addTorque(BodyId id, const glm::vec3& torque) {
    ServerBody* b = body(id);
    if (!b || b->kind() != BodyKind::Dynamic) return;
    b->rigid()->applyTorque(toBullet(torque));
    b->rigid()->activate(true);
}

void PhysicsServer::addTorqueImpulse(BodyId id, const glm::vec3& torque) {
    ServerBody* b = body(id);
    if (!b || b->kind() != BodyKind::Dynamic) return;
    b->rigid()->applyTorqueImpulse(toBullet(torque));
    b->rigid()->activate(true);
}

void PhysicsServer::addAngularVelocity(BodyId id, const glm::vec3& change) {
    ServerBody* b = body(id);
    if (!b || b->kind() != BodyKind::Dynamic) return;
    btRigidBody* rb = b->rigid();
    // Only the change is masked by the angular factor; the spin the body already has is kept as it
    // is.
    rb->setAngularVelocity(rb->getAngularVelocity() + toBullet(change) * rb->getAngularFactor());
    rb->activate(true);
}

void PhysicsServer::sleep(BodyId id) {
    ServerBody* b = body(id);
    if (!b || !b->isRigid) return;
    // Kinematic bodies in the world have a sleep bookkeeping of their own, which must be told as
    // well as Bullet.
    if (b->inWorld && b->settings.kinematic) sleepNow(b);
    btRigidBody* rb = b->rigid();
    // Motion and pending forces are cleared so that the body does not carry on with them when it
    // wakes.
    rb->setLinearVelocity(btVector3(0, 0, 0));
    rb->setAngularVelocity(btVector3(0, 0, 0));
    rb->clearForces();
    rb->setActivationState(ISLAND_SLEEPING);
}

void PhysicsServer::wakeUp(BodyId id) {
    ServerBody* b = body(id);
    if (!b || !b->isRigid) return;
    // applyMassAndFlags also flags kinematic bodies as static, which keeps them out of Bullet's
    // own sleep timing; keepAwake is given a number of steps instead.
    if (b->inWorld && b->settings.kinematic)
        keepAwake(b, idleSteps());
    else
        b->rigid()->activate(true);
}

bool PhysicsServer::isSleeping(BodyId id) const {
    const ServerBody* b = body(id);
    // Only the full sleeping state counts: a body that merely wants to deactivate is still awake.
    // A dead id gives false.
    return b && b->object->getActivationState() == ISLAND_SLEEPING;
}

// --- what a body is made of -------------------------------------------------------------------

void PhysicsServer::buildShape(ServerBody* b) {
    // The scale is baked into the box sizes and offsets below; builtScale records which one they
    // were made with.
    b->builtScale = b->pose.scale;
    for (size_t i = 0; i < b->colliders.size(); ++i) {
        ServerCollider* c = b->colliders[i];
        // The Bullet object may still point at the old shape, so it is set aside until the new one
        // is in place.
        if (c->shape) b->retired.push_back(std::move(c->shape));
        c->shape = makeBox(c->def, b->builtScale);
        // Numbered afresh, because detaching leaves gaps: after the first of three colliders goes,
        // the others still carry 1 and 2 and become 0 and 1 here.
        c->childIndex = static_cast<int>(i);
    }
    // Kept alive until setCollisionShape has replaced it. A body without colliders falls back to
    // the empty shape.
    std::unique_ptr<btCompoundShape> previous = std::move(b->compound);
    btCollisionShape* shape = _empty.get();
    if (!b->colliders.empty()) {
        // A lone box needs no compound. For a rigid body that holds only with a zero centre, as a
        // plain box shape cannot carry an offset.
        const bool single = b->colliders.size() == 1 && (!b->isRigid || b->colliders.front()->def.center == glm::vec3(0.0f));
        if (single) {
            shape = b->colliders.front()->shape.get();
        } else {
            b->compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b->colliders.size()));
            // Children go in by list order, so Bullet's child index equals the collider's
            // childIndex.
            for (ServerCollider* c : b->colliders) {
                // Unlike the size, the offset keeps the sign of the scale: a centre of (1, 0, 0)
                // at an x scale of -2 lands at (-2, 0, 0).
                btTransform local(btQuaternion::getIdentity(), toBullet(c->def.center * b->builtScale));
                b->compound->addChildShape(local, c->shape.get());
            }
            shape = b->compound.get();
        }
    }
    b->object->setCollisionShape(shape);
    // Out of the world, nothing refers to the old shapes any more.
    previous.reset();
    b->retired.clear();
}

void PhysicsServer::applyMassAndFlags(ServerBody* b) {
    b->hasTrigger = false;
    // Starts false without colliders, as an empty body is not a trigger. One solid and one trigger
    // collider give hasTrigger true and allTriggers false, so the body keeps its contact response.
    b->allTriggers = !b->colliders.empty();
    for (const ServerCollider* c : b->colliders) {
        b->hasTrigger = b->hasTrigger || c->def.trigger;
        b->allTriggers = b->allTriggers && c->def.trigger;
    }
    btCollisionObject* object = b->object.get();
    // The old kind is cleared first, since the same body can change between kinematic and dynamic.
    int flags = object->getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (b->allTriggers) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    btRigidBody* rb = b->rigid();
    if (!rb) {
        object->setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
        return;
    }
    const BodySettings& settings = b->settings;
    if (settings.kinematic) {
        // Static and kinematic both: Bullet then leaves the body out of its per-step lists of
        // moving bodies (several passes over every body each step), which is what makes
        // thousands of standing boxes cheap. We place it and put it to sleep ourselves.
        rb->setMassProps(0.0f, btVector3(0, 0, 0));
        flags |= btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT;
        rb->setLinearVelocity(btVector3(0, 0, 0));
        rb->setAngularVelocity(btVector3(0, 0, 0));
        rb->clearForces();
    } else {
        // Bullet reads mass 0 as immovable, so a dynamic body gets at least a tiny mass.
        const float mass = std::max(settings.mass, 1e-6f);
        btVector3 inertia(0, 0, 0);
        btCollisionShape* shape = object->getCollisionShape();
        // btEmptyShape has no inertia to compute. The zero vector then stays, which Bullet takes
        // as a body that torques cannot turn.
        if (shape && shape != _empty.get()) shape->calculateLocalInertia(mass, inertia);
        rb->setMassProps(mass, inertia);
    }
    object->setCollisionFlags(flags);
    rb->updateInertiaTensor();
    rb->setDamping(settings.linearDamping, settings.angularDamping);
    rb->setLinearFactor(toBullet(settings.linearFactor));
    rb->setAngularFactor(toBullet(settings.angularFactor));
    applyGravity(b);
}

void PhysicsServer::applyGravity(ServerBody* b) const {
    btRigidBody* rb = b->rigid();
    if (!rb) return;
    if (b->settings.useGravity) {
        // With the flag set, Bullet's world leaves the body's gravity alone, both when it is added
        // and when world gravity changes.
        rb->setFlags(rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        // Out of the world a body feels the default gravity until it comes in.
        rb->setGravity(toBullet(b->inWorld ? _gravity : glm::vec3(0.0f, -9.81f, 0.0f)));
    } else {
        rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        // The flag alone does not remove a gravity already stored in the body.
        rb->setGravity(btVector3(0, 0, 0));
    }
}

void PhysicsServer::build(ServerBody* b) {
    // The shape comes first, because applyMassAndFlags computes the inertia from it.
    buildShape(b);
    applyMassAndFlags(b);
    b->group = 0;
    b->mask = 0;
    const bool isStatic = !b->isRigid;
    // Bullet filters whole objects, so a body takes the union of its colliders' layers: LooseBox
    // with Hammer gives group 8 | 16 = 24. A static Ground collider gives group 512 and mask 9
    // plus the query bit, without the static layers. No colliders leave both at 0, which meets
    // nothing.
    for (const ServerCollider* c : b->colliders) {
        b->group |= physics_filter::group(c->def.layer, isStatic);
        b->mask |= physics_filter::mask(c->def.layer, isStatic);
    }
    const btTransform pose = b->bulletPose();
    b->object->setWorldTransform(pose);
    // Bullet works out a kinematic body's velocity from the difference between these two
    // transforms; setting both keeps a placement from looking like a fast move.
    b->object->setInterpolationWorldTransform(pose);
    // The world inertia depends on the rotation, which has just changed since applyMassAndFlags
    // computed it.
    if (btRigidBody* rb = b->rigid()) rb->updateInertiaTensor();
}

// --- colliders --------------------------------------------------------------------------------

ColliderId PhysicsServer::createCollider(const ColliderDef& def) {
    auto record = std::make_unique<ServerCollider>();
    ServerCollider* c = record.get();
    c->def = def;
    c->id = allocate<ColliderId>(_colliders, std::move(record));
    return c->id;
}

void PhysicsServer::destroyCollider(ColliderId id) {
    if (!collider(id)) return;
    // Detaching hands the shape to the body's retired list, so freeing the record does not free a
    // shape Bullet may still use.
    detachCollider(id);
    _triggers.forget(id);
    release(_colliders, id);
}

void PhysicsServer::setCollider(ColliderId id, const ColliderDef& def) {
    // The shape stays as it was until the body is built again, which is why Collider::shapeChanged
    // also marks its body dirty.
    if (ServerCollider* c = collider(id)) c->def = def;
}

void PhysicsServer::attachCollider(ColliderId id, BodyId bodyId) {
    ServerCollider* c = collider(id);
    ServerBody* b = body(bodyId);
    if (!c || !b || c->owner == b) return;
    // A collider belongs to one body at a time, so attaching it elsewhere takes it from the former
    // one.
    if (c->owner) detachCollider(id);
    c->owner = b;
    // Matches the place it takes at the end of the list; its shape is made only by buildShape.
    c->childIndex = static_cast<int>(b->colliders.size());
    b->colliders.push_back(c);
}

void PhysicsServer::detachCollider(ColliderId id) {
    ServerCollider* c = collider(id);
    if (!c || !c->owner) return;
    ServerBody* b = c->owner;
    // The colliders behind it keep their old childIndex until buildShape numbers them again.
    std::erase(b->colliders, c);
    c->owner = nullptr;
    c->childIndex = -1;
    // Bullet may still point at the shape until the body is rebuilt.
    if (c->shape) b->retired.push_back(std::move(c->shape));
}

BodyId PhysicsServer::bodyOf(ColliderId id) const {
    const ServerCollider* c = collider(id);
    return c && c->owner ? c->owner->id : BodyId{};
}

void PhysicsServer::forgetPairs(ColliderId id) { _triggers.forget(id); }

// --- hinges -----------------------------------------------------------------------------------

JointId PhysicsServer::createJoint(BodyId bodyId, const glm::vec3& anchor, const glm::vec3& axis) {
    ServerBody* b = body(bodyId);
    // Only rigid bodies can hang on a hinge; for others the caller gets the none id, which the
    // other joint methods accept and ignore.
    if (!b || !b->isRigid) return {};
    auto record = std::make_unique<ServerJoint>();
    ServerJoint* j = record.get();
    j->body = b;
    j->anchor = anchor;
    j->axis = axis;
    j->id = allocate<JointId>(_joints, std::move(record));
    b->joints.push_back(j);
    // No constraint is made here, so isHolding stays false for now. Outside the world the joint is
    // not even marked.
    if (b->inWorld) markJointDirty(j);
    return j->id;
}

void PhysicsServer::destroyJoint(JointId id) {
    ServerJoint* j = joint(id);
    if (!j) return;
    dropJoint(j);
    // j->body is still valid here, because destroyBody destroys its joints before it frees its own
    // record.
    std::erase(j->body->joints, j);
    release(_joints, id);
}

void PhysicsServer::setJoint(JointId id, const glm::vec3& anchor, const glm::vec3& axis) {
    ServerJoint* j = joint(id);
    if (!j) return;
    // An existing constraint is not altered here; marking the joint dirty is what asks for the new
    // values to be taken up.
    j->anchor = anchor;
    j->axis = axis;
    if (j->body->inWorld) markJointDirty(j);
}

bool PhysicsServer::isHolding(JointId id) const {
    const ServerJoint* j = joint(id);
    return j && j->constraint;
}

glm::vec3 PhysicsServer::jointPivot(JointId id) const {
    const ServerJoint* j = joint(id);
    // Gives the stored pivot whether or not the hinge holds, so callers check isHolding first; a
    // dead id gives the origin.
    return j ? j->worldPivot : glm::vec3(0.0f);
}

} // namespace engine
