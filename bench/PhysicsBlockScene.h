// The building the physics benchmarks step: a solid block of unit boxes (20 x 20 x 20 unless a
// benchmark asks for another, side x height x side) standing on a ground slab, and a hammer head (a thin trigger box on a hinge) swinging through it. The
// scene is built twice, once through the engine's physics layer and once as a bare Bullet world
// with the same bodies, shapes, flags and collision filters, so that every figure comes with
// its ratio to bare Bullet. Optionally the top boxes are loose: dynamic, solid, falling through
// the standing ones onto the ground, put back up every few seconds.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <memory>
#include <vector>

#include "engine/app/Engine.h"
#include "engine/app/EngineSetup.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Node.h"

namespace bench_physics {

// The block: side x height x side boxes.
struct Block {
    int side = 20;
    int height = 20;
    int count() const { return side * side * height; }
};
constexpr float DT = 0.02f;
// The head hangs from above the middle of the block's top and swings in the y-z plane through
// most of the block.
const glm::vec3 PIVOT{0.0f, 22.0f, 0.0f};
constexpr float ARM = 12.0f;
const glm::vec3 HEAD_SIZE{3.0f, 0.2f, 3.0f};
// Loose boxes are put back on top after this many steps (three seconds).
constexpr int RESET_EVERY = 150;

inline glm::vec3 boxPosition(const Block& b, int i) {
    const int x = i % b.side, z = (i / b.side) % b.side, y = i / (b.side * b.side);
    const float half = static_cast<float>(b.side) / 2.0f - 0.5f;
    return {static_cast<float>(x) - half, static_cast<float>(y) + 0.5f, static_cast<float>(z) - half};
}
// Boxes are numbered bottom layer first, so the last `loose` of them are the top ones.
inline bool isLoose(const Block& b, int i, int loose) { return i >= b.count() - loose; }

// --- through the engine -------------------------------------------------------------------

class EngineScene {
public:
    explicit EngineScene(int loose, Block block = {}) : _engine(config()), _block(block), _loose(loose) {
        engine::EngineSetup physicsOnly = engine::EngineSetup::none();
        physicsOnly.physics = true;
        _physics = engine::addStandardSystems(_engine, physicsOnly).physics;
        engine::World& world = _engine.world();
        engine::Node* ground = world.createNode("ground");
        ground->setPosition({0, -0.5f, 0});
        auto* g = ground->addComponent<engine::BoxCollider>();
        g->setSize({60, 1, 60});
        g->setLayer(engine::PhysicsLayer::Ground);

        engine::Node* building = world.createNode("building");
        for (int i = 0; i < block.count(); ++i) {
            engine::Node* n = building->createChild("box");
            n->setPosition(boxPosition(block, i));
            auto* rb = n->addComponent<engine::Rigidbody>();
            auto* c = n->addComponent<engine::BoxCollider>();
            const bool free = isLoose(block, i, loose);
            rb->setKinematic(!free);
            c->setTrigger(!free);
            c->setLayer(free ? engine::PhysicsLayer::LooseBox : engine::PhysicsLayer::StandingBox);
            if (free) _looseNodes.push_back(n);
        }

        engine::Node* head = world.createNode("head");
        head->setPosition(PIVOT + glm::vec3(0, 0, -ARM));
        head->addComponent<engine::Rigidbody>();
        auto* hc = head->addComponent<engine::BoxCollider>();
        hc->setSize(HEAD_SIZE);
        hc->setTrigger(true);
        hc->setLayer(engine::PhysicsLayer::Hammer);
        head->addComponent<engine::HingeJoint>()->setAnchor({0, 0, ARM});
    }

    void step() {
        _physics->fixedStep(DT);
        ++_steps;
    }
    // Between timed steps: the loose boxes go back up now and then.
    void maintain() {
        if (_loose == 0 || _steps % RESET_EVERY != 0) return;
        for (size_t k = 0; k < _looseNodes.size(); ++k) {
            engine::Node* n = _looseNodes[k];
            n->setPosition(boxPosition(_block, _block.count() - _loose + static_cast<int>(k)));
            n->setRotation(glm::quat(1, 0, 0, 0));
            auto* rb = n->getComponent<engine::Rigidbody>();
            rb->setVelocity(glm::vec3(0));
            rb->setAngularVelocity(glm::vec3(0));
        }
        _physics->syncTransforms();
    }
    engine::PhysicsWorld& physics() { return *_physics; }

private:
    static engine::EngineConfig config() {
        engine::EngineConfig c;
        c.headless = true;
        return c;
    }
    engine::Engine _engine;
    engine::PhysicsWorld* _physics = nullptr;
    Block _block;
    int _loose;
    int64_t _steps = 0;
    std::vector<engine::Node*> _looseNodes;
};

// --- bare Bullet ----------------------------------------------------------------------------

class BulletScene {
public:
    // standing false leaves the standing boxes out (the loose ones do not meet them anyway).
    explicit BulletScene(int loose, Block block = {}, bool standing = true)
        : _dispatcher(&_configuration), _world(&_dispatcher, &_broadphase, &_solver, &_configuration), _block(block),
          _loose(loose), _unit(btVector3(0.5f, 0.5f, 0.5f)), _groundShape(btVector3(30, 0.5f, 30)),
          _headShape(btVector3(HEAD_SIZE.x / 2, HEAD_SIZE.y / 2, HEAD_SIZE.z / 2)) {
        namespace f = engine::physics_filter;
        using engine::PhysicsLayer;
        _world.setGravity(btVector3(0, -9.81f, 0));
        _world.setForceUpdateAllAabbs(false);

        _ground.setCollisionShape(&_groundShape);
        _ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        _ground.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        _world.addCollisionObject(&_ground, f::group(PhysicsLayer::Ground, true), f::mask(PhysicsLayer::Ground, true));
        _ground.setActivationState(ISLAND_SLEEPING);

        btVector3 inertia;
        _unit.calculateLocalInertia(1.0f, inertia);
        for (int i = 0; i < block.count(); ++i) {
            if (!standing && !isLoose(block, i, loose)) continue;
            const glm::vec3 p = boxPosition(block, i);
            btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, &_unit);
            info.m_startWorldTransform.setOrigin(btVector3(p.x, p.y, p.z));
            auto body = std::make_unique<btRigidBody>(info);
            body->setDamping(0.0f, 0.05f);
            if (isLoose(block, i, loose)) {
                body->setMassProps(1.0f, inertia);
                body->setCollisionFlags(0);
                _world.addRigidBody(body.get(), f::group(PhysicsLayer::LooseBox, false),
                                    f::mask(PhysicsLayer::LooseBox, false));
                _looseBodies.push_back(body.get());
            } else {
                body->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                                        btCollisionObject::CF_NO_CONTACT_RESPONSE);
                _world.addRigidBody(body.get(), f::group(PhysicsLayer::StandingBox, false),
                                    f::mask(PhysicsLayer::StandingBox, false));
                body->setActivationState(ISLAND_SLEEPING);
            }
            _boxes.push_back(std::move(body));
        }

        btVector3 headInertia;
        _headShape.calculateLocalInertia(1.0f, headInertia);
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &_headShape, headInertia);
        const glm::vec3 h = PIVOT + glm::vec3(0, 0, -ARM);
        info.m_startWorldTransform.setOrigin(btVector3(h.x, h.y, h.z));
        _head = std::make_unique<btRigidBody>(info);
        _head->setDamping(0.0f, 0.05f);
        _head->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
        _world.addRigidBody(_head.get(), f::group(PhysicsLayer::Hammer, false), f::mask(PhysicsLayer::Hammer, false));
        _hinge = std::make_unique<btHingeConstraint>(*_head, btVector3(0, 0, ARM), btVector3(1, 0, 0));
        _world.addConstraint(_hinge.get(), true);
    }

    ~BulletScene() {
        _world.removeConstraint(_hinge.get());
        _world.removeRigidBody(_head.get());
        for (auto& b : _boxes) _world.removeRigidBody(b.get());
        _world.removeCollisionObject(&_ground);
    }

    void step() {
        _world.stepSimulation(DT, 0, DT);
        ++_steps;
    }
    void maintain() {
        if (_loose == 0 || _steps % RESET_EVERY != 0) return;
        for (size_t k = 0; k < _looseBodies.size(); ++k) {
            const glm::vec3 p = boxPosition(_block, _block.count() - _loose + static_cast<int>(k));
            btRigidBody* b = _looseBodies[k];
            const btTransform t(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
            b->setWorldTransform(t);
            b->setInterpolationWorldTransform(t);
            b->setLinearVelocity(btVector3(0, 0, 0));
            b->setAngularVelocity(btVector3(0, 0, 0));
            b->activate(true);
            _world.updateSingleAabb(b);
        }
    }
    int pairs() { return _broadphase.getOverlappingPairCache()->getNumOverlappingPairs(); }

private:
    btDefaultCollisionConfiguration _configuration;
    btCollisionDispatcher _dispatcher;
    btDbvtBroadphase _broadphase;
    btSequentialImpulseConstraintSolver _solver;
    btDiscreteDynamicsWorld _world;
    Block _block;
    int _loose;
    int64_t _steps = 0;
    btBoxShape _unit;
    btBoxShape _groundShape;
    btBoxShape _headShape;
    btCollisionObject _ground;
    std::vector<std::unique_ptr<btRigidBody>> _boxes;
    std::vector<btRigidBody*> _looseBodies;
    std::unique_ptr<btRigidBody> _head;
    std::unique_ptr<btHingeConstraint> _hinge;
};

// Steps both scenes in lock step; the benchmark's time is the engine's step, and the counters
// carry bare Bullet's time and the ratio.
// bareStanding false: bare Bullet without the standing boxes, the floor a standing building
// should cost nothing above.
template <class State>
void run(State& state, int loose, int warmup, Block block = {}, bool bareStanding = true) {
    EngineScene ours(loose, block);
    BulletScene bare(loose, block, bareStanding);
    for (int i = 0; i < warmup; ++i) {
        ours.step();
        bare.step();
        ours.maintain();
        bare.maintain();
    }
    using Clock = std::chrono::steady_clock;
    double oursSeconds = 0, bareSeconds = 0;
    double pairs = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        ours.step();
        auto t1 = Clock::now();
        bare.step();
        auto t2 = Clock::now();
        const double a = std::chrono::duration<double>(t1 - t0).count();
        oursSeconds += a;
        bareSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(a);
        pairs += ours.physics().broadphasePairCount();
        ours.maintain();
        bare.maintain();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["bullet_ms"] = bareSeconds / n * 1e3;
    state.counters["ratio"] = oursSeconds / bareSeconds;
    state.counters["pairs"] = pairs / n;
}

} // namespace bench_physics
