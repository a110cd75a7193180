// The key reward screen drawn for real on the shipped content: a 540 × 960 window (under Xvfb when
// there is a display, otherwise SDL's offscreen driver; skipped without an OpenGL 3.3 context).
// The frames are written to render-checks/ (ui_result_key.png, ui_result_key_open.png) in the build
// folder, and ui_result_key_offer.png with the keys spent; the checks look at a few things: the purple
// chests face down, the golden title and keys, the diamond and gold counters, an opened cell's light
// face with its coins flying to the gold counter, and the orange offer button in place of the keys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "data/LevelMapExtension.h"
#include "data/MrData.h"
#include "engine/app/Input.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/TypeBuilder.h"
#include "screens/RandomSlotCell.h"
#include "screens/UiResultKey.h"
#include "ScreenPixelFixture.h"
#include "support/TempFolder.h"
#include "ui/proxies/UiResultKeyProxy.h"

namespace {

using screens_test::Rgb;

class UiResultKeyPixelTest : public screens_test::ScreenPixelFixture {
protected:
    // The most frames each wait of this test runs.
    static constexpr int FRAME_LIMIT = 3000;

    bool open() {
        engine::EngineConfig config;
        config.seed = 7;
        // The resources the build assembled: the shipped content compiled, and the glyph atlases.
        return openScreens(assembledResources(), dataFolder.path(), config);
    }

    testing_support::TempFolder dataFolder;
};

TEST_F(UiResultKeyPixelTest, TheChestsTheKeysAndAnOpenedCellDrawAsDesigned) {
    if (!std::getenv("VH_BINARY_DIR")) GTEST_SKIP() << "run through ctest";
    if (!open()) GTEST_SKIP() << "no OpenGL window (no display and no offscreen video driver)";

    MrData* data = loadGameData(FRAME_LIMIT);
    ASSERT_NE(data, nullptr);
    data->setCurrKey(3);
    data->setCurrDiamond(120);

    // A sky where the level scene would be.
    addSky();

    auto* proxy = ui->open<UiResultKeyProxy>(UiLayer::Normal);
    engine::Handle<BaseUiProxy> h(proxy);
    ASSERT_TRUE(framesUntil([h] { return h && h->uiState() == UiState::Resume; }, FRAME_LIMIT));
    auto* view = dynamic_cast<UiResultKey*>(proxy->baseUi.get());
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->keyRewardCells.size(), static_cast<size_t>(UiResultKey::MAX_CELL_COUNT));
    frames(20);
    ASSERT_TRUE(savePng("ui_result_key.png"));

    auto purple = [](Rgb p) { return p.b > 170 && p.r > 50 && p.r < 170 && p.g < 130; };
    for (const auto& cell : view->keyRewardCells)
        EXPECT_GT(count(cell->imgFrame->node(), purple), 3000) << "a face-down chest card";
    EXPECT_GT(count(view->node()->find("panel/header"), golden), 2500) << "the golden title bar";
    const auto keys = view->connKeys->getComponentsInChildren<engine::Toggle>();
    ASSERT_EQ(keys.size(), 3u);
    for (engine::Toggle* key : keys) EXPECT_GT(count(key->graphic->node(), golden), 300) << "a key held";
    EXPECT_GT(count(view->diaAnimEnd.get(), [](Rgb p) { return p.b > 200 && p.g > 150 && p.r < 140; }), 300)
        << "the diamond of the counter";

    // A gold cell opened: the light face with the coins on it.
    RandomSlotCell* goldCell = nullptr;
    for (size_t i = 0; i < view->keyRewardList.size() && !goldCell; ++i)
        if (view->keyRewardList[i]->rewardtype() == REWARD_TYPE_GOLD) goldCell = view->keyRewardCells[i].get();
    ASSERT_NE(goldCell, nullptr);
    const glm::vec2 at = centreOf(goldCell->node());
    engine::Input::current()->injectTap(at.x, at.y);
    ASSERT_TRUE(
        framesUntil([&] { return goldCell->currFrame() == static_cast<int>(ResultKeyCellStatus::UnLock); }, FRAME_LIMIT));
    frames(40);
    ASSERT_TRUE(savePng("ui_result_key_open.png"));
    // Its coins on their way to the gold counter at the top, which shows its coin too.
    EXPECT_GT(count(view->goldAnimEnd.get(), golden), 300) << "the coin of the gold counter";
    int flying = 0;
    for (engine::Node* coin : view->connGoldAnim->children()) flying += coin->activeSelf();
    EXPECT_GT(flying, 0) << "the coins fly";
    auto cream = [](Rgb p) { return p.r > 235 && p.g > 200 && p.b > 120 && p.b < 235; };
    EXPECT_GT(count(goldCell->imgFrame->node(), cream), 3000) << "the opened card's light face";
    EXPECT_LT(count(goldCell->imgFrame->node(), purple), 200) << "the opened card still looks face down";
    EXPECT_GT(count(goldCell->imgGood->node(), golden), 1000) << "the coins of the prize";

    // Out of keys: the offer of three more in their place.
    data->setCurrKey(0);
    view->refreshCtrUi();
    frames(2);
    ASSERT_TRUE(savePng("ui_result_key_offer.png"));
    auto orange = [](Rgb p) { return p.r > 220 && p.g > 120 && p.g < 230 && p.b < 90; };
    EXPECT_GT(count(view->connReward->find("btnReward"), orange), 8000) << "the orange offer button";
}

} // namespace
