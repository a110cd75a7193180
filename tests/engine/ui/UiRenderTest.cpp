// The UI's real pixels: the example screen (resources/ui/examples/UiSample) drawn by the UI
// system's own GL program into a 540 × 960 window, under Xvfb when there is a display, otherwise
// through SDL's offscreen driver; skipped when neither gives an OpenGL 3.3 context. The frame is
// written to render-checks/ui_sample.png in the build folder; the checks look at a few of its
// pixels and tap through the window's screen.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/app/Engine.h"
#include "engine/app/EngineSetup.h"
#include "engine/app/Input.h"
#include "engine/app/Window.h"
#include "engine/log/Log.h"
#include "engine/res/ResourceSystem.h"
#include "engine/ui/Animation.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Template.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/TypeBuilder.h"
#include "engine/ui/UiSystem.h"
#include "ExampleView.h"
#include "support/FrameCapture.h"
#include "support/Harness.h"
#include "support/Palette.h"

namespace {

namespace fs = std::filesystem;
using namespace engine;
using testing_support::ExampleView;
using testing_support::resourcesRoot;

using testing_support::centreOf;
using testing_support::Rgb;

class UiRenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    }

    bool open() {
        EngineConfig config;
        config.windowWidth = 540;
        config.windowHeight = 960;
        engine = std::make_unique<Engine>(config);
        if (!engine->openWindow()) return false;
        EngineSetup setup = EngineSetup::none();
        setup.resources = resourcesRoot();
        setup.ui = UiOptions{};
        ui = addStandardSystems(*engine, setup).ui;
        ComponentRegistry::global().add<ExampleView>("UiSample");
        engine->window()->setBeforePresent([this] { capture(); });
        return true;
    }

    // Loads the example screen's template onto a canvas and instantiates it; fails the test when
    // it does not load (and returns null).
    Node* openExampleScreen() {
        Node* canvasNode = engine->world().createNode("Canvas");
        canvasNode->addComponent<Canvas>();
        auto request = ResourceSystem::current()->load<Template>("ui/examples/UiSample");
        testing_support::runUntil(
            *engine, [&] { return request->done(); }, 2000, testing_support::Pace::WaitForLoaders);
        EXPECT_TRUE(request->result()) << request->error();
        return request->result() ? request->result()->instantiate(canvasNode) : nullptr;
    }

    void capture() { frame.grab(*engine->window()); }
    Rgb at(glm::vec2 p) const { return frame.at(p); }

    bool savePng(const fs::path& file) const { return frame.savePng(file); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->frame(testing_support::FRAME_SECONDS);
    }

    std::unique_ptr<Engine> engine;
    UiSystem* ui = nullptr;
    testing_support::FrameCapture frame;
};

TEST_F(UiRenderTest, TheExampleScreenDrawsItsSpritesTextsAndNumbersAndAnswersTaps) {
    if (const std::string missing = testing_support::missingExampleResources(); !missing.empty()) GTEST_SKIP() << missing;
    if (!open()) GTEST_SKIP() << "no OpenGL window (no display and no offscreen video driver)";

    LogCapture log;
    Node* root = openExampleScreen();
    ASSERT_NE(root, nullptr);
    auto* view = root->getComponent<ExampleView>();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(root->getComponent<Animation>()->play("ui_open"));
    frames(30);
    EXPECT_TRUE(view->opened);
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();

    const fs::path folder = fs::path(std::getenv("VH_BINARY_DIR")) / "render-checks";
    fs::create_directories(folder);
    ASSERT_TRUE(savePng(folder / "ui_sample.png"));
    EXPECT_GT(ui->lastQuadCount(), 100u);

    // Offsets below are in canvas units, drawn at half size in this window.
    const float scale = root->parent()->getComponent<Canvas>()->scaleFactor();
    EXPECT_FLOAT_EQ(scale, 0.5f);
    // The play button's face is green beside its label; the diamond counter's pill is dark
    // beyond its number; the golden digits of the gold counter are drawn from the glyph atlas.
    const Rgb play = at(centreOf(root->find("play")) + glm::vec2(-250, 0) * scale);
    EXPECT_GT(play.g, play.r + 40);
    EXPECT_GT(play.g, play.b + 40);
    const Rgb pill = at(centreOf(root->find("topBar/diamond")) + glm::vec2(125, 0) * scale);
    EXPECT_LT(pill.r + pill.g + pill.b, 3 * 110);
    auto count = [&](Node* node, auto&& test) {
        glm::vec3 c[4];
        node->getComponent<RectTransform>()->worldCorners(c);
        int n = 0;
        for (int y = static_cast<int>(c[0].y); y < static_cast<int>(c[2].y); ++y)
            for (int x = static_cast<int>(c[0].x); x < static_cast<int>(c[2].x); ++x) n += test(at({x, y}));
        return n;
    };
    const int golden = count(root->find("topBar/gold/amount"), palette::golden<Rgb>);
    EXPECT_GT(golden, 100);
    const int white = count(root->find("toast"), [](Rgb p) { return p.r > 200 && p.g > 200 && p.b > 200; });
    EXPECT_GT(white, 60) << "the Chinese toast text shows";

    // Taps through the window's screen reach the bound handlers.
    Input* input = Input::current();
    auto tap = [&](Node* node) {
        const glm::vec2 p = centreOf(node);
        input->injectTap(p.x, p.y);
        frames(2);
    };
    tap(root->find("play"));
    tap(root->find("cards/size/buy"));
    tap(root->find("options/vibration/switch"));
    tap(root->find("pages/viewport/content/page0/cell1"));
    EXPECT_EQ(view->calls, (std::vector<std::string>{"play", "upgrade:SIZE", "on", "skin:Ruby"}));
    // A swipe pages the skins and the page dots follow.
    const glm::vec2 from = centreOf(root->find("pages")) + glm::vec2(150, 0);
    input->injectPointer(PointerPhase::Down, from);
    frames(1);
    for (int i = 1; i <= 10; ++i) {
        input->injectPointer(PointerPhase::Move, from - glm::vec2(30.0f * i, 0));
        frames(1);
    }
    input->injectPointer(PointerPhase::Up, from - glm::vec2(300, 0));
    frames(30);
    EXPECT_EQ(view->scrollPages->currentPage(), 1);
    EXPECT_TRUE(view->togglesPage[1]->isOn());
    EXPECT_FALSE(view->togglesPage[0]->isOn());
}

} // namespace

namespace {

// A frame drawn only where the UI changed, over the last frame kept in the back buffer, must come
// out as the whole frame drawn anew would: a button moved a few pixels leaves no stale pixel of
// where it was, and nothing around it is lost.
TEST_F(UiRenderTest, AFrameDrawnOnlyWhereItChangedMatchesTheWholeFrameDrawnAnew) {
    if (const std::string missing = testing_support::missingExampleResources(); !missing.empty()) GTEST_SKIP() << missing;
    if (!open()) GTEST_SKIP() << "no OpenGL window (no display and no offscreen video driver)";

    LogCapture log;
    Node* root = openExampleScreen();
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(root->getComponent<Animation>()->play("ui_open"));
    frames(90);

    struct Move {
        const char* what;
        const char* node;
        glm::vec2 by;
    };
    const Move moves[] = {
        {"the play button moves right", "play", {14, 0}},
        {"the play button moves back and down", "play", {-14, -9}},
        {"a counter moves up", "topBar/diamond", {0, 6}},
    };
    for (const Move& move : moves) {
        SCOPED_TRACE(move.what);
        RectTransform* rect = root->find(move.node)->getComponent<RectTransform>();
        rect->setAnchoredPosition(rect->anchoredPosition() + move.by);
        frames(1);
        ASSERT_TRUE(engine->lastFrameDrawn());
        if (!engine->lastFrameDrawnInPart()) GTEST_SKIP() << "this window's back buffer does not keep the last frame";
        const std::vector<uint8_t> partial = frame.pixels;
        engine->redraw();
        frames(1);
        ASSERT_TRUE(engine->lastFrameDrawn());
        EXPECT_FALSE(engine->lastFrameDrawnInPart());
        ASSERT_EQ(partial.size(), frame.pixels.size());
        size_t differing = 0;
        for (size_t i = 0; i < partial.size(); ++i) differing += partial[i] != frame.pixels[i];
        EXPECT_EQ(differing, 0u);
    }
}

} // namespace
