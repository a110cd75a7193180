// The level build: box kinds, positions, maps, links, base and hanging point, the reveal.
#include <cmath>
#include <map>
#include <set>

#include "LevelFixture.h"
#include "engine/app/Screen.h"
#include "engine/render/VoxelGridRenderer.h"
#include "gameplay/HammerChain.h"

using namespace testing_support;

namespace {

// Checks what a level holds once it has been built from its configuration and a model record: the
// boxes and their kinds, their places and links, the base, the hammer's hanging point and who
// draws each box. A test writes its model records, passes level specs to start(), which loads the
// data and the scene, and then calls restart() to build. The level index and the key flag are set
// before restart(), so that the build sees them. Several tests restart more than once, because
// boxes and maps from an earlier build must not leak into the next.
struct KindCount {
    int bricks = 0;
    int keys = 0;
    int diamonds = 0;
};

KindCount countKinds(const BoxMap& map) {
    KindCount c;
    map.forEach([&](const glm::vec3&, BuildingBox* b) {
        if (dynamic_cast<BuildingKey*>(b))
            ++c.keys;
        else if (dynamic_cast<BuildingDiamond*>(b))
            ++c.diamonds;
        else if (dynamic_cast<BuildingBrick*>(b))
            ++c.bricks;
    });
    return c;
}

} // namespace

class LevelBuildTest : public LevelFixture {};

TEST_F(LevelBuildTest, BoxKindsFollowTheLevelTypeAndTheKeyFlag) {
    struct Case {
        const char* what;
        int32_t type;
        bool keyCollected;
        KindCount expected;
    };
    const Case cases[] = {
        {"ordinary level", TYPE_DEFAULT, false, {27, 0, 0}},
        {"key level with its key still hidden", TYPE_KEY, false, {26, 1, 0}},
        {"key level whose key was found", TYPE_KEY, true, {27, 0, 0}},
        {"diamond level", TYPE_DIAMOND, false, {0, 0, 27}},
        // A level of an unknown type is left out at load (MrDataLoadTest).
    };
    writeModelRecord("m", solidBlock(3, 3, 3), {3, 3, 3});
    std::vector<LevelSpec> specs;
    for (const Case& c : cases) {
        LevelSpec spec;
        spec.type = c.type;
        specs.push_back(spec);
    }
    start(content(specs));
    MrData* data = MrData::GetInstance();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        data->setCurrLevelIndex(static_cast<int32_t>(i));
        data->setCurrKeyReward(!cases[i].keyCollected);
        restart();
        const KindCount got = countKinds(level->cachedBoxMap);
        EXPECT_EQ(got.bricks, cases[i].expected.bricks);
        EXPECT_EQ(got.keys, cases[i].expected.keys);
        EXPECT_EQ(got.diamonds, cases[i].expected.diamonds);
        EXPECT_EQ(level->totalBoxCount(), got.bricks + got.keys + got.diamonds);
        // Boxes of an earlier level that this one does not use are hidden.
        int shown = 0;
        for (BuildingBox* b : allBoxes()) shown += b->node()->activeInHierarchy();
        EXPECT_EQ(shown, level->totalBoxCount());
    }
}

TEST_F(LevelBuildTest, RepeatedAndTrailingValuesGiveOneBoxPerDistinctPosition) {
    // (0,0,0) twice, (1,0,0), (1,1,0), then two stray values.
    writeModelText("m", R"({"Blocks": [0,0,0, 1,0,0, 0,0,0, 1,1,0, 5,5], "Size": {"x": 2, "y": 2, "z": 1}})");
    LevelSpec spec;
    spec.hp = 90;
    start(content({spec}));
    restart();
    EXPECT_EQ(level->totalBoxCount(), 3);
    EXPECT_DOUBLE_EQ(level->buildingUnitHp(), 30.0);
    for (glm::vec3 p : {glm::vec3(0, 0, 0), glm::vec3(1, 0, 0), glm::vec3(1, 1, 0)}) {
        BuildingBox* box = boxAt(p);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->key, p);
        EXPECT_DOUBLE_EQ(box->definePower, 30.0);
        // Named after its grid position and placed at it, centred on the model's size.
        EXPECT_EQ(box->node()->name(),
                  std::to_string(int(p.x)) + "." + std::to_string(int(p.y)) + "." + std::to_string(int(p.z)));
        EXPECT_EQ(box->node()->localPosition(), p - glm::vec3(1.0f, 1.0f, 0.5f));
        EXPECT_TRUE(box->isStanding());
        EXPECT_TRUE(box->rigidbody()->isKinematic());
        EXPECT_TRUE(box->collider()->isTrigger());
    }
    EXPECT_EQ(level->currHammerCount, spec.hammerCount);
}

// The ground map depends on the absolute grid height, not on the lowest layer of the model. The
// second model starts at y = 1, so none of its boxes counts as grounded.
TEST_F(LevelBuildTest, OnlyBoxesAtGridHeightZeroStandOnTheGround) {
    writeModelRecord("ground", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 2, 0}}, {2, 3, 1});
    writeModelRecord("floating", {{0, 1, 0}, {0, 2, 0}}, {1, 3, 1});
    LevelSpec a, b;
    a.model = "ground";
    b.model = "floating";
    start(content({a, b}));
    restart();
    EXPECT_EQ(level->cachedGroundBoxMap.size(), 2u);
    level->cachedGroundBoxMap.forEach([](const glm::vec3& p, BuildingBox*) { EXPECT_EQ(p.y, 0.0f); });
    MrData::GetInstance()->setCurrLevelIndex(1);
    restart();
    EXPECT_EQ(level->totalBoxCount(), 2);
    // The first level left two entries here, so this also shows that a rebuild clears the ground
    // map.
    EXPECT_TRUE(level->cachedGroundBoxMap.empty());
}

TEST_F(LevelBuildTest, NeighboursAreLinkedUpDownLeftRightForwardBack) {
    writeModelRecord("m", solidBlock(3, 3, 3), {3, 3, 3});
    start(content({LevelSpec{}}));
    restart();
    BuildingBox* centre = boxAt({1, 1, 1});
    ASSERT_NE(centre, nullptr);
    // The order of linkedBoxes is part of what is checked: y + 1, y - 1, x - 1, x + 1, z + 1, z -
    // 1.
    const glm::vec3 order[] = {{1, 2, 1}, {1, 0, 1}, {0, 1, 1}, {2, 1, 1}, {1, 1, 2}, {1, 1, 0}};
    ASSERT_EQ(centre->linkedBoxes.size(), 6u);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(centre->linkedBoxes[i], boxAt(order[i])) << "neighbour " << i;
    // A corner has three: up, right, forward.
    BuildingBox* corner = boxAt({0, 0, 0});
    // Missing neighbours are skipped and leave no null entries, so an index stands for a direction
    // only when all six neighbours exist. Here index 1 is the right neighbour, while in the centre
    // box it is the lower one.
    ASSERT_EQ(corner->linkedBoxes.size(), 3u);
    EXPECT_EQ(corner->linkedBoxes[0], boxAt({0, 1, 0}));
    EXPECT_EQ(corner->linkedBoxes[1], boxAt({1, 0, 0}));
    EXPECT_EQ(corner->linkedBoxes[2], boxAt({0, 0, 1}));
}

TEST_F(LevelBuildTest, ATenCubeGetsItsBaseWidthAndHangingPoint) {
    writeModelRecord("m", solidBlock(10, 10, 10), {10, 10, 10});
    start(content({LevelSpec{}}));
    restart();
    const glm::vec3 baseScale = level->tranBuildingBase->localScale();
    // The base is as wide as the diagonal of the footprint plus 2: the square root of 10² + 10² is
    // about 14.14, which gives 16.14.
    EXPECT_NEAR(baseScale.x, std::sqrt(200.0f) + 2.0f, 1e-4f);
    EXPECT_NEAR(baseScale.z, std::sqrt(200.0f) + 2.0f, 1e-4f);
    EXPECT_FLOAT_EQ(baseScale.y, 1.0f);
    const glm::vec3 base = level->tranBuildingBase->position();
    EXPECT_NEAR(level->hammerHangPos.y - base.y, 40.0f, 1e-4f);
    EXPECT_NEAR(level->hammerHangPos.z - base.z, -5.0f, 1e-4f);
    EXPECT_NEAR(level->hammerHangPos.x - base.x, 0.0f, 1e-4f);
    // The body stands bodyHeight / 2 above the base: its lowest boxes rest on the base's top.
    EXPECT_NEAR(level->tranBuildingBody->position().y - base.y, 5.5f, 1e-4f);
    // The body is 10 + 1 = 11 high and its centre stands 5.5 above the base. A box of grid height
    // 0 lies 10 / 2 = 5 below that centre, which leaves 0.5, half a box.
    EXPECT_NEAR(boxAt({0, 0, 0})->node()->position().y, base.y + 0.5f, 1e-4f);
    // Until the first launch the hammer waits far out of sight.
    EXPECT_NEAR(hammer->hang->position().y, 10000.0f, 1e-2f);
}

// The offsets and the turn are set on the map before start(), because start() writes the map out
// and loads the game data from it.
TEST_F(LevelBuildTest, TheLevelOffsetAndTurnPlaceTheBody) {
    writeModelRecord("m", solidBlock(2, 2, 2), {2, 2, 2});
    LevelMap map = content({LevelSpec{}});
    map.mutable_levels(0)->set_offsetx(3);
    map.mutable_levels(0)->set_offsety(1);
    map.mutable_levels(0)->set_offsetz(-2);
    map.mutable_levels(0)->set_rotationy(90);
    start(map);
    restart();
    const glm::vec3 d = level->tranBuildingBody->position() - level->tranBuildingBase->position();
    EXPECT_NEAR(d.x, 3.0f, 1e-5f);
    // The vertical offset of 1 is added to half the body height, (2 + 1) / 2 = 1.5. The x and z
    // offsets arrive unchanged, so the quarter turn does not rotate them.
    EXPECT_NEAR(d.y, 1.0f + 1.5f, 1e-5f);
    EXPECT_NEAR(d.z, -2.0f, 1e-5f);
    // A quarter turn about y: the body's forward is world +x.
    const glm::vec3 forward = level->tranBuildingBody->forward();
    EXPECT_NEAR(forward.x, 1.0f, 1e-5f);
    EXPECT_NEAR(forward.z, 0.0f, 1e-5f);
}

// Every restart has to give 4³ = 64 boxes and 640 / 64 = 10 hit points per box. Totals carried
// over from the previous build would show up in the second round.
TEST_F(LevelBuildTest, RestartingTwiceKeepsTheTotalsAndDrawsTheKeyPlaceAfresh) {
    writeModelRecord("m", solidBlock(4, 4, 4), {4, 4, 4});
    LevelSpec spec;
    spec.type = TYPE_KEY;
    spec.hp = 640;
    start(content({spec}));
    std::set<std::vector<float>> keyPlaces;
    for (int i = 0; i < 6; ++i) {
        restart();
        EXPECT_EQ(level->totalBoxCount(), 64);
        EXPECT_DOUBLE_EQ(level->buildingUnitHp(), 10.0);
        int keys = 0;
        level->cachedBoxMap.forEach([&](const glm::vec3& p, BuildingBox* b) {
            if (dynamic_cast<BuildingKey*>(b)) {
                ++keys;
                keyPlaces.insert({p.x, p.y, p.z});
            }
        });
        EXPECT_EQ(keys, 1);
    }
    // The set holds distinct places, so more than one entry means that the key moved at least
    // once. If all 64 voxels were equally likely, six equal draws would come up about once in 64⁵,
    // roughly a billion runs.
    EXPECT_GT(keyPlaces.size(), 1u) << "six builds put the key on the same voxel";
}

TEST_F(LevelBuildTest, ARestartTakesTheBoxesOfTheLastSwingBack) {
    writeModelRecord("m", solidBlock(3, 3, 3), {3, 3, 3});
    start(content({LevelSpec{}}));
    restart();
    BuildingBox* box = boxAt({1, 2, 1});
    ASSERT_TRUE(box->breakBox());
    // These frames give the broken box time to move and turn before the restart has to put it
    // back.
    frames(20);
    EXPECT_TRUE(box->isLoose());
    restart();
    EXPECT_EQ(level->totalBoxCount(), 27);
    level->cachedBoxMap.forEach([](const glm::vec3&, BuildingBox* b) {
        EXPECT_TRUE(b->isStanding());
        EXPECT_TRUE(b->rigidbody()->isKinematic());
        // The first argument of the quaternion is w, so this is the identity: no tilt from the
        // fall may remain.
        EXPECT_EQ(b->node()->localRotation(), glm::quat(1, 0, 0, 0));
    });
}

TEST_F(LevelBuildTest, BoxesAreReusedAcrossLevelsAndTheSpareOnesHiddenUnderASpareName) {
    writeModelRecord("big", solidBlock(3, 3, 3), {3, 3, 3});
    writeModelRecord("small", solidBlock(2, 2, 2), {2, 2, 2});
    LevelSpec big, small;
    big.model = "big";
    small.model = "small";
    start(content({big, small}));
    restart();
    // Half the building in rubble, then the next, smaller level.
    for (BuildingBox* b : level->cachedBoxMap.values()) {
        if (b->key.y > 0.0f) {
            ASSERT_TRUE(b->breakBox());
        }
    }
    frames(30);
    const size_t made = allBoxes().size();
    MrData::GetInstance()->setCurrLevelIndex(1);
    restart();
    auto* grid = level->tranBuildingBody->getComponentInChildren<engine::VoxelGridRenderer>(true);
    ASSERT_NE(grid, nullptr);
    int shown = 0, spare = 0;
    for (BuildingBox* b : allBoxes()) {
        if (b->node()->activeInHierarchy()) {
            ++shown;
            EXPECT_TRUE(b->isStanding());
            EXPECT_TRUE(b->rigidbody()->isKinematic());
            EXPECT_TRUE(b->collider()->isTrigger());
            EXPECT_EQ(b->collider()->layer(), engine::PhysicsLayer::StandingBox);
            EXPECT_FALSE(b->renderer()->enabled());
            EXPECT_TRUE(grid->isCellVisible(glm::ivec3(b->key)));
        } else {
            // Spare boxes go by their kind's name; the key and diamond templates are spare too.
            const char* name = dynamic_cast<BuildingKey*>(b)       ? "BuildingKey_"
                               : dynamic_cast<BuildingDiamond*>(b) ? "BuildingDiamond_"
                                                                   : "BuildingBrick_";
            EXPECT_EQ(b->node()->name(), name);
            spare += dynamic_cast<BuildingBrick*>(b) != nullptr;
        }
    }
    EXPECT_EQ(shown, 8);
    // The 27 of the larger level and the spare the pools keep to copy from, less the 8 in use.
    EXPECT_EQ(spare, 20);
    EXPECT_EQ(grid->cellCount(), 8u);
    // Back to the larger level: the same boxes serve again, none is made anew.
    MrData::GetInstance()->setCurrLevelIndex(0);
    restart();
    EXPECT_EQ(allBoxes().size(), made);
    EXPECT_EQ(level->totalBoxCount(), 27);
    EXPECT_EQ(grid->cellCount(), 27u);
    // A box that breaks now is drawn by its own renderer in the shade of its cell.
    BuildingBox* top = boxAt({1, 2, 1});
    ASSERT_TRUE(top->breakBox());
    EXPECT_TRUE(top->renderer()->enabled());
    EXPECT_FALSE(grid->isCellVisible({1, 2, 1}));
    EXPECT_NE(top->renderer()->tint(), glm::vec4(1.0f));
}

TEST_F(LevelBuildTest, LevelsWithBrokenModelsAreLeftOutAndTheNextOneIsBuilt) {
    writeModelText("empty", R"({"Blocks": [], "Size": {"x": 0, "y": 0, "z": 0}})");
    writeModelRecord("m", solidBlock(2, 2, 2), {2, 2, 2});
    // A model without voxels, a key level without voxels, a missing model.
    std::vector<LevelSpec> specs(3);
    specs[0].model = "empty";
    specs[1].model = "empty";
    specs[1].type = TYPE_KEY;
    specs[2].model = "nowhere";
    // The one playable level comes last in play order.
    specs.push_back(LevelSpec{});
    start(content(specs));
    ASSERT_EQ(MrData::GetInstance()->levelInfoList().size(), 1u);
    EXPECT_EQ(MrData::GetInstance()->levelInfo()->modelname(), "m");
    // The level the player starts on is the playable one, not an empty scene.
    restart();
    EXPECT_EQ(level->totalBoxCount(), 8);
    EXPECT_EQ(level->currBoxCount(), 8);
    EXPECT_TRUE(level->isReadyToBreak());
}

TEST_F(LevelBuildTest, TheBuildingAppearsOneLayerPerFrameFromTheBottom) {
    writeModelRecord("m", solidBlock(2, 4, 2), {2, 4, 2});
    start(content({LevelSpec{}}));
    restart();
    MrEvent::GetInstance()->dispatch(GameEvent::LEVEL_RESTART);
    auto shownLayers = [&] {
        std::vector<int> shown(4, 0);
        level->cachedBoxMap.forEach(
            [&](const glm::vec3& p, BuildingBox* b) { shown[static_cast<size_t>(p.y)] += b->node()->activeInHierarchy(); });
        return shown;
    };
    // Without a material to load the reveal starts at once, with every box hidden.
    EXPECT_EQ(shownLayers(), (std::vector<int>{0, 0, 0, 0}));
    frames(1);
    EXPECT_EQ(shownLayers(), (std::vector<int>{4, 0, 0, 0}));
    frames(1);
    EXPECT_EQ(shownLayers(), (std::vector<int>{4, 4, 0, 0}));
    frames(1);
    EXPECT_EQ(shownLayers(), (std::vector<int>{4, 4, 4, 0}));
    EXPECT_FALSE(level->isModelShown());
    frames(1);
    EXPECT_EQ(shownLayers(), (std::vector<int>{4, 4, 4, 4}));
    // The resources the last level used are let go one frame after the top layer.
    frames(1);
    EXPECT_TRUE(level->isModelShown());
}

TEST_F(LevelBuildTest, BricksWearTheLevelMaterialAndTheOtherKindsTheirOwn) {
    writeModelRecord("m", solidBlock(3, 3, 3), {3, 3, 3});
    LevelSpec key, diamond;
    key.type = TYPE_KEY;
    key.materials = {"brick_red"};
    diamond.type = TYPE_DIAMOND;
    diamond.materials = {"ice"};
    start(content({key, diamond}));
    restart();
    const glm::vec4 red(0.70f, 0.27f, 0.20f, 1.0f);
    int keys = 0;
    level->cachedBoxMap.forEach([&](const glm::vec3&, BuildingBox* b) {
        const auto& material = b->renderer()->material();
        // Inside the callback a failed ASSERT_NE ends only the call for this box and not the test.
        ASSERT_NE(material, nullptr);
        if (dynamic_cast<BuildingKey*>(b)) {
            ++keys;
            EXPECT_EQ(material, b->ownMaterial());
            EXPECT_NE(material->color, red);
        } else {
            EXPECT_EQ(material->color, red);
        }
    });
    EXPECT_EQ(keys, 1);
    // The grid draws the standing bricks in the level's material too.
    auto* grid = level->tranBuildingBody->getComponentInChildren<engine::VoxelGridRenderer>(true);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->material(BuildingBox::GRID_BRICK)->color, red);

    MrData::GetInstance()->setCurrLevelIndex(1);
    restart();
    // The diamond level names a material as well, but its boxes have to keep their own.
    level->cachedBoxMap.forEach([&](const glm::vec3&, BuildingBox* b) {
        EXPECT_EQ(b->renderer()->material(), b->ownMaterial());
        EXPECT_NE(b->renderer()->material()->color, glm::vec4(0.70f, 0.86f, 0.95f, 1.0f));
    });
}

// A standing box is drawn as a cell of the grid and a loose one by its own renderer. Breaking has
// to switch both together, or the box would be drawn twice or not at all.
TEST_F(LevelBuildTest, StandingBoxesAreDrawnByTheGridAndLooseOnesByTheirOwnRenderer) {
    writeModelRecord("m", solidBlock(3, 3, 3), {3, 3, 3});
    start(content({LevelSpec{}}));
    restart();
    auto* grid = level->tranBuildingBody->getComponentInChildren<engine::VoxelGridRenderer>(true);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->cellCount(), 27u);
    grid->updateMeshes();
    // A solid 3³ block shows 6 × 9 faces.
    EXPECT_EQ(grid->faceCount(), 54u);
    BuildingBox* top = boxAt({1, 2, 1});
    EXPECT_FALSE(top->renderer()->enabled());
    EXPECT_TRUE(grid->isCellVisible({1, 2, 1}));
    ASSERT_TRUE(top->breakBox());
    // The visibility of the cell changes at once, while the face count is read only after
    // updateMeshes() has run again.
    EXPECT_FALSE(grid->isCellVisible({1, 2, 1}));
    EXPECT_TRUE(top->renderer()->enabled());
    grid->updateMeshes();
    // The hole uncovers the four side faces and the floor of the box below it: 54 - 1 + 5.
    EXPECT_EQ(grid->faceCount(), 58u);
}

TEST_F(LevelBuildTest, TheTitlePictureIsTheBuiltLevelWithTheHammerHangingStillAboveItInView) {
    writeModelRecord("m", solidBlock(4, 6, 4), {4, 6, 4});
    start(content({LevelSpec{}}));
    level->showTitle();
    ASSERT_TRUE(runUntil([&] { return level->isModelShown() && !level->isLookAniming; }));
    EXPECT_EQ(level->currBoxCount(), 4 * 6 * 4);

    // The head hangs straight below its pivot, above the building's top, frozen.
    engine::Node* head = hammer->node();
    const glm::vec3 pivot = hammer->hang->position();
    const glm::vec3 at = head->position();
    const float top = level->tranBuildingBody->position().y + 3.5f;
    EXPECT_NEAR(at.x, pivot.x, 1e-4f);
    EXPECT_NEAR(at.z, pivot.z, 1e-4f);
    EXPECT_NEAR(pivot.y - at.y, 6 * SceneLevel::TITLE_CHAIN_LENGTH, 1e-3f);
    EXPECT_NEAR(at.y - top, 6 * SceneLevel::TITLE_HAMMER_GAP, 1e-3f);
    EXPECT_TRUE(hammer->rigidbody()->isKinematic());
    EXPECT_TRUE(hammer->isReadyToHit());
    // In the picture: the head and the building's top are on the screen.
    const glm::vec2 screen(engine::Screen::size());
    for (const glm::vec3& p : {at, glm::vec3(at.x, top, at.z)}) {
        const glm::vec2 s = screenOf(p);
        EXPECT_GT(s.x, 0.0f);
        EXPECT_LT(s.x, screen.x);
        EXPECT_GT(s.y, 0.0f);
        EXPECT_LT(s.y, screen.y);
    }
    // At rest nothing moves: the head, its chain and the camera stay where they are.
    const glm::vec3 chain = hammer->chain->node()->position();
    const glm::vec3 camera = level->mainCamera->node()->position();
    frames(120);
    EXPECT_EQ(head->position(), at);
    EXPECT_EQ(hammer->chain->node()->position(), chain);
    EXPECT_EQ(level->mainCamera->node()->position(), camera);

    // The level proper parks the hammer out of sight again.
    restart();
    EXPECT_NEAR(hammer->hang->position().y, SceneLevel::HAMMER_PARK_HEIGHT, 1e-2f);
    EXPECT_EQ(level->currBoxCount(), 4 * 6 * 4);
}
