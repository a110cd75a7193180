// The game screen drawn for real: a 540 × 960 window (under Xvfb when there is a display,
// otherwise SDL's offscreen driver; skipped without an OpenGL 3.3 context) over a sky standing in
// for the level scene, with the shipped levels. The frames are written to render-checks/
// (ui_game.png, ui_game_debug.png) in the build folder; the checks look at a few pixels: the
// outlined level title, the dark debug panel and the colours of its buttons.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/GameEvent.h"
#include "core/MrEvent.h"
#include "data/MrData.h"
#include "engine/app/Input.h"
#include "engine/log/Log.h"
#include "engine/res/ResourceSystem.h"
#include "engine/storage/StorageSystem.h"
#include "engine/ui/ComponentRegistry.h"
#include "engine/ui/TypeBuilder.h"
#include "engine/ui/UiSystem.h"
#include "screens/ScreenTypes.h"
#include "screens/SmallScreenTypes.h"
#include "screens/UiGame.h"
#include "ScreenPixelFixture.h"
#include "support/TempFolder.h"
#include "ui/UiRootBuilder.h"
#include "ui/proxies/UiGameProxy.h"
#include "ui/proxies/UiSettingProxy.h"

namespace {

using screens_test::Rgb;

class UiGamePixelTest : public screens_test::ScreenPixelFixture {
protected:
    bool open() {
        if (!openWindow()) return false;
        engine::EngineSetup setup = engine::EngineSetup::none();
        setup.resources = assembledResources();
        setup.language = language;
        setup.dataFolder = store.path();
        setup.ui = engine::UiOptions{};
        if (!engine::addStandardSystems(*engine, setup).ok) return false;
        registerSmallScreenTypes();
        engine::ComponentRegistry::global().add<UiGame>("UiGame");
        engine->world().registerScene("level", [](engine::Scene&) {});
        ui = UiRootBuilder::build().ui;
        engine->world().loadSceneNow("level");
        readBackFrames();
        return true;
    }

    testing_support::TempFolder store;
};

TEST_F(UiGamePixelTest, TheLevelTitleAndTheDebugPanelDrawAsDesigned) {
    if (!std::getenv("VH_SOURCE_DIR") || !std::getenv("VH_BINARY_DIR")) GTEST_SKIP() << "run through ctest";
    if (!open()) GTEST_SKIP() << "no OpenGL window (no display and no offscreen video driver)";
    // The screens the game screen opens below itself draw nothing here.
    engine::LogCapture log;
    MrData* data = loadGameData();
    ASSERT_NE(data, nullptr);
    ASSERT_GE(data->levelInfoList().size(), 4u);
    data->setCurrLevelIndex(2);

    // A sky where the level would be.
    addSky();

    UiGameProxy* proxy = ui->open<UiGameProxy>(UiLayer::NormalAlert);
    engine::Handle<BaseUiProxy> h(proxy);
    ASSERT_TRUE(framesUntil([h] { return h && h->uiState() == UiState::Resume; }));
    auto* game = dynamic_cast<UiGame*>(proxy->baseUi.get());
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(framesUntil([game] { return !game->isFirstGame; }));
    frames(3);
    ASSERT_TRUE(savePng("ui_game.png"));

    const engine::Node* title = game->modelTitle->node();
    EXPECT_GT(count(title, [](Rgb p) { return p.r > 230 && p.g > 230 && p.b > 230; }), 200) << "the white title text";
    EXPECT_GT(count(title, [](Rgb p) { return p.r < 50 && p.g < 60 && p.b < 110; }), 300) << "its dark outline";
    const Rgb beside = frame.at(centreOf(title) + glm::vec2(0, -200));
    EXPECT_TRUE(beside.b > 200 && beside.r < 160) << "the sky shows around the title";

    MrEvent::GetInstance()->dispatch(GameEvent::DEBUG_OPEN);
    frames(3);
    ASSERT_TRUE(savePng("ui_game_debug.png"));
    engine::Node* panel = game->connDebug->find("panel");
    const Rgb face = frame.at(centreOf(panel) + glm::vec2(0, -300));
    EXPECT_LT(face.r + face.g + face.b, 3 * 90) << "the dark panel";
    auto blue = [](Rgb p) { return p.b > p.r + 60 && p.b > 150; };
    EXPECT_GT(count(game->modelIndexList.at(0)->node(), blue), 1500) << "a blue level button";
    EXPECT_GT(count(panel->find("btnClean"), [](Rgb p) { return p.r > p.g + 80 && p.r > p.b + 80; }), 3000)
        << "the red clear-save button";
    EXPECT_GT(count(panel->find("btnScroll"), [](Rgb p) { return p.g > p.r + 50 && p.g > p.b + 50; }), 3000)
        << "the green scroll button";
    for (const std::string& line : log.lines()) EXPECT_EQ(line.find("\"ui/UiGame\""), std::string::npos) << line;
}

TEST_F(UiGamePixelTest, TheLevelTitleGoesUnderAPopupsDimming) {
    if (!std::getenv("VH_SOURCE_DIR") || !std::getenv("VH_BINARY_DIR")) GTEST_SKIP() << "run through ctest";
    if (!open()) GTEST_SKIP() << "no OpenGL window (no display and no offscreen video driver)";
    MrData* data = loadGameData();
    ASSERT_NE(data, nullptr);
    data->setCurrLevelIndex(2);
    addSky();
    UiGameProxy* proxy = ui->open<UiGameProxy>(UiLayer::NormalAlert);
    engine::Handle<BaseUiProxy> h(proxy);
    ASSERT_TRUE(framesUntil([h] { return h && h->uiState() == UiState::Resume; }));
    auto* game = dynamic_cast<UiGame*>(proxy->baseUi.get());
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(framesUntil([game] { return !game->isFirstGame; }));
    frames(3);
    const engine::Node* title = game->modelTitle->node();
    auto white = [](Rgb p) { return p.r > 230 && p.g > 230 && p.b > 230; };
    const int before = count(title, white);
    ASSERT_GT(before, 200) << "the white title text";

    // The settings popup dims everything behind it, the title included.
    openShown<UiSettingProxy>();
    frames(3);
    ASSERT_TRUE(savePng("ui_game_under_popup.png"));
    EXPECT_LT(count(title, white), before / 10);
}

} // namespace
