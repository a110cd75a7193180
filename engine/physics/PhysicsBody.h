// PhysicsBody: the scene side of one body of the PhysicsServer, internal to engine/physics.
// Either the body of a Rigidbody, whose shape is made of the colliders on its node, or the static
// object of a collider that has no Rigidbody. It is chained on its node (Node::physicsBodies) so
// that a moved node leads the step to it, and it knows the server body it stands for (in the
// world it was made in, its home, which is the one it comes into).
#pragma once

#include <vector>

#include "engine/physics/PhysicsServer.h"

namespace engine {

class Collider;
class HingeJoint;
class Node;
class PhysicsWorld;
class Rigidbody;

class PhysicsBody {
public:
    // For a Rigidbody (rigidbody set) or for one static collider (rigidbody null). A Rigidbody's
    // body has its server body from the start when there is a world, so that what is set on it
    // before it comes in (a velocity) is kept.
    PhysicsBody(Node* node, Rigidbody* rigidbody);
    // Must be out of the world; lets go of its colliders and joints and of its server body.
    ~PhysicsBody();
    PhysicsBody(const PhysicsBody&) = delete;
    PhysicsBody& operator=(const PhysicsBody&) = delete;

    Node* node() const { return _node; }
    Rigidbody* rigidbody() const { return _rigidbody; }
    // The world it is in now, or nullptr.
    PhysicsWorld* world() const { return _world; }
    // The server that holds its body (nullptr while it has none), and the body's id there.
    PhysicsServer* server() const;
    BodyId id() const { return _id; }

    const std::vector<Collider*>& colliders() const { return _colliders; }
    void attach(Collider* collider);
    void detach(Collider* collider);
    const std::vector<HingeJoint*>& joints() const { return _joints; }
    void attachJoint(HingeJoint* joint);
    void detachJoint(HingeJoint* joint);

    // Where its node is now, as the server takes it.
    BodyPose nodePose() const;

private:
    friend class PhysicsWorld;
    friend class Rigidbody;

    // Gives it a server body in that world (and its colliders and joints theirs there).
    void makeHome(PhysicsWorld& world);
    void leaveHome();

    Node* _node;
    Rigidbody* _rigidbody;
    std::vector<Collider*> _colliders;
    std::vector<HingeJoint*> _joints;
    PhysicsWorld* _home = nullptr;
    BodyId _id;

    // Bookkeeping of the PhysicsWorld.
    PhysicsWorld* _world = nullptr;
    int _entry = -1;     // index in PhysicsWorld::_objects
    bool _dirty = false; // in PhysicsWorld::_dirty
    // The next physics object on the same node (Node::physicsBodies).
    PhysicsBody* _nextOnNode = nullptr;
};

} // namespace engine
