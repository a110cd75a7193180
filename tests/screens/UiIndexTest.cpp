// The title screen: once opened it loads the level scene (unless it is there already), and a tap
// anywhere on it hands over to the game screen, but only once it has finished opening and only
// once.
#include "ScreensFixture.h"
#include "engine/log/Log.h"
#include "engine/ui/Button.h"
#include "screens/UiIndex.h"
#include "ui/proxies/UiGameProxy.h"
#include "ui/proxies/UiIndexProxy.h"

namespace screens_test {
namespace {

class UiIndexTest : public ScreensFixture {
protected:
    void SetUp() override {
        if (shippedResources().empty()) GTEST_SKIP() << "VH_SOURCE_DIR is not set (run through ctest)";
    }

    bool levelLoaded() const {
        for (const engine::Scene* s : engine::World::current()->scenes())
            if (s->name() == UiIndex::LEVEL_SCENE) return true;
        return false;
    }

    // A point well away from the title and the hint: "anywhere" on the screen.
    static glm::vec2 corner() { return glm::vec2(engine::Screen::size()) * glm::vec2(0.1f, 0.45f); }

    UiGameProxy* gameScreen() const {
        auto open = ui->openProxies<UiGameProxy>();
        return open.empty() ? nullptr : open.front();
    }
};

TEST_F(UiIndexTest, OpeningFinishedLoadsTheLevelSceneOnce) {
    auto* proxy = ui->open<UiIndexProxy>(UiLayer::Normal);
    engine::Handle<BaseUiProxy> h(proxy);
    ASSERT_TRUE(framesUntil([h] { return h && h->baseUi; }));
    EXPECT_EQ(proxy->uiState(), UiState::ResumeStart);
    frames(1);
    EXPECT_EQ(levelBuilds(), 0) << "the scene loads only when the opening has finished";

    ASSERT_TRUE(framesUntil([h] { return h->uiState() == UiState::Resume; }));
    frames(2);
    EXPECT_EQ(levelBuilds(), 1);
    EXPECT_TRUE(levelLoaded());
    // The screens live on the UI manager's node, which survives the scene's replacement.
    ASSERT_TRUE(h);
    EXPECT_EQ(h->uiState(), UiState::Resume);
}

TEST_F(UiIndexTest, OpeningWhenTheLevelSceneIsAlreadyLoadedLoadsNothing) {
    // The UI manager's node survives the load, as it does in the game.
    world().loadSceneNow(UiIndex::LEVEL_SCENE);
    ASSERT_EQ(levelBuilds(), 1);
    openShown<UiIndexProxy>();
    frames(5);
    EXPECT_EQ(levelBuilds(), 1);
}

TEST_F(UiIndexTest, ATapDuringTheOpeningDoesNothingAndATapAnywhereAfterItOpensTheGameScreenOnce) {
    engine::LogCapture log; // the game screen's template belongs to another screen
    auto* proxy = ui->open<UiIndexProxy>(UiLayer::Normal);
    engine::Handle<BaseUiProxy> index(proxy);
    ASSERT_TRUE(framesUntil([index] { return index && index->baseUi; }));
    ASSERT_EQ(proxy->uiState(), UiState::ResumeStart);
    tap(corner());
    EXPECT_EQ(gameScreen(), nullptr);
    EXPECT_TRUE(ui->isOpen<UiIndexProxy>());
    // A press that bypasses the mask (a driver pressing the control by name) is ignored too.
    engine::Button* tapArea = proxy->node()->find("UiIndex/tapArea")->getComponent<engine::Button>();
    ASSERT_NE(tapArea, nullptr);
    tapArea->press();
    EXPECT_EQ(gameScreen(), nullptr);

    ASSERT_TRUE(framesUntil([index] { return index->uiState() == UiState::Resume; }));
    tap(corner());
    UiGameProxy* game = gameScreen();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->uiLayer, UiLayer::NormalAlert);
    EXPECT_FALSE(ui->isOpen<UiIndexProxy>());

    // The index is on its way out: more presses do not open a second game screen.
    tapArea->press();
    EXPECT_EQ(ui->openProxies<UiGameProxy>().size(), 1u);
    EXPECT_TRUE(framesUntil([index] { return !index; }));
}

} // namespace
} // namespace screens_test
