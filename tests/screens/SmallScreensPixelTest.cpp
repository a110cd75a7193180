// The title, toast and settings screens drawn for real: a 540 × 960 window (under Xvfb when there
// is a display, otherwise SDL's offscreen driver; skipped without an OpenGL 3.3 context), the
// screens opened through MrUi over a sky standing in for the level scene. The frames are written
// to render-checks/ (ui_index, ui_setting, ui_endgame, ui_fortune .png) in the build folder; the checks
// look at a few pixels: the golden title, the toast's dark pill, the switches' colours.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <any>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/GameEvent.h"
#include "core/MrEvent.h"
#include "core/MrNative.h"
#include "engine/app/Engine.h"
#include "engine/app/Input.h"
#include "engine/app/Window.h"
#include "engine/log/Log.h"
#include "engine/res/ResourceSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "screens/SmallScreenTypes.h"
#include "screens/UiSetting.h"
#include "ui/MrUi.h"
#include "ui/UiRootBuilder.h"
#include "ui/proxies/UiEndgameProxy.h"
#include "ui/proxies/UiFortuneProxy.h"
#include "ui/proxies/UiIndexProxy.h"
#include "ui/proxies/UiSettingProxy.h"
#include "ui/proxies/UiToastProxy.h"
#include "support/FrameCapture.h"

namespace {

namespace fs = std::filesystem;

using testing_support::Rgb;

class SmallScreensPixelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    }

    bool open() {
        engine::EngineConfig config;
        config.windowWidth = 540;
        config.windowHeight = 960;
        engine = std::make_unique<engine::Engine>(config);
        if (!engine->openWindow()) return false;
        engine->addSystem(std::make_unique<engine::ResourceSystem>(fs::path(std::getenv("VH_SOURCE_DIR")) / "resources"));
        engine::Input::install(*engine);
        engine::UiSystem::install(*engine);
        registerSmallScreenTypes();
        // The index loads the level scene; an empty one does here.
        engine->world().registerScene("level", [](engine::Scene&) {});
        ui = UiRootBuilder::build().ui;
        engine->window()->setBeforePresent([this] { capture(); });
        return true;
    }

    void capture() { frame.grab(*engine->window()); }
    Rgb at(glm::vec2 p) const { return frame.at(p); }

    // How many pixels of a node's rectangle pass the test.
    int count(const engine::Node* node, const std::function<bool(Rgb)>& test) const {
        glm::vec3 c[4];
        node->getComponent<engine::RectTransform>()->worldCorners(c);
        int n = 0;
        for (int y = static_cast<int>(c[0].y); y < static_cast<int>(c[2].y); ++y)
            for (int x = static_cast<int>(c[0].x); x < static_cast<int>(c[2].x); ++x) n += test(at({x, y}));
        return n;
    }

    static glm::vec2 centreOf(const engine::Node* node) {
        glm::vec3 c[4];
        node->getComponent<engine::RectTransform>()->worldCorners(c);
        return glm::vec2(c[0] + c[2]) * 0.5f;
    }

    bool savePng(const std::string& name) const {
        const fs::path folder = fs::path(std::getenv("VH_BINARY_DIR")) / "render-checks";
        fs::create_directories(folder);
        return frame.savePng(folder / name);
    }

    template <class F>
    bool framesUntil(F done) {
        for (int i = 0; i < 2000 && !done(); ++i) {
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->frame(1.0f / 60.0f);
    }

    template <class T>
    T* openShown(UiLayer layer) {
        T* proxy = ui->open<T>(layer);
        engine::Handle<BaseUiProxy> h(proxy);
        EXPECT_TRUE(framesUntil([h] { return h && h->uiState() == UiState::Resume; }));
        return proxy;
    }

    std::unique_ptr<engine::Engine> engine;
    MrUi* ui = nullptr;
    testing_support::FrameCapture frame;
};

TEST_F(SmallScreensPixelTest, TheTitleWithAToastAndTheSettingsScreenDrawAsDesigned) {
    if (!std::getenv("VH_SOURCE_DIR") || !std::getenv("VH_BINARY_DIR")) GTEST_SKIP() << "run through ctest";
    if (!open()) GTEST_SKIP() << "no OpenGL window (no display and no offscreen video driver)";
    engine::LogCapture log;

    // A sky where the level scene would be, under every screen.
    engine::Node* sky = ui->objNormalRoot->createChild("sky");
    auto* rect = sky->addComponent<engine::RectTransform>();
    rect->stretchToParent();
    auto* skyImage = sky->addComponent<engine::Image>();
    skyImage->setColor({0.49f, 0.78f, 0.96f, 1.0f});
    skyImage->raycastTarget = false;

    auto* index = openShown<UiIndexProxy>(UiLayer::Normal);
    openShown<UiToastProxy>(UiLayer::SystemAlert);
    MrEvent::GetInstance()->dispatch<std::any>(GameEvent::TOAST_MSG, std::string("当前无广告"));
    frames(12);
    ASSERT_TRUE(savePng("ui_index.png"));

    engine::Node* indexRoot = index->baseUi->node();
    const int golden = count(indexRoot->find("title/voxel"), [](Rgb p) { return p.r > 200 && p.g > 170 && p.b < 110; });
    EXPECT_GT(golden, 2000) << "the golden VOXEL of the title";
    const int outline = count(indexRoot->find("title/hammer"), [](Rgb p) { return p.r < 60 && p.g < 80 && p.b > 90; });
    EXPECT_GT(outline, 500) << "the dark blue outline of HAMMER";
    const Rgb hint = at(centreOf(indexRoot->find("hint")) + glm::vec2(-120, 0));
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
    const Rgb panel = at(centreOf(view->node()->find("panel")));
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
