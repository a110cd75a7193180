// The collapse walk on buildings the level built: what falls is exactly what lost its hold on the
// ground, worked out here the plain way over the standing positions.
#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "LevelFixture.h"
#include "gameplay/BuildingAssembly.h"
#include "gameplay/CollapseWalk.h"

using namespace testing_support;

namespace {

using Position = std::array<int, 3>;

Position at(const glm::vec3& p) { return {static_cast<int>(p.x), static_cast<int>(p.y), static_cast<int>(p.z)}; }

// The standing positions that fall: every one outside the face-connected parts that hold a
// ground position (y 0) and have at least minCount positions.
std::set<Position> fallingOf(const std::set<Position>& standing, int minCount) {
    std::set<Position> kept, seen;
    for (const Position& start : standing) {
        if (start[1] != 0 || seen.count(start)) continue;
        std::vector<Position> part{start}, stack{start};
        seen.insert(start);
        while (!stack.empty()) {
            const Position p = stack.back();
            stack.pop_back();
            for (const glm::vec3& d : BuildingAssembly::linkedBoxesOffset) {
                const Position q{p[0] + static_cast<int>(d.x), p[1] + static_cast<int>(d.y), p[2] + static_cast<int>(d.z)};
                if (!standing.count(q) || !seen.insert(q).second) continue;
                part.push_back(q);
                stack.push_back(q);
            }
        }
        if (static_cast<int>(part.size()) >= minCount) kept.insert(part.begin(), part.end());
    }
    std::set<Position> falling;
    for (const Position& p : standing)
        if (!kept.count(p)) falling.insert(p);
    return falling;
}

} // namespace

class CollapseWalkTest : public LevelFixture {
protected:
    // A level of the voxels, with minCount.
    LevelSpec levelOf(const std::string& model, const std::vector<glm::vec3>& voxels, const glm::vec3& size, int minCount) {
        writeModelRecord(model, voxels, size);
        LevelSpec spec;
        spec.model = model;
        spec.minCount = minCount;
        spec.hp = static_cast<double>(voxels.size());
        return spec;
    }

    std::set<Position> standing() const {
        std::set<Position> s;
        level->cachedBoxMap.forEach([&](const glm::vec3& p, BuildingBox*) { s.insert(at(p)); });
        return s;
    }

    // Runs a walk of its own over the level's building; what falls breaks as the controller
    // breaks it. The positions that fell, in the order they fell.
    std::vector<Position> walk(CollapseWalk& walker, int minCount) {
        BuildingAssembly& building = level->assembly();
        std::vector<Position> fell;
        walker.run(building.links(), building.placed(), building.groundSlots(), minCount, [&](uint32_t slot) {
            BuildingBox* box = building.placed()[slot];
            fell.push_back(at(box->key));
            EXPECT_TRUE(box->isStanding()) << "a box that fell already falls again";
            EXPECT_TRUE(box->breakBox());
            EXPECT_FALSE(building.links().inMap(slot));
        });
        return fell;
    }
};

TEST_F(CollapseWalkTest, WhatFallsIsExactlyWhatLostItsHoldOnTheGround) {
    // Random lumps of a 7 × 6 × 7 grid, with random boxes broken out of them first.
    struct Case {
        float fill;
        int minCount;
        int cuts;
    };
    const Case cases[] = {
        {0.55f, 1, 20}, {0.45f, 4, 30}, {0.65f, 12, 40}, {0.35f, 1, 10}, {0.5f, 30, 25}, {0.75f, 6, 60},
    };
    std::vector<LevelSpec> levels;
    std::mt19937 random(77);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (const Case& c : cases) {
        std::vector<glm::vec3> voxels;
        for (int y = 0; y < 6; ++y)
            for (int z = 0; z < 7; ++z)
                for (int x = 0; x < 7; ++x)
                    if (unit(random) < c.fill) voxels.emplace_back(x, y, z);
        // Build order is not grid order.
        std::shuffle(voxels.begin(), voxels.end(), random);
        levels.push_back(levelOf("m" + std::to_string(levels.size()), voxels, {7, 6, 7}, c.minCount));
    }
    start(content(levels));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("case " + std::to_string(i));
        MrData::GetInstance()->setCurrLevelIndex(static_cast<int32_t>(i));
        restart();
        ASSERT_EQ(level->baseBuildingCount, c.minCount);
        for (int cut = 0; cut < c.cuts; ++cut) {
            const std::vector<BuildingBox*> left = level->cachedBoxMap.values();
            if (left.empty()) break;
            ASSERT_TRUE(left[random() % left.size()]->breakBox());
        }
        const std::set<Position> expected = fallingOf(standing(), c.minCount);
        CollapseWalk walker;
        const std::vector<Position> fell = walk(walker, c.minCount);
        EXPECT_EQ(std::set<Position>(fell.begin(), fell.end()), expected);
        EXPECT_EQ(fell.size(), expected.size()) << "a box fell twice";
        // What stands now holds: a second walk takes nothing.
        EXPECT_TRUE(walk(walker, c.minCount).empty());
    }
}

TEST_F(CollapseWalkTest, ABridgeHoldsOnEitherPillarAndFallsWithBoth) {
    // Two pillars three high with a deck over them and a balcony on the deck's far side.
    std::vector<glm::vec3> voxels;
    for (int y = 0; y < 3; ++y) {
        voxels.emplace_back(0, y, 0);
        voxels.emplace_back(6, y, 0);
    }
    for (int x = 0; x <= 6; ++x) voxels.emplace_back(x, 3, 0);
    voxels.emplace_back(3, 3, 1);
    start(content({levelOf("m", voxels, {7, 4, 2}, 1)}));
    restart();
    CollapseWalk walker;
    // Whole, and with one pillar cut: all of it holds, the pillar's top hanging from the deck.
    EXPECT_TRUE(walk(walker, 1).empty());
    ASSERT_TRUE(boxAt({0, 1, 0})->breakBox());
    EXPECT_TRUE(walk(walker, 1).empty());
    EXPECT_NE(boxAt({0, 2, 0}), nullptr);
    // The second pillar cut: what hangs from the deck comes down with it, in build order; the
    // stubs stay.
    ASSERT_TRUE(boxAt({6, 2, 0})->breakBox());
    std::vector<Position> deck{{0, 2, 0}};
    for (int x = 0; x <= 6; ++x) deck.push_back({x, 3, 0});
    deck.push_back({3, 3, 1});
    EXPECT_EQ(walk(walker, 1), deck);
    EXPECT_EQ(standing(), (std::set<Position>{{0, 0, 0}, {6, 0, 0}, {6, 1, 0}}));
    // A threshold above what is left brings the stubs down too.
    EXPECT_EQ(walk(walker, 3).size(), 3u);
    EXPECT_EQ(level->currBoxCount(), 0);
}
