// The building's assembly on the level scene's own body: the box pools and their growth, the
// boxes a build takes, the arrangement of the kinds and the placement with its links.
#include <algorithm>
#include <set>

#include "LevelFixture.h"
#include "engine/time/Random.h"
#include "gameplay/BuildingAssembly.h"

using namespace testing_support;

namespace {

using Kinds = BuildingAssembly::PoolSizes;

int kindOf(const BuildingBox* box) {
    if (dynamic_cast<const BuildingKey*>(box)) return BuildingAssembly::KIND_KEY;
    if (dynamic_cast<const BuildingDiamond*>(box)) return BuildingAssembly::KIND_DIAMOND;
    return BuildingAssembly::KIND_BRICK;
}

} // namespace

class BuildingAssemblyTest : public LevelFixture {
protected:
    // The level scene loaded with levels of a 3 × 3 × 3 block unless given, nothing built yet; no
    // frame has run, so the scene's own growth of the pools has not started and the body holds
    // the three templates only.
    void startLevels(const std::vector<LevelSpec>& levels = {LevelSpec{}}) {
        writeModelRecord("m", solidBlock(3, 3, 3), {3, 3, 3});
        start(content(levels));
        body = level->tranBuildingBody.get();
        ASSERT_EQ(pools(), (Kinds{1, 1, 1}));
    }

    // The boxes under the body by kind, and how many of them are shown.
    Kinds pools(int* shown = nullptr) const {
        Kinds n{};
        if (shown) *shown = 0;
        for (BuildingBox* b : allBoxes()) {
            ++n[static_cast<size_t>(kindOf(b))];
            if (shown) *shown += b->node()->activeSelf();
        }
        return n;
    }

    BuildingAssembly& assembly() { return level->assembly(); }

    engine::Node* body = nullptr;
};

TEST_F(BuildingAssemblyTest, GrowthReachesItsTargetExactlyInSlicesOfTheBudget) {
    struct Case {
        const char* what;
        Kinds target;
        int budget;
    };
    const Case cases[] = {
        {"bricks in slices", {10, 0, 0}, 4},
        {"one kind after the other within one budget", {6, 4, 3}, 5},
        {"a budget larger than what is missing", {12, 2, 2}, 1000},
        {"a smaller target never shrinks a pool", {2, 1, 1}, 4},
        {"a budget of one copy", {14, 3, 1}, 1},
    };
    startLevels();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Kinds before = pools();
        Kinds expected;
        size_t missing = 0;
        for (size_t k = 0; k < expected.size(); ++k) {
            expected[k] = std::max(before[k], c.target[k]);
            missing += expected[k] - before[k];
        }
        int slices = 0;
        for (size_t left = missing; slices < 100; ++slices) {
            const int made = assembly().growPools(*body, c.target, c.budget);
            EXPECT_EQ(made, static_cast<int>(std::min(left, static_cast<size_t>(c.budget))));
            left -= static_cast<size_t>(made);
            if (made == 0) break;
        }
        EXPECT_EQ(slices, static_cast<int>((missing + static_cast<size_t>(c.budget) - 1) / static_cast<size_t>(c.budget)));
        int shown = 0;
        EXPECT_EQ(pools(&shown), expected);
        // Copies wait out of sight, outside the physics world.
        EXPECT_EQ(shown, 0);
    }
}

TEST_F(BuildingAssemblyTest, AKindWhoseLastBoxIsInPlayIsNotCopiedWhileTheOthersGrow) {
    startLevels();
    engine::Node* brick = allBoxes()[0]->node();
    ASSERT_EQ(kindOf(allBoxes()[0]), BuildingAssembly::KIND_BRICK);
    brick->setActive(true);
    EXPECT_EQ(assembly().growPools(*body, Kinds{5, 3, 0}, 100), 2);
    EXPECT_EQ(pools(), (Kinds{1, 3, 1}));
    // Out of play again, it is copied.
    brick->setActive(false);
    EXPECT_EQ(assembly().growPools(*body, Kinds{5, 3, 0}, 100), 4);
    EXPECT_EQ(pools(), (Kinds{5, 3, 1}));
}

TEST_F(BuildingAssemblyTest, TheSceneGrowsItsPoolsToWhatThisLevelAndTheNextBuildPlusASpare) {
    // This level builds 27 bricks; the next one 7 bricks and a key box; no level builds diamonds.
    writeModelRecord("b", solidBlock(2, 2, 2), {2, 2, 2});
    LevelSpec first, next;
    next.model = "b";
    next.type = TYPE_KEY;
    startLevels({first, next});
    EXPECT_EQ(BuildingAssembly::poolTarget(*MrData::GetInstance()), (Kinds{28, 2, 0}));
    // The scene's first frame starts the growth.
    frames(1);
    ASSERT_TRUE(runUntil([&] { return !level->isGrowingPools(); }, 600));
    int shown = 0;
    EXPECT_EQ(pools(&shown), (Kinds{28, 2, 1}));
    EXPECT_EQ(shown, 0);
    // The build finds every box it needs; later frames grow nothing more.
    const size_t boxes = allBoxes().size();
    restart();
    frames(10);
    EXPECT_EQ(allBoxes().size(), boxes);
    EXPECT_EQ(level->totalBoxCount(), 27);
}

TEST_F(BuildingAssemblyTest, EveryBoxTakenIsADistinctBoxOfItsKindAndTheSameOnesServeAgain) {
    struct Case {
        const char* what;
        BuildingAssembly::KindCounts wanted;
    };
    // From one template of each kind: copies; then fewer, more and none of a kind.
    const Case cases[] = {
        {"copies of every kind", {5, 2, 3}},
        {"fewer of each", {3, 1, 0}},
        {"more bricks than ever", {9, 0, 1}},
        {"none at all", {0, 0, 0}},
    };
    startLevels();
    std::array<std::vector<BuildingBox*>, BuildingAssembly::BOX_KINDS> firstOfKind;
    Kinds most{1, 1, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        assembly().takeDownBuilding(*body);
        Kinds taken{};
        const std::vector<BuildingBox*> boxes = assembly().takeBoxes(*body, c.wanted, taken);
        EXPECT_EQ(taken, (Kinds{size_t(c.wanted[0]), size_t(c.wanted[1]), size_t(c.wanted[2])}));
        ASSERT_EQ(boxes.size(), taken[0] + taken[1] + taken[2]);
        std::set<BuildingBox*> distinct(boxes.begin(), boxes.end());
        std::set<engine::Node*> nodes;
        for (BuildingBox* b : boxes) nodes.insert(b->node());
        EXPECT_EQ(distinct.size(), boxes.size()) << "a box handed out twice";
        EXPECT_EQ(nodes.size(), boxes.size()) << "two boxes of one node";
        // Bricks, then key boxes, then diamond boxes, each box under the body.
        for (size_t i = 0; i < boxes.size(); ++i) {
            const int expected = i < taken[0] ? 0 : i < taken[0] + taken[1] ? 1 : 2;
            EXPECT_EQ(kindOf(boxes[i]), expected) << "box " << i;
            EXPECT_EQ(boxes[i]->node()->parent(), body);
        }
        // The pools grow to what was asked for and keep it.
        for (size_t k = 0; k < most.size(); ++k) most[k] = std::max(most[k], taken[k]);
        EXPECT_EQ(pools(), most);
        // The boxes of a kind are the first of their pool: those taken before are taken again.
        std::array<std::vector<BuildingBox*>, BuildingAssembly::BOX_KINDS> ofKind;
        for (BuildingBox* b : boxes) ofKind[static_cast<size_t>(kindOf(b))].push_back(b);
        for (size_t k = 0; k < ofKind.size(); ++k) {
            if (firstOfKind[k].empty()) firstOfKind[k] = ofKind[k];
            const size_t common = std::min(firstOfKind[k].size(), ofKind[k].size());
            EXPECT_TRUE(std::equal(ofKind[k].begin(), ofKind[k].begin() + static_cast<std::ptrdiff_t>(common),
                                   firstOfKind[k].begin()))
                << "kind " << k;
        }
        // Those left over are spare and say so.
        for (BuildingBox* b : allBoxes()) {
            if (distinct.count(b)) continue;
            EXPECT_EQ(b->node()->name(), kindOf(b) == 0   ? "BuildingBrick_"
                                         : kindOf(b) == 1 ? "BuildingKey_"
                                                          : "BuildingDiamond_");
        }
    }
}

TEST_F(BuildingAssemblyTest, TheKindsAreShuffledOverTheVoxelsAndEachKindKeepsItsOwnOrder) {
    startLevels();
    assembly().takeDownBuilding(*body);
    Kinds taken{};
    const std::vector<BuildingBox*> boxes = assembly().takeBoxes(*body, {20, 1, 5}, taken);
    for (uint32_t seed : {3u, 4u, 5u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        engine::Random::seed(seed);
        const std::vector<size_t> placeOf = engine::Random::insertionShuffle(boxes.size());
        engine::Random::seed(seed);
        const std::vector<BuildingBox*> arranged = BuildingAssembly::arrangeKinds(boxes, taken);
        ASSERT_EQ(arranged.size(), boxes.size());
        // The kind of box i lands where inserting the boxes one by one would put box i.
        for (size_t i = 0; i < boxes.size(); ++i) EXPECT_EQ(kindOf(arranged[placeOf[i]]), kindOf(boxes[i])) << i;
        // Every box once, and the boxes of each kind in their own order over the voxels.
        std::vector<BuildingBox*> sorted = arranged;
        std::stable_sort(sorted.begin(), sorted.end(), [](BuildingBox* a, BuildingBox* b) { return kindOf(a) < kindOf(b); });
        EXPECT_EQ(sorted, boxes);
    }
}

TEST_F(BuildingAssemblyTest, PlacementLinksTheSameNeighboursOnWholeAndOnHalfUnitPositions) {
    // An L of boxes around a hole, a column, a box hanging over a gap and one standing alone:
    // whole positions are linked through the grid index, positions half a unit aside through
    // the map.
    const std::vector<glm::vec3> shape = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {0, 2, 0},
                                          {2, 0, 1}, {2, 1, 1}, {5, 0, 5}, {0, 0, 1}, {1, 1, 1}};
    const size_t count = shape.size();
    startLevels();
    std::vector<std::vector<uint32_t>> linksSeen;
    for (float shift : {0.0f, 0.5f}) {
        SCOPED_TRACE("shift " + std::to_string(shift));
        std::vector<glm::vec3> positions = shape;
        for (glm::vec3& p : positions) p.x += shift;
        assembly().takeDownBuilding(*body);
        Kinds taken{};
        const std::vector<BuildingBox*> boxes = assembly().takeBoxes(*body, {static_cast<int>(positions.size()), 0, 0},
                                                                     taken);
        BoxMap standing, ground;
        const BuildingAssembly::Totals totals = assembly().placeBoxes(*body, positions, boxes, glm::vec3(3), 50.0, standing,
                                                                      ground);
        EXPECT_EQ(totals.boxes, static_cast<int32_t>(count));
        EXPECT_DOUBLE_EQ(totals.unitHp, 50.0 / static_cast<double>(count));
        EXPECT_EQ(standing.size(), count);
        const BuildingLinks& links = assembly().links();
        ASSERT_EQ(links.size(), positions.size());
        std::vector<uint32_t> seen;
        std::vector<uint32_t> groundExpected;
        for (uint32_t slot = 0; slot < positions.size(); ++slot) {
            const glm::vec3& p = positions[slot];
            BuildingBox* box = boxes[slot];
            EXPECT_EQ(box->linkSlot(), slot);
            EXPECT_EQ(box->key, p);
            EXPECT_EQ(box->node()->localPosition(), p - glm::vec3(3));
            EXPECT_TRUE(links.inMap(slot));
            EXPECT_EQ(standing.get(p), box);
            EXPECT_DOUBLE_EQ(box->definePower, totals.unitHp);
            if (shift == 0.0f) {
                const glm::ivec3 c(p);
                EXPECT_EQ(box->node()->name(), std::to_string(c.x) + "." + std::to_string(c.y) + "." + std::to_string(c.z));
            }
            if (p.y == 0.0f) groundExpected.push_back(slot);
            EXPECT_EQ(ground.get(p), p.y == 0.0f ? box : nullptr);
            // Each neighbour once per direction, in the order of the offsets, in both forms.
            std::vector<BuildingBox*> listed;
            for (int dir = 0; dir < BuildingLinks::DIRECTIONS; ++dir) {
                const glm::vec3 q = p + BuildingAssembly::linkedBoxesOffset[static_cast<size_t>(dir)];
                const uint32_t other = links.linkedNeighbour(slot, dir);
                BuildingBox* there = standing.get(q);
                EXPECT_EQ(other == BuildingLinks::NONE ? nullptr : boxes[other], there) << slot << " dir " << dir;
                if (there) listed.push_back(there);
                seen.push_back(other);
            }
            EXPECT_EQ(std::vector<BuildingBox*>(box->linkedBoxes.begin(), box->linkedBoxes.end()), listed);
        }
        EXPECT_EQ(assembly().groundSlots(), groundExpected);
        EXPECT_EQ(assembly().placed(), boxes);
        linksSeen.push_back(seen);
    }
    EXPECT_EQ(linksSeen[0], linksSeen[1]);
}
