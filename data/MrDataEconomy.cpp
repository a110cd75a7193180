// MrData: the economy rules (upgrade purchases and free offers, lack-of-currency rewards, skin
// prices) and the offline clock with its income.
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/GameEvent.h"
#include "core/MrEvent.h"
#include "core/MrNative.h"
#include "core/Saturating.h"
#include "data/LevelMap.pb.h"
#include "data/LevelMapExtension.h"
#include "data/MrData.h"
#include "engine/time/Time.h"
#include "engine/time/UtcClock.h"

namespace {

// Both keys name values in the player's save. Renaming one leaves the old value unread, and the
// getter falls back to its default.
constexpr const char* KEY_LAST_ONLINE_TIME = "MrData.lastOnlineTime";
constexpr const char* KEY_OFFLINE_TIME = "MrData.offlineTime";

MrNative& native() { return *MrNative::GetInstance(); }

// Now on the run's clock, as the offer clocks count it.
float secondsSinceStart() { return static_cast<float>(engine::Time::sinceStartup()); }

} // namespace

// --- upgrades ----------------------------------------------------------------------------

int64_t MrData::hammerUpgradeCost(HammerTrack track) {
    // The price stands on the entry of the grade held now, not on the one being bought: at grade
    // 2, the cost in entry 2 buys grade 3.
    switch (track) {
    case HammerTrack::Power: {
        const ProtoHammerPower* r = currHammerPower();
        return r ? r->cost() : 0;
    }
    case HammerTrack::Size: {
        const ProtoHammerSize* r = currHammerSize();
        return r ? r->cost() : 0;
    }
    case HammerTrack::Gold: {
        const ProtoHammerGold* r = currHammerGold();
        return r ? r->cost() : 0;
    }
    }
    return 0;
}

MrData::UpgradeResult MrData::buyHammerGrade(HammerTrack track) {
    // The write would hold the grade at the last one while the gold was still taken.
    if (isMaxHammerGrade(track)) return UpgradeResult::MaxGrade;
    // Read before the grade is raised, because the price follows the current grade. With a price
    // of 500, a balance of 500 passes and leaves 0, while 499 is refused with nothing written.
    const int64_t price = hammerUpgradeCost(track);
    const int64_t gold = currGold();
    if (gold < price) return UpgradeResult::LackGold;
    setCurrGold(gold - price);
    setHammerGrade(track, hammerGrade(track) + 1);
    return UpgradeResult::Upgraded;
}

// The table's seconds times the switch multiplier: a delay of 30 with a multiplier of 2 gives 60
// seconds.
float MrData::hammerRewardDelay(HammerTrack track) {
    switch (track) {
    case HammerTrack::Power: {
        const ProtoHammerPower* r = currHammerPower();
        return r ? r->rewarddelay() * static_cast<float>(currHammerUpgradePowerRewardDelayExtra) : 0.0f;
    }
    case HammerTrack::Size: {
        const ProtoHammerSize* r = currHammerSize();
        return r ? r->rewarddelay() * static_cast<float>(currHammerUpgradeSizeRewardDelayExtra) : 0.0f;
    }
    case HammerTrack::Gold: {
        const ProtoHammerGold* r = currHammerGold();
        return r ? r->rewarddelay() * static_cast<float>(currHammerUpgradeGoldRewardDelayExtra) : 0.0f;
    }
    }
    return 0.0f;
}

// A multiplier of 0 gives a duration of 0, which isRewardWindowOpen treats as never open, so a
// track whose switch is 0 makes no free offer.
float MrData::hammerRewardDuration(HammerTrack track) {
    switch (track) {
    case HammerTrack::Power: {
        const ProtoHammerPower* r = currHammerPower();
        return r ? r->rewardduration() * static_cast<float>(currHammerUpgradePowerRewardDurationExtra) : 0.0f;
    }
    case HammerTrack::Size: {
        const ProtoHammerSize* r = currHammerSize();
        return r ? r->rewardduration() * static_cast<float>(currHammerUpgradeSizeRewardDurationExtra) : 0.0f;
    }
    case HammerTrack::Gold: {
        const ProtoHammerGold* r = currHammerGold();
        return r ? r->rewardduration() * static_cast<float>(currHammerUpgradeGoldRewardDurationExtra) : 0.0f;
    }
    }
    return 0.0f;
}

// Returns the field itself, not a copy, since takeHammerReward restarts the clock by assigning
// through it.
float& MrData::hammerRewardClock(HammerTrack track) {
    switch (track) {
    case HammerTrack::Power: return lastHammerPowerReward;
    case HammerTrack::Size: return lastHammerSizeReward;
    case HammerTrack::Gold: return lastHammerGoldReward;
    }
    return lastHammerPowerReward;
}

bool MrData::isRewardWindowOpen(float delay, float duration, float now, float since) {
    // Written as a negation so that a NaN duration is turned away along with zero and negative
    // ones.
    if (!(duration > 0.0f)) return false;
    // With delay 60, duration 30 and since 10: at now 80 the remainder is 70, so the offer is
    // open; at now 100 it is 90 mod 90 = 0, and the next paid phase begins. A remainder of exactly
    // 60 is still closed.
    return std::fmod(now - since, delay + duration) > delay;
}

// The timing is read afresh on each call. Buying a grade with gold can therefore change the cycle
// at once, while the clock it is counted from stays where it was.
bool MrData::isHammerRewardOpen(HammerTrack track) {
    return isRewardWindowOpen(hammerRewardDelay(track), hammerRewardDuration(track), secondsSinceStart(),
                              hammerRewardClock(track));
}

void MrData::takeHammerReward(HammerTrack track) {
    // At the last grade setHammerGrade holds the value, so only the clock restart below takes
    // effect. That restart closes the offer.
    setHammerGrade(track, hammerGrade(track) + 1);
    hammerRewardClock(track) = secondsSinceStart();
}

const char* MrData::hammerUpgradeEvent(HammerTrack track) {
    switch (track) {
    case HammerTrack::Power: return GameEvent::HAMMER_UPGRADE_HIT;
    case HammerTrack::Size: return GameEvent::HAMMER_UPGRADE_SIZE;
    case HammerTrack::Gold: return GameEvent::HAMMER_UPGRADE_GOLD;
    }
    return GameEvent::HAMMER_UPGRADE_HIT;
}

// --- rewards and prices ------------------------------------------------------------------

int64_t MrData::lackGoldReward() {
    const ProtoLevel* level = levelInfo();
    return level ? level->lackrewardgold() : 0;
}

int64_t MrData::lackDiamondReward() {
    const ProtoLevel* level = levelInfo();
    return level ? level->lackrewarddiamond() : 0;
}

int32_t MrData::getOwnHammerSkinCount(int32_t type) const {
    int32_t count = 0;
    // Walks the table rather than the owned ids, so an owned id that the table no longer lists is
    // not counted.
    for (const ProtoHammerSkin& skin : hammerSkinList())
        if (skin.skintype() == type && ownHammerSkin(skin.skinid())) ++count;
    return count;
}

const ProtoHammerSkinCost* MrData::getHammerSkinCost(int32_t value) const {
    const auto& costs = levelMap->hammerskincosts();
    if (costs.empty()) return nullptr;
    // With 5 entries, 7 reads entry 4 and -1 reads entry 0. The empty check above must come first,
    // as clamp needs its upper bound not to be below its lower one.
    return &costs[std::clamp(value, 0, costs.size() - 1)];
}

int32_t MrData::diamondSkinPrice() const {
    // Only skins of the diamond type move the price; owning more of another type leaves it as it
    // is.
    const ProtoHammerSkinCost* cost = getHammerSkinCost(getOwnHammerSkinCount(SKIN_TYPE_DIAMOND));
    return cost ? cost->diamondcost() : std::numeric_limits<int32_t>::max();
}

// --- offline clock and income ------------------------------------------------------------

int64_t MrData::lastOnlineTime() { return native().getStorage(KEY_LAST_ONLINE_TIME, NO_TIME); }
void MrData::setLastOnlineTime(int64_t value) { native().setStorage(KEY_LAST_ONLINE_TIME, value); }
int64_t MrData::offlineTime() { return native().getStorage(KEY_OFFLINE_TIME, int64_t{0}); }
void MrData::setOfflineTime(int64_t value) { native().setStorage(KEY_OFFLINE_TIME, value); }

// Regaining focus leaves the stored time in place. The next update() replaces it, which keeps a
// later gain from counting the same stretch again.
void MrData::onApplicationFocus(bool focus) {
    const int64_t now = engine::UtcClock::nowTicks();
    _isOnline = focus;
    if (!focus) {
        setLastOnlineTime(now);
        return;
    }
    // Makes the next update() record at once; a due time left from before the loss could hold that
    // record back.
    _nextOnlineRecord = -1.0;
    // NO_TIME makes the difference negative, so nothing accrues before the first loss of
    // focus. A stored time far in the past must not wrap round to a negative difference either.
    int64_t elapsed = 0;
    if (__builtin_sub_overflow(now, lastOnlineTime(), &elapsed)) return;
    // Adds to the unpaid time instead of replacing it: 2 hours not yet collected and 3 more away
    // make 5.
    if (elapsed > 0) setOfflineTime(Saturating::add(offlineTime(), elapsed));
}

void MrData::update() {
    if (!_isOnline) return;
    // The interval runs on the run's clock, so changing the system time does not disturb it; the
    // stored value is UTC because the next run has to compare against it.
    const double now = engine::Time::sinceStartup();
    if (now < _nextOnlineRecord) return;
    // The store commits at the end of every frame, but a write every frame would only wear the
    // disk: a few seconds is all a run killed while in focus counts wrongly as time away.
    _nextOnlineRecord = now + ONLINE_RECORD_SECONDS;
    setLastOnlineTime(engine::UtcClock::nowTicks());
}

int64_t MrData::offlineRewardGold() {
    const int64_t away = offlineTime();
    if (away <= 0) return 0;
    const ProtoHammerGold* gold = currHammerGold();
    if (!gold) return 0;
    // Hours past whole days; whole days do not pay.
    const int64_t hours = away / TICKS_PER_HOUR % 24;
    const int64_t minutes = away / TICKS_PER_MINUTE % 60;
    // Minutes are whole here, so the started hour counts from 6 minutes on. 30 h 20 min away gives
    // 6 hours past the day, counted as 7; 26 h 3 min gives 2; 14 h gives the cap of 12.
    const int64_t counted = std::min<int64_t>(MAX_OFFLINE_HOURS, minutes > 5 ? hours + 1 : hours);
    return counted * static_cast<int64_t>(gold->value());
}

int32_t MrData::offlineRewardExtra() {
    const ProtoHammerGold* gold = currHammerGold();
    return gold ? gold->rewardextra() : 1;
}

void MrData::getOfflineReward(bool isExtra) {
    if (offlineTime() <= 0) return;
    const int64_t multiplier = isExtra ? offlineRewardExtra() : 1;
    // Must run before the clock is cleared, since offlineRewardGold works from offlineTime.
    setCurrGold(Saturating::add(currGold(), Saturating::mul(offlineRewardGold(), multiplier)));
    setOfflineTime(0);
    // Until update() records a real time again, a gain of focus finds NO_TIME and adds nothing.
    setLastOnlineTime(NO_TIME);
    // Sent last, so that listeners read the new balance and a cleared offline time. It is sent
    // even when the time away was too short to earn gold.
    MrEvent::GetInstance()->dispatch(GameEvent::OFFLINE_REWARD);
}
