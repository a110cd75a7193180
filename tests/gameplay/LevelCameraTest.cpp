// Camera framing: the fitted distance, the placements and the moves.
#include <cmath>

#include "LevelFixture.h"
#include "engine/app/Screen.h"

using namespace testing_support;

// Checks how the level's camera is framed and moved. A placement is a vector of yaw, pitch and
// distance around the body; lookAt() glides the camera there and clears isLookAniming at the end.
// The fitted distance is tested as a plain calculation, while the other tests load a level and
// read the camera after, or in the middle of, a move. Tests that need the camera at rest use
// restart() or runUntil(), and the one that watches the first move dispatches the restart event
// itself.
TEST(LevelCameraDistance, FitsTheWiderOfBaseAndWeightedHeightToTheShortSideOfTheScreen) {
    // Portrait 1080 × 1920 at 60°: half angle 1080/1920 × 30° ≈ 0.29 rad; base 16 wins over 11 × 0.75.
    const float d = SceneLevel::fittedCameraDistance(16, 11, 0.75f, 1080, 1920, 60);
    // Half the base width, 16 / 2 = 8, is divided by the tangent of the half angle. The factor
    // 0.017453292 is π / 180 and turns degrees into radians.
    EXPECT_NEAR(d, 8.0f / std::tan(1080.0f / 1920.0f * 60.0f * 0.017453292f * 0.5f), 1e-4f);
    EXPECT_NEAR(d, 26.4f, 0.05f);
    // Landscape gives the same distance.
    EXPECT_FLOAT_EQ(SceneLevel::fittedCameraDistance(16, 11, 0.75f, 1920, 1080, 60), d);
    // A tall building is fitted by its weighted height.
    EXPECT_FLOAT_EQ(SceneLevel::fittedCameraDistance(10, 40, 0.75f, 1080, 1920, 60),
                    SceneLevel::fittedCameraDistance(30, 1, 0.75f, 1080, 1920, 60));
}

class LevelCameraTest : public LevelFixture {
protected:
    // Prepares a level with an n × n × n block but does not restart it, so that a test can choose
    // between waiting for the first camera move and watching it.
    void startBlock(int n) {
        writeModelRecord("m", solidBlock(n, n, n), glm::vec3(static_cast<float>(n)));
        start(content({LevelSpec{}}));
    }
    glm::vec3 cameraPos() const { return level->mainCamera->node()->position(); }
};

TEST_F(LevelCameraTest, TheOverviewIsTheOffsetPlusTheFittedDistance) {
    startBlock(10);
    restart();
    const float baseWidth = std::sqrt(200.0f) + 2.0f;
    const float d = SceneLevel::fittedCameraDistance(baseWidth, 11, 0.75f, engine::Screen::width(), engine::Screen::height(),
                                                     level->mainCamera->fieldOfView());
    EXPECT_NEAR(level->initBaseCameraPos.z, d, 1e-4f);
    EXPECT_EQ(level->initCameraPos(), glm::vec3(200, 15, 10 + level->initBaseCameraPos.z));
}

TEST_F(LevelCameraTest, APlacementIsYawPitchAndDistanceAroundTheBody) {
    startBlock(4);
    restart();
    const glm::vec3 body = level->tranBuildingBody->position();
    struct Case {
        glm::vec3 placement;
        glm::vec3 offset;
    };
    // The offset is distance × (cos pitch · sin yaw, sin pitch, cos pitch · cos yaw). For yaw 90,
    // pitch 0 and distance 5 that is (5, 0, 0).
    const Case cases[] = {
        {{0, 0, 20}, {0, 0, 20}},
        {{180, 0, 20}, {0, 0, -20}},
        {{0, 90, 20}, {0, 20, 0}},
        {{90, 0, 5}, {5, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placement.x);
        level->lookAt(c.placement);
        ASSERT_TRUE(runUntil([&] { return !level->isLookAniming; }, 120));
        EXPECT_NEAR(glm::distance(cameraPos(), body + c.offset), 0.0f, 1e-3f);
        // It looks at the body's height above the base's centre.
        const glm::vec3 look = level->tranBuildingBase->position() + glm::vec3(0, body.y, 0);
        // From straight above, the line of sight is parallel to the vertical axis, so the
        // direction is not checked there. Elsewhere a cosine above 0.9999 allows an error of about
        // 0.8 degrees.
        if (c.placement.y < 89.0f) {
            EXPECT_GT(glm::dot(level->mainCamera->node()->forward(), glm::normalize(look - cameraPos())), 0.9999f);
        }
        EXPECT_EQ(level->cachedCameraPos, cameraPos());
        EXPECT_EQ(level->cachedCameraTarget, look);
    }
}

TEST_F(LevelCameraTest, TheFirstMoveGlidesFromTheOriginAndItsCallbackRunsOnceAfterItEnds) {
    startBlock(4);
    MrEvent::GetInstance()->dispatch(GameEvent::LEVEL_RESTART);
    ASSERT_TRUE(level->isLookAniming);
    frames(10);
    // Nothing was cached yet: the camera moves along the line from the origin to the overview.
    const glm::vec3 body = level->tranBuildingBody->position();
    const glm::vec3 p = level->initCameraPos();
    const float yaw = glm::radians(p.x), pitch = glm::radians(p.y);
    const glm::vec3 target = body + p.z * glm::vec3(std::cos(pitch) * std::sin(yaw), std::sin(pitch),
                                                    std::cos(pitch) * std::cos(yaw));
    const glm::vec3 now = cameraPos();
    EXPECT_GT(glm::length(now), 1.0f);
    EXPECT_LT(glm::length(now), glm::length(target));
    EXPECT_NEAR(glm::length(glm::cross(glm::normalize(now), glm::normalize(target))), 0.0f, 1e-4f);
    ASSERT_TRUE(runUntil([&] { return !level->isLookAniming; }, 120));

    int calls = 0;
    bool animatingAtCall = true;
    level->lookAt(level->showCameraPos, [&] {
        ++calls;
        animatingAtCall = level->isLookAniming;
    });
    frames(59);
    EXPECT_EQ(calls, 0);
    frames(5);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(animatingAtCall);
    frames(60);
    EXPECT_EQ(calls, 1);
}

TEST_F(LevelCameraTest, TheOverviewShowsTheWholeBuildingLargeOnScreen) {
    const glm::ivec3 sizes[] = {{10, 10, 10}, {20, 6, 8}, {6, 30, 6}, {30, 12, 30}, {3, 3, 3}};
    std::vector<LevelSpec> specs;
    for (size_t i = 0; i < std::size(sizes); ++i) {
        const glm::ivec3 n = sizes[i];
        LevelSpec spec;
        spec.model = "m" + std::to_string(i);
        writeModelRecord(spec.model, solidBlock(n.x, n.y, n.z), glm::vec3(n));
        specs.push_back(spec);
    }
    start(content(specs));
    for (size_t i = 0; i < std::size(sizes); ++i) {
        const glm::ivec3 n = sizes[i];
        SCOPED_TRACE(std::to_string(n.x) + "x" + std::to_string(n.y) + "x" + std::to_string(n.z));
        MrData::GetInstance()->setCurrLevelIndex(static_cast<int32_t>(i));
        restart();
        // The corners of the building: boxes stand at p - Size / 2, so it spans -S/2 - 0.5 to S/2 - 0.5.
        const glm::vec3 half = glm::vec3(n) * 0.5f;
        glm::vec2 lo(1e9f), hi(-1e9f);
        // The three low bits of c choose the side on x, y and z. For a size of 3 the sides lie at
        // -2 and 1.
        for (int c = 0; c < 8; ++c) {
            const glm::vec3 corner((c & 1) ? half.x - 0.5f : -half.x - 0.5f, (c & 2) ? half.y - 0.5f : -half.y - 0.5f,
                                   (c & 4) ? half.z - 0.5f : -half.z - 0.5f);
            const glm::vec3 s = level->mainCamera->worldToScreenPoint(level->tranBuildingBody->transformPoint(corner));
            // A point behind the camera would project to a meaningless place. With all eight
            // corners in front, their screen bounds enclose the whole block.
            ASSERT_GT(s.z, 0.0f);
            lo = glm::min(lo, glm::vec2(s));
            hi = glm::max(hi, glm::vec2(s));
        }
        const glm::vec2 screen(engine::Screen::width(), engine::Screen::height());
        EXPECT_GE(lo.x, 0.0f);
        EXPECT_GE(lo.y, 0.0f);
        EXPECT_LE(hi.x, screen.x);
        EXPECT_LE(hi.y, screen.y);
        // Framed, not lost in the distance: a quarter of the screen across or up at least (the
        // overview stands 10 units further back than the fit, which shows on small buildings).
        EXPECT_GT(std::max((hi.x - lo.x) / screen.x, (hi.y - lo.y) / screen.y), 0.25f);
    }
}

TEST_F(LevelCameraTest, TheSwingViewShowsSmallBuildingsLargeThroughTheLevelsOwnFieldOfView) {
    // The sizes of the first shipped buildings and a big one (a single box or two are too small
    // for any view the hammer still fits in: SwingViewFraming's own test has them).
    const glm::ivec3 sizes[] = {{7, 7, 7}, {5, 15, 5}, {13, 12, 10}, {9, 12, 7}, {40, 20, 40}};
    std::vector<LevelSpec> specs;
    for (size_t i = 0; i < std::size(sizes); ++i) {
        LevelSpec spec;
        spec.model = "m" + std::to_string(i);
        writeModelRecord(spec.model, solidBlock(sizes[i].x, sizes[i].y, sizes[i].z), glm::vec3(sizes[i]));
        specs.push_back(spec);
    }
    start(content(specs));
    float lastFov = -1.0f;
    for (size_t i = 0; i < std::size(sizes); ++i) {
        const glm::ivec3 n = sizes[i];
        SCOPED_TRACE(std::to_string(n.x) + "x" + std::to_string(n.y) + "x" + std::to_string(n.z));
        MrData::GetInstance()->setCurrLevelIndex(static_cast<int32_t>(i));
        restart();
        // The camera has glided to the level's field of view with its move to the overview.
        EXPECT_FLOAT_EQ(level->mainCamera->fieldOfView(), level->cameraFieldOfView);
        EXPECT_NE(level->cameraFieldOfView, lastFov) << "every size here has a view of its own";
        lastFov = level->cameraFieldOfView;
        level->lookAt(level->showCameraPos);
        ASSERT_TRUE(runUntil([&] { return !level->isLookAniming; }, 120));
        const glm::vec3 half = glm::vec3(n) * 0.5f;
        glm::vec2 lo(1e9f), hi(-1e9f);
        for (int c = 0; c < 8; ++c) {
            const glm::vec3 corner((c & 1) ? half.x - 0.5f : -half.x - 0.5f, (c & 2) ? half.y - 0.5f : -half.y - 0.5f,
                                   (c & 4) ? half.z - 0.5f : -half.z - 0.5f);
            const glm::vec3 s = level->mainCamera->worldToScreenPoint(level->tranBuildingBody->transformPoint(corner));
            lo = glm::min(lo, glm::vec2(s));
            hi = glm::max(hi, glm::vec2(s));
        }
        const glm::vec2 screen(engine::Screen::width(), engine::Screen::height());
        EXPECT_GE((hi.x - lo.x) / screen.x, 0.35f) << "a good part of the screen's width";
        // Still all in the picture, with room above for the hammer (the widest view lets a big
        // building overflow the sides, never a small one).
        if (n.x < 20) {
            EXPECT_GE(lo.x, 0.0f);
            EXPECT_LE(hi.x, screen.x);
        }
        EXPECT_LT(hi.y, screen.y * 0.9f);
        // Back to the overview for the next level, as a swing ends.
        level->lookAt(level->initCameraPos());
        ASSERT_TRUE(runUntil([&] { return !level->isLookAniming; }, 120));
    }
}

TEST_F(LevelCameraTest, ANewBuildingsFieldOfViewGlidesInWithTheFirstMove) {
    writeModelRecord("small", solidBlock(3, 3, 3), glm::vec3(3));
    writeModelRecord("big", solidBlock(30, 10, 30), glm::vec3(30, 10, 30));
    LevelSpec small, big;
    small.model = "small";
    big.model = "big";
    start(content({small, big}));
    restart();
    const float from = level->mainCamera->fieldOfView();
    MrData::GetInstance()->setCurrLevelIndex(1);
    MrEvent::GetInstance()->dispatch(GameEvent::LEVEL_RESTART);
    const float to = level->cameraFieldOfView;
    ASSERT_GT(to, from + 5.0f) << "the big building is seen wider";
    frames(20);
    const float midway = level->mainCamera->fieldOfView();
    EXPECT_GT(midway, from);
    EXPECT_LT(midway, to);
    ASSERT_TRUE(runUntil([&] { return !level->isLookAniming; }, 120));
    EXPECT_FLOAT_EQ(level->mainCamera->fieldOfView(), to);
    // A swing's moves keep it.
    level->lookAt(level->showCameraPos);
    frames(20);
    EXPECT_FLOAT_EQ(level->mainCamera->fieldOfView(), to);
}
