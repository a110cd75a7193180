#include "gameplay/SceneLevel.h"

#include <charconv>
#include <cmath>
#include <map>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "core/CommonExtension.h"
#include "core/GameEvent.h"
#include "core/MrEvent.h"
#include "core/MrNative.h"
#include "data/MrData.h"
#include "engine/app/Screen.h"
#include "engine/render/Material.h"
#include "engine/render/VoxelGridRenderer.h"
#include "engine/res/ResourceSystem.h"
#include "engine/scene/Node.h"
#include "engine/time/Random.h"
#include "gameplay/BuildingBox.h"
#include "gameplay/HammerHead.h"
#include "gameplay/LooseBoxBudget.h"

namespace {

const glm::vec3 UP(0, 1, 0);
const glm::vec3 BACK(0, 0, -1);

// "{0}.{1}.{2}" of a grid position: whole numbers without a fraction ("3.0.12").
std::string boxName(const glm::vec3& p) {
    std::string name;
    char buffer[32];
    for (int i = 0; i < 3; ++i) {
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, p[i]);
        if (i) name += '.';
        name.append(buffer, ec == std::errc() ? end : buffer);
    }
    return name;
}

// The order in which inserting every item at a uniformly random index between 0 and the list's
// count (both included) leaves them: item i at the r_i-th place among the places not taken by
// the items after it. Same draws, same result as inserting into a list one by one, without the
// quadratic cost of shifting a 30,000-entry list.
std::vector<size_t> insertionShuffleOrder(size_t n) {
    std::vector<int> draws(n);
    for (size_t i = 0; i < n; ++i) draws[i] = engine::Random::range(0, static_cast<int>(i) + 1);
    // A Fenwick tree of free places, to find the k-th free one in O(log n).
    std::vector<int> tree(n + 1, 0);
    for (size_t i = 1; i <= n; ++i) {
        tree[i] += 1;
        const size_t parent = i + (i & (~i + 1));
        if (parent <= n) tree[parent] += tree[i];
    }
    size_t top = 1;
    while (top * 2 <= n) top *= 2;
    std::vector<size_t> placeOf(n);
    for (size_t i = n; i-- > 0;) {
        int k = draws[i] + 1; // 1-based rank among the free places
        size_t pos = 0;
        for (size_t step = top; step; step >>= 1) {
            if (pos + step <= n && tree[pos + step] < k) {
                pos += step;
                k -= tree[pos];
            }
        }
        placeOf[i] = pos; // 0-based place
        for (size_t j = pos + 1; j <= n; j += j & (~j + 1)) tree[j] -= 1;
    }
    return placeOf;
}

} // namespace

const std::array<glm::vec3, 6> SceneLevel::linkedBoxesOffset = {
    glm::vec3(0, 1, 0), glm::vec3(0, -1, 0), glm::vec3(-1, 0, 0),
    glm::vec3(1, 0, 0), glm::vec3(0, 0, 1),  glm::vec3(0, 0, -1),
};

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
    if (MrEvent* bus = MrEvent::PeekInstance()) {
        bus->off(GameEvent::BOX_BROKEN, this, &SceneLevel::breakBox);
        bus->off(GameEvent::BOX_GROUND, this, &SceneLevel::groundBox);
        bus->off(GameEvent::LEVEL_RESTART, this, &SceneLevel::resetLevel);
        bus->off(GameEvent::HAMMER_BALANCE, this, &SceneLevel::breakGroup);
        bus->off(GameEvent::HAMMER_END, this, &SceneLevel::onHammerEnd);
    }
}

engine::Component* SceneLevel::poolOwner(engine::Node* node) {
    if (!node) return nullptr;
    if (node->componentCount() > 0) return node->component(0);
    // A bare container: give it something to be reached through.
    return node->addComponent<engine::Component>();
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

    // A reveal still running from the last build would show boxes of this one.
    _resetRoutine.stop();
    _modelShown = false;
    if (LooseBoxBudget* budget = looseBudget()) budget->clear();

    // 1. The level and its model; a missing model builds an empty level.
    const glm::vec3 size = model ? model->Size : glm::vec3(0.0f);
    const std::vector<glm::vec3> positions = model ? model->positions() : std::vector<glm::vec3>{};

    // 2. Base.
    const float baseWidth = std::sqrt(size.x * size.x + size.z * size.z) + buildingBaseShrink;
    const float bodyHeight = size.y + 1.0f;
    base->setLocalScale(glm::vec3(baseWidth, 1.0f, baseWidth));

    // 3. Body.
    const float offsetX = level ? level->offsetx() : 0.0f;
    const float offsetY = level ? level->offsety() : 0.0f;
    const float offsetZ = level ? level->offsetz() : 0.0f;
    body->setPosition(base->position() +
                      glm::vec3(offsetX, offsetY + bodyHeight * 0.5f + base->localScale().y - 1.0f, offsetZ));
    body->setLocalEulerAngles(glm::vec3(0.0f, level ? level->rotationy() : 0.0f, 0.0f));

    // 4. Hanging point; the hammer waits out of sight until the first launch.
    hammerHangPos = base->position() + BACK * (size.z * 0.5f) + UP * (size.y + hammerHangShrink);
    if (HammerHead* head = hammerHead.get())
        if (engine::Node* hang = head->hang.get()) hang->setPosition(UP * 10000.0f);

    // 5. Camera distance.
    const engine::Camera* camera = mainCamera.get();
    initBaseCameraPos = glm::vec3(0.0f, 0.0f,
                                  fittedCameraDistance(baseWidth, bodyHeight, modelWidthxHeight, engine::Screen::width(),
                                                       engine::Screen::height(), camera ? camera->fieldOfView() : 60.0f));

    // 6.-7. Boxes by kind.
    const int n = static_cast<int>(positions.size());
    const int k = data->isCurrKeyReward() ? 1 : 0;
    int bricks = 0, keys = 0, diamonds = 0;
    switch (level ? level->type() : 0) {
    case TYPE_DEFAULT: bricks = n; break;
    case TYPE_KEY:
        // A key level without voxels asks for no key box and no negative number of bricks.
        keys = std::min(k, n);
        bricks = n - keys;
        break;
    case TYPE_DIAMOND: diamonds = n; break;
    default: break;
    }
    // The body is hidden from here until the reveal starts: a clone starts where its original
    // stands, and thousands of boxes entering the physics world on one spot cost seconds, as does
    // taking them all out again when the reveal hides them. The boxes themselves are shown and
    // placed as usual; with the body hidden none of them is in the world or drawn until the
    // reveal shows it, layer by layer.
    body->setActive(false);
    engine::Component* self = poolOwner(body);
    std::vector<BuildingBox*> boxes;
    boxes.reserve(static_cast<size_t>(n));
    for (BuildingBrick* b : CommonExtension::CloneInner<BuildingBrick>(self, bricks)) boxes.push_back(b);
    for (BuildingKey* b : CommonExtension::CloneInner<BuildingKey>(self, keys)) boxes.push_back(b);
    for (BuildingDiamond* b : CommonExtension::CloneInner<BuildingDiamond>(self, diamonds)) boxes.push_back(b);

    // 8. Shuffle: a key box lands on a random voxel.
    std::vector<BuildingBox*> shuffled(boxes.size());
    const std::vector<size_t> placeOf = insertionShuffleOrder(boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i) shuffled[placeOf[i]] = boxes[i];

    // 9. Placement. Without enough templates some voxels stay empty.
    placeBoxes(positions, shuffled, size * 0.5f);

    // 10. Totals.
    _totalBoxCount = static_cast<int32_t>(cachedBoxMap.size());
    // An empty building has no hit points rather than a non-finite share of them.
    _buildingUnitHp = _totalBoxCount > 0 ? (level ? level->modelhp() : 0.0) / _totalBoxCount : 0.0;
    currHammerCount = level ? level->hammercount() : 0;
    baseBuildingCount = level ? level->mincount() : 0;

    // 11. Links and strength.
    linkBoxes(size);

    // 12. No marker, no labels.
    if (engine::Node* anchor = anchorTarget.get()) anchor->setActive(false);
    if (engine::Component* labels = poolOwner(connHpChange.get()))
        CommonExtension::CloneInner<engine::TextLabel3D>(labels, 0);
    cachedHpChange = 0;
    cachedHpAnimStart = glm::vec3(0.0f);
    cancelInvoke("playHpChangeAnim");
    _hpChangePending = false;

    // 13. Camera to the overview.
    lookAt(initCameraPos());

    // 14. Dress and reveal.
    _resetRoutine = startRoutine(doResetModel(std::move(shuffled)));
}

void SceneLevel::placeBoxes(const std::vector<glm::vec3>& positions, const std::vector<BuildingBox*>& boxes,
                            const glm::vec3& half) {
    cachedBoxMap.clear();
    cachedGroundBoxMap.clear();
    cachedBoxMap.reserve(boxes.size());
    // The grid that draws the standing boxes shares their frame: cell p sits at p - half.
    engine::VoxelGridRenderer* grid = nullptr;
    if (engine::Node* body = tranBuildingBody.get()) {
        grid = body->getComponentInChildren<engine::VoxelGridRenderer>(true);
        if (grid) {
            grid->clear();
            grid->node()->setLocalPosition(-half);
            grid->node()->setLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        }
    }
    const size_t count = std::min(positions.size(), boxes.size());
    for (size_t i = 0; i < count; ++i) {
        const glm::vec3& p = positions[i];
        BuildingBox* b = boxes[i];
        engine::Node* node = b->node();
        node->setName(boxName(p));
        node->setLocalPosition(p - half);
        b->resetBox();
        b->key = p;
        cachedBoxMap.add(p, b);
        if (p.y == 0.0f) cachedGroundBoxMap.add(p, b);
        b->placeCell();
    }
}

void SceneLevel::linkBoxes(const glm::vec3& size) {
    // Whole-numbered positions inside the model's size (all the game ships) are looked up in a
    // dense index: six hash lookups per box are most of the cost of linking 30,000 boxes.
    const glm::ivec3 dims(size);
    const size_t cells = dims.x > 0 && dims.y > 0 && dims.z > 0
                             ? static_cast<size_t>(dims.x) * static_cast<size_t>(dims.y) * static_cast<size_t>(dims.z)
                             : 0;
    bool dense = cells > 0 && cells <= 64u * 1024u * 1024u;
    std::vector<BuildingBox*> index;
    auto cellOf = [&dims](const glm::vec3& p) -> int64_t {
        if (p.x < 0 || p.y < 0 || p.z < 0 || p.x >= dims.x || p.y >= dims.y || p.z >= dims.z) return -1;
        if (p.x != std::floor(p.x) || p.y != std::floor(p.y) || p.z != std::floor(p.z)) return -1;
        return (static_cast<int64_t>(p.z) * dims.y + static_cast<int64_t>(p.y)) * dims.x + static_cast<int64_t>(p.x);
    };
    if (dense) {
        index.assign(cells, nullptr);
        cachedBoxMap.forEach([&](const glm::vec3& p, BuildingBox* b) {
            const int64_t c = cellOf(p);
            if (c < 0) dense = false;
            else index[static_cast<size_t>(c)] = b;
        });
    }
    cachedBoxMap.forEach([&](const glm::vec3& p, BuildingBox* b) {
        b->linkedBoxes.clear();
        for (const glm::vec3& offset : linkedBoxesOffset) {
            const glm::vec3 q = p + offset;
            BuildingBox* neighbour = nullptr;
            if (dense) {
                const int64_t c = cellOf(q);
                neighbour = c < 0 ? nullptr : index[static_cast<size_t>(c)];
            } else {
                neighbour = cachedBoxMap.get(q);
            }
            if (neighbour) b->linkedBoxes.push_back(neighbour);
        }
        b->definePower = _buildingUnitHp;
    });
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
        box->node()->setActive(false);
        layers[box->key.y].push_back(box);
    }
    // Hidden by the build; its boxes are hidden one by one now.
    if (engine::Node* body = tranBuildingBody.get()) body->setActive(true);
    co_await engine::nextFrame();
    for (auto& [height, layer] : layers) {
        for (BuildingBox* box : layer) box->node()->setActive(true);
        co_await engine::nextFrame();
    }
    _modelShown = true;
    if (engine::Resources* resources = engine::ResourceSystem::current()) resources->releaseUnused();
#if defined(__GLIBC__)
    // The nearest thing to a full collection: hand the freed memory of the last level back.
    malloc_trim(0);
#endif
}
