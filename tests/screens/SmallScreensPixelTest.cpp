// The title, toast and settings screens drawn for real: a 540 × 960 window (under Xvfb when there
// is a display, otherwise SDL's offscreen driver; skipped without an OpenGL 3.3 context), the
// screens opened through MrUi over a sky standing in for the level scene. The frames are written
// to render-checks/ (ui_index, ui_setting, ui_endgame, ui_fortune .png) in the build folder; the checks
// look at a few pixels: the golden title, the toast's dark pill, the switches' colours.
#include <gtest/gtest.h>

#include <any>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/GameEvent.h"
#include "core/MrEvent.h"
#include "core/MrNative.h"
#include "engine/app/Input.h"
#include "engine/log/Log.h"
#include "engine/res/ResourceSystem.h"
#include "engine/ui/UiSystem.h"
#include "screens/SmallScreenTypes.h"
#include "screens/UiSetting.h"
#include "ScreenPixelFixture.h"
#include "ui/UiRootBuilder.h"
#include "ui/proxies/UiEndgameProxy.h"
#include "ui/proxies/UiFortuneProxy.h"
#include "ui/proxies/UiIndexProxy.h"
#include "ui/proxies/UiSettingProxy.h"
#include "ui/proxies/UiToastProxy.h"

namespace {

namespace fs = std::filesystem;

using screens_test::Rgb;

class SmallScreensPixelTest : public screens_test::ScreenPixelFixture {
protected:
    bool open() {
        if (!openWindow()) return false;
        engine->addSystem(std::make_unique<engine::ResourceSystem>(fs::path(std::getenv("VH_SOURCE_DIR")) / "resources"));
        engine::Input::install(*engine);
        engine::UiSystem::install(*engine);
        registerSmallScreenTypes();
        // The index loads the level scene; an empty one does here.
        engine->world().registerScene("level", [](engine::Scene&) {});
        ui = UiRootBuilder::build().ui;
        readBackFrames();
        return true;
    }
};

TEST_F(SmallScreensPixelTest, TheTitleWithAToastAndTheSettingsScreenDrawAsDesigned) {
    if (!std::getenv("VH_SOURCE_DIR") || !std::getenv("VH_BINARY_DIR")) GTEST_SKIP() << "run through ctest";
    if (!open()) GTEST_SKIP() << "no OpenGL window (no display and no offscreen video driver)";
    engine::LogCapture log;

    // A sky where the level scene would be, under every screen.
    addSky();

    auto* index = openShown<UiIndexProxy>(UiLayer::Normal);
    openShown<UiToastProxy>(UiLayer::SystemAlert);
    MrEvent::GetInstance()->dispatch<std::any>(GameEvent::TOAST_MSG, std::string("当前无广告"));
    frames(12);
    ASSERT_TRUE(savePng("ui_index.png"));

    engine::Node* indexRoot = index->baseUi->node();
    EXPECT_GT(count(indexRoot->find("title/voxel"), golden), 2000) << "the golden VOXEL of the title";
    const int outline = count(indexRoot->find("title/hammer"), [](Rgb p) { return p.r < 60 && p.g < 80 && p.b > 90; });
    EXPECT_GT(outline, 500) << "the dark blue outline of HAMMER";
    const Rgb hint = frame.at(centreOf(indexRoot->find("hint")) + glm::vec2(-120, 0));
    EXPECT_GT(hint.r + hint.g + hint.b, 3 * 150) << "the white pill of tap to start";

    // The settings screen over the title once the toast has gone, with vibration switched off.
    frames(60);
    MrNative::GetInstance()->setVibrate(false);
    auto* setting = openShown<UiSettingProxy>(UiLayer::Normal);
    frames(2);
    ASSERT_TRUE(savePng("ui_setting.png"));
    auto* view = dynamic_cast<UiSetting*>(setting->baseUi.get());
    ASSERT_NE(view, nullptr);
    auto green = [](Rgb p) { return p.g > p.r + 50 && p.g > p.b + 50; };
    EXPECT_GT(count(view->toggAudio->node(), green), 1500) << "the sound switch is on";
    EXPECT_LT(count(view->toggVibrate->node(), green), 50) << "the vibration switch is off";
    const Rgb panel = frame.at(centreOf(view->node()->find("panel")));
    EXPECT_GT(panel.r + panel.g + panel.b, 3 * 200) << "the panel's light face";

    // The two screens nothing opens yet, for a look.
    ui->close<UiSettingProxy>();
    ui->close<UiIndexProxy>();
    openShown<UiEndgameProxy>(UiLayer::Normal);
    ASSERT_TRUE(savePng("ui_endgame.png"));
    ui->close<UiEndgameProxy>();
    openShown<UiFortuneProxy>(UiLayer::Normal);
    ASSERT_TRUE(savePng("ui_fortune.png"));
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

} // namespace
