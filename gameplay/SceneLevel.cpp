#include "core/SingletonInstance.h"
#include "gameplay/SceneLevel.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/GameEvent.h"
#include "core/MrEvent.h"
#include "core/MrNative.h"
#include "data/LevelMapExtension.h"
#include "data/MrData.h"
#include "engine/app/Engine.h"
#include "engine/app/Platform.h"
#include "engine/app/Screen.h"
#include "engine/render/Material.h"
#include "engine/render/VoxelGridRenderer.h"
#include "engine/res/ResourceSystem.h"
#include "engine/scene/Node.h"
#include "engine/time/Time.h"
#include "gameplay/BuildingBox.h"
#include "gameplay/HammerHead.h"
#include "gameplay/LooseBoxBudget.h"

template SceneLevel* ISingleton<SceneLevel>::CreateInstance();

namespace {

const glm::vec3 UP(0, 1, 0);
const glm::vec3 BACK(0, 0, -1);

} // namespace

void SceneLevel::awake() {
    ISingleton<SceneLevel>::awake();
    MrEvent* bus = MrEvent::GetInstance();
    bus->on(GameEvent::BOX_BROKEN, this, &SceneLevel::breakBox);
    bus->on(GameEvent::BOX_GROUND, this, &SceneLevel::groundBox);
    bus->on(GameEvent::LEVEL_RESTART, this, &SceneLevel::resetLevel);
    bus->on(GameEvent::HAMMER_BALANCE, this, &SceneLevel::breakGroup);
    bus->on(GameEvent::HAMMER_END, this, &SceneLevel::onHammerEnd);
}

void SceneLevel::onDestroy() {
    ISingleton<SceneLevel>::onDestroy();
    setPlayPhase(PlayPhase::None);
    if (MrEvent* bus = MrEvent::PeekInstance()) {
        bus->off(GameEvent::BOX_BROKEN, this, &SceneLevel::breakBox);
        bus->off(GameEvent::BOX_GROUND, this, &SceneLevel::groundBox);
        bus->off(GameEvent::LEVEL_RESTART, this, &SceneLevel::resetLevel);
        bus->off(GameEvent::HAMMER_BALANCE, this, &SceneLevel::breakGroup);
        bus->off(GameEvent::HAMMER_END, this, &SceneLevel::onHammerEnd);
    }
}

void SceneLevel::start() { _growRoutine = startRoutine(growPools()); }

void SceneLevel::update() {
    const bool waiting = _playPhase == PlayPhase::Start || _playPhase == PlayPhase::Collapse ||
                         _playPhase == PlayPhase::Ready || _playPhase == PlayPhase::Aim;
    if (!waiting || !_modelShown || isLookAniming || !isReadyToBreak()) return;
    // The display's note may come before or after this update in a frame.
    const bool shown = engine::Time::frameCount() - _aimingShownFrame <= 1;
    setPlayPhase(shown ? PlayPhase::Aim : PlayPhase::Ready);
}

void SceneLevel::noteAimingShown() { _aimingShownFrame = engine::Time::frameCount(); }

void SceneLevel::setPlayPhase(PlayPhase phase) {
    _playPhase = phase;
    engine::Engine* engine = engine::Engine::current();
    if (!engine) return;
    switch (phase) {
    case PlayPhase::None: engine->setPlayPhase(nullptr); break;
    case PlayPhase::Start: engine->setPlayPhase("start"); break;
    case PlayPhase::Ready: engine->setPlayPhase("ready"); break;
    case PlayPhase::Aim: engine->setPlayPhase("aim"); break;
    case PlayPhase::Swing: engine->setPlayPhase("swing"); break;
    case PlayPhase::Collapse: engine->setPlayPhase("collapse"); break;
    case PlayPhase::End: engine->setPlayPhase("end"); break;
    }
}

LooseBoxBudget* SceneLevel::looseBudget() const {
    engine::Node* body = tranBuildingBody.get();
    return body ? body->getComponent<LooseBoxBudget>() : nullptr;
}

bool SceneLevel::isReadyToBreak() const {
    const HammerHead* head = hammerHead.get();
    return currHammerCount > 0 && currBoxCount() > 0 && head && head->isReadyToHit();
}

void SceneLevel::resetLevel() {
    MrData* data = MrData::GetInstance();
    const ProtoLevel* level = data->levelInfo();
    const ProtoModel* model = data->modelInfo();
    engine::Node* base = tranBuildingBase.get();
    engine::Node* body = tranBuildingBody.get();
    if (!base || !body) return;

    setPlayPhase(PlayPhase::Start);
    stopLastBuild();
    // A missing model builds an empty level.
    const glm::vec3 size = model ? model->Size : glm::vec3(0.0f);
    const std::vector<glm::vec3> positions = model ? BuildingAssembly::modelPositions(*model) : std::vector<glm::vec3>{};
    const float baseWidth = sizeBase(*base, size);
    const float bodyHeight = size.y + 1.0f;
    placeBody(*body, *base, level, bodyHeight);
    placeHangingPoint(*base, size);
    frameCamera(positions, size, baseWidth, bodyHeight);
    std::vector<BuildingBox*> boxes = assembleBuilding(*body, level, positions, size, data->isCurrKeyReward());
    currHammerCount = level ? level->hammercount() : 0;
    baseBuildingCount = level ? level->mincount() : 0;
    clearSwingMarks();
    lookAt(initCameraPos());
    // Dress and reveal.
    _resetRoutine = startRoutine(doResetModel(std::move(boxes)));
}

void SceneLevel::stopLastBuild() {
    // A reveal still running from the last build would show boxes of this one.
    _resetRoutine.stop();
    _modelShown = false;
    _swingEndHandled = false;
    _firstHitPending = false;
    if (LooseBoxBudget* budget = looseBudget()) budget->clear();
}

float SceneLevel::sizeBase(engine::Node& base, const glm::vec3& size) const {
    const float baseWidth = std::sqrt(size.x * size.x + size.z * size.z) + buildingBaseShrink;
    base.setLocalScale(glm::vec3(baseWidth, 1.0f, baseWidth));
    return baseWidth;
}

void SceneLevel::placeBody(engine::Node& body, const engine::Node& base, const ProtoLevel* level, float bodyHeight) const {
    const float offsetX = level ? level->offsetx() : 0.0f;
    const float offsetY = level ? level->offsety() : 0.0f;
    const float offsetZ = level ? level->offsetz() : 0.0f;
    body.setPosition(base.position() +
                     glm::vec3(offsetX, offsetY + bodyHeight * 0.5f + base.localScale().y - 1.0f, offsetZ));
    body.setLocalEulerAngles(glm::vec3(0.0f, level ? level->rotationy() : 0.0f, 0.0f));
}

void SceneLevel::placeHangingPoint(const engine::Node& base, const glm::vec3& size) {
    hammerHangPos = base.position() + BACK * (size.z * 0.5f) + UP * (size.y + hammerHangShrink);
    if (HammerHead* head = hammerHead.get())
        if (engine::Node* hang = head->hang.get()) hang->setPosition(UP * HAMMER_PARK_HEIGHT);
}

void SceneLevel::frameCamera(const std::vector<glm::vec3>& positions, const glm::vec3& size, float baseWidth,
                             float bodyHeight) {
    frameSwingView(positions, size * 0.5f);
    initBaseCameraPos = glm::vec3(0.0f, 0.0f,
                                  fittedCameraDistance(baseWidth, bodyHeight, modelWidthxHeight, engine::Screen::width(),
                                                       engine::Screen::height(), cameraFieldOfView));
}

std::vector<BuildingBox*> SceneLevel::assembleBuilding(engine::Node& body, const ProtoLevel* level,
                                                       const std::vector<glm::vec3>& positions, const glm::vec3& size,
                                                       bool keyToFind) {
    const BuildingAssembly::KindCounts wanted = BuildingAssembly::boxesWanted(level, static_cast<int>(positions.size()),
                                                                              keyToFind ? 1 : 0);
    // Every box leaves play before any is placed again: the reveal shows the new building from
    // nothing, and a box that is hidden while it is placed neither moves in the physics world
    // nor is drawn. The rest of the body (the grid, the win effect) is hidden with them until
    // the reveal starts, as if the whole body had been.
    _assembly.takeDownBuilding(body);
    BuildingAssembly::PoolSizes taken{};
    const std::vector<BuildingBox*> boxes = _assembly.takeBoxes(body, wanted, taken);
    // A key box lands on a random voxel.
    std::vector<BuildingBox*> arranged = BuildingAssembly::arrangeKinds(boxes, taken);
    // Without enough templates some voxels stay empty. An empty building has no hit points
    // rather than a non-finite share of them.
    const BuildingAssembly::Totals totals = _assembly.placeBoxes(
        body, positions, arranged, size * 0.5f, level ? level->modelhp() : 0.0, cachedBoxMap, cachedGroundBoxMap);
    _totalBoxCount = totals.boxes;
    _buildingUnitHp = totals.unitHp;
    return arranged;
}

void SceneLevel::clearSwingMarks() {
    if (engine::Node* anchor = anchorTarget.get()) anchor->setActive(false);
    HpChangeLabelPool::hideAll(connHpChange.get());
    cachedHpChange = 0;
    cachedHpAnimStart = glm::vec3(0.0f);
    cancelInvoke("playHpChangeAnim");
    _hpChangePending = false;
}

void SceneLevel::showTitle() {
    resetLevel();
    engine::Node* body = tranBuildingBody.get();
    HammerHead* head = hammerHead.get();
    if (!body || !head) return;
    const ProtoModel* model = MrData::GetInstance()->modelInfo();
    const float height = std::max(model ? model->Size.y : 0.0f, 1.0f);
    // The body's node stands at the middle of its height plus one (see resetLevel).
    const glm::vec3 top = body->position() + UP * ((height + 1.0f) * 0.5f);
    head->hangStill(top + UP * (height * TITLE_HAMMER_GAP), height * TITLE_CHAIN_LENGTH);
}

engine::Routine SceneLevel::waitForPools() {
    constexpr int MAX_POOL_WAIT_FRAMES = 120;
    for (int frames = 0; frames < MAX_POOL_WAIT_FRAMES; ++frames) {
        const SceneLevel* level = PeekInstance();
        if (!level || !level->isGrowingPools()) co_return;
        co_await engine::nextFrame();
    }
}

engine::Routine SceneLevel::growPools() {
    for (;;) {
        co_await engine::nextFrame();
        // Copies cost frame time: never while the player aims or watches a swing.
        if (_playPhase == PlayPhase::Aim || _playPhase == PlayPhase::Swing || _playPhase == PlayPhase::Collapse) continue;
        engine::Node* body = tranBuildingBody.get();
        MrData* data = MrData::GetInstance();
        if (!body || !data || !data->isDataLoaded || data->levelInfoList().empty()) continue;
        _assembly.growFor(*body, *data, POOL_GROWTH_PER_FRAME);
    }
}

engine::Routine SceneLevel::doResetModel(std::vector<BuildingBox*> boxes) {
    const ProtoLevel* level = MrData::GetInstance()->levelInfo();
    const std::string path = level ? materialPath(*level) : std::string();
    std::shared_ptr<const engine::Material> material;
    if (!path.empty()) {
        ResLoader<engine::Material> loader = MrNative::GetInstance()->loadRes<engine::Material>(path);
        co_await loader;
        material = loader.res();
    }
    std::shared_ptr<const engine::Material> brickLook;
    for (BuildingBox* box : boxes) {
        const bool brick = dynamic_cast<BuildingBrick*>(box) != nullptr;
        if (material && brick) {
            box->setMaterial(material);
        } else {
            box->setMaterial(box->ownMaterial());
        }
        if (brick && !brickLook) brickLook = material ? material : box->ownMaterial();
    }
    if (engine::Node* body = tranBuildingBody.get()) {
        if (auto* grid = body->getComponentInChildren<engine::VoxelGridRenderer>(true)) {
            // The key and diamond boxes keep the look the scene gave them.
            if (brickLook) grid->setMaterial(BuildingBox::GRID_BRICK, brickLook);
        }
    }
    co_await playModelAnim(std::move(boxes));
}

engine::Routine SceneLevel::playModelAnim(std::vector<BuildingBox*> boxes) {
    // Heights ascend exactly; whole-numbered voxel heights are all the game ships.
    std::map<float, std::vector<BuildingBox*>> layers;
    for (BuildingBox* box : boxes) {
        // The build hid them already; this costs nothing then.
        box->node()->setActive(false);
        layers[box->key.y].push_back(box);
    }
    // The rest of the body comes back with the reveal.
    if (engine::Node* body = tranBuildingBody.get()) body->setActive(true);
    _assembly.showExtras();
    co_await engine::nextFrame();
    for (auto& [height, layer] : layers) {
        for (BuildingBox* box : layer) box->node()->setActive(true);
        co_await engine::nextFrame();
    }
    _modelShown = true;
    if (engine::Resources* resources = engine::ResourceSystem::current()) resources->releaseUnused();
    // The nearest thing to a full collection: hand the freed memory of the last level back.
    engine::platform::releaseFreedMemory();
}
