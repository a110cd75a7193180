// The records behind the ids of PhysicsServer: a body, a collider, a hinge. Internal to
// engine/physics (PhysicsServer and BulletWorld). Bullet's user pointer of a body's object
// points at its ServerBody, so contacts and query hits lead back to the collider involved.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/PhysicsServer.h"

namespace engine {

inline btVector3 toBullet(const glm::vec3& v) { return btVector3(v.x, v.y, v.z); }
inline btQuaternion toBullet(const glm::quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline glm::vec3 toGlm(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }
inline glm::quat toGlm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }

struct ServerCollider {
    ColliderId id;
    ColliderDef def;
    // The body it is part of, or none.
    ServerBody* owner = nullptr;
    // Index among the owner's colliders (the child index in a compound shape).
    int childIndex = -1;
    std::unique_ptr<btCollisionShape> shape;
};

struct ServerJoint {
    JointId id;
    ServerBody* body = nullptr;
    glm::vec3 anchor{0.0f};
    glm::vec3 axis{1.0f, 0.0f, 0.0f};
    // In Bullet while it holds.
    std::unique_ptr<btHingeConstraint> constraint;
    glm::vec3 worldPivot{0.0f};
};

struct ServerBody {
    BodyId id;
    // A btRigidBody (kinematic or dynamic by its settings), or a static btCollisionObject.
    bool isRigid = false;
    std::unique_ptr<btCollisionObject> object;
    std::vector<ServerCollider*> colliders;
    std::vector<ServerJoint*> joints;
    std::unique_ptr<btCompoundShape> compound;
    // Shapes of colliders that left or changed, kept until Bullet no longer points at them.
    std::vector<std::unique_ptr<btCollisionShape>> retired;
    // The scale the shapes were built for.
    glm::vec3 builtScale{1.0f};
    int group = 0;
    int mask = 0;
    // Any of its colliders is a trigger: only then can its contacts make trigger events.
    bool hasTrigger = false;
    bool allTriggers = false;

    // Bookkeeping of the server.
    bool inWorld = false;
    int entry = -1;     // index in PhysicsServer::_objects
    bool awake = false; // in PhysicsServer::_awake
    int64_t sleepAtStep = 0;
    // In the world of standing objects rather than the main Bullet world (also while parked).
    bool inStanding = false;
    // Index in PhysicsServer::_probes, or -1.
    int probeEntry = -1;
    // Put in Bullet's lists by a Bullet world as static (or kinematic): not simulated by Bullet.
    bool bulletStatic = false;
    // Out of the world but still in Bullet, switched off (PhysicsServer::park); index in the
    // list of parked objects.
    bool parked = false;
    int parkedEntry = -1;

    BodySettings settings;
    // The pose it is built and placed at (given by whoever moves it).
    BodyPose pose;

    BodyKind kind() const {
        if (!isRigid) return BodyKind::Static;
        return settings.kinematic ? BodyKind::Kinematic : BodyKind::Dynamic;
    }
    // Null for a static body.
    btRigidBody* rigid() const { return isRigid ? static_cast<btRigidBody*>(object.get()) : nullptr; }
    // The collider a contact or hit with that child index belongs to (compound shapes number
    // their children; other shapes have the one collider).
    ServerCollider* colliderAt(int childIndex) const {
        if (colliders.empty()) return nullptr;
        if (compound && childIndex >= 0 && childIndex < static_cast<int>(colliders.size()))
            return colliders[static_cast<size_t>(childIndex)];
        return colliders.front();
    }
    // The Bullet pose of the body (its origin; a static body is its one box, at its centre).
    btTransform bulletPose() const {
        btTransform t(toBullet(glm::normalize(pose.rotation)), toBullet(pose.position));
        if (!isRigid && !colliders.empty()) t.setOrigin(t * toBullet(colliders.front()->def.center * pose.scale));
        return t;
    }
};

} // namespace engine
