// PhysicsFixture: a headless engine with a physics world, helpers that build box objects, and a
// component that writes down the trigger events its node receives.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Node.h"
#include "engine/time/Time.h"
#include "support/TestEngine.h"

namespace physics_test {

enum class Kind { Static, Kinematic, Dynamic };

inline const char* kindName(Kind k) {
    switch (k) {
    case Kind::Static: return "static";
    case Kind::Kinematic: return "kinematic";
    case Kind::Dynamic: return "dynamic";
    }
    return "?";
}

// Writes "self+other" for an enter and "self-other" for an exit into a shared log.
class TriggerLog : public engine::Component {
public:
    explicit TriggerLog(std::vector<std::string>* log) : _log(log) {}
    void onTriggerEnter(engine::Collider& other) override { write('+', other); }
    void onTriggerExit(engine::Collider& other) override { write('-', other); }

private:
    void write(char what, engine::Collider& other) { _log->push_back(node()->name() + what + other.node()->name()); }
    std::vector<std::string>* _log;
};

class PhysicsFixture : public testing_support::TestEngine {
protected:
    PhysicsFixture() : physics(*addSystems(physicsOnly()).physics) {}

    // The physics world and no other system.
    static engine::EngineSetup physicsOnly() {
        engine::EngineSetup setup = engine::EngineSetup::none();
        setup.physics = true;
        return setup;
    }

    // A box node: a BoxCollider, plus a Rigidbody unless static.
    engine::Node* box(const std::string& name, const glm::vec3& position, Kind kind, bool trigger = false,
                      const glm::vec3& size = glm::vec3(1.0f), engine::PhysicsLayer layer = engine::PhysicsLayer::Default,
                      engine::Node* parent = nullptr) {
        engine::Node* n = world().createNode(name, parent);
        n->setPosition(position);
        if (kind != Kind::Static) n->addComponent<engine::Rigidbody>()->setKinematic(kind == Kind::Kinematic);
        auto* c = n->addComponent<engine::BoxCollider>();
        c->setSize(size);
        c->setTrigger(trigger);
        c->setLayer(layer);
        return n;
    }

    static engine::Rigidbody* body(engine::Node* n) { return n->getComponent<engine::Rigidbody>(); }
    static engine::BoxCollider* collider(engine::Node* n) { return n->getComponent<engine::BoxCollider>(); }

    // Frames of one physics step each.
    void steps(int n = 1) { frames(n, engine::Time::fixedDeltaTime); }

    // Names of the nodes a ray or sweep hit, in order.
    static std::vector<std::string> names(const std::vector<engine::RaycastHit>& hits) {
        std::vector<std::string> result;
        for (auto& h : hits) result.push_back(h.collider->node()->name());
        return result;
    }

    engine::PhysicsWorld& physics;
};

} // namespace physics_test
