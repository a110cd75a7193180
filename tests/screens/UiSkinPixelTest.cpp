// The skin screen drawn for real on the shipped content: a 540 × 960 window (under Xvfb when there
// is a display, otherwise SDL's offscreen driver; skipped without an OpenGL 3.3 context). The
// frames are written to render-checks/ in the build folder: ui_skin.png (the diamond page),
// ui_skin_keys.png (the key page) and ui_skin_result.png (a won skin presented). The checks look
// at a few things: the golden title, the dark locked cards, the light unlocked card with its
// hammer, the green selected card, the green draw button and the orange advertisement button, the
// diamond counter, the keys held, and the won hammer on the result screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "ScreenPixelFixture.h"
#include "data/MrData.h"
#include "engine/time/Random.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/TypeBuilder.h"
#include "screens/RandomSlotCell.h"
#include "screens/UiResultSkin.h"
#include "screens/UiSkin.h"
#include "support/TempFolder.h"
#include "ui/proxies/UiResultSkinProxy.h"
#include "ui/proxies/UiSkinProxy.h"

namespace {

using screens_test::Rgb;

class UiSkinPixelTest : public screens_test::ScreenPixelFixture {
protected:
    static constexpr int FRAME_LIMIT = 3000;

    bool open() {
        engine::EngineConfig config;
        config.seed = 11;
        return openScreens(assembledResources(), dataFolder.path(), config);
    }

    // The cells a page shows, in order.
    static std::vector<RandomSlotCell*> cells(engine::Node* container) {
        std::vector<RandomSlotCell*> shown;
        for (engine::Node* child : container->children())
            if (child->activeSelf())
                if (auto* cell = child->getComponent<RandomSlotCell>()) shown.push_back(cell);
        return shown;
    }

    testing_support::TempFolder dataFolder;
};

TEST_F(UiSkinPixelTest, TheCardsTheButtonsAndAWonHammerDrawAsDesigned) {
    if (!std::getenv("VH_BINARY_DIR")) GTEST_SKIP() << "run through ctest";
    if (!open()) GTEST_SKIP() << "no OpenGL window (no display and no offscreen video driver)";

    MrData* data = loadGameData(FRAME_LIMIT);
    ASSERT_NE(data, nullptr);
    // Owned: classic (in use), crystal and the maul; two keys held.
    data->addOwnHammerSkin(3);
    data->addOwnHammerSkin(7);
    data->setCurrHammerSkinId(3);
    data->setCurrDiamond(450);
    data->setCurrKey(2);
    addSky();

    auto* proxy = ui->open<UiSkinProxy>(UiLayer::Normal);
    engine::Handle<BaseUiProxy> h(proxy);
    ASSERT_TRUE(framesUntil([h] { return h && h->uiState() == UiState::Resume; }, FRAME_LIMIT));
    auto* view = dynamic_cast<UiSkin*>(proxy->baseUi.get());
    ASSERT_NE(view, nullptr);
    const auto diamond = cells(view->connSkinDiamond.get());
    ASSERT_EQ(diamond.size(), 6u);
    ASSERT_TRUE(framesUntil(
        [&] {
            for (RandomSlotCell* c : diamond)
                if (!c->imgGood->sprite()) return false;
            return !view->isAniming();
        },
        FRAME_LIMIT));
    frames(5);
    ASSERT_TRUE(savePng("ui_skin.png"));

    auto slate = [](Rgb p) { return p.b > 80 && p.b < 170 && p.r < 95 && p.g < 115 && p.b > p.r + 30; };
    auto light = [](Rgb p) { return p.r > 200 && p.g > 215 && p.b > 235; };
    auto green = [](Rgb p) { return p.g > 150 && p.r < 200 && p.b < 140 && p.g > p.r + 25; };
    auto orange = [](Rgb p) { return p.r > 220 && p.g > 120 && p.g < 230 && p.b < 90; };
    auto steel = [](Rgb p) { return p.r > 100 && p.r < 210 && std::abs(p.r - p.g) < 16 && std::abs(p.g - p.b) < 20; };

    EXPECT_GT(count(view->node()->find("panel/header"), golden), 2500) << "the golden title bar";
    // Classic (owned), iron (locked), bronze (locked), crystal (in use), lava, golden (locked).
    for (size_t i : {1u, 2u, 4u, 5u}) EXPECT_GT(count(diamond[i]->imgFrame->node(), slate), 3000) << "locked card " << i;
    EXPECT_GT(count(diamond[0]->imgFrame->node(), light), 2000) << "the unlocked card's light face";
    EXPECT_GT(count(diamond[0]->imgGood->node(), steel), 300) << "the classic hammer's steel head";
    EXPECT_GT(count(diamond[3]->imgFrame->node(), green), 1500) << "the selected card's green frame";
    EXPECT_GT(count(view->btnUseDiamond->node(), green), 8000) << "the green draw button";
    EXPECT_GT(count(view->node()->find("panel/connCtr/ctrDiamond/btnReward"), orange), 6000) << "the orange offer";
    EXPECT_GT(count(view->diamondAnimEnd.get(), [](Rgb p) { return p.b > 200 && p.g > 150 && p.r < 140; }), 300)
        << "the diamond of the counter";
    EXPECT_GT(count(view->objAnchorRight.get(), orange), 800) << "the arrow to the key page";

    // The key page: its cards and the keys held.
    view->event_right();
    ASSERT_TRUE(framesUntil([view] { return !view->isAniming(); }, FRAME_LIMIT));
    frames(3);
    ASSERT_TRUE(savePng("ui_skin_keys.png"));
    const auto key = cells(view->connSkinKey.get());
    ASSERT_EQ(key.size(), 4u);
    EXPECT_GT(count(key[0]->imgFrame->node(), slate), 3000) << "a locked key skin";
    EXPECT_GT(count(key[1]->imgFrame->node(), light), 2000) << "the maul's light card";
    const auto keys = view->connKey->getComponentsInChildren<engine::Toggle>();
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_GT(count(keys[0]->graphic->node(), golden), 300) << "a key held";
    EXPECT_LT(count(keys[2]->graphic->node(), golden), 100) << "a key not held shows as held";

    // A draw, and the won hammer presented.
    view->event_left();
    ASSERT_TRUE(framesUntil([view] { return !view->isAniming(); }, FRAME_LIMIT));
    view->event_useDiamond();
    ASSERT_TRUE(
        framesUntil([&] { return !view->isAniming() && !ui->openProxies<UiResultSkinProxy>().empty(); }, FRAME_LIMIT));
    engine::Handle<BaseUiProxy> result(ui->openProxies<UiResultSkinProxy>().front());
    ASSERT_TRUE(framesUntil([result] { return result && result->uiState() == UiState::Resume; }, FRAME_LIMIT));
    auto* resultView = dynamic_cast<UiResultSkin*>(result->baseUi.get());
    ASSERT_NE(resultView, nullptr);
    ASSERT_TRUE(framesUntil([resultView] { return resultView->imgSkin->sprite() != nullptr; }, FRAME_LIMIT));
    frames(5);
    ASSERT_TRUE(savePng("ui_skin_result.png"));
    // Whatever hammer it is, it is drawn in colours of its own over the blue stage.
    EXPECT_GT(count(resultView->imgSkin->node(), [](Rgb p) { return !(p.b > p.r + 40 && p.b > p.g); }), 4000)
        << "the won hammer";
    EXPECT_GT(count(resultView->node()->find("panel/btnConfirm"), green), 8000) << "the green USE IT button";
}

} // namespace
