#include "gameplay/LevelSceneBuilder.h"

#include <cassert>
#include <memory>

#include <btBulletDynamicsCommon.h>

#include "engine/app/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextLabel3D.h"
#include "engine/render/VoxelGridRenderer.h"
#include "engine/res/ResourceSystem.h"
#include "engine/res/Resources.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "gameplay/BaseSlab.h"
#include "gameplay/BuildingBox.h"
#include "gameplay/BuildingRecycle.h"
#include "gameplay/CameraShake.h"
#include "gameplay/HammerChain.h"
#include "gameplay/HammerHead.h"
#include "gameplay/HammerSkinModel.h"
#include "gameplay/LooseBoxBudget.h"
#include "gameplay/SceneLevel.h"

using engine::Node;

namespace {

// --- tuning ------------------------------------------------------------------------------------

// A broken box pops up and out a little: enough to leave the building's face and scatter over
// the base, not so much that the rubble leaves the picture.
const glm::vec3 BOX_BREAK_FORCE(2.5f, 3.0f, 2.5f);
constexpr float BOX_MASS = 1.0f;
// Debris loses its spin quickly once it rolls on the ground, and counts as resting early: the
// budget freezes resting boxes, so this decides how soon a pile stops costing anything.
constexpr float BOX_LINEAR_DAMPING = 0.05f;
constexpr float BOX_ANGULAR_DAMPING = 0.3f;
constexpr float BOX_SLEEP_LINEAR = 0.5f;
constexpr float BOX_SLEEP_ANGULAR = 0.6f;
// Seconds of rest before Bullet puts a body to sleep (a process-wide Bullet setting).
constexpr float SLEEP_DELAY = 0.5f;
// Solver passes per step: debris piles need few, and the hinge holds well with them.
constexpr int SOLVER_ITERATIONS = 6;

// The hammer: unit mass, so that HammerHead's pushes are changes of velocity. A pendulum loses
// next to nothing to damping.
constexpr float HEAD_MASS = 1.0f;
constexpr float HEAD_ANGULAR_DAMPING = 0.02f;
// Cross-section of the chain's cutting collider, world units.
constexpr float CHAIN_THICKNESS = 0.4f;

// The widest the level camera sees (vertically, degrees): a building that spans the screen's width
// in the swing view at this angle already is shown with it.
constexpr float CAMERA_FOV = 60.0f;

// The ground around the base, a square this wide whose top is 1 below the base's top.
constexpr float GROUND_WIDTH = 600.0f;
constexpr float GROUND_TOP = -1.0f;

// --- looks -------------------------------------------------------------------------------------

std::shared_ptr<engine::Material> look(const glm::vec4& color, float specular = 0.0f,
                                       const glm::vec3& emissive = glm::vec3(0.0f), float shininess = 32.0f) {
    auto m = engine::Material::colored(color, specular);
    m->emissive = emissive;
    m->shininess = shininess;
    return m;
}

glm::vec4 hex(unsigned rgb) {
    return {static_cast<float>((rgb >> 16) & 0xff) / 255.0f, static_cast<float>((rgb >> 8) & 0xff) / 255.0f,
            static_cast<float>(rgb & 0xff) / 255.0f, 1.0f};
}

struct Looks {
    // Bricks of a level that names no material.
    std::shared_ptr<const engine::Material> brick = look(hex(0xc46a45), 0.05f);
    // Key boxes: polished gold with a glow of their own, so the one key of a level catches the eye.
    std::shared_ptr<const engine::Material> key = look(hex(0xf3c43a), 0.9f, glm::vec3(0.32f, 0.22f, 0.02f), 64.0f);
    // Diamond boxes: cold, bright and glossy.
    std::shared_ptr<const engine::Material> diamond = look(hex(0x69e4f2), 1.0f, glm::vec3(0.06f, 0.22f, 0.28f), 96.0f);
    std::shared_ptr<const engine::Material> base = look(hex(0x8f877a), 0.08f);
    std::shared_ptr<const engine::Material> ground = look(hex(0x7aa25a));
    std::shared_ptr<const engine::Material> chain = look(hex(0x6b7178), 0.7f, glm::vec3(0.0f), 48.0f);
    std::shared_ptr<const engine::Material> marker = look(hex(0xff3b30), 0.2f, glm::vec3(0.55f, 0.08f, 0.05f));
    std::shared_ptr<const engine::Material> markerCore = look(hex(0xffffff), 0.2f, glm::vec3(0.6f));
};

Node* make(const char* name, Node* parent = nullptr) { return engine::World::current()->createNode(name, parent); }

// One box template: hidden, kinematic, a trigger on the StandingBox layer, drawn by the grid.
template <class Kind>
Kind* makeBoxTemplate(const char* name, Node* body, engine::VoxelGridRenderer* grid,
                      std::shared_ptr<const engine::Material> material) {
    Node* node = make(name, body);
    // Hidden before anything is added, so that no template ever enters the physics world.
    node->setActive(false);
    auto* rb = node->addComponent<engine::Rigidbody>();
    rb->setKinematic(true);
    rb->setMass(BOX_MASS);
    rb->setLinearDamping(BOX_LINEAR_DAMPING);
    rb->setAngularDamping(BOX_ANGULAR_DAMPING);
    rb->setSleepThresholds(BOX_SLEEP_LINEAR, BOX_SLEEP_ANGULAR);
    auto* collider = node->addComponent<engine::BoxCollider>();
    collider->setTrigger(true);
    collider->setLayer(engine::PhysicsLayer::StandingBox);
    auto* renderer = node->addComponent<engine::MeshRenderer>(engine::Mesh::builtin("box"), std::move(material));
    renderer->setEnabled(false);
    Kind* box = node->addComponent<Kind>();
    box->breakForce = BOX_BREAK_FORCE;
    box->grid = grid;
    return box;
}

Node* makeBuilding(const Looks& looks) {
    Node* body = make("BuildingBody");
    body->addComponent<LooseBoxBudget>();
    Node* gridNode = make("grid", body);
    auto* grid = gridNode->addComponent<engine::VoxelGridRenderer>();
    grid->setMaterial(BuildingBox::GRID_BRICK, looks.brick);
    grid->setMaterial(BuildingBox::GRID_KEY, looks.key);
    grid->setMaterial(BuildingBox::GRID_DIAMOND, looks.diamond);
    makeBoxTemplate<BuildingBrick>("BuildingBrick", body, grid, looks.brick);
    makeBoxTemplate<BuildingKey>("BuildingKey", body, grid, looks.key);
    makeBoxTemplate<BuildingDiamond>("BuildingDiamond", body, grid, looks.diamond);
    return body;
}

HammerHead* makeHammer(const Looks& looks) {
    Node* root = make("Hammer");
    Node* hang = make("hang", root);
    // Half a turn: the head then hangs behind (-z) at a positive local z, the chain's length.
    hang->setLocalEulerAngles(glm::vec3(0.0f, 180.0f, 0.0f));
    hang->setPosition(glm::vec3(0.0f, SceneLevel::HAMMER_PARK_HEIGHT, 0.0f));

    Node* head = make("head", hang);
    auto* rb = head->addComponent<engine::Rigidbody>();
    rb->setKinematic(true);
    rb->setMass(HEAD_MASS);
    rb->setAngularDamping(HEAD_ANGULAR_DAMPING);
    auto* hinge = head->addComponent<engine::HingeJoint>();
    hinge->setAxis(glm::vec3(1.0f, 0.0f, 0.0f));
    auto* collider = head->addComponent<engine::BoxCollider>();
    collider->setTrigger(true);
    collider->setLayer(engine::PhysicsLayer::Hammer);
    collider->setSize(glm::vec3(3.0f, 0.2f, 3.0f));
    auto* hammer = head->addComponent<HammerHead>();
    // The shackle the chain hangs from stays whatever the skin.
    Node* shackle = make("shackle", head);
    shackle->setLocalPosition(glm::vec3(0.0f, 0.0f, 1.9f));
    shackle->addComponent<engine::MeshRenderer>(std::make_shared<engine::Mesh>(engine::Mesh::chainLink(1.6f, 1.0f, 0.26f)),
                                                looks.chain);
    hammer->alivedChildren.emplace_back(shackle);

    Node* chainNode = make("chain", hang);
    auto* chainRb = chainNode->addComponent<engine::Rigidbody>();
    chainRb->setKinematic(true);
    auto* chainCollider = chainNode->addComponent<engine::BoxCollider>();
    chainCollider->setTrigger(true);
    chainCollider->setLayer(engine::PhysicsLayer::Hammer);
    chainCollider->setSize(glm::vec3(CHAIN_THICKNESS, CHAIN_THICKNESS, 1.0f));
    auto* chain = chainNode->addComponent<HammerChain>();
    Node* shell = make("shell", chainNode);
    shell->addComponent<engine::MeshRenderer>(nullptr, looks.chain);
    Node* link = make("link", shell);
    link->addComponent<engine::MeshRenderer>(std::make_shared<engine::Mesh>(engine::Mesh::chainLink(2.4f, 1.1f, 0.28f)),
                                             looks.chain);
    link->setActive(false);
    chain->tranShell = shell;

    hammer->hang = hang;
    hammer->chain = chain;
    return hammer;
}

Node* makeMarker(const Looks& looks) {
    Node* marker = make("AnchorTarget");
    // A red disc on the struck face (which faces the overview camera, -z), a bright dot on it.
    Node* disc = make("disc", marker);
    disc->setLocalEulerAngles(glm::vec3(90.0f, 0.0f, 0.0f));
    disc->addComponent<engine::MeshRenderer>(std::make_shared<engine::Mesh>(engine::Mesh::cylinder(0.9f, 0.08f, 32)),
                                             looks.marker);
    Node* core = make("core", marker);
    core->addComponent<engine::MeshRenderer>(std::make_shared<engine::Mesh>(engine::Mesh::sphere(0.3f)), looks.markerCore);
    for (Node* n : {disc, core}) n->getComponent<engine::MeshRenderer>()->setCastShadows(false);
    marker->setActive(false);
    return marker;
}

// A static trigger volume over the whole ground, from bottom to top (world y).
BuildingRecycle* makeVolume(const char* name, float bottom, float top, int recycle) {
    Node* node = make(name);
    node->setPosition(glm::vec3(0.0f, (bottom + top) * 0.5f, 0.0f));
    auto* collider = node->addComponent<engine::BoxCollider>();
    collider->setTrigger(true);
    collider->setLayer(engine::PhysicsLayer::Recycle);
    collider->setSize(glm::vec3(GROUND_WIDTH, top - bottom, GROUND_WIDTH));
    auto* volume = node->addComponent<BuildingRecycle>();
    volume->recycle = recycle;
    return volume;
}

} // namespace

void LevelSceneBuilder::install(engine::Engine& engine) {
    assert(engine.system<engine::PhysicsWorld>() && "the level scene needs the physics of the standard set (EngineSetup)");
    if (engine::Resources* resources = engine::ResourceSystem::current()) {
        HammerSkinModel::registerResourceType(*resources);
        if (!resources->hasType<engine::Material>()) engine::Material::registerResourceType(*resources);
    }
    engine.world().registerScene(NAME, &LevelSceneBuilder::build);
}

void LevelSceneBuilder::build(engine::Scene&) {
    if (engine::PhysicsWorld* physics = engine::PhysicsWorld::current()) {
        physics->setSleepDelay(SLEEP_DELAY);
        physics->bulletWorld().getSolverInfo().m_numIterations = SOLVER_ITERATIONS;
    }
    const Looks looks;

    // First, so that it hears "LEVEL_RESTART" before the hammer does: the hammer's own handler
    // then finds its hanging node parked where the controller put it.
    Node* controllerNode = make("SceneLevel");
    SceneLevel* level = controllerNode->addComponent<SceneLevel>();

    Node* cameraNode = make("MainCamera");
    auto* camera = cameraNode->addComponent<engine::Camera>();
    camera->setMain(true);
    camera->setFieldOfView(CAMERA_FOV);
    camera->setClipPlanes(0.5f, 1500.0f);
    auto* shake = cameraNode->addComponent<CameraShake>();

    Node* ground = make("Ground");
    ground->setPosition(glm::vec3(0.0f, GROUND_TOP - 1.0f, 0.0f));
    auto* groundLook = ground->addComponent<engine::MeshRenderer>(
        std::make_shared<engine::Mesh>(engine::Mesh::slab(glm::vec3(GROUND_WIDTH, 2.0f, GROUND_WIDTH), 0.0f)), looks.ground);
    groundLook->setCastShadows(false);
    auto* groundCollider = ground->addComponent<engine::BoxCollider>();
    groundCollider->setLayer(engine::PhysicsLayer::Ground);
    groundCollider->setSize(glm::vec3(GROUND_WIDTH, 2.0f, GROUND_WIDTH));

    // The base's top is its node's origin: the ground boxes stand on y = 0.
    Node* base = make("BuildingBase");
    auto* slab = base->addComponent<BaseSlab>();
    slab->material = looks.base;
    auto* baseCollider = base->addComponent<engine::BoxCollider>();
    baseCollider->setLayer(engine::PhysicsLayer::Ground);
    baseCollider->setCenter(glm::vec3(0.0f, -0.5f, 0.0f));

    Node* body = makeBuilding(looks);
    Node* win = make("WinEffect", body);
    auto* winFx = win->addComponent<engine::ParticleSystem>();
    winFx->loadSettings(LevelSceneBuilder::WIN_FX);

    HammerHead* hammer = makeHammer(looks);
    Node* marker = makeMarker(looks);

    Node* labels = make("HpChange");
    Node* label = make("label", labels);
    auto* text = label->addComponent<engine::TextLabel3D>();
    text->setSize(1.6f);
    text->color = glm::vec4(1.0f, 0.36f, 0.3f, 1.0f);
    // Over the building, not hidden in it.
    text->depthTest = false;
    label->setActive(false);

    Node* smokes = make("Smoke");
    Node* smoke = make("smoke", smokes);
    smoke->addComponent<engine::ParticleSystem>()->loadSettings(LevelSceneBuilder::SMOKE_FX);

    // The bursts of broken boxes: two effects that emit wherever a box breaks.
    Node* bursts = make("BreakBurst");
    auto* breakDust = make("dust", bursts)->addComponent<engine::ParticleSystem>();
    breakDust->loadSettings(LevelSceneBuilder::BREAK_DUST_FX);
    auto* breakChips = make("chips", bursts)->addComponent<engine::ParticleSystem>();
    breakChips->loadSettings(LevelSceneBuilder::BREAK_CHIPS_FX);
    auto* hitSparks = make("sparks", bursts)->addComponent<engine::ParticleSystem>();
    hitSparks->loadSettings(LevelSceneBuilder::HIT_SPARKS_FX);

    // Landing anywhere raises dust (a thick layer over the ground and the base top, entered by
    // every box that comes down); the ground beyond the base takes what fell off it away.
    makeVolume("RecycleGround", GROUND_TOP - 0.1f, 0.3f, 0);
    makeVolume("RecycleFall", GROUND_TOP - 0.2f, GROUND_TOP + 0.4f, 100);

    level->tranBuildingBase = base;
    level->tranBuildingBody = body;
    level->hammerHead = hammer;
    level->anchorTarget = marker;
    level->connHpChange = labels;
    level->grainWin = winFx;
    level->connSmoke = smokes;
    level->grainBreakDust = breakDust;
    level->grainBreakChips = breakChips;
    level->grainHitSparks = hitSparks;
    level->cameraShake = shake;
    level->mainCamera = camera;
    // Each building narrows the view from here (SwingViewFraming), never widens it.
    level->swingViewFraming.widestFieldOfView = CAMERA_FOV;
    level->cameraFieldOfView = CAMERA_FOV;
}
