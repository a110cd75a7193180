#include "app/Demo.h"

#include <cmath>
#include <memory>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/app/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextLabel3D.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "engine/time/Time.h"

namespace {

using namespace engine;

// --- the physics demo's layout, world units -----------------------------------------------
// The base's top is y = 0. The tower stands on its centre; the pendulum hangs from PIVOT on a
// gantry and swings in the x/y plane, released high on the +x side, so that its head meets the
// tower's +x face a little below half height, near the bottom of its arc. The camera looks from
// the -z side, where the screen's right is -x: the head comes in from the left and the boxes fly
// to the right, while the sun throws the shadows to the left, onto open ground.
constexpr float BASE_SIDE = 16.0f;
constexpr int TOWER_SIDE = 3;
constexpr int TOWER_LAYERS = 8;
const glm::vec3 PIVOT{0.0f, 10.0f, 0.0f};
constexpr float PENDULUM_LENGTH = 6.5f;
constexpr float HEAD_RADIUS = 0.8f;
constexpr float HEAD_LENGTH = 2.0f;
constexpr float HEAD_MASS = 12.0f;
// Degrees from hanging straight down at which the head is held before its release.
constexpr float RELEASE_ANGLE = 80.0f;
// Seconds of game time before the head is let go: the first frames show the scene at rest.
constexpr float RELEASE_AFTER = 0.1f;
constexpr float POST_OFFSET = 3.2f; // the gantry's posts stand at z = ±POST_OFFSET
constexpr int DUST_POOL = 20;

// A box of the tower; remembers whether it has touched the ground, so that only its first
// landing raises dust (the bottom layer starts on the ground).
class DemoBox : public Component {
public:
    bool grounded = false;
};

// Runs the demo: lets the pendulum go, strikes sparks where it first hits, and raises dust where
// boxes land on the base. It sits on the ground sensor, a trigger lying on the base's top, so it
// hears every box that enters it.
class PhysicsDemo : public Component {
public:
    Handle<Rigidbody> head;
    Handle<ParticleSystem> sparks;
    Handle<Node> dustPool;
    std::vector<Handle<Rigidbody>> boxes;

    void update() override {
        if (!_released && Time::time() >= RELEASE_AFTER) {
            _released = true;
            if (Rigidbody* body = head.get()) body->setKinematic(false);
        }
        // The first box set moving marks the strike: sparks fly from the head's leading edge.
        if (_released && !_struck && head) {
            for (auto& box : boxes) {
                if (!box || glm::length(box->velocity()) < 1.0f) continue;
                _struck = true;
                if (ParticleSystem* effect = sparks.get()) {
                    effect->node()->setPosition(head->node()->position() - glm::vec3(HEAD_RADIUS, 0.0f, 0.0f));
                    effect->play();
                }
                break;
            }
        }
    }

    void onTriggerEnter(Collider& other) override {
        DemoBox* box = other.node()->getComponent<DemoBox>();
        if (!box || box->grounded) return;
        box->grounded = true;
        // A little above the base, so that the ground does not cut the puff in half.
        glm::vec3 at = other.node()->position();
        at.y = 0.45f;
        raiseDust(at);
    }

private:
    // Plays the first puff of the pool that has died away; with none free, that box raises no dust.
    void raiseDust(const glm::vec3& at) {
        Node* pool = dustPool.get();
        if (!pool) return;
        for (Node* child : pool->children()) {
            auto* puff = child->getComponent<ParticleSystem>();
            if (!puff || puff->isPlaying()) continue;
            child->setPosition(at);
            puff->play();
            return;
        }
    }

    bool _released = false;
    bool _struck = false;
};

std::shared_ptr<const Mesh> shared(Mesh mesh) { return std::make_shared<const Mesh>(std::move(mesh)); }

Node* solidBlock(World& world, const std::string& name, const glm::vec3& center, const glm::vec3& size,
                 std::shared_ptr<const Material> material) {
    Node* n = world.createNode(name);
    n->setPosition(center);
    n->addComponent<MeshRenderer>(shared(Mesh::box(size)), std::move(material));
    n->addComponent<BoxCollider>()->setSize(size);
    return n;
}

// The chain from the head up to the pivot: links along +y, each turned a quarter about the
// chain's axis from the one before, merged into one mesh.
Mesh chainMesh(float length) {
    const float linkLength = 0.62f, linkWidth = 0.34f, thickness = 0.09f;
    const Mesh link = Mesh::chainLink(linkLength, linkWidth, thickness, 16, 6);
    const float pitch = linkLength - 2.2f * thickness;
    std::vector<Mesh::Part> parts;
    for (float y = linkLength * 0.5f; y < length; y += pitch) {
        // The link lies along z; stand it along y, every other one turned about y.
        glm::mat4 t = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, y, 0.0f));
        if (parts.size() % 2 == 1) t = glm::rotate(t, glm::radians(90.0f), glm::vec3(0, 1, 0));
        t = glm::rotate(t, glm::radians(-90.0f), glm::vec3(1, 0, 0));
        parts.push_back({&link, t});
    }
    return Mesh::merge(parts);
}

void buildPhysicsDemo(Scene&) {
    Engine& engine = *Engine::current();
    World& world = engine.world();
    if (Renderer* renderer = Renderer::current()) {
        Lighting& light = renderer->lighting();
        light.sunDirection = {0.75f, -1.0f, 0.15f};
        light.shadows = true;
    }

    // The base: a bevelled slab, solid, receiving every shadow.
    Node* base = world.createNode("base");
    base->setPosition({0.0f, -0.5f, 0.0f});
    base->addComponent<MeshRenderer>(shared(Mesh::slab({BASE_SIDE, 1.0f, BASE_SIDE}, 0.25f)),
                                     Material::colored({0.50f, 0.57f, 0.49f, 1.0f}))
        ->setCastShadows(false);
    base->addComponent<BoxCollider>()->setSize({BASE_SIDE, 1.0f, BASE_SIDE});

    // The gantry the pendulum hangs from.
    auto steel = Material::colored({0.33f, 0.36f, 0.41f, 1.0f}, 0.5f);
    const float postHeight = PIVOT.y + 0.6f;
    for (float z : {-POST_OFFSET, POST_OFFSET})
        solidBlock(world, "post", {0.0f, postHeight * 0.5f, z}, {0.5f, postHeight, 0.5f}, steel);
    solidBlock(world, "beam", {0.0f, postHeight + 0.25f, 0.0f}, {0.6f, 0.5f, 2.0f * POST_OFFSET + 0.5f}, steel);

    // The tower: dynamic boxes, asleep until the head wakes them.
    std::vector<std::shared_ptr<const Material>> bricks = {
        Material::colored({0.82f, 0.40f, 0.28f, 1.0f}),
        Material::colored({0.90f, 0.62f, 0.34f, 1.0f}),
        Material::colored({0.94f, 0.83f, 0.56f, 1.0f}),
    };
    auto boxMesh = Mesh::builtin("box");
    std::vector<Handle<Rigidbody>> boxes;
    for (int y = 0; y < TOWER_LAYERS; ++y)
        for (int z = 0; z < TOWER_SIDE; ++z)
            for (int x = 0; x < TOWER_SIDE; ++x) {
                Node* n = world.createNode("box");
                const float half = (TOWER_SIDE - 1) * 0.5f;
                n->setPosition({static_cast<float>(x) - half, static_cast<float>(y) + 0.5f, static_cast<float>(z) - half});
                n->addComponent<MeshRenderer>(boxMesh, bricks[static_cast<size_t>((x + y + z) % 3)]);
                auto* body = n->addComponent<Rigidbody>();
                body->setMass(1.0f);
                n->addComponent<BoxCollider>();
                n->addComponent<DemoBox>()->grounded = y == 0;
                body->sleep();
                boxes.emplace_back(body);
            }

    // The pendulum: a heavy drum on a chain, held high on the +x side until released. Its node
    // turns with the swing; local +y points at the pivot.
    Node* head = world.createNode("head");
    const float held = glm::radians(RELEASE_ANGLE);
    head->setPosition(PIVOT + PENDULUM_LENGTH * glm::vec3(std::sin(held), -std::cos(held), 0.0f));
    head->setRotation(glm::angleAxis(held, glm::vec3(0, 0, 1)));
    const Mesh drum = Mesh::cylinder(HEAD_RADIUS, HEAD_LENGTH, 32);
    head->addComponent<MeshRenderer>(
        shared(Mesh::merge({{&drum, glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(1, 0, 0))}})),
        Material::colored({0.24f, 0.26f, 0.30f, 1.0f}, 0.7f));
    auto* headBody = head->addComponent<Rigidbody>();
    headBody->setMass(HEAD_MASS);
    headBody->setKinematic(true);
    head->addComponent<BoxCollider>()->setSize({2.0f * HEAD_RADIUS, 2.0f * HEAD_RADIUS, HEAD_LENGTH});
    auto* hinge = head->addComponent<HingeJoint>();
    hinge->setAnchor(head->inverseTransformPoint(PIVOT));
    hinge->setAxis({0.0f, 0.0f, 1.0f});
    Node* chain = head->createChild("chain");
    chain->setLocalPosition({0.0f, HEAD_RADIUS * 0.6f, 0.0f});
    chain->addComponent<MeshRenderer>(shared(chainMesh(PENDULUM_LENGTH - HEAD_RADIUS * 0.6f)),
                                      Material::colored({0.55f, 0.57f, 0.60f, 1.0f}, 0.6f));

    // Effects: a pool of dust puffs and the sparks of the strike.
    Node* dust = world.createNode("dust");
    for (int i = 0; i < DUST_POOL; ++i) dust->createChild("puff")->addComponent<ParticleSystem>()->loadSettings("fx/smoke");
    Node* spark = world.createNode("sparks");
    auto* sparkEffect = spark->addComponent<ParticleSystem>();
    sparkEffect->loadSettings("fx/sparks");

    // The title over the scene.
    Node* title = world.createNode("title");
    title->setPosition({0.0f, postHeight + 2.2f, 0.0f});
    auto* label = title->addComponent<TextLabel3D>("Physics · 物理");
    label->setSize(1.3f);
    label->color = {1.0f, 0.93f, 0.55f, 1.0f};

    // The director, on the ground sensor.
    Node* sensor = world.createNode("groundSensor");
    sensor->setPosition({0.0f, 0.15f, 0.0f});
    auto* trigger = sensor->addComponent<BoxCollider>();
    trigger->setSize({BASE_SIDE, 0.3f, BASE_SIDE});
    trigger->setTrigger(true);
    auto* demo = sensor->addComponent<PhysicsDemo>();
    demo->head = headBody;
    demo->sparks = sparkEffect;
    demo->dustPool = dust;
    demo->boxes = std::move(boxes);

    // The camera: in front (-z), turned towards the side the boxes fly to (-x) and a little
    // above, framing the gantry, the tower and where the boxes land.
    Node* eye = world.createNode("camera");
    const glm::vec3 target{-1.2f, 4.6f, 0.0f};
    eye->setPosition(target + glm::normalize(glm::vec3(-0.75f, 0.34f, -1.0f)) * 34.0f);
    eye->lookAt(target);
    auto* camera = eye->addComponent<Camera>();
    camera->setMain(true);
    camera->setFieldOfView(50.0f);
}

} // namespace

const std::vector<std::string>& demoNames() {
    static const std::vector<std::string> names = {"physics"};
    return names;
}

std::string demoSceneName(const std::string& demo) { return "demo-" + demo; }

void registerDemoScenes(World& world) { world.registerScene(demoSceneName("physics"), buildPhysicsDemo); }
