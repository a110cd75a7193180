// The economy rules: buying grades, the timed free-upgrade offers, skin prices, the lack
// rewards and the offline income.
#include <climits>
#include <cstdint>
#include <vector>

#include "MrDataTestFixture.h"
#include "core/GameEvent.h"
#include "core/MrEvent.h"
#include "data/LevelMapExtension.h"
#include "engine/time/Time.h"

namespace {

using testing_support::MrDataTestFixture;
using testing_support::smallContent;

// Adds two things to the shared fixture: a count of the offline reward events and a way to move
// the clock to a chosen second.
class MrDataEconomyTest : public MrDataTestFixture {
protected:
    // The event reaches the tests as a count, which lets them check both that it was sent and that
    // it was sent once.
    MrDataEconomyTest() {
        MrEvent::GetInstance()->on(GameEvent::OFFLINE_REWARD, EventHandler<>(this, 1, [this] { ++offlineRewards; }));
    }

    // Runs one frame that ends at t seconds since the app started.
    void advanceTo(double t) {
        // Loading already takes some time on this clock, so the frame is given the difference and
        // not t itself. The clock can only go forward: t must be later than the present moment,
        // and calls in one test must use rising values.
        const double now = engine::Time::sinceStartup();
        ASSERT_LT(now, t) << "the load took longer than the test assumed";
        frames(1, static_cast<float>(t - now));
    }

    static constexpr int64_t MINUTE = MrData::TICKS_PER_MINUTE;
    static constexpr int64_t HOUR = MrData::TICKS_PER_HOUR;
    int offlineRewards = 0;
    engine::LogCapture log;
};

TEST_F(MrDataEconomyTest, AGradeIsBoughtWhenTheGoldCoversItsPrice) {
    LevelMap map = smallContent();
    // Power prices beyond 32 bits: the power table's cost is 64-bit.
    map.mutable_hammerpowers(0)->set_cost(5000000000LL);
    // This is the price of the step after the first, read back below once grade 1 is reached.
    map.mutable_hammerpowers(1)->set_cost(7);
    MrData* data = load(map);

    // One gold short of the price. The refusal must leave both the balance and the grade alone.
    data->setCurrGold(4999999999LL);
    EXPECT_EQ(data->buyHammerGrade(HammerTrack::Power), MrData::UpgradeResult::LackGold);
    EXPECT_EQ(data->currGold(), 4999999999LL);
    EXPECT_EQ(data->currHammerPowerGrade(), 0);

    // Gold equal to the price is enough and leaves 0.
    data->setCurrGold(5000000000LL);
    EXPECT_EQ(data->buyHammerGrade(HammerTrack::Power), MrData::UpgradeResult::Upgraded);
    EXPECT_EQ(data->currGold(), 0);
    EXPECT_EQ(data->currHammerPowerGrade(), 1);
    EXPECT_EQ(data->hammerUpgradeCost(HammerTrack::Power), 7);

    // Size: three grades priced 20, 40, 60. The last grade is reached and nothing more is sold.
    data->setCurrGold(1000);
    // The price belongs to the grade being left, so going from 0 to 1 costs 20 and from 1 to 2
    // costs 40. The 60 of the last grade is never charged.
    EXPECT_EQ(data->buyHammerGrade(HammerTrack::Size), MrData::UpgradeResult::Upgraded);
    EXPECT_EQ(data->buyHammerGrade(HammerTrack::Size), MrData::UpgradeResult::Upgraded);
    EXPECT_EQ(data->currGold(), 1000 - 20 - 40);
    EXPECT_TRUE(data->isMaxHammerSizeGrade());
    EXPECT_EQ(data->buyHammerGrade(HammerTrack::Size), MrData::UpgradeResult::MaxGrade);
    EXPECT_EQ(data->currGold(), 940) << "no gold taken at the last grade";
    EXPECT_EQ(data->currHammerSizeGrade(), 2);

    EXPECT_STREQ(MrData::hammerUpgradeEvent(HammerTrack::Power), "HAMMER_UPGRADE_HIT");
    EXPECT_STREQ(MrData::hammerUpgradeEvent(HammerTrack::Size), "HAMMER_UPGRADE_SIZE");
    EXPECT_STREQ(MrData::hammerUpgradeEvent(HammerTrack::Gold), "HAMMER_UPGRADE_GOLD");
}

TEST(MrDataRewardWindowTest, AnOfferFollowsEachPaidPhaseOfTheCycle) {
    // One row of the table: the paid phase and the offer phase in seconds, the present time, and
    // the time from which the cycle is counted.
    struct Case {
        float delay, duration, now, since;
        bool open;
    };
    // The time since the start is taken modulo delay plus duration, and the offer is open when the
    // remainder lies past the delay. At 50.5 s the remainder of 30 is 20.5, so it is open. At
    // exactly 20 s it is still closed, and at 30 s the remainder is back to 0. With a start of 25
    // s, 46 s counts as 21 and is open, while 56 s counts as 31, remainder 1, and is closed.
    const Case cases[] = {
        // 20 s paid, 10 s offered, from app start: offers in 20..30, 50..60, ...
        {20, 10, 0, 0, false},
        {20, 10, 19, 0, false},
        {20, 10, 20, 0, false},
        {20, 10, 21, 0, true},
        {20, 10, 29.5f, 0, true},
        {20, 10, 30, 0, false},
        {20, 10, 35, 0, false},
        {20, 10, 50.5f, 0, true},
        // A free upgrade taken at 25 s moves the next offer to 45..55.
        {20, 10, 44, 25, false},
        {20, 10, 46, 25, true},
        {20, 10, 54, 25, true},
        {20, 10, 56, 25, false},
        // No paid phase: open except where the remainder is exactly 0.
        {0, 10, 0, 0, false},
        {0, 10, 0.5f, 0, true},
        {0, 10, 9.9f, 0, true},
        {0, 10, 10, 0, false},
        {0, 10, 10.1f, 0, true},
        // No offer phase: never.
        {20, 0, 25, 0, false},
        {0, 0, 5, 0, false},
        {20, -5, 18, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MrData::isRewardWindowOpen(c.delay, c.duration, c.now, c.since), c.open)
            << "delay " << c.delay << " duration " << c.duration << " now " << c.now << " since " << c.since;
}

TEST_F(MrDataEconomyTest, TheHostsSwitchesScaleTheOfferAndAFreeGradeRestartsItsClock) {
    LevelMap map = smallContent();
    // All grades get the same times, so moving up a grade does not change the cycle, and the
    // checks after the free grade depend on the restarted clock alone.
    for (ProtoHammerPower& power : *map.mutable_hammerpowers()) {
        power.set_rewarddelay(2);
        power.set_rewardduration(1);
    }
    for (ProtoHammerSize& size : *map.mutable_hammersizes()) {
        size.set_rewarddelay(2);
        size.set_rewardduration(1);
    }
    MrData* data = load(map);
    // The switches multiply the table's seconds: a delay of 2 becomes 20 and a duration of 1
    // becomes 10. The size track gets a duration of 1 x 0 = 0.
    data->currHammerUpgradePowerRewardDelayExtra = 10;
    data->currHammerUpgradePowerRewardDurationExtra = 10;
    data->currHammerUpgradeSizeRewardDelayExtra = 10;
    data->currHammerUpgradeSizeRewardDurationExtra = 0;
    EXPECT_FLOAT_EQ(data->hammerRewardDelay(HammerTrack::Power), 20.0f);
    EXPECT_FLOAT_EQ(data->hammerRewardDuration(HammerTrack::Power), 10.0f);

    // 19 s falls in the paid phase and 25 s inside the offer that follows 20 s.
    advanceTo(19);
    EXPECT_FALSE(data->isHammerRewardOpen(HammerTrack::Power));
    advanceTo(25);
    EXPECT_TRUE(data->isHammerRewardOpen(HammerTrack::Power));
    EXPECT_FALSE(data->isHammerRewardOpen(HammerTrack::Size)) << "a duration multiplier of 0 never offers";

    data->setCurrGold(3);
    data->takeHammerReward(HammerTrack::Power);
    EXPECT_EQ(data->currHammerPowerGrade(), 1);
    EXPECT_EQ(data->currGold(), 3) << "a free grade costs no gold";
    // The moment of taking is stored and becomes the new start of the cycle, which closes the
    // offer at once.
    EXPECT_FLOAT_EQ(data->lastHammerPowerReward, 25.0f);
    EXPECT_FALSE(data->isHammerRewardOpen(HammerTrack::Power));
    // 19 s after the free grade, still in the paid phase. At 46 s it is 21 s, and the next offer
    // is open. Counted from app start, 46 s would be remainder 16 and closed, so the check proves
    // the restart.
    advanceTo(44);
    EXPECT_FALSE(data->isHammerRewardOpen(HammerTrack::Power));
    advanceTo(46);
    EXPECT_TRUE(data->isHammerRewardOpen(HammerTrack::Power));

    // At the last grade a free grade stays there.
    data->setCurrHammerPowerGrade(3);
    data->takeHammerReward(HammerTrack::Power);
    EXPECT_EQ(data->currHammerPowerGrade(), 3);
}

TEST_F(MrDataEconomyTest, TheNextDiamondSkinCostsTheEntryAtTheNumberOfDiamondSkinsOwned) {
    LevelMap map = smallContent();
    map.clear_hammerskins();
    // Skins 0 to 4 are bought with diamonds and skin 5 with keys. The five diamond skins outnumber
    // the three prices set below, so the list can run out.
    for (int32_t id = 0; id < 6; ++id) {
        ProtoHammerSkin* skin = map.add_hammerskins();
        skin->set_skinid(id);
        skin->set_skintype(id == 5 ? SKIN_TYPE_KEY : SKIN_TYPE_DIAMOND);
    }
    map.clear_hammerskincosts();
    for (int32_t cost : {10, 20, 30}) map.add_hammerskincosts()->set_diamondcost(cost);
    MrData* data = load(map);

    // Skin 0, owned from the start, counts.
    EXPECT_EQ(data->getOwnHammerSkinCount(SKIN_TYPE_DIAMOND), 1);
    // One diamond skin is owned, so the price is entry 1 of 10, 20, 30.
    EXPECT_EQ(data->diamondSkinPrice(), 20);
    data->addOwnHammerSkin(5);
    data->addOwnHammerSkin(9); // owned but in no table: counts for nothing
    EXPECT_EQ(data->getOwnHammerSkinCount(SKIN_TYPE_KEY), 1);
    EXPECT_EQ(data->diamondSkinPrice(), 20) << "key skins do not raise the price";
    // Two owned leads to entry 2, which is 30. A third would lead to entry 3, past the end, and
    // the last price is used again.
    data->addOwnHammerSkin(1);
    EXPECT_EQ(data->diamondSkinPrice(), 30);
    data->addOwnHammerSkin(2);
    EXPECT_EQ(data->diamondSkinPrice(), 30) << "the last entry once the list is used up";

    // An index outside the list is moved to the nearest end: 7 reads the last entry and -1 the
    // first.
    EXPECT_EQ(data->getHammerSkinCost(7)->diamondcost(), 30);
    EXPECT_EQ(data->getHammerSkinCost(0)->diamondcost(), 10);
    EXPECT_EQ(data->getHammerSkinCost(-1)->diamondcost(), 10);
}

TEST_F(MrDataEconomyTest, LackRewardsFollowTheCurrentLevel) {
    LevelMap map = smallContent();
    map.mutable_levels(2)->set_lackrewarddiamond(77);
    map.set_hammerskinreward(25);
    MrData* data = load(map);
    // Both lack rewards are read from the record at the current index, so changing the index is
    // enough to change them.
    data->setCurrLevelIndex(2);
    EXPECT_EQ(data->lackGoldReward(), 3000);
    EXPECT_EQ(data->lackDiamondReward(), 77);
    data->setCurrLevelIndex(0);
    EXPECT_EQ(data->lackGoldReward(), 1000);
    EXPECT_EQ(data->lackDiamondReward(), 0);
    // This reward is set on the map itself and not on a level.
    EXPECT_EQ(data->hammerSkinReward(), 25);
}

TEST_F(MrDataEconomyTest, OfflineIncomeCountsTheHoursPastWholeDaysUpToTwelve) {
    // Gold grade 0 pays 100 an hour.
    MrData* data = load(smallContent());
    // Time away in ticks and the number of hours that should be paid for it.
    struct Case {
        int64_t away;
        int64_t hours;
    };
    // Whole days are dropped first, then a started hour counts once 6 of its minutes have passed,
    // and the result is capped at 12. So 25 h 10 min leaves 1 h 10 min and pays 2 hours, and 47 h
    // 59 min leaves 23 h 59 min, which would be 24 and is cut to 12. Exactly 24 h leaves nothing,
    // and a negative time, as from a clock set back, pays 0.
    const Case cases[] = {
        {0, 0},
        {5 * MINUTE, 0},
        {6 * MINUTE, 1},
        {59 * MINUTE, 1},
        {60 * MINUTE, 1},
        {5 * HOUR + 5 * MINUTE, 5},
        {5 * HOUR + 5 * MINUTE + 59 * MrData::TICKS_PER_MINUTE / 60, 5}, // 5 h 5 min 59 s
        {5 * HOUR + 6 * MINUTE, 6},
        {11 * HOUR + 6 * MINUTE, 12},
        {12 * HOUR + 30 * MINUTE, 12},
        {13 * HOUR, 12},
        {24 * HOUR, 0},
        {25 * HOUR + 10 * MINUTE, 2},
        {47 * HOUR + 59 * MINUTE, 12},
        {-3 * HOUR, 0},
    };
    for (const Case& c : cases) {
        data->setOfflineTime(c.away);
        EXPECT_EQ(data->offlineRewardGold(), c.hours * 100) << c.away / MINUTE << " minutes away";
    }
}

TEST_F(MrDataEconomyTest, TheOfflineRewardPaysOnceAndClearsTheClock) {
    LevelMap map = smallContent();
    // The multiplier applied when getOfflineReward is called with true.
    map.mutable_hammergolds(0)->set_rewardextra(3);
    MrData* data = load(map);
    data->setCurrGold(50);

    // Nothing recorded: nothing happens.
    data->getOfflineReward(true);
    // With no time recorded even the event stays away, so listeners are not told of a reward of
    // nothing.
    EXPECT_EQ(data->currGold(), 50);
    EXPECT_EQ(offlineRewards, 0);

    // Any ordinary value will do here: it makes the reset to INT64_MAX below visible.
    data->setLastOnlineTime(1234);
    // Six minutes is the shortest time that pays: one hour at 100, times 3, gives 300.
    data->setOfflineTime(6 * MINUTE);
    data->getOfflineReward(true);
    EXPECT_EQ(data->currGold(), 50 + 300);
    EXPECT_EQ(data->offlineTime(), 0);
    EXPECT_EQ(data->lastOnlineTime(), INT64_MAX);
    EXPECT_EQ(data->offlineRewardGold(), 0);
    EXPECT_EQ(offlineRewards, 1);

    // 59 minutes also pay one hour, and with false the multiplier is left out: 350 + 100 = 450.
    data->setOfflineTime(59 * MINUTE);
    data->getOfflineReward(false);
    EXPECT_EQ(data->currGold(), 450);
    EXPECT_EQ(offlineRewards, 2);
}

TEST_F(MrDataEconomyTest, ALargeGoldUpgradeValueCannotOverflowTheIncome) {
    LevelMap map = smallContent();
    map.mutable_hammergolds(0)->set_value(INT32_MAX);
    map.mutable_hammergolds(0)->set_rewardextra(INT32_MAX);
    MrData* data = load(map);

    data->setOfflineTime(13 * HOUR);
    // The braces widen the value before the multiplication. The result, 25769803764, does not fit
    // in 32 bits, so the income has to be computed in 64.
    EXPECT_EQ(data->offlineRewardGold(), 12 * int64_t{INT32_MAX});
    data->setCurrGold(5);
    data->getOfflineReward(false);
    EXPECT_EQ(data->currGold(), 5 + 12 * int64_t{INT32_MAX});

    // 12 hours x the largest value x the largest multiplier exceeds 64 bits: the balance stops at
    // the top instead of wrapping into a debt.
    data->setOfflineTime(13 * HOUR);
    // The product is about 5.5 x 10^19, while the largest 64-bit balance is about 9.2 x 10^18.
    data->getOfflineReward(true);
    EXPECT_EQ(data->currGold(), INT64_MAX);
    // Here the reward itself fits easily and it is the addition to a full balance that would
    // overflow, so this covers a different step from the case above.
    data->setOfflineTime(2 * HOUR);
    data->getOfflineReward(false);
    EXPECT_EQ(data->currGold(), INT64_MAX);
}

} // namespace
