#include "core/SingletonInstance.h"
#include "gameplay/SceneLevel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <string_view>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "core/CommonExtension.h"
#include "core/GameEvent.h"
#include "core/MrEvent.h"
#include "core/MrNative.h"
#include "data/MrData.h"
#include "engine/app/Engine.h"
#include "engine/app/Screen.h"
#include "engine/render/Material.h"
#include "engine/render/VoxelGridRenderer.h"
#include "engine/res/ResourceSystem.h"
#include "engine/scene/Node.h"
#include "engine/text/NumberChars.h"
#include "engine/time/Random.h"
#include "engine/time/Time.h"
#include "gameplay/BuildingBox.h"
#include "gameplay/HammerHead.h"
#include "gameplay/LooseBoxBudget.h"

template SceneLevel* ISingleton<SceneLevel>::CreateInstance();

namespace {

const glm::vec3 UP(0, 1, 0);
const glm::vec3 BACK(0, 0, -1);

// "{0}.{1}.{2}" of a grid position into out, whole numbers without a fraction ("3.0.12");
// returns the length. out holds at least 48 characters.
size_t boxName(const glm::vec3& p, char* out) {
    char* at = out;
    for (int i = 0; i < 3; ++i) {
        if (i) *at++ = '.';
        const float v = p[i];
        // Whole numbers, all the game ships, print as integers; -0 prints as 0 either way.
        const auto [end, ec] = v == std::floor(v) && std::fabs(v) < 1e9f
                                   ? std::to_chars(at, out + 48, static_cast<long long>(v))
                                   : engine::floatToChars(at, out + 48, v);
        if (ec == std::errc()) at = end;
    }
    return static_cast<size_t>(at - out);
}

// The order in which inserting every item at a uniformly random index between 0 and the list's
// count (both included) leaves them: item i at the r_i-th place among the places not taken by
// the items after it. Same draws, same result as inserting into a list one by one, without the
// quadratic cost of shifting a 30,000-entry list.
std::vector<size_t> insertionShuffleOrder(size_t n) {
    std::vector<int> draws(n);
    for (size_t i = 0; i < n; ++i) draws[i] = engine::Random::range(0, static_cast<int>(i) + 1);
    // A Fenwick tree of free places, to find the k-th free one in O(log n). It is padded to a
    // power of two with entries no rank can pass, so that the descent needs no bounds test and
    // no branch the draws would make unpredictable.
    size_t top = 1;
    while (top <= n) top *= 2;
    std::vector<int> tree(top + 1, std::numeric_limits<int>::max());
    for (size_t i = 1; i <= n; ++i) tree[i] = 0;
    for (size_t i = 1; i <= n; ++i) {
        tree[i] += 1;
        const size_t parent = i + (i & (~i + 1));
        if (parent <= n) tree[parent] += tree[i];
    }
    std::vector<size_t> placeOf(n);
    for (size_t i = n; i-- > 0;) {
        int k = draws[i] + 1; // 1-based rank among the free places
        size_t pos = 0;
        for (size_t step = top / 2; step; step >>= 1) {
            const int t = tree[pos + step];
            const bool right = t < k;
            pos += right ? step : 0;
            k -= right ? t : 0;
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
    // A reveal still running from the last build would show boxes of this one.
    _resetRoutine.stop();
    _modelShown = false;
    _swingEndHandled = false;
    _firstHitPending = false;
    if (LooseBoxBudget* budget = looseBudget()) budget->clear();

    // 1. The level and its model; a missing model builds an empty level.
    const glm::vec3 size = model ? model->Size : glm::vec3(0.0f);
    const std::vector<glm::vec3> positions = model ? modelPositions(*model) : std::vector<glm::vec3>{};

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
        if (engine::Node* hang = head->hang.get()) hang->setPosition(UP * HAMMER_PARK_HEIGHT);

    // 5. Camera: the field of view this building is shown with, and the overview's distance
    // fitted with it.
    frameSwingView(positions, size * 0.5f);
    initBaseCameraPos = glm::vec3(0.0f, 0.0f,
                                  fittedCameraDistance(baseWidth, bodyHeight, modelWidthxHeight, engine::Screen::width(),
                                                       engine::Screen::height(), cameraFieldOfView));

    // 6.-7. Boxes by kind.
    const std::array<int, BOX_KINDS> wanted = boxesWanted(level, static_cast<int>(positions.size()),
                                                          data->isCurrKeyReward() ? 1 : 0);
    // Every box leaves play before any is placed again: the reveal shows the new building from
    // nothing, and a box that is hidden while it is placed neither moves in the physics world
    // nor is drawn. The rest of the body (the grid, the win effect) is hidden with them until
    // the reveal starts, as if the whole body had been.
    takeDownBuilding(*body);
    std::array<size_t, BOX_KINDS> taken{};
    std::vector<BuildingBox*> boxes = takeBoxes(*body, wanted, taken);

    // 8. Shuffle: a key box lands on a random voxel. What the shuffle decides is the kind of
    // box on each voxel; which box of that kind stands there is all the same to the game, so
    // the boxes of a kind go to their voxels in their own order. Boxes that stand side by side
    // then lie side by side in memory too, and every later walk over the building (the reveal,
    // the collapse, the next build) is not a walk through random memory.
    std::vector<BuildingBox*> shuffled(boxes.size());
    {
        const std::vector<size_t> placeOf = insertionShuffleOrder(boxes.size());
        // boxes holds the bricks, then the key boxes, then the diamond boxes.
        const size_t keysFrom = taken[KIND_BRICK];
        const size_t diamondsFrom = keysFrom + taken[KIND_KEY];
        std::vector<uint8_t> kindAt(boxes.size());
        for (size_t i = 0; i < boxes.size(); ++i)
            kindAt[placeOf[i]] = static_cast<uint8_t>(i < keysFrom       ? KIND_BRICK
                                                      : i < diamondsFrom ? KIND_KEY
                                                                         : KIND_DIAMOND);
        std::array<size_t, BOX_KINDS> next = {0, keysFrom, diamondsFrom};
        for (size_t v = 0; v < boxes.size(); ++v) shuffled[v] = boxes[next[kindAt[v]]++];
    }

    // 9.-11. Placement, totals, links and strength. Without enough templates some voxels stay
    // empty. An empty building has no hit points rather than a non-finite share of them.
    placeBoxes(positions, shuffled, size * 0.5f, level ? level->modelhp() : 0.0);
    currHammerCount = level ? level->hammercount() : 0;
    baseBuildingCount = level ? level->mincount() : 0;

    // 12. No marker, no labels.
    if (engine::Node* anchor = anchorTarget.get()) anchor->setActive(false);
    if (engine::Node* labels = connHpChange.get()) CommonExtension::CloneInner<engine::TextLabel3D>(labels, 0);
    cachedHpChange = 0;
    cachedHpAnimStart = glm::vec3(0.0f);
    cancelInvoke("playHpChangeAnim");
    _hpChangePending = false;

    // 13. Camera to the overview.
    lookAt(initCameraPos());

    // 14. Dress and reveal.
    _resetRoutine = startRoutine(doResetModel(std::move(shuffled)));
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

auto SceneLevel::boxesWanted(const ProtoLevel* level, int n, int k) -> std::array<int, BOX_KINDS> {
    std::array<int, BOX_KINDS> wanted{};
    switch (level ? level->type() : 0) {
    case TYPE_DEFAULT: wanted[KIND_BRICK] = n; break;
    case TYPE_KEY:
        // A key level without voxels asks for no key box and no negative number of bricks.
        wanted[KIND_KEY] = std::min(k, n);
        wanted[KIND_BRICK] = n - wanted[KIND_KEY];
        break;
    case TYPE_DIAMOND: wanted[KIND_DIAMOND] = n; break;
    default: break;
    }
    return wanted;
}

std::vector<glm::vec3> SceneLevel::modelPositions(const ProtoModel& model) {
    // Models are whole-numbered voxels in a small box: seen positions are ticked off in a
    // bitmap over that box instead of a hash set. Anything else takes the model's own path.
    const std::vector<float>& blocks = model.Blocks;
    const size_t triples = blocks.size() / 3;
    if (triples == 0) return {};
    glm::ivec3 lo(std::numeric_limits<int>::max()), hi(std::numeric_limits<int>::min());
    for (size_t i = 0; i < triples * 3; ++i) {
        const float v = blocks[i];
        if (!(v == std::floor(v)) || std::fabs(v) > 1e6f) return model.positions();
        const int c = static_cast<int>(v);
        lo[static_cast<int>(i % 3)] = std::min(lo[static_cast<int>(i % 3)], c);
        hi[static_cast<int>(i % 3)] = std::max(hi[static_cast<int>(i % 3)], c);
    }
    const glm::i64vec3 dims = glm::i64vec3(hi - lo) + int64_t(1);
    const int64_t cells = dims.x * dims.y * dims.z;
    if (cells > 64ll * 1024 * 1024) return model.positions();
    std::vector<bool> seen(static_cast<size_t>(cells), false);
    std::vector<glm::vec3> result;
    result.reserve(triples);
    for (size_t i = 0; i < triples; ++i) {
        const glm::vec3 p(blocks[3 * i], blocks[3 * i + 1], blocks[3 * i + 2]);
        const glm::i64vec3 c = glm::i64vec3(glm::ivec3(p) - lo);
        const size_t cell = static_cast<size_t>((c.z * dims.y + c.y) * dims.x + c.x);
        if (seen[cell]) continue;
        seen[cell] = true;
        result.push_back(p);
    }
    return result;
}

bool SceneLevel::poolsMatch(const engine::Node& body) const {
    if (_pools.body != &body || _pools.children.size() != body.childCount()) return false;
    for (size_t i = 0; i < _pools.children.size(); ++i)
        if (_pools.children[i] != body.child(i)) return false;
    return true;
}

void SceneLevel::scanPools(engine::Node& body) {
    _pools.body = &body;
    _pools.children.clear();
    _pools.others.clear();
    for (auto& kind : _pools.kinds) kind.clear();
    for (size_t i = 0; i < body.childCount(); ++i) {
        engine::Node* child = body.child(i);
        _pools.children.push_back(child);
        // Which kinds the child is a box of: its first component of each, as the helpers that
        // make children of a kind count them.
        std::array<BuildingBox*, BOX_KINDS> found{};
        for (size_t c = 0; c < child->componentCount(); ++c) {
            engine::Component* component = child->component(c);
            if (component->isDestroying()) continue;
            if (!found[KIND_BRICK]) found[KIND_BRICK] = dynamic_cast<BuildingBrick*>(component);
            if (!found[KIND_KEY]) found[KIND_KEY] = dynamic_cast<BuildingKey*>(component);
            if (!found[KIND_DIAMOND]) found[KIND_DIAMOND] = dynamic_cast<BuildingDiamond*>(component);
        }
        bool any = false;
        for (int kind = 0; kind < BOX_KINDS; ++kind) {
            if (!found[static_cast<size_t>(kind)]) continue;
            _pools.kinds[static_cast<size_t>(kind)].push_back(found[static_cast<size_t>(kind)]);
            any = true;
        }
        if (!any) _pools.others.push_back(child);
    }
}

void SceneLevel::takeDownBuilding(engine::Node& body) {
    if (!poolsMatch(body)) scanPools(body);
    // Loose boxes first: they are the ones the physics world pairs with each other, and each
    // pair left in the world makes every later removal slower.
    std::vector<engine::Node*> loose, standing;
    for (auto& kind : _pools.kinds) {
        for (size_t i = 0; i < kind.size(); ++i) {
            if (i + 8 < kind.size()) __builtin_prefetch(kind[i + 8]);
            BuildingBox* box = kind[i];
            // No box belongs to a building any more; placeBoxes empties the grid all at once
            // and gives the boxes it uses their links and cells again.
            box->setLinkSlot(nullptr, 0);
            box->dropCell();
            (box->isLoose() ? loose : standing).push_back(box->node());
        }
    }
    engine::Node::setActive(loose, false);
    engine::Node::setActive(standing, false);
    for (engine::Node* other : _pools.others) {
        if (!other->activeSelf()) continue;
        other->setActive(false);
        _hiddenExtras.emplace_back(other);
    }
}

namespace {

// The name a box that is not used goes by: "{kind}_".
template <class T>
const std::string& spareName() {
    static const std::string name = typeNameOf<T>() + "_";
    return name;
}

} // namespace

template <class T>
void SceneLevel::takeKind(engine::Node& body, int kind, int count, std::vector<BuildingBox*>& out) {
    std::vector<BuildingBox*>& pool = _pools.kinds[static_cast<size_t>(kind)];
    const size_t wanted = count > 0 ? static_cast<size_t>(count) : 0;
    const size_t taken = std::min(wanted, pool.size());
    out.insert(out.end(), pool.begin(), pool.begin() + static_cast<std::ptrdiff_t>(taken));
    // The boxes of this kind that the level does not use keep out of sight under a name that
    // says so; the ones it uses are named after their place below.
    for (size_t i = taken; i < pool.size(); ++i) {
        engine::Node* node = pool[i]->node();
        if (node->name() != spareName<T>()) node->setName(spareName<T>());
    }
    if (taken == wanted || pool.empty()) return;
    // Too few: copies of the last one, which is hidden by now, so that none of them enters the
    // physics world on the spot of its original.
    copyBoxes<T>(body, kind, wanted, std::numeric_limits<int>::max(), false, &out);
}

template <class T>
int SceneLevel::copyBoxes(engine::Node& body, int kind, size_t count, int budget, bool onlyHidden,
                          std::vector<BuildingBox*>* out) {
    std::vector<BuildingBox*>& pool = _pools.kinds[static_cast<size_t>(kind)];
    if (pool.empty() || pool.size() >= count) return 0;
    T* host = static_cast<T*>(pool.back());
    engine::Node* hostNode = host->node();
    if (onlyHidden && hostNode->activeSelf()) return 0;
    size_t hostIndex = 0;
    for (T* t : hostNode->getComponents<T>()) {
        if (t == host) break;
        ++hostIndex;
    }
    int made = 0;
    while (pool.size() < count && made < budget) {
        engine::Node* copy = hostNode->clone(&body);
        const std::vector<T*> copies = copy->getComponents<T>();
        if (hostIndex >= copies.size()) {
            // The kind could not be copied (the engine logged why): no half copy stays.
            copy->destroy();
            break;
        }
        pool.push_back(copies[hostIndex]);
        _pools.children.push_back(copy);
        if (out) out->push_back(copies[hostIndex]);
        ++made;
    }
    return made;
}

engine::Routine SceneLevel::growPools() {
    for (;;) {
        co_await engine::nextFrame();
        // Copies cost frame time: never while the player aims or watches a swing.
        if (_playPhase == PlayPhase::Aim || _playPhase == PlayPhase::Swing || _playPhase == PlayPhase::Collapse) continue;
        engine::Node* body = tranBuildingBody.get();
        MrData* data = MrData::GetInstance();
        if (!body || !data || !data->isDataLoaded || data->levelInfoList().empty()) continue;
        // The level being played and the one after it, as a won level leads to it; a key level
        // may hold one key box; a spare of each kind stays hidden to be copied from later.
        // Pools never shrink: once they hold what this level and the next want, they do until
        // the level changes.
        const int32_t current = data->currLevelIndex();
        if (current == _poolsGrownFor) continue;
        std::array<size_t, BOX_KINDS> target{};
        const int levels = static_cast<int>(data->levelInfoList().size());
        for (int step = 0; step < 2; ++step) {
            const ProtoLevel* level = data->levelInfoList()[static_cast<size_t>((current + step) % levels)];
            const ProtoModel* model = level ? data->modelInfoMap().find(level->modelname()) : nullptr;
            const int voxels = model ? static_cast<int>(model->Blocks.size() / 3) : 0;
            const std::array<int, BOX_KINDS> wanted = boxesWanted(level, voxels, 1);
            for (int kind = 0; kind < BOX_KINDS; ++kind)
                if (wanted[static_cast<size_t>(kind)] > 0)
                    target[static_cast<size_t>(kind)] = std::max(target[static_cast<size_t>(kind)],
                                                                 static_cast<size_t>(wanted[static_cast<size_t>(kind)]) + 1);
        }
        if (!poolsMatch(*body)) scanPools(*body);
        int budget = POOL_GROWTH_PER_FRAME;
        budget -= copyBoxes<BuildingBrick>(*body, KIND_BRICK, target[KIND_BRICK], budget, true, nullptr);
        budget -= copyBoxes<BuildingKey>(*body, KIND_KEY, target[KIND_KEY], budget, true, nullptr);
        budget -= copyBoxes<BuildingDiamond>(*body, KIND_DIAMOND, target[KIND_DIAMOND], budget, true, nullptr);
        // Short while a slice was used up; a kind that cannot grow (none hidden to copy) is
        // left to the build.
        _poolsShort = budget <= 0;
        _poolsGrownFor = _poolsShort ? -1 : current;
        if (!poolsMatch(*body)) _pools.body = nullptr;
    }
}

std::vector<BuildingBox*> SceneLevel::takeBoxes(engine::Node& body, const std::array<int, BOX_KINDS>& wanted,
                                                std::array<size_t, BOX_KINDS>& taken) {
    std::vector<BuildingBox*> boxes;
    boxes.reserve(static_cast<size_t>(wanted[KIND_BRICK]) + static_cast<size_t>(wanted[KIND_KEY]) +
                  static_cast<size_t>(wanted[KIND_DIAMOND]));
    takeKind<BuildingBrick>(body, KIND_BRICK, wanted[KIND_BRICK], boxes);
    taken[KIND_BRICK] = boxes.size();
    takeKind<BuildingKey>(body, KIND_KEY, wanted[KIND_KEY], boxes);
    taken[KIND_KEY] = boxes.size() - taken[KIND_BRICK];
    takeKind<BuildingDiamond>(body, KIND_DIAMOND, wanted[KIND_DIAMOND], boxes);
    taken[KIND_DIAMOND] = boxes.size() - taken[KIND_BRICK] - taken[KIND_KEY];
    // A copy that could not be made is not among the children any more at the end of the frame.
    if (!poolsMatch(body)) _pools.body = nullptr;
    return boxes;
}

void SceneLevel::placeBoxes(const std::vector<glm::vec3>& positions, const std::vector<BuildingBox*>& boxes,
                            const glm::vec3& half, double modelHp) {
    cachedBoxMap.clear();
    cachedGroundBoxMap.clear();
    cachedBoxMap.reserve(boxes.size());
    // The grid that draws the standing boxes shares their frame: cell p sits at p - half.
    if (engine::Node* body = tranBuildingBody.get()) {
        if (auto* grid = body->getComponentInChildren<engine::VoxelGridRenderer>(true)) {
            grid->clear();
            grid->node()->setLocalPosition(-half);
            grid->node()->setLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        }
    }
    // The positions are distinct: every box placed is an entry of the map, and each box's
    // share of the hit points is known before the first is placed.
    const size_t count = std::min(positions.size(), boxes.size());
    _totalBoxCount = static_cast<int32_t>(count);
    _buildingUnitHp = count > 0 ? modelHp / static_cast<double>(count) : 0.0;

    // Neighbours come from a dense index over the positions' bounding box when the positions
    // are whole numbers (all the game ships), so that one pass over the boxes places and links
    // them: a pass over thirty thousand boxes costs its cache misses, whatever it does.
    const LinkIndex index = makeLinkIndex(positions, count);
    _placed.assign(boxes.begin(), boxes.begin() + static_cast<std::ptrdiff_t>(count));
    _links.reset(count);
    _groundSlots.clear();
    char name[48];
    for (size_t i = 0; i < count; ++i) {
        const glm::vec3& p = positions[i];
        BuildingBox* b = boxes[i];
        engine::Node* node = b->node();
        const std::string_view wantedName(name, boxName(p, name));
        // A box rebuilt on the voxel it had keeps its name.
        if (node->name() != wantedName) node->setName(std::string(wantedName));
        node->setLocalPosition(p - half);
        b->resetBox();
        b->key = p;
        const auto slot = static_cast<uint32_t>(i);
        b->setLinkSlot(&_links, slot);
        if (!cachedBoxMap.add(p, b)) _links.setInMap(slot, false);
        if (p.y == 0.0f && cachedGroundBoxMap.add(p, b)) _groundSlots.push_back(slot);
        b->placeCell();
        if (index.dense) {
            // Up, down, left, right, forward, back, as linkedBoxesOffset.
            const std::ptrdiff_t cell = index.cellOf(p);
            b->linkedBoxes.clear();
            b->linkedBoxes.reserve(6);
            for (int dir = 0; dir < BuildingLinks::DIRECTIONS; ++dir) {
                const uint32_t other = _linkIndex[static_cast<size_t>(cell + index.steps[static_cast<size_t>(dir)])];
                if (other == BuildingLinks::NONE) continue;
                b->linkedBoxes.push_back(boxes[other]);
                _links.setNeighbour(slot, dir, other);
            }
        }
        b->definePower = _buildingUnitHp;
    }
    if (static_cast<size_t>(cachedBoxMap.size()) != count) {
        // Only a position given twice gets here; the map counts what stands.
        _totalBoxCount = static_cast<int32_t>(cachedBoxMap.size());
        _buildingUnitHp = _totalBoxCount > 0 ? modelHp / _totalBoxCount : 0.0;
        cachedBoxMap.forEach([this](const glm::vec3&, BuildingBox* b) { b->definePower = _buildingUnitHp; });
    }
    if (!index.dense) {
        cachedBoxMap.forEach([this](const glm::vec3& p, BuildingBox* b) {
            b->linkedBoxes.clear();
            for (int dir = 0; dir < BuildingLinks::DIRECTIONS; ++dir) {
                BuildingBox* neighbour = cachedBoxMap.get(p + linkedBoxesOffset[static_cast<size_t>(dir)]);
                if (!neighbour) continue;
                b->linkedBoxes.push_back(neighbour);
                _links.setNeighbour(b->linkSlot(), dir, neighbour->linkSlot());
            }
        });
    }
}

SceneLevel::LinkIndex SceneLevel::makeLinkIndex(const std::vector<glm::vec3>& positions, size_t count) {
    LinkIndex index;
    glm::ivec3 lo(0), hi(0);
    for (size_t i = 0; i < count; ++i) {
        const glm::vec3& p = positions[i];
        if (p != glm::floor(p) || glm::any(glm::greaterThan(glm::abs(p), glm::vec3(1e6f)))) return index;
        const glm::ivec3 c(p);
        lo = i == 0 ? c : glm::min(lo, c);
        hi = i == 0 ? c : glm::max(hi, c);
    }
    // One empty cell all round, so that a neighbour's cell always lies inside the index.
    const glm::i64vec3 dims = glm::i64vec3(hi - lo) + int64_t(3);
    const int64_t cells = dims.x * dims.y * dims.z;
    // A sparse model spread far would make a large index for a few boxes: the map does then.
    if (count == 0 || cells > std::max<int64_t>(16 * static_cast<int64_t>(count), 1 << 20)) return index;
    index.dense = true;
    index.lo = lo;
    index.strideY = dims.x;
    index.strideZ = dims.x * dims.y;
    const auto y = static_cast<std::ptrdiff_t>(index.strideY), z = static_cast<std::ptrdiff_t>(index.strideZ);
    index.steps = {y, -y, -1, 1, z, -z};
    _linkIndex.assign(static_cast<size_t>(cells), BuildingLinks::NONE);
    for (size_t i = 0; i < count; ++i)
        _linkIndex[static_cast<size_t>(index.cellOf(positions[i]))] = static_cast<uint32_t>(i);
    return index;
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
    for (const engine::Handle<engine::Node>& other : _hiddenExtras)
        if (engine::Node* node = other.get()) node->setActive(true);
    _hiddenExtras.clear();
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
