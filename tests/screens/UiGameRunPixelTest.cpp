// The aiming display drawn for real over the level scene with the shipped levels, on the first
// key level with two keys found: a 540 × 960 window (under Xvfb when there is a display,
// otherwise SDL's offscreen driver; skipped without an OpenGL 3.3 context). The frame is written
// to render-checks/ui_game_run.png in the build folder; the checks look at a few things that must
// be drawn: the white hit-point digits, the red bar, the blue pause and orange restart buttons,
// two golden keys, the bright aiming lines and the level scene behind them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/GameEvent.h"
#include "core/MrEvent.h"
#include "data/LevelMapExtension.h"
#include "data/MrData.h"
#include "engine/app/Input.h"
#include "engine/audio/AudioDevice.h"
#include "engine/log/Log.h"
#include "engine/render/Renderer.h"
#include "engine/res/ResourceSystem.h"
#include "engine/storage/StorageSystem.h"
#include "engine/ui/ComponentRegistry.h"
#include "engine/ui/UiSystem.h"
#include "gameplay/LevelSceneBuilder.h"
#include "gameplay/SceneLevel.h"
#include "screens/SmallScreenTypes.h"
#include "screens/UiGameRun.h"
#include "ScreenPixelFixture.h"
#include "support/TempFolder.h"
#include "ui/UiRootBuilder.h"
#include "ui/proxies/UiGameRunProxy.h"

namespace {

using screens_test::Rgb;

class UiGameRunPixelTest : public screens_test::ScreenPixelFixture {
protected:
    bool open() { return openOverTheLevel(store.path()); }

    // Reads every frame back from now on. Installed once the renderer has drawn (it puts its own
    // hook in at its first frame, and this one replaces it: the test takes no screenshots).
    void capture() {
        ASSERT_TRUE(engine::Renderer::current() && engine::Renderer::current()->ready());
        readBackFrames();
    }

    testing_support::TempFolder store;
};

TEST_F(UiGameRunPixelTest, TheHudCrosshairAndKeyRowDrawOverTheLevel) {
    if (!std::getenv("VH_SOURCE_DIR") || !std::getenv("VH_BINARY_DIR")) GTEST_SKIP() << "run through ctest";
    if (!open()) GTEST_SKIP() << "no OpenGL window (no display and no offscreen video driver)";
    engine::LogCapture log;
    MrData* data = loadGameData();
    ASSERT_NE(data, nullptr);
    int keyLevel = -1;
    for (size_t i = 0; i < data->levelInfoList().size() && keyLevel < 0; ++i)
        if (data->levelInfoList()[i]->type() == TYPE_KEY) keyLevel = static_cast<int>(i);
    ASSERT_GE(keyLevel, 0) << "the shipped levels have a key level";
    data->setCurrLevelIndex(keyLevel);
    data->setCurrKey(2);

    engine->world().loadSceneNow(LevelSceneBuilder::NAME);
    SceneLevel* level = SceneLevel::PeekInstance();
    ASSERT_NE(level, nullptr);
    MrEvent::GetInstance()->dispatch(GameEvent::LEVEL_RESTART);
    ASSERT_TRUE(framesUntil([&] { return level->isModelShown() && !level->isLookAniming; }, 3000));

    UiGameRunProxy* proxy = ui->open<UiGameRunProxy>(UiLayer::Normal);
    engine::Handle<BaseUiProxy> h(proxy);
    ASSERT_TRUE(framesUntil([h] { return h && h->uiState() == UiState::Resume; }));
    auto* view = dynamic_cast<UiGameRun*>(proxy->baseUi.get());
    ASSERT_NE(view, nullptr);
    // Once the vertical line sweeps through the left half of the screen.
    capture();
    ASSERT_TRUE(framesUntil([&] {
        const float x = view->anchorVertical->node()->position().x;
        return x > 120.0f && x < 220.0f;
    }));
    frames(1);
    ASSERT_TRUE(savePng("ui_game_run.png"));

    auto white = [](Rgb p) { return p.r > 225 && p.g > 225 && p.b > 225; };
    EXPECT_GT(count(view->txtBuildingHp->node(), white), 300) << "the white digits of the hit points";
    auto red = [](Rgb p) { return p.r > 190 && p.g < 110 && p.b < 100; };
    EXPECT_GT(count(view->slidBuildingHp->node(), red), 2500) << "the full red bar";
    auto blue = [](Rgb p) { return p.b > 200 && p.b > p.r + 80; };
    EXPECT_GT(count(view->node()->find("hud/btnPause"), blue), 1000) << "the blue pause button";
    auto orange = [](Rgb p) { return p.r > 220 && p.g > 120 && p.g < 220 && p.b < 90; };
    EXPECT_GT(count(view->node()->find("hud/btnRestart"), orange), 1000) << "the orange restart button";
    EXPECT_GT(count(view->connKeys.get(), golden), 300) << "two golden keys";
    EXPECT_GT(count(view->anchorVertical->node(), white), 600) << "the vertical line's bright core";
    EXPECT_GT(count(view->anchorHorizontal->node(), white), 600) << "the horizontal line's bright core";
    EXPECT_GT(count(view->anchorTarget.get(), white), 300) << "the crosshair ring";
    // Away from the lines, the level scene shows through the aiming area.
    const glm::vec2 free(450.0f, 300.0f);
    const Rgb behind = frame.at(free);
    EXPECT_FALSE(behind.r < 20 && behind.g < 20 && behind.b < 20) << "the scene draws behind the screen";
    for (const std::string& line : log.lines()) EXPECT_EQ(line.find("ui/UiGameRun"), std::string::npos) << line;
}

} // namespace
