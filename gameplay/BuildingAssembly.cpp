#include "gameplay/BuildingAssembly.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "core/TypeName.h"
#include "data/LevelMapExtension.h"
#include "data/MrData.h"
#include "engine/render/VoxelGridRenderer.h"
#include "engine/scene/Node.h"
#include "engine/text/NumberChars.h"
#include "engine/time/Random.h"
#include "gameplay/BoxMap.h"
#include "gameplay/BuildingBox.h"

namespace {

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

// The name a box that is not used goes by: "{kind}_".
template <class T>
const std::string& spareName() {
    static const std::string name = typeNameOf<T>() + "_";
    return name;
}

} // namespace

const std::array<glm::vec3, 6> BuildingAssembly::linkedBoxesOffset = {
    glm::vec3(0, 1, 0), glm::vec3(0, -1, 0), glm::vec3(-1, 0, 0),
    glm::vec3(1, 0, 0), glm::vec3(0, 0, 1),  glm::vec3(0, 0, -1),
};

auto BuildingAssembly::boxesWanted(const ProtoLevel* level, int n, int k) -> KindCounts {
    KindCounts wanted{};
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

std::vector<glm::vec3> BuildingAssembly::modelPositions(const ProtoModel& model) {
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

// --- pools -----------------------------------------------------------------------------------

bool BuildingAssembly::poolsMatch(const engine::Node& body) const {
    if (_pools.body != &body || _pools.children.size() != body.childCount()) return false;
    for (size_t i = 0; i < _pools.children.size(); ++i)
        if (_pools.children[i] != body.child(i)) return false;
    return true;
}

void BuildingAssembly::scanPools(engine::Node& body) {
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

void BuildingAssembly::takeDownBuilding(engine::Node& body) {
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

void BuildingAssembly::showExtras() {
    for (const engine::Handle<engine::Node>& other : _hiddenExtras)
        if (engine::Node* node = other.get()) node->setActive(true);
    _hiddenExtras.clear();
}

template <class T>
void BuildingAssembly::takeKind(engine::Node& body, int kind, int count, std::vector<BuildingBox*>& out) {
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
int BuildingAssembly::copyBoxes(engine::Node& body, int kind, size_t count, int budget, bool onlyHidden,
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

std::vector<BuildingBox*> BuildingAssembly::takeBoxes(engine::Node& body, const KindCounts& wanted, PoolSizes& taken) {
    std::vector<BuildingBox*> boxes;
    boxes.reserve(static_cast<size_t>(std::max(wanted[KIND_BRICK], 0)) + static_cast<size_t>(std::max(wanted[KIND_KEY], 0)) +
                  static_cast<size_t>(std::max(wanted[KIND_DIAMOND], 0)));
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

std::vector<BuildingBox*> BuildingAssembly::arrangeKinds(const std::vector<BuildingBox*>& boxes, const PoolSizes& taken) {
    std::vector<BuildingBox*> arranged(boxes.size());
    const std::vector<size_t> placeOf = engine::Random::insertionShuffle(boxes.size());
    // boxes holds the bricks, then the key boxes, then the diamond boxes.
    const size_t keysFrom = taken[KIND_BRICK];
    const size_t diamondsFrom = keysFrom + taken[KIND_KEY];
    std::vector<uint8_t> kindAt(boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i)
        kindAt[placeOf[i]] = static_cast<uint8_t>(i < keysFrom ? KIND_BRICK : i < diamondsFrom ? KIND_KEY : KIND_DIAMOND);
    std::array<size_t, BOX_KINDS> next = {0, keysFrom, diamondsFrom};
    for (size_t v = 0; v < boxes.size(); ++v) arranged[v] = boxes[next[kindAt[v]]++];
    return arranged;
}

// --- growth ----------------------------------------------------------------------------------

auto BuildingAssembly::poolTarget(MrData& data) -> PoolSizes {
    PoolSizes target{};
    const std::vector<const ProtoLevel*>& levels = data.levelInfoList();
    if (levels.empty()) return target;
    const int32_t current = data.currLevelIndex();
    const int count = static_cast<int>(levels.size());
    for (int step = 0; step < 2; ++step) {
        const ProtoLevel* level = levels[static_cast<size_t>((current + step) % count)];
        const ProtoModel* model = level ? data.modelInfoMap().find(level->modelname()) : nullptr;
        const int voxels = model ? static_cast<int>(model->Blocks.size() / 3) : 0;
        const KindCounts wanted = boxesWanted(level, voxels, 1);
        for (size_t kind = 0; kind < BOX_KINDS; ++kind)
            if (wanted[kind] > 0) target[kind] = std::max(target[kind], static_cast<size_t>(wanted[kind]) + 1);
    }
    return target;
}

int BuildingAssembly::growPools(engine::Node& body, const PoolSizes& target, int budget) {
    if (!poolsMatch(body)) scanPools(body);
    int made = 0;
    made += copyBoxes<BuildingBrick>(body, KIND_BRICK, target[KIND_BRICK], budget - made, true, nullptr);
    made += copyBoxes<BuildingKey>(body, KIND_KEY, target[KIND_KEY], budget - made, true, nullptr);
    made += copyBoxes<BuildingDiamond>(body, KIND_DIAMOND, target[KIND_DIAMOND], budget - made, true, nullptr);
    if (!poolsMatch(body)) _pools.body = nullptr;
    return made;
}

void BuildingAssembly::growFor(engine::Node& body, MrData& data, int budget) {
    // Pools never shrink: once they hold what this level and the next want, they do until the
    // level changes.
    const int32_t current = data.currLevelIndex();
    if (current == _poolsGrownFor) return;
    const int made = growPools(body, poolTarget(data), budget);
    // Short while a slice was used up; a kind that cannot grow (none hidden to copy) is left to
    // the build.
    _poolsShort = made >= budget;
    _poolsGrownFor = _poolsShort ? -1 : current;
}

// --- placement -------------------------------------------------------------------------------

auto BuildingAssembly::placeBoxes(engine::Node& body, const std::vector<glm::vec3>& positions,
                                  const std::vector<BuildingBox*>& boxes, const glm::vec3& half, double modelHp,
                                  BoxMap& standing, BoxMap& ground) -> Totals {
    standing.clear();
    ground.clear();
    standing.reserve(boxes.size());
    // The grid that draws the standing boxes shares their frame: cell p sits at p - half.
    if (auto* grid = body.getComponentInChildren<engine::VoxelGridRenderer>(true)) {
        grid->clear();
        grid->node()->setLocalPosition(-half);
        grid->node()->setLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    }
    // The positions are distinct: every box placed is an entry of the map, and each box's
    // share of the hit points is known before the first is placed.
    const size_t count = std::min(positions.size(), boxes.size());
    Totals totals;
    totals.boxes = static_cast<int32_t>(count);
    totals.unitHp = count > 0 ? modelHp / static_cast<double>(count) : 0.0;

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
        if (!standing.add(p, b)) _links.setInMap(slot, false);
        if (p.y == 0.0f && ground.add(p, b)) _groundSlots.push_back(slot);
        b->placeCell();
        if (index.dense) {
            // Up, down, left, right, forward, back, as linkedBoxesOffset.
            const std::ptrdiff_t cell = index.cellOf(p);
            b->linkedBoxes.clear();
            for (int dir = 0; dir < BuildingLinks::DIRECTIONS; ++dir) {
                const uint32_t other = _linkIndex[static_cast<size_t>(cell + index.steps[static_cast<size_t>(dir)])];
                if (other == BuildingLinks::NONE) continue;
                b->linkedBoxes.push_back(boxes[other]);
                _links.setNeighbour(slot, dir, other);
            }
        }
        b->definePower = totals.unitHp;
    }
    if (static_cast<size_t>(standing.size()) != count) {
        // Only a position given twice gets here; the map counts what stands.
        totals.boxes = static_cast<int32_t>(standing.size());
        totals.unitHp = totals.boxes > 0 ? modelHp / totals.boxes : 0.0;
        standing.forEach([&totals](const glm::vec3&, BuildingBox* b) { b->definePower = totals.unitHp; });
    }
    if (!index.dense) {
        standing.forEach([this, &standing](const glm::vec3& p, BuildingBox* b) {
            b->linkedBoxes.clear();
            for (int dir = 0; dir < BuildingLinks::DIRECTIONS; ++dir) {
                BuildingBox* neighbour = standing.get(p + linkedBoxesOffset[static_cast<size_t>(dir)]);
                if (!neighbour) continue;
                b->linkedBoxes.push_back(neighbour);
                _links.setNeighbour(b->linkSlot(), dir, neighbour->linkSlot());
            }
        });
    }
    return totals;
}

auto BuildingAssembly::makeLinkIndex(const std::vector<glm::vec3>& positions, size_t count) -> LinkIndex {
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
