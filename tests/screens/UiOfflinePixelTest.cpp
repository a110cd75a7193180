// The offline income screen drawn for real: a 540 × 960 window (under Xvfb when there is a
// display, otherwise SDL's offscreen driver; skipped without an OpenGL 3.3 context) over a sky
// standing in for the level scene, with three hours away at 100 gold an hour and a x10 for the
// advertisement. The frame is written to render-checks/ui_offline.png in the build folder; the
// checks look at a few things that must be drawn: the orange title, the night clock, the golden
// income and multiplier, the green advertisement button and the blue collect button.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "ScreenPixelFixture.h"
#include "data/LevelMapExtension.h"
#include "data/MrData.h"
#include "engine/log/Log.h"
#include "screens/UiOffline.h"
#include "support/TempFolder.h"
#include "ui/proxies/UiOfflineProxy.h"

namespace {

using screens_test::Rgb;

class UiOfflinePixelTest : public screens_test::ScreenPixelFixture {
protected:
    // The assembled templates, sprites, glyph atlases and sounds, and game data of one level
    // whose gold grade pays 100 an hour and multiplies by 10.
    void writeResources() {
        LevelMap map;
        ProtoLevel* level = map.add_levels();
        level->set_level(1);
        // Swings and hit points: the load leaves a level without them out.
        level->set_hammercount(3);
        level->set_modelhp(100);
        level->set_type(TYPE_DEFAULT);
        level->set_modelname("tower");
        level->set_levelcount(1);
        map.add_hammerpowers();
        map.add_hammersizes();
        ProtoHammerGold* gold = map.add_hammergolds();
        gold->set_value(100);
        gold->set_rewardextra(10);
        writeTowerResources(resources, map);
    }

    bool open() { return openScreens(resources.path(), storage.path()); }

    static bool blue(Rgb p) { return p.b > 200 && p.r < 140; }
    static bool night(Rgb p) { return p.b > 150 && p.r < 130 && p.g < 120; }

    testing_support::TempFolder storage;
    testing_support::TempFolder resources;
};

TEST_F(UiOfflinePixelTest, TheOfflineScreenDrawsItsTitleClockIncomeMultiplierAndButtons) {
    if (!std::getenv("VH_SOURCE_DIR") || !std::getenv("VH_BINARY_DIR")) GTEST_SKIP() << "run through ctest";
    writeResources();
    if (HasFatalFailure()) return;
    if (!open()) GTEST_SKIP() << "no OpenGL window (no display and no offscreen video driver)";
    engine::LogCapture log;
    MrData* data = loadGameData();
    ASSERT_NE(data, nullptr);
    data->setOfflineTime(3 * MrData::TICKS_PER_HOUR);
    addSky();

    // Once the emphasis of the x10 has played in.
    auto* proxy = openShown<UiOfflineProxy>();
    auto* view = dynamic_cast<UiOffline*>(proxy->baseUi.get());
    ASSERT_NE(view, nullptr);
    frames(50);
    ASSERT_TRUE(savePng("ui_offline.png"));
    engine::Node* root = view->node();
    EXPECT_EQ(view->txtGold->text(), "300");
    EXPECT_EQ(view->txtRewardGold->text(), "3.0K");
    EXPECT_GT(count(root->find("panel/header"), orange), 5000) << "the orange title";
    EXPECT_GT(count(root->find("panel/illustration"), night), 1800) << "the night behind the clock";
    EXPECT_GT(count(view->txtGold->node(), golden), 400) << "the golden 300";
    EXPECT_GT(count(view->txtRewardGoldExtra->node(), golden), 400) << "the x10, brought in by its clips";
    EXPECT_GT(count(root->find("panel/btnReward"), green), 15000) << "the green advertisement button";
    EXPECT_GT(count(root->find("panel/btnConfirm"), blue), 2000) << "the blue collect button";
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

} // namespace
