// The level scene drawn for real with the shipped levels: a 540 × 960 window (under Xvfb when
// there is a display, otherwise SDL's offscreen driver; skipped without an OpenGL 3.3 context).
// The first building, the hut, seen from the overview and from the side view of a swing: its
// warm bricks must span a good part of the screen's width and stay whole in the picture. The
// frames are written to render-checks/level_overview.png and level_swing_view.png in the build
// folder.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/GameEvent.h"
#include "core/MrEvent.h"
#include "data/LevelMap.pb.h"
#include "data/MrData.h"
#include "engine/render/Renderer.h"
#include "gameplay/LevelSceneBuilder.h"
#include "gameplay/SceneLevel.h"
#include "ScreenPixelFixture.h"
#include "support/TempFolder.h"

namespace {

using screens_test::Rgb;

class LevelScenePixelTest : public screens_test::ScreenPixelFixture {
protected:
    // The first shipped level built and revealed, the camera settled in the overview, the frames
    // read back from then on.
    SceneLevel* showFirstLevel() {
        MrData* data = loadGameData();
        if (!data) return nullptr;
        data->setCurrLevelIndex(0);
        engine->world().loadSceneNow(LevelSceneBuilder::NAME);
        SceneLevel* level = SceneLevel::PeekInstance();
        if (!level) return nullptr;
        MrEvent::GetInstance()->dispatch(GameEvent::LEVEL_RESTART);
        if (!framesUntil([&] { return level->isModelShown() && !level->isLookAniming; }, 3000)) return nullptr;
        readBackFrames();
        frames(2);
        return level;
    }

    // Brick of either of the hut's materials (terracotta, oak), both warm; grass, sky and the grey
    // base are not.
    static bool brick(Rgb p) { return p.r > p.g + 20 && p.r > p.b + 40; }

    // The share of the frame's width from the first to the last column holding a few pixels of
    // brick (a lone fleck does not count).
    float brickWidthShare() const {
        int first = -1, last = -1;
        for (int x = 0; x < frame.width; ++x) {
            int n = 0;
            for (int y = 0; y < frame.height; ++y) n += brick(frame.at({x, y}));
            if (n >= 4) {
                if (first < 0) first = x;
                last = x;
            }
        }
        return first < 0 ? 0.0f : static_cast<float>(last - first + 1) / static_cast<float>(frame.width);
    }

    // Brick pixels on the frame's left and right edges: a building cut off at the sides.
    int brickAtTheSides() const {
        int n = 0;
        for (int y = 0; y < frame.height; ++y) n += brick(frame.at({0, y})) + brick(frame.at({frame.width - 1, y}));
        return n;
    }

    testing_support::TempFolder store;
};

TEST_F(LevelScenePixelTest, TheFirstBuildingSpansAGoodPartOfTheScreenInTheSwingView) {
    if (!std::getenv("VH_SOURCE_DIR") || !std::getenv("VH_BINARY_DIR")) GTEST_SKIP() << "run through ctest";
    if (!openOverTheLevel(store.path())) GTEST_SKIP() << "no OpenGL window (no display and no offscreen video driver)";
    SceneLevel* level = showFirstLevel();
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(MrData::GetInstance()->levelInfo()->modelname(), "hut");
    // The overview shows all of it, large.
    ASSERT_TRUE(savePng("level_overview.png"));
    EXPECT_GE(brickWidthShare(), 0.35f);
    EXPECT_EQ(brickAtTheSides(), 0);

    level->lookAt(level->showCameraPos);
    ASSERT_TRUE(framesUntil([&] { return !level->isLookAniming; }, 300));
    frames(2);
    ASSERT_TRUE(savePng("level_swing_view.png"));
    const float share = brickWidthShare();
    EXPECT_GE(share, 0.35f) << "the hut in the swing view";
    // All of it in the picture, with room beside it for the hammer's way in.
    EXPECT_LE(share, 0.7f);
    EXPECT_EQ(brickAtTheSides(), 0);
}

} // namespace
