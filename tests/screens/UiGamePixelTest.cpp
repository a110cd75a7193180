// The game screen drawn for real: a 540 × 960 window (under Xvfb when there is a display,
// otherwise SDL's offscreen driver; skipped without an OpenGL 3.3 context) over a sky standing in
// for the level scene, with the shipped levels. The frames are written to render-checks/
// (ui_game.png, ui_game_debug.png) in the build folder; the checks look at a few pixels: the
// outlined level title, the dark debug panel and the colours of its buttons.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "core/GameEvent.h"
#include "core/MrEvent.h"
#include "data/MrData.h"
#include "engine/app/Engine.h"
#include "engine/app/Input.h"
#include "engine/app/Window.h"
#include "engine/log/Log.h"
#include "engine/res/ResourceSystem.h"
#include "engine/storage/StorageSystem.h"
#include "engine/ui/ComponentRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "screens/SmallScreenTypes.h"
#include "screens/UiGame.h"
#include "support/FrameCapture.h"
#include "support/TempFolder.h"
#include "ui/MrUi.h"
#include "ui/UiRootBuilder.h"
#include "ui/proxies/UiGameProxy.h"

namespace {

namespace fs = std::filesystem;

using testing_support::Rgb;

class UiGamePixelTest : public ::testing::Test {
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
        engine->addSystem(std::make_unique<engine::ResourceSystem>(fs::path(std::getenv("VH_BINARY_DIR")) / "resources"));
        engine->addSystem(std::make_unique<engine::StorageSystem>(store.path()));
        engine::Input::install(*engine);
        engine::UiSystem::install(*engine);
        registerSmallScreenTypes();
        engine::ComponentRegistry::global().add<UiGame>("UiGame");
        engine->world().registerScene("level", [](engine::Scene&) {});
        ui = UiRootBuilder::build().ui;
        engine->world().loadSceneNow("level");
        engine->window()->setBeforePresent([this] { frame.grab(*engine->window()); });
        return true;
    }

    // How many pixels of a node's rectangle pass the test.
    int count(const engine::Node* node, const std::function<bool(Rgb)>& test) const {
        glm::vec3 c[4];
        node->getComponent<engine::RectTransform>()->worldCorners(c);
        int n = 0;
        for (int y = static_cast<int>(c[0].y); y < static_cast<int>(c[2].y); ++y)
            for (int x = static_cast<int>(c[0].x); x < static_cast<int>(c[2].x); ++x) n += test(frame.at({x, y}));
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

    testing_support::TempFolder store;
    std::unique_ptr<engine::Engine> engine;
    MrUi* ui = nullptr;
    testing_support::FrameCapture frame;
};

TEST_F(UiGamePixelTest, TheLevelTitleAndTheDebugPanelDrawAsDesigned) {
    if (!std::getenv("VH_SOURCE_DIR") || !std::getenv("VH_BINARY_DIR")) GTEST_SKIP() << "run through ctest";
    if (!open()) GTEST_SKIP() << "no OpenGL window (no display and no offscreen video driver)";
    // The screens the game screen opens below itself draw nothing here.
    engine::LogCapture log;
    MrData* data = MrData::GetInstance();
    engine::RoutineHandle loading = data->loadData();
    ASSERT_TRUE(framesUntil([&] { return loading.isDone(); }));
    ASSERT_TRUE(data->isDataLoaded) << data->loadError();
    ASSERT_GE(data->levelInfoList().size(), 4u);
    data->setCurrLevelIndex(2);

    // A sky where the level would be.
    engine::Node* sky = ui->objNormalRoot->createChild("sky");
    sky->addComponent<engine::RectTransform>()->stretchToParent();
    auto* skyImage = sky->addComponent<engine::Image>();
    skyImage->setColor({0.49f, 0.78f, 0.96f, 1.0f});
    skyImage->raycastTarget = false;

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

} // namespace
