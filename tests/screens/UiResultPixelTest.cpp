// The three result screens drawn for real: a 540 × 960 window (under Xvfb when there is a display,
// otherwise SDL's offscreen driver; skipped without an OpenGL 3.3 context) over a sky standing in
// for the level scene, with game data of a level 12 that pays 300 gold, 30 diamonds and x10 after
// an advertisement. The frames are written to render-checks/ (ui_result_succ, ui_result_diamond,
// ui_result_fail, ui_result_fail_end .png) in the build folder; the checks look at a few things that must be drawn:
// the title ribbon, the sprite-drawn amounts and multiplier, the advertisement button's green.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/MrNative.h"
#include "data/LevelMapExtension.h"
#include "data/MrData.h"
#include "engine/log/Log.h"
#include "screens/UiResultDiamond.h"
#include "screens/UiResultFail.h"
#include "screens/UiResultSucc.h"
#include "ScreenPixelFixture.h"
#include "support/TempFolder.h"
#include "ui/proxies/UiResultDiamondProxy.h"
#include "ui/proxies/UiResultFailProxy.h"
#include "ui/proxies/UiResultSuccProxy.h"

namespace {

using screens_test::Rgb;

class UiResultPixelTest : public screens_test::ScreenPixelFixture {
protected:
    // The assembled templates, sprites, glyph atlases and sounds, and game data of one level.
    void writeResources() {
        LevelMap map;
        ProtoLevel* level = map.add_levels();
        level->set_level(12);
        // Swings and hit points: the load leaves a level without them out.
        level->set_hammercount(3);
        level->set_modelhp(100);
        level->set_type(TYPE_DEFAULT);
        level->set_modelname("tower");
        level->set_levelcount(1);
        level->set_modelgold(300);
        level->set_modelmindiamond(30);
        level->set_modelmaxdiamond(30);
        level->set_rewadextra(10);
        level->set_hammerextra(3);
        map.add_hammerpowers();
        map.add_hammersizes();
        map.add_hammergolds();
        writeTowerResources(resources, map);
    }

    bool open() { return openScreens(resources.path(), storage.path()); }

    void closeShown(BaseUiProxy* proxy) {
        engine::Handle<BaseUiProxy> h(proxy);
        proxy->close();
        EXPECT_TRUE(framesUntil([h] { return !h; }));
    }


    testing_support::TempFolder storage;
    testing_support::TempFolder resources;
};

TEST_F(UiResultPixelTest, TheResultScreensDrawTheirTitlesAmountsAndButtons) {
    if (!std::getenv("VH_SOURCE_DIR") || !std::getenv("VH_BINARY_DIR")) GTEST_SKIP() << "run through ctest";
    writeResources();
    if (HasFatalFailure()) return;
    if (!open()) GTEST_SKIP() << "no OpenGL window (no display and no offscreen video driver)";
    engine::LogCapture log;
    ASSERT_NE(loadGameData(), nullptr);

    // A sky where the level scene would be, under every screen.
    addSky();

    // The gold screen once the emphasis of the x10 has played in.
    auto* succ = openShown<UiResultSuccProxy>();
    auto* view = dynamic_cast<UiResultSucc*>(succ->baseUi.get());
    ASSERT_NE(view, nullptr);
    frames(50);
    ASSERT_TRUE(savePng("ui_result_succ.png"));
    engine::Node* root = view->node();
    EXPECT_GT(count(root->find("panel/ribbon"), orange), 5000) << "the orange title ribbon";
    EXPECT_GT(count(view->txtLevel->node(), [](Rgb p) { return p.r > 220 && p.g > 220 && p.b > 220; }), 150)
        << "the white level number";
    EXPECT_GT(count(view->txtGold->node(), golden), 400) << "the golden 300";
    EXPECT_GT(count(view->txtRewardTime->node(), golden), 400) << "the x10, brought in by its clips";
    EXPECT_GT(count(root->find("panel/btnReward"), green), 20000) << "the green advertisement button";
    closeShown(succ);

    auto* diamond = openShown<UiResultDiamondProxy>();
    ASSERT_NE(diamond->baseUi, nullptr);
    frames(50);
    ASSERT_TRUE(savePng("ui_result_diamond.png"));
    auto blue = [](Rgb p) { return p.b > 200 && p.r < 140; };
    EXPECT_GT(count(diamond->baseUi->node()->find("panel/ribbon"), blue), 3500) << "the blue title ribbon";
    closeShown(diamond);

    // The fail screen with its revive offer; nothing stands in the way of the lowest grade.
    auto* fail = openShown<UiResultFailProxy>();
    auto* failView = dynamic_cast<UiResultFail*>(fail->baseUi.get());
    ASSERT_NE(failView, nullptr);
    frames(2);
    ASSERT_TRUE(savePng("ui_result_fail.png"));
    EXPECT_GT(count(failView->imgTitle->node(), [](Rgb p) { return p.b > 200 && p.r > 120 && p.r < 240; }), 5000)
        << "the light blue NICE TRY! of the lowest grade";
    EXPECT_GT(count(failView->imgDesc->node(), [](Rgb p) { return p.b > 100 && p.r < 80; }), 700)
        << "the dark blue line of its description";
    EXPECT_GT(count(fail->baseUi->node()->find("panel/connRevive/btnReward"), green), 20000) << "the revive button";
    closeShown(fail);

    // Once the revives are used up: the blue try-again button in their place.
    MrData::GetInstance()->currLevelCount = 0;
    fail = openShown<UiResultFailProxy>();
    ASSERT_NE(fail->baseUi, nullptr);
    frames(2);
    ASSERT_TRUE(savePng("ui_result_fail_end.png"));
    EXPECT_GT(count(fail->baseUi->node()->find("panel/connEnd/btnConfirm"), blue), 6000) << "the try-again button";
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

} // namespace
