// The player's persistent values: defaults of a fresh install, the keys and forms saves depend
// on, the level index, grades, key flags, skins, the hit-power guide and the offline clock.
#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "MrDataTestFixture.h"
#include "data/LevelMapExtension.h"

namespace {

using testing_support::MrDataTestFixture;
using testing_support::smallContent;

class MrDataTest : public MrDataTestFixture {
protected:
    engine::LogCapture log;
};

TEST_F(MrDataTest, AFreshInstallStartsAtTheFirstLevelWithNothingButSkinZero) {
    MrData* data = load(smallContent());
    ASSERT_TRUE(data->isDataLoaded);

    EXPECT_EQ(data->currLevelIndex(), 0);
    EXPECT_EQ(data->levelInfo()->level(), 1);
    EXPECT_EQ(data->currLevelCount, 1);
    EXPECT_EQ(data->currHammerPowerGrade(), 0);
    EXPECT_EQ(data->currHammerSizeGrade(), 0);
    EXPECT_EQ(data->currHammerGoldGrade(), 0);
    EXPECT_EQ(data->currGold(), 0);
    EXPECT_EQ(data->currDiamond(), 0);
    EXPECT_EQ(data->currKey(), 0);
    EXPECT_EQ(data->currHammerSkinId(), 0);
    EXPECT_TRUE(data->ownHammerSkin(0));
    EXPECT_EQ(data->ownHammerSkinIds(), std::vector<int32_t>{0});
    EXPECT_EQ(data->currHammerSkin(), &data->hammerSkinList()[0]);
    for (int32_t i = 0; i < 5; ++i) {
        data->setCurrLevelIndex(i);
        EXPECT_TRUE(data->isCurrKeyReward()) << "level index " << i;
    }
    EXPECT_FALSE(data->isGuideHammerPower());
    EXPECT_EQ(data->lastOnlineTime(), INT64_MAX);
    EXPECT_EQ(data->offlineTime(), 0);
    EXPECT_EQ(data->offlineRewardGold(), 0);
    for (int32_t extra : {data->currHammerUpgradePowerRewardDelayExtra, data->currHammerUpgradeGoldRewardDurationExtra})
        EXPECT_EQ(extra, 0);
    // Reading the defaults wrote nothing but the level index and key flags written above.
    EXPECT_FALSE(store().has("MrData.currGold"));
    EXPECT_FALSE(store().has("MrData.initOwnHammerSkin"));
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

// Saves from earlier runs, and the host around the game, read these entries by key and form.
TEST_F(MrDataTest, EveryValueIsStoredUnderItsKeyInItsFormAndReadBackFromTheStore) {
    MrData* data = load(smallContent());
    data->setCurrLevelIndex(3);

    struct IntCase {
        const char* key;
        std::function<void(int32_t)> write;
        std::function<int32_t()> read;
        int32_t value;
    };
    const std::vector<IntCase> ints = {
        {"MrData.currLevelIndex", [&](int32_t v) { data->setCurrLevelIndex(v); }, [&] { return data->currLevelIndex(); }, 2},
        {"MrData.currHammerPowerGrade", [&](int32_t v) { data->setCurrHammerPowerGrade(v); },
         [&] { return data->currHammerPowerGrade(); }, 3},
        {"MrData.currHammerSizeGrade", [&](int32_t v) { data->setCurrHammerSizeGrade(v); },
         [&] { return data->currHammerSizeGrade(); }, 1},
        {"MrData.currHammerGoldGrade", [&](int32_t v) { data->setCurrHammerGoldGrade(v); },
         [&] { return data->currHammerGoldGrade(); }, 2},
        {"MrData.currKey", [&](int32_t v) { data->setCurrKey(v); }, [&] { return data->currKey(); }, -4},
        {"MrData.currHammerSkinId", [&](int32_t v) { data->setCurrHammerSkinId(v); },
         [&] { return data->currHammerSkinId(); }, 7},
    };
    for (const IntCase& c : ints) {
        c.write(c.value);
        EXPECT_EQ(store().getInt(c.key, -99), c.value) << c.key;
        // Nothing is cached: what another writer puts in the store is what the next read sees.
        store().setInt(c.key, 1);
        EXPECT_EQ(c.read(), 1) << c.key;
    }

    struct LongCase {
        const char* key;
        std::function<void(int64_t)> write;
        std::function<int64_t()> read;
        int64_t value;
    };
    const std::vector<LongCase> longs = {
        {"MrData.currGold", [&](int64_t v) { data->setCurrGold(v); }, [&] { return data->currGold(); },
         (int64_t{1} << 53) + 1},
        {"MrData.currDiamond", [&](int64_t v) { data->setCurrDiamond(v); }, [&] { return data->currDiamond(); }, -12},
        {"MrData.lastOnlineTime", [&](int64_t v) { data->setLastOnlineTime(v); }, [&] { return data->lastOnlineTime(); },
         INT64_MAX},
        {"MrData.offlineTime", [&](int64_t v) { data->setOfflineTime(v); }, [&] { return data->offlineTime(); },
         36000000000LL},
    };
    for (const LongCase& c : longs) {
        c.write(c.value);
        EXPECT_EQ(store().getString(c.key, ""), std::to_string(c.value)) << c.key;
        store().setString(c.key, "-77");
        EXPECT_EQ(c.read(), -77) << c.key;
    }

    data->setCurrLevelIndex(3);
    data->setCurrKeyReward(false);
    EXPECT_EQ(store().getInt("MrData.isCurrKeyReward.3", -1), 0);
    // A bool entry is true only for exactly 1.
    store().setInt("MrData.isCurrKeyReward.3", 2);
    EXPECT_FALSE(data->isCurrKeyReward());
    store().setInt("MrData.isCurrKeyReward.3", 1);
    EXPECT_TRUE(data->isCurrKeyReward());

    data->addOwnHammerSkin(4);
    EXPECT_EQ(store().getString("MrData.initOwnHammerSkin", ""), "0.4");
    data->setGuideHammerPower(true);
    EXPECT_EQ(store().getInt("MrData.isGuideHammerPower", -1), 1);
}

TEST_F(MrDataTest, TheLevelIndexAlwaysNamesALevelAndWritingItResetsTheRevives) {
    // Levels 1..5; level i allows i revives.
    MrData* data = load(smallContent(5));
    struct Case {
        int32_t written;
        int32_t stored;
    };
    const Case cases[] = {{0, 0},      {4, 4}, {5, 0}, {7, 2}, {12, 2}, {-1, 4}, {-6, 4}, {-5, 0}, {INT_MAX, INT_MAX % 5},
                          {INT_MIN, 2}};
    for (const Case& c : cases) {
        data->currLevelCount = -1;
        data->setCurrLevelIndex(c.written);
        EXPECT_EQ(store().getInt("MrData.currLevelIndex", -99), c.stored) << "written " << c.written;
        ASSERT_EQ(data->currLevelIndex(), c.stored) << "written " << c.written;
        EXPECT_EQ(data->levelInfo()->level(), c.stored + 1);
        EXPECT_EQ(data->currLevelCount, c.stored + 1) << "written " << c.written;
    }

    // An index stored when the configuration had more levels, or by other code, reads into range.
    const Case stored[] = {{12, 2}, {5, 0}, {-3, 2}, {INT_MIN, 2}};
    for (const Case& c : stored) {
        store().setInt("MrData.currLevelIndex", c.written);
        ASSERT_EQ(data->currLevelIndex(), c.stored) << "stored " << c.written;
        EXPECT_EQ(data->levelInfo(), data->levelInfoList()[static_cast<size_t>(c.stored)]);
    }
}

TEST_F(MrDataTest, GradesAreHeldWithinTheirTables) {
    // Four power grades, three size grades.
    MrData* data = load(smallContent());
    data->setCurrHammerPowerGrade(9);
    EXPECT_EQ(store().getInt("MrData.currHammerPowerGrade", -1), 3);
    EXPECT_TRUE(data->isMaxHammerPowerGrade());
    EXPECT_EQ(data->currHammerPower(), &data->hammerPowerList()[3]);

    data->setCurrHammerPowerGrade(-2);
    EXPECT_EQ(store().getInt("MrData.currHammerPowerGrade", -1), 0);
    EXPECT_FALSE(data->isMaxHammerPowerGrade());

    // Stored by a build with longer tables: still an entry of this one.
    store().setInt("MrData.currHammerSizeGrade", 25);
    EXPECT_EQ(data->currHammerSizeGrade(), 2);
    EXPECT_EQ(data->currHammerSize(), &data->hammerSizeList()[2]);
    EXPECT_TRUE(data->isMaxHammerSizeGrade());
    store().setInt("MrData.currHammerGoldGrade", -5);
    EXPECT_EQ(data->currHammerGold(), &data->hammerGoldList()[0]);
}

TEST_F(MrDataTest, ATableOfOneGradeIsAtItsMaximumFromTheStart) {
    LevelMap map = smallContent();
    map.clear_hammergolds();
    map.add_hammergolds()->set_value(5);
    MrData* data = load(map);
    EXPECT_TRUE(data->isMaxHammerGoldGrade());
    EXPECT_FALSE(data->isMaxHammerPowerGrade());
}

TEST_F(MrDataTest, EveryLevelIndexKeepsItsOwnKeyFlag) {
    MrData* data = load(smallContent());
    data->setCurrLevelIndex(1);
    data->setCurrKeyReward(false);
    data->setCurrLevelIndex(2);
    EXPECT_TRUE(data->isCurrKeyReward());
    // After the last level play comes back round to the same index, and its key stays collected.
    data->setCurrLevelIndex(6);
    EXPECT_FALSE(data->isCurrKeyReward());
}

TEST_F(MrDataTest, TheStoredSkinListReadsInOrderAndSkipsPiecesThatAreNotNumbers) {
    writeModel("data/model/tower");
    writeLevelMap(smallContent());
    struct Case {
        const char* stored;
        std::vector<int32_t> owned;
        bool damaged;
    };
    const std::vector<Case> cases = {
        {"0.4.2", {0, 4, 2}, false},       {"7", {7}, false},   {"-1.2", {-1, 2}, false},
        {"0.x.3", {0, 3}, true},           {"3x.4", {4}, true}, {"1..2", {1, 2}, true},
        {"0.99999999999.5", {0, 5}, true}, {" 1.2", {2}, true}, {"", {}, true},
    };
    MrData* data = load();
    for (const Case& c : cases) {
        log.clear();
        store().setString("MrData.initOwnHammerSkin", c.stored);
        data->initOwnHammerSkin();
        EXPECT_EQ(data->ownHammerSkinIds(), c.owned) << '"' << c.stored << '"';
        EXPECT_EQ(log.contains("MrData.initOwnHammerSkin"), c.damaged) << '"' << c.stored << '"';
        EXPECT_LE(log.lines().size(), 1u) << "the damage is reported once";
    }
}

TEST_F(MrDataTest, SkinsAcquiredAreStoredInOrderOnceEach) {
    // A player who switched to skin 3 before any list was stored owns skin 3.
    store().setInt("MrData.currHammerSkinId", 3);
    MrData* data = load(smallContent());
    EXPECT_EQ(data->ownHammerSkinIds(), std::vector<int32_t>{3});
    EXPECT_EQ(data->currHammerSkin(), nullptr) << "no skin 3 in the table";

    store().remove("MrData.initOwnHammerSkin");
    store().setInt("MrData.currHammerSkinId", 0);
    data->initOwnHammerSkin();
    data->addOwnHammerSkin(4);
    data->addOwnHammerSkin(2);
    data->addOwnHammerSkin(4);
    data->addOwnHammerSkin(0);
    EXPECT_EQ(store().getString("MrData.initOwnHammerSkin", ""), "0.4.2");
    data->initOwnHammerSkin();
    EXPECT_EQ(data->ownHammerSkinIds(), (std::vector<int32_t>{0, 4, 2}));
    EXPECT_TRUE(data->ownHammerSkin(2));
    EXPECT_FALSE(data->ownHammerSkin(1));
}

TEST_F(MrDataTest, TheHitPowerGuideShowsAfterTheFirstThreeAcceptedLostLevelsOnly) {
    MrData* data = load(smallContent());
    // Whatever the counter holds, the guide is off while the run-time flag is.
    store().setInt("MrData.isGuideHammerPower", 0);
    EXPECT_FALSE(data->isGuideHammerPower());

    std::vector<bool> shown;
    for (int lost = 0; lost < 5; ++lost) {
        data->setGuideHammerPower(true); // the fail screen, on accepting a lost level
        shown.push_back(data->isGuideHammerPower());
        data->setGuideHammerPower(false); // the power button, after showing its marker
        EXPECT_FALSE(data->isGuideHammerPower());
    }
    EXPECT_EQ(shown, (std::vector<bool>{true, true, true, false, false}));
    EXPECT_EQ(store().getInt("MrData.isGuideHammerPower", -1), 5) << "writing false leaves the counter alone";
}

TEST_F(MrDataTest, TheAimingHintIsDueOnTheFirstLevelOfASaveUntilTheFirstLaunch) {
    MrData* data = load(smallContent());
    EXPECT_TRUE(data->isGuideAnchor()) << "a fresh save on its first level";
    EXPECT_FALSE(store().has("MrData.isGuideAnchorDone")) << "asking writes nothing";
    data->setCurrLevelIndex(1);
    EXPECT_FALSE(data->isGuideAnchor()) << "a later level";
    data->setCurrLevelIndex(0);
    data->setGuideAnchorDone();
    EXPECT_FALSE(data->isGuideAnchor());
    EXPECT_EQ(store().getInt("MrData.isGuideAnchorDone", -1), 1);
    // Back on the first level (the levels wrap round), it stays done.
    data->setCurrLevelIndex(static_cast<int32_t>(data->levelInfoList().size()));
    EXPECT_EQ(data->currLevelIndex(), 0);
    EXPECT_FALSE(data->isGuideAnchor());
}

TEST_F(MrDataTest, AGuideCounterTamperedToTheTopOfInt32StaysThereAndShowsNoGuide) {
    MrData* data = load(smallContent());
    for (int32_t stored : {INT_MAX - 1, INT_MAX}) {
        store().setInt("MrData.isGuideHammerPower", stored);
        data->setGuideHammerPower(true);
        EXPECT_EQ(store().getInt("MrData.isGuideHammerPower", -1), INT_MAX) << "stored " << stored;
        EXPECT_FALSE(data->isGuideHammerPower()) << "stored " << stored;
    }
}

class MrDataOfflineClockTest : public MrDataTest {
protected:
    MrDataOfflineClockTest() {
        engine::UtcClock::setSource([this] { return now; });
    }
    static constexpr int64_t MINUTE = MrData::TICKS_PER_MINUTE;
    // 2024-01-01 or so, in ticks since year 1.
    int64_t now = 638396640000000000LL;
};

TEST_F(MrDataOfflineClockTest, TimeAwayAccruesBetweenLosingAndRegainingFocus) {
    MrData* data = load(smallContent());
    const int64_t start = now;

    // Before the app ever lost focus nothing accrues (the app gains focus as it starts).
    data->onApplicationFocus(true);
    EXPECT_EQ(data->offlineTime(), 0);
    now += 90 * MINUTE;
    engine.setFocus(false);
    EXPECT_EQ(data->lastOnlineTime(), start + 90 * MINUTE);
    EXPECT_EQ(data->offlineTime(), 0);

    now += 30 * MINUTE;
    engine.setFocus(true);
    EXPECT_EQ(data->offlineTime(), 30 * MINUTE);
    EXPECT_EQ(data->lastOnlineTime(), start + 90 * MINUTE) << "regaining focus leaves the loss time";

    // A second time away adds up.
    now += 5 * MINUTE;
    engine.setFocus(false);
    now += 20 * MINUTE;
    engine.setFocus(true);
    EXPECT_EQ(data->offlineTime(), 50 * MINUTE);
}

TEST_F(MrDataOfflineClockTest, AClockSetBackOrAnAbsurdStoredTimeAddsNothing) {
    MrData* data = load(smallContent());
    engine.setFocus(false);
    now -= 60 * MINUTE;
    engine.setFocus(true);
    EXPECT_EQ(data->offlineTime(), 0);

    // The difference to a time this far back does not fit 64 bits; it must not wrap round.
    engine.setFocus(false);
    data->setLastOnlineTime(INT64_MIN);
    engine.setFocus(true);
    EXPECT_EQ(data->offlineTime(), 0);

    // Nor does a huge total wrap to a negative duration.
    data->setOfflineTime(INT64_MAX - 10);
    engine.setFocus(false);
    now += 60 * MINUTE;
    engine.setFocus(true);
    EXPECT_EQ(data->offlineTime(), INT64_MAX);
}

class MrDataOfflineRunsTest : public testing_support::MrDataRunsFixture {
protected:
    static constexpr int64_t MINUTE = MrData::TICKS_PER_MINUTE;
    static constexpr int64_t HOUR = MrData::TICKS_PER_HOUR;
    static constexpr int64_t RECORD_TICKS = static_cast<int64_t>(MrData::ONLINE_RECORD_SECONDS) *
                                            engine::UtcClock::TICKS_PER_SECOND;
};

TEST_F(MrDataOfflineRunsTest, ARunThatEndsWithoutQuittingLeavesOnlyItsLastFewSecondsToCountAgain) {
    // A first run, quit in order after ten minutes.
    MrData* data = startAndLoad(smallContent());
    play(30);
    EXPECT_FALSE(store().has("MrData.lastOnlineTime")) << "nothing is recorded before start-up counted the time away";
    data->onApplicationFocus(true); // start-up
    play(10 * 60);
    run->setFocus(false); // the orderly quit
    run->frame(FRAME);
    const int64_t quit = now;
    EXPECT_EQ(data->lastOnlineTime(), quit);

    // Three hours later: the time away accrues; the player leaves it, plays twenty minutes with
    // a half-hour in the background, and the run is killed.
    now += 3 * HOUR;
    data = startAndLoad(smallContent());
    data->onApplicationFocus(true);
    EXPECT_EQ(data->offlineTime(), 3 * HOUR);
    play(10 * 60);
    run->setFocus(false);
    const int64_t lost = now;
    play(30 * 60);
    EXPECT_EQ(data->lastOnlineTime(), lost) << "nothing is recorded while the app is in the background";
    run->setFocus(true);
    EXPECT_EQ(data->offlineTime(), 3 * HOUR + 30 * MINUTE);
    play(10 * 60);
    const int64_t killed = now;
    endRun();

    // An hour after the kill, only that hour is added (and at most the few seconds since the
    // last record), not the time since the quit of the first run again.
    now += HOUR;
    data = startAndLoad(smallContent());
    data->onApplicationFocus(true);
    EXPECT_GE(data->offlineTime(), 4 * HOUR + 30 * MINUTE);
    EXPECT_LE(data->offlineTime(), 4 * HOUR + 30 * MINUTE + RECORD_TICKS);
    EXPECT_GE(data->lastOnlineTime(), killed - RECORD_TICKS);
}

// Levels 1..4 of smallContent, the second a diamond level drawing 5 to 9 diamonds; each pays
// 100 × its number in gold.
LevelMap wonLevelContent() {
    LevelMap map = smallContent(4);
    for (int i = 0; i < map.levels_size(); ++i) map.mutable_levels(i)->set_modelgold(100 * (i + 1));
    map.mutable_levels(1)->set_type(TYPE_DIAMOND);
    map.mutable_levels(1)->set_modelmindiamond(5);
    map.mutable_levels(1)->set_modelmaxdiamond(9);
    return map;
}

class MrDataWonLevelRunsTest : public testing_support::MrDataRunsFixture {};

TEST_F(MrDataWonLevelRunsTest, AWinWhoseRunEndedBeforeItsResultScreenPaidIsPaidOnceAtTheNextStart) {
    MrData* data = startAndLoad(wonLevelContent());
    data->setCurrGold(1000);
    data->recordWonLevel(); // the building of level 1 is cleared; the run is killed on its result screen
    run->frame(FRAME);
    endRun();

    engine::LogCapture log;
    data = startAndLoad(wonLevelContent());
    EXPECT_TRUE(data->payWonLevel());
    EXPECT_EQ(data->currGold(), 1100);
    EXPECT_EQ(data->currLevelIndex(), 1);
    EXPECT_FALSE(store().has("MrData.wonLevel"));
    run->frame(FRAME);
    endRun(); // killed again straight after

    data = startAndLoad(wonLevelContent());
    EXPECT_FALSE(data->payWonLevel()) << "paid twice";
    EXPECT_EQ(data->currGold(), 1100);
    EXPECT_EQ(data->currLevelIndex(), 1);
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

TEST_F(MrDataWonLevelRunsTest, TheSettlementPaysWhatTheLevelAllowsAndOnlyForTheLevelStillCurrent) {
    struct Case {
        const char* what;
        int32_t index;      // the current level index
        const char* stored; // "MrData.wonLevel"; nullptr: none
        int64_t gold;       // paid
        int64_t diamond;    // paid
        int32_t after;      // the current level index afterwards
        bool logged;
    };
    const Case cases[] = {
        {"a save from before the record existed", 0, nullptr, 0, 0, 0, false},
        {"an ordinary level", 0, "0", 100, 0, 1, false},
        {"the last level wraps to the first", 3, "3", 400, 0, 0, false},
        {"a diamond level with its draw", 1, "1.8", 0, 8, 2, false},
        {"a diamond level before its screen drew", 1, "1", 0, 5, 2, false},
        {"a draw the level does not allow", 1, "1.1000000", 0, 5, 2, false},
        {"a record of another level", 2, "0", 0, 0, 2, false},
        {"a damaged record", 0, "0.x", 0, 0, 0, true},
        {"an empty record", 0, "", 0, 0, 0, true},
    };
    MrData* data = startAndLoad(wonLevelContent());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::LogCapture log;
        data->setCurrLevelIndex(c.index);
        data->setCurrGold(0);
        data->setCurrDiamond(0);
        if (c.stored) store().setString("MrData.wonLevel", c.stored);
        EXPECT_EQ(data->payWonLevel(), c.gold + c.diamond > 0);
        EXPECT_EQ(data->currGold(), c.gold);
        EXPECT_EQ(data->currDiamond(), c.diamond);
        EXPECT_EQ(data->currLevelIndex(), c.after);
        EXPECT_FALSE(store().has("MrData.wonLevel"));
        EXPECT_EQ(!log.lines().empty(), c.logged);
    }
}

TEST_F(MrDataWonLevelRunsTest, TheDiamondsDrawnJoinOnlyARecordOfTheCurrentLevel) {
    MrData* data = startAndLoad(wonLevelContent());
    data->setCurrLevelIndex(1);
    data->setWonLevelDiamond(7);
    EXPECT_FALSE(store().has("MrData.wonLevel")) << "no win recorded";
    data->recordWonLevel();
    data->setWonLevelDiamond(7);
    EXPECT_EQ(store().getString("MrData.wonLevel", ""), "1.7");
    data->setCurrLevelIndex(2);
    data->setWonLevelDiamond(9);
    EXPECT_EQ(store().getString("MrData.wonLevel", ""), "1.7");
    data->clearWonLevel();
    EXPECT_FALSE(store().has("MrData.wonLevel"));
}

} // namespace
