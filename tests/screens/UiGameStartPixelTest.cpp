// The start screen drawn for real over the level scene with the shipped levels: a 540 × 960
// window (under Xvfb when there is a display, otherwise SDL's offscreen driver; skipped without an
// OpenGL 3.3 context). The frame is written to render-checks/ui_game_start.png in the build
// folder; the checks look at a few things that must be drawn: the golden gold counter, the green
// PLAY button, the orange price buttons of the cards and the level scene showing between the bars.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/GameEvent.h"
#include "core/MrEvent.h"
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
#include "screens/HammerUpgradeItem.h"
#include "screens/SmallScreenTypes.h"
#include "screens/UiGameStart.h"
#include "ScreenPixelFixture.h"
#include "support/TempFolder.h"
#include "ui/UiRootBuilder.h"
#include "ui/proxies/UiGameStartProxy.h"

namespace {

using screens_test::Rgb;

class UiGameStartPixelTest : public screens_test::ScreenPixelFixture {
protected:
    bool open() { return openOverTheLevel(store.path()); }

    // The renderer takes the window's before-present call when it first draws (for its own
    // screenshots, unused here); the frame is read there from then on.
    void captureFrames() {
        frames(1);
        readBackFrames();
    }

    testing_support::TempFolder store;
};

TEST_F(UiGameStartPixelTest, TheCountersCardsAndPlayButtonDrawOverTheLevel) {
    if (!std::getenv("VH_SOURCE_DIR") || !std::getenv("VH_BINARY_DIR")) GTEST_SKIP() << "run through ctest";
    if (!open()) GTEST_SKIP() << "no OpenGL window (no display and no offscreen video driver)";
    engine::LogCapture log;
    captureFrames();
    MrData* data = loadGameData();
    ASSERT_NE(data, nullptr);
    data->setCurrGold(12500);
    data->setCurrDiamond(860);
    data->setHammerGrade(HammerTrack::Size, 3);
    data->setGuideHammerPower(true);

    engine->world().loadSceneNow(LevelSceneBuilder::NAME);
    SceneLevel* level = SceneLevel::PeekInstance();
    ASSERT_NE(level, nullptr);
    MrEvent::GetInstance()->dispatch(GameEvent::LEVEL_RESTART);
    ASSERT_TRUE(framesUntil([&] { return level->isModelShown() && !level->isLookAniming; }, 3000));

    UiGameStartProxy* proxy = ui->open<UiGameStartProxy>(UiLayer::Normal);
    engine::Handle<BaseUiProxy> h(proxy);
    ASSERT_TRUE(framesUntil([h] { return h && h->uiState() == UiState::Resume; }));
    auto* view = dynamic_cast<UiGameStart*>(proxy->baseUi.get());
    ASSERT_NE(view, nullptr);
    frames(3);
    ASSERT_TRUE(savePng("ui_game_start.png"));

    EXPECT_EQ(view->txtGold->text(), "12.5K");
    EXPECT_EQ(view->txtDiamond->text(), "860");
    EXPECT_GT(count(view->txtGold->node(), golden), 150) << "the golden digits of the gold counter";
    auto green = [](Rgb p) { return p.g > p.r + 50 && p.g > p.b + 50; };
    EXPECT_GT(count(view->node()->find("btnPlay"), green), 15000) << "the green PLAY button";
    auto orange = [](Rgb p) { return p.r > 200 && p.g > 110 && p.g < 210 && p.b < 90; };
    for (const char* card : {"cards/power", "cards/income"})
        EXPECT_GT(count(view->node()->find(std::string(card) + "/btnGrade/gold"), orange), 1500) << card << ": price button";
    auto light = [](Rgb p) { return p.r > 200 && p.g > 215 && p.b > 230; };
    EXPECT_GT(count(view->node()->find("cards/size"), light), 5000) << "the light face of a card";
    EXPECT_TRUE(view->node()->find("cards/power/guide")->activeSelf());
    // Between the top bar and the cards the level scene shows: the screen covers none of it.
    const Rgb middle = frame.at({270, 560});
    EXPECT_FALSE(middle.r < 20 && middle.g < 20 && middle.b < 20) << "the scene draws behind the screen";

    // The other looks: the power offer open, size at its last grade, and coins in the air.
    data->currHammerUpgradePowerRewardDurationExtra = 1;
    data->setHammerGrade(HammerTrack::Size, data->hammerGradeCount(HammerTrack::Size) - 1);
    ui->pause<UiGameStartProxy>();
    ASSERT_TRUE(framesUntil([h] { return h->uiState() == UiState::Pause; }));
    data->setCurrGold(15000);
    MrEvent::GetInstance()->dispatch(GameEvent::LEVEL_REWARD_GOLD);
    ui->resume<UiGameStartProxy>();
    ASSERT_TRUE(framesUntil([h] { return h->uiState() == UiState::Resume; }));
    frames(14);
    ASSERT_TRUE(savePng("ui_game_start_offer.png"));
    EXPECT_GT(count(view->node()->find("cards/power/btnGrade/reward"), green), 1500) << "the green free-offer look";
    EXPECT_TRUE(view->node()->find("cards/power/tag")->activeSelf());
    auto grey = [](Rgb p) { return std::abs(p.r - p.g) < 20 && std::abs(p.g - p.b) < 30 && p.r > 120 && p.r < 235; };
    EXPECT_GT(count(view->node()->find("cards/size/btnGrade/max"), grey), 1500) << "the grey max look";
    int coinsInAir = 0;
    for (const engine::Node* coin : view->connGoldAnim->children()) coinsInAir += coin->activeSelf();
    EXPECT_EQ(coinsInAir, 20);
    for (const std::string& line : log.lines()) EXPECT_EQ(line.find("\"ui/UiGameStart\""), std::string::npos) << line;
}

} // namespace
