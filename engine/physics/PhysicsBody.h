// PhysicsBody: one object of the Bullet world, internal to engine/physics. Either the btRigidBody
// of a Rigidbody, whose shape is made of the colliders on its node, or the static
// btCollisionObject of a collider that has no Rigidbody. Bullet's user pointer of the object
// points back here, so contacts and query hits lead to the collider involved.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

class Collider;
class HingeJoint;
class Node;
class PhysicsWorld;
class Rigidbody;

inline btVector3 toBullet(const glm::vec3& v) { return btVector3(v.x, v.y, v.z); }
inline btQuaternion toBullet(const glm::quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline glm::vec3 toGlm(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }
inline glm::quat toGlm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }

class PhysicsBody {
public:
    enum class Kind : uint8_t { Static, Kinematic, Dynamic };

    // For a Rigidbody (rigidbody set) or for one static collider (rigidbody null).
    PhysicsBody(Node* node, Rigidbody* rigidbody);
    // Must be out of the world; lets go of its colliders and joints (and of Bullet, when it was
    // parked there).
    ~PhysicsBody();
    PhysicsBody(const PhysicsBody&) = delete;
    PhysicsBody& operator=(const PhysicsBody&) = delete;

    Node* node() const { return _node; }
    Rigidbody* rigidbody() const { return _rigidbody; }
    Kind kind() const;
    btCollisionObject* object() const { return _object.get(); }
    // Null for a static collider.
    btRigidBody* rigid() const { return _rigidbody ? static_cast<btRigidBody*>(_object.get()) : nullptr; }
    PhysicsWorld* world() const { return _world; }

    const std::vector<Collider*>& colliders() const { return _colliders; }
    // The collider a contact or hit with that child index belongs to (compound shapes number
    // their children; other shapes have the one collider).
    Collider* colliderAt(int childIndex) const;
    // Any of its colliders is a trigger: only then can its contacts make trigger events.
    bool hasTrigger() const { return _hasTrigger; }
    bool allTriggers() const { return _allTriggers; }

    void attach(Collider* collider);
    void detach(Collider* collider);
    const std::vector<HingeJoint*>& joints() const { return _joints; }
    void attachJoint(HingeJoint* joint);
    void detachJoint(HingeJoint* joint);

    // Shapes, flags, mass and filter from the colliders and the Rigidbody's settings, and the
    // pose from the node. Only while out of the Bullet world.
    void rebuild();
    // Mass, inertia and collision flags from the Rigidbody's settings and the current shape;
    // safe while in the world (used when switching kinematic <-> dynamic between steps).
    void applyMassAndFlags();
    // Applies the gravity the body should feel now.
    void applyGravity(const glm::vec3& worldGravity);
    // The Bullet pose of the node now (object origin; a static collider adds its centre).
    btTransform nodePose() const;
    int group() const { return _group; }
    int mask() const { return _mask; }
    const glm::vec3& builtScale() const { return _scale; }
    // In the world of standing objects, which Bullet's steps never see (PhysicsWorld).
    bool inStanding() const { return _inStanding; }

private:
    friend class PhysicsWorld;
    friend class Rigidbody;

    void buildShape();

    Node* _node;
    Rigidbody* _rigidbody;
    std::unique_ptr<btCollisionObject> _object;
    std::vector<Collider*> _colliders;
    std::vector<HingeJoint*> _joints;
    std::unique_ptr<btCompoundShape> _compound;
    std::unique_ptr<btEmptyShape> _empty;
    // Shapes of colliders that left or changed, kept until Bullet no longer points at them.
    std::vector<std::unique_ptr<btCollisionShape>> _retired;
    glm::vec3 _scale{1.0f};
    int _group = 0;
    int _mask = 0;
    bool _hasTrigger = false;
    bool _allTriggers = false;

    // Bookkeeping of the PhysicsWorld.
    PhysicsWorld* _world = nullptr;
    int _entry = -1;     // index in PhysicsWorld::_objects
    bool _dirty = false; // in PhysicsWorld::_dirty
    bool _awake = false; // in PhysicsWorld::_awake
    int64_t _sleepAtStep = 0;
    // In the PhysicsWorld's world of standing objects rather than its main Bullet world (also
    // while parked).
    bool _inStanding = false;
    // Index in PhysicsWorld::_probes, or -1.
    int _probeEntry = -1;
    // The next physics object on the same node (Node::physicsBodies).
    PhysicsBody* _nextOnNode = nullptr;
    // Put in Bullet's lists by a Bullet world as static (or kinematic): not simulated by Bullet.
    bool _bulletStatic = false;
    // Out of the world but still in that world's Bullet world, switched off (see
    // PhysicsWorld::park); index in its list of parked objects.
    PhysicsWorld* _parkedIn = nullptr;
    int _parkedEntry = -1;
};

} // namespace engine
