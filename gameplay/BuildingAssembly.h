// BuildingAssembly: puts a level's building together out of the boxes under the building body.
// The body's boxes are pooled by kind (bricks, key boxes, diamond boxes) and reused from level
// to level; a pool that is too small is topped up with copies of its last box, by the build that
// needs them at once or beforehand a slice a frame (growFor, while the screens cover the scene).
// A build takes down the last building, takes the boxes of each kind, gives the kinds their
// voxels at random, puts every box on its voxel, enters it into the level's maps and links it to
// its face neighbours: in the boxes' own lists and in the compact links the collapse walk reads.
//
// Owned by the level controller (SceneLevel), which keeps the maps of standing boxes and the
// totals; the boxes are children of the body, reused and never destroyed here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Handle.h"
#include "gameplay/BuildingLinks.h"

namespace engine {
class Node;
} // namespace engine

class BoxMap;
class BuildingBox;
class MrData;
class ProtoLevel;
struct ProtoModel;

class BuildingAssembly {
public:
    // Box kinds in the order the build takes them: bricks, key boxes, diamond boxes.
    static constexpr int KIND_BRICK = 0;
    static constexpr int KIND_KEY = 1;
    static constexpr int KIND_DIAMOND = 2;
    static constexpr int BOX_KINDS = 3;
    using KindCounts = std::array<int, BOX_KINDS>;
    using PoolSizes = std::array<size_t, BOX_KINDS>;

    // Grid offsets of the six face neighbours, in BuildingLinks' direction order: up, down,
    // left, right, forward, back.
    static const std::array<glm::vec3, 6> linkedBoxesOffset;

    // The model's distinct positions in first-seen order.
    static std::vector<glm::vec3> modelPositions(const ProtoModel& model);
    // The boxes of each kind a level of `boxes` voxels builds (keyBoxes: the key boxes a key
    // level holds); none for no level.
    static KindCounts boxesWanted(const ProtoLevel* level, int boxes, int keyBoxes);

    // --- pools ------------------------------------------------------------------------------
    // Hides every box of the body, loose ones first, and the body's other children (the grid,
    // the win effect), which showExtras shows again. No box belongs to a building afterwards.
    void takeDownBuilding(engine::Node& body);
    // Shows again the body's other children that takeDownBuilding hid.
    void showExtras();
    // The first wanted[kind] boxes of every kind in child order, bricks first, then key boxes,
    // then diamond boxes; copies of a kind's last box when there are too few (none of a kind
    // the body holds no box of). Renames the boxes left over as spare. taken: how many of each
    // kind it found or made.
    std::vector<BuildingBox*> takeBoxes(engine::Node& body, const KindCounts& wanted, PoolSizes& taken);
    // The boxes of takeBoxes (taken of each kind, in kind order) arranged on the voxels: which
    // kind stands on each voxel is shuffled (engine::Random::insertionShuffle: a key box lands
    // on a random voxel), while the boxes of a kind keep their own order over the voxels of
    // their kind, so that boxes standing side by side lie side by side in memory too.
    static std::vector<BuildingBox*> arrangeKinds(const std::vector<BuildingBox*>& boxes, const PoolSizes& taken);

    // --- growth -----------------------------------------------------------------------------
    // What the pools grow towards: for every kind, the most that the current level of data or
    // the one after it (as a won level leads to it) builds, with a key box for a key level, plus
    // one hidden spare to copy later; 0 for a kind neither builds.
    static PoolSizes poolTarget(MrData& data);
    // Adds copies of each kind's last box to its pool until it holds target[kind] or budget
    // copies are made; the number made. A kind whose last box is in play is not copied (the copy
    // would stand in the world where it stands). Pools never shrink.
    int growPools(engine::Node& body, const PoolSizes& target, int budget);
    // One frame's slice of growth towards poolTarget(data), at most budget copies; once a slice
    // leaves budget over, the pools count as full until data's current level changes.
    void growFor(engine::Node& body, MrData& data, int budget);
    // Until growFor has found the pools full for the current level, they count as short.
    bool poolsShort() const { return _poolsShort; }

    // --- placement --------------------------------------------------------------------------
    struct Totals {
        // Boxes standing, one per distinct position.
        int32_t boxes = 0;
        // modelHp shared out over them; 0 for none.
        double unitHp = 0;
    };
    // Puts boxes[i] on positions[i] (centred on half) under body, resets it, enters it into
    // standing (and into ground at grid y 0), gives it its face neighbours and its share of
    // modelHp. Maps and the body's grid are cleared first. Surplus positions or boxes stay out.
    Totals placeBoxes(engine::Node& body, const std::vector<glm::vec3>& positions, const std::vector<BuildingBox*>& boxes,
                      const glm::vec3& half, double modelHp, BoxMap& standing, BoxMap& ground);

    // The building of the last placeBoxes: its boxes by slot (box i stands on the i-th
    // position), their links, and the slots of its ground boxes in build order.
    BuildingLinks& links() { return _links; }
    const BuildingLinks& links() const { return _links; }
    const std::vector<BuildingBox*>& placed() const { return _placed; }
    const std::vector<uint32_t>& groundSlots() const { return _groundSlots; }

private:
    // The body's children sorted by box kind, each kind in child order, as last seen; the
    // build checks it against the body's children and looks again when they differ. Scanning
    // thirty thousand children for their components is most of what taking the boxes costs.
    struct BoxPools {
        const engine::Node* body = nullptr;
        std::vector<const engine::Node*> children;
        std::array<std::vector<BuildingBox*>, BOX_KINDS> kinds;
        // Children that are no box (the grid, the win effect).
        std::vector<engine::Node*> others;
    };
    // Where placeBoxes finds a box's neighbours: _linkIndex over the positions' bounding box,
    // one empty cell all round.
    struct LinkIndex {
        bool dense = false;
        glm::ivec3 lo{0};
        int64_t strideY = 0;
        int64_t strideZ = 0;
        std::array<std::ptrdiff_t, 6> steps{};
        std::ptrdiff_t cellOf(const glm::vec3& p) const {
            const glm::i64vec3 c = glm::i64vec3(glm::ivec3(p) - lo) + int64_t(1);
            return static_cast<std::ptrdiff_t>(c.z * strideZ + c.y * strideY + c.x);
        }
    };

    bool poolsMatch(const engine::Node& body) const;
    void scanPools(engine::Node& body);
    // takeBoxes for one kind T, appending to out.
    template <class T>
    void takeKind(engine::Node& body, int kind, int count, std::vector<BuildingBox*>& out);
    // Adds copies of the kind's last box to its pool until it holds count or budget copies are
    // made, appending them to out when given; the number made. With onlyHidden, a last box in
    // play is not copied.
    template <class T>
    int copyBoxes(engine::Node& body, int kind, size_t count, int budget, bool onlyHidden, std::vector<BuildingBox*>* out);
    // Fills _linkIndex with the slots of the first count positions; not dense when the
    // positions are not whole numbers or spread too far.
    LinkIndex makeLinkIndex(const std::vector<glm::vec3>& positions, size_t count);

    BoxPools _pools;
    // The body's other children the build hid; the reveal shows them again.
    std::vector<engine::Handle<engine::Node>> _hiddenExtras;
    // Work space of placeBoxes, kept between builds: the slot on each cell of the index.
    std::vector<uint32_t> _linkIndex;
    std::vector<BuildingBox*> _placed;
    BuildingLinks _links;
    std::vector<uint32_t> _groundSlots;
    bool _poolsShort = true;
    // The level index the pools were last found full for (-1: none).
    int32_t _poolsGrownFor = -1;
};
