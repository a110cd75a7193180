// Collider: the base of the shapes that take part in physics (BoxCollider is the one we have).
// A collider on a node with an enabled Rigidbody becomes part of that body; without one it is
// a static object of the world that follows its node when the node is moved.
//
// A trigger collider has no contact response: things pass through it, and the physics step
// tells every component of both nodes when a collider starts or stops overlapping it
// (Component::onTriggerEnter / onTriggerExit), provided one of the two has a Rigidbody and
// their layers meet (PhysicsLayer.h).
// Hiding the node (or disabling the collider) takes it out of the world at once without an
// exit event; shown again, it is back and still-overlapping pairs enter again.
#pragma once

#include <cstdint>
#include <memory>

#include <glm/glm.hpp>

#include "engine/physics/PhysicsLayer.h"
#include "engine/physics/PhysicsIds.h"
#include "engine/scene/Component.h"

namespace engine {

class PhysicsBody;
class PhysicsWorld;
class Rigidbody;
struct ColliderDef;

class Collider : public Component {
public:
    Collider();
    Collider(const Collider& other);
    ~Collider() override;

    // Offset of the shape from the node's origin, in the node's local units (scaled with it).
    const glm::vec3& center() const { return _center; }
    void setCenter(const glm::vec3& center);
    // Switchable at any time; takes effect at the next physics step or query.
    bool isTrigger() const { return _isTrigger; }
    void setTrigger(bool trigger);
    PhysicsLayer layer() const { return _layer; }
    void setLayer(PhysicsLayer layer);

    // The body this collider is part of: the enabled Rigidbody on its node, else nullptr.
    Rigidbody* attachedRigidbody() const;
    // In the physics world now (enabled, node shown, a PhysicsWorld exists).
    bool inWorld() const;
    // Creation order; orders trigger events and query hits that tie.
    uint64_t serial() const { return _serial; }

    void onEnable() override;
    void onDisable() override;

protected:
    // Full edge lengths of the box, in the node's local units (scaled with it).
    virtual glm::vec3 boxSize() const = 0;
    // Subclasses call this when their dimensions change.
    void shapeChanged();

private:
    friend class PhysicsBody;
    friend class PhysicsWorld;
    friend class Rigidbody;

    // Leaves the body or static object it is part of (not in the world any more).
    void leaveOwner();
    // Makes this collider its own static object in the world.
    void becomeStatic(PhysicsWorld& world);
    // What the server makes of it.
    ColliderDef def() const;
    // Gives it a server collider in that world (it has one in one world at a time).
    void makeHome(PhysicsWorld& world);

    glm::vec3 _center{0.0f};
    bool _isTrigger = false;
    PhysicsLayer _layer = PhysicsLayer::Default;

    uint64_t _serial;
    // Bumped whenever the collider leaves the world, so that events queued for an earlier
    // stay are dropped.
    uint32_t _generation = 0;
    // The object it is part of now: its Rigidbody's, its own static one, or none.
    PhysicsBody* _owner = nullptr;
    // The world that holds its server collider, and its id there.
    PhysicsWorld* _home = nullptr;
    ColliderId _id;
    std::unique_ptr<PhysicsBody> _static;
};

} // namespace engine
