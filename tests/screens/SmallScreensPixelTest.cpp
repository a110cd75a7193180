// The title, toast and settings screens drawn for real: a 540 × 960 window (under Xvfb when there
// is a display, otherwise SDL's offscreen driver; skipped without an OpenGL 3.3 context), the
// screens opened through MrUi over a sky standing in for the level scene. The frames are written
// to render-checks/ (ui_index, ui_setting, ui_endgame, ui_fortune .png) in the build folder; the checks
// look at a few pixels: the golden title, the toast's dark pill, the switches' colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/GameEvent.h"
#include "core/MrEvent.h"
#include "core/MrNative.h"
#include "engine/app/Input.h"
#include "engine/log/Log.h"
#include "engine/res/ResourceSystem.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "screens/SmallScreenTypes.h"
#include "screens/UiSetting.h"
#include "ScreenPixelFixture.h"
#include "ui/UiGameExtension.h"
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
        const fs::path resources = fs::path(std::getenv("VH_SOURCE_DIR")) / "resources";
        engine::EngineSetup setup = engine::EngineSetup::none();
        setup.resources = resources;
        setup.language = language;
        setup.ui = engine::UiOptions{};
        if (!engine::addStandardSystems(*engine, setup).ok) return false;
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

// The ink of a line of full-width characters drawn in a node's rectangle, cut into count equal
// columns across the inked width: one ink mask per character, with its width.
struct Glyphs {
    int width = 0, height = 0;
    std::vector<std::vector<bool>> masks;
};

Glyphs glyphColumns(const testing_support::FrameCapture& frame, const engine::Node* node, int count,
                    const std::function<bool(Rgb)>& ink) {
    glm::vec3 c[4];
    node->getComponent<engine::RectTransform>()->worldCorners(c);
    const int x0 = static_cast<int>(c[0].x), x1 = static_cast<int>(c[2].x);
    const int y0 = static_cast<int>(c[0].y), y1 = static_cast<int>(c[2].y);
    // The line's ends are found away from the rectangle's edges, clear of a rounded backing's
    // corners and rim.
    const int inset = (y1 - y0) / 4;
    int left = x1, right = x0;
    for (int y = y0 + inset; y < y1 - inset; ++y)
        for (int x = x0 + inset; x < x1 - inset; ++x)
            if (ink(frame.at({x, y}))) {
                left = std::min(left, x);
                right = std::max(right, x + 1);
            }
    Glyphs glyphs;
    glyphs.masks.resize(static_cast<size_t>(count));
    if (right <= left) return glyphs;
    glyphs.width = (right - left) / count;
    glyphs.height = y1 - y0;
    for (int g = 0; g < count; ++g)
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < glyphs.width; ++x)
                glyphs.masks[static_cast<size_t>(g)].push_back(ink(frame.at({left + g * glyphs.width + x, y})));
    return glyphs;
}

// The ink of a character inside the middle of its own inked box (a quarter in from each side).
// A font without the character draws an empty box in its place, with nothing inside.
int innerInk(const Glyphs& glyphs, size_t g) {
    const std::vector<bool>& mask = glyphs.masks[g];
    int left = glyphs.width, right = 0, bottom = glyphs.height, top = 0;
    for (int y = 0; y < glyphs.height; ++y)
        for (int x = 0; x < glyphs.width; ++x)
            if (mask[static_cast<size_t>(y * glyphs.width + x)]) {
                left = std::min(left, x);
                right = std::max(right, x + 1);
                bottom = std::min(bottom, y);
                top = std::max(top, y + 1);
            }
    if (right <= left || top <= bottom) return 0;
    const int insetX = (right - left) / 4, insetY = (top - bottom) / 4;
    int inner = 0;
    for (int y = bottom + insetY; y < top - insetY; ++y)
        for (int x = left + insetX; x < right - insetX; ++x) inner += mask[static_cast<size_t>(y * glyphs.width + x)];
    return inner;
}

class SmallScreensChinesePixelTest : public SmallScreensPixelTest {
protected:
    SmallScreensChinesePixelTest() { language = "zh"; }
};

TEST_F(SmallScreensChinesePixelTest, InChineseTheTitlesHintAndTheNoAdToastAreDrawnInRealGlyphs) {
    if (!std::getenv("VH_SOURCE_DIR") || !std::getenv("VH_BINARY_DIR")) GTEST_SKIP() << "run through ctest";
    if (!open()) GTEST_SKIP() << "no OpenGL window (no display and no offscreen video driver)";
    engine::LogCapture log;
    // No sky: nothing behind the screens is of the texts' colours.

    auto* index = openShown<UiIndexProxy>(UiLayer::Normal);
    auto* toasts = openShown<UiToastProxy>(UiLayer::SystemAlert);
    UiGameExtension::toastNoAd();
    frames(6);
    ASSERT_TRUE(savePng("ui_index_zh.png"));

    const engine::Node* hint = index->baseUi->node()->find("hint/label");
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->getComponent<engine::Text>()->text(), "点击开始");
    // Each of 点击开始 has strokes through its middle.
    const Glyphs hintGlyphs = glyphColumns(frame, hint, 4, [](Rgb p) { return p.b > p.r + 60 && p.r + p.g + p.b < 450; });
    for (size_t g = 0; g < hintGlyphs.masks.size(); ++g)
        EXPECT_GT(innerInk(hintGlyphs, g), 30) << "character " << g << " of the hint";

    const engine::Node* toast = nullptr;
    for (const engine::Text* text : toasts->baseUi->node()->getComponentsInChildren<engine::Text>())
        if (text->text() == "当前无广告") toast = text->node();
    ASSERT_NE(toast, nullptr) << "the no-advertisement toast shows its Chinese text";
    // 广 has little in its middle; the line as a whole has plenty.
    const Glyphs toastGlyphs = glyphColumns(frame, toast, 5, [](Rgb p) { return p.r > 200 && p.g > 200 && p.b > 200; });
    int toastInner = 0;
    for (size_t g = 0; g < toastGlyphs.masks.size(); ++g) toastInner += innerInk(toastGlyphs, g);
    EXPECT_GT(toastInner, 5 * 30) << "the toast's characters";
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

} // namespace
