// HingeJoint: hangs the Rigidbody of its node on a hinge fixed in the world (the hammer head on
// its pivot). The anchor and the axis are given in the node's local frame; the world point the
// body swings about is where the anchor is when the joint takes hold, that is whenever the body
// becomes dynamic, the anchor or axis is set, or the node is moved. While the body is kinematic
// the joint is idle and goes wherever the node goes.
//
// Needs a Rigidbody on the same node. Its Bullet constraint always leaves the world before the
// body does.
#pragma once

#include <glm/glm.hpp>

#include "engine/physics/PhysicsIds.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace engine {

class PhysicsServer;
class Rigidbody;

class HingeJoint : public Component {
public:
    HingeJoint();
    HingeJoint(const HingeJoint& other);
    ~HingeJoint() override;

    // In the node's local units (scaled with the node).
    const glm::vec3& anchor() const { return _anchor; }
    void setAnchor(const glm::vec3& anchor);
    // In the node's local frame; need not be normalised.
    const glm::vec3& axis() const { return _axis; }
    void setAxis(const glm::vec3& axis);

    // The world point the body swings about while the joint holds, else where the anchor is now.
    glm::vec3 worldAnchor() const;
    // Holding the body now: enabled, its body dynamic and in the world.
    bool isHolding() const;

    void onEnable() override;
    void onDisable() override;

private:
    friend class PhysicsBody;
    friend class PhysicsWorld;
    friend class Rigidbody;

    void attachToBody();
    void detachFromBody();
    // Asks the world to take hold again at the next step or query.
    void refresh();
    // The server of its body, while attached to one that has a server body.
    PhysicsServer* server() const;

    glm::vec3 _anchor{0.0f};
    glm::vec3 _axis{1.0f, 0.0f, 0.0f};
    Handle<Rigidbody> _rigidbody;
    bool _attached = false;
    // The server's hinge while attached to a body that has a server body.
    JointId _joint;
};

} // namespace engine
