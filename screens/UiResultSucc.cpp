/*
 * Shows the gold of a won level and pays it once, either plain or multiplied after an
 * advertisement. onUiOpenStart captures the level, and the later steps read that copy, because
 * closing makes the next level current. Both paying paths close first, then raise the balance,
 * then dispatch LEVEL_REWARD_GOLD, so listeners find the new amount in MrData.
 */
#include "screens/UiResultSucc.h"

#include "core/GameEvent.h"
#include "core/GameExtension.h"
#include "core/MrAudio.h"
#include "core/MrEvent.h"
#include "core/Saturating.h"
#include "core/VaskSdkUtil.h"
#include "data/LevelMap.pb.h"
#include "data/MrData.h"
#include "ui/UiGameExtension.h"

void UiResultSucc::onUiOpenStart() {
    // Has to come first: the labels, the announcements and the later payment all read
    // cachedLevelInfo().
    captureLevel();
    const ProtoLevel& level = cachedLevelInfo();
    MrAudio::GetInstance()->playSound(SOUND_WIN);

    const int64_t gold = level.modelgold();
    UiGameExtension::setUnitText(txtGold.get(), static_cast<double>(gold), GOLD_FORMAT);
    // The same product onRewardAd pays: 200 gold with a multiplier of 5 shows 1000.
    UiGameExtension::setUnitText(txtRewardGold.get(), static_cast<double>(Saturating::mul(gold, level.rewadextra())),
                                 GOLD_FORMAT);
    if (ImageText* t = txtLevel.get()) t->setText(std::to_string(level.level()));

    announce(extraName(GameAd::On_ResultSuccReward_Extra_, level.rewadextra()));
    announce(extraOfLevelName(GameAd::On_ResultSuccReward_Extra_, level.rewadextra(), level.level()));

    if (ImageText* t = txtRewardTime.get()) t->setText(timesText(level.rewadextra()));
    if (ImageText* t = txtRewardTime2.get()) t->setText(timesText(level.rewadextra()));
    showRewardTime(txtRewardTime.get(), level.rewadextra());
}

void UiResultSucc::onUiOpenFinish() { playBigReward(animBigReward.get(), cachedLevelInfo().rewadextra()); }

void UiResultSucc::event_confirm() {
    // A second tap while the screen closes would otherwise pay the gold again.
    if (isClosing()) return;
    MrAudio::GetInstance()->playSound(SOUND_CLICK);
    const ProtoLevel& level = cachedLevelInfo();
    // The next level becomes current inside close(); the gold paid is still this level's.
    close();
    MrData* data = MrData::GetInstance();
    data->setCurrGold(Saturating::add(data->currGold(), level.modelgold()));
    MrEvent::GetInstance()->dispatch(GameEvent::LEVEL_REWARD_GOLD);
    GameExtension::CreateAd(VaskSdkUtil::GetInstance(), GameAd::Click_ResultSuccNo);
}

void UiResultSucc::event_reward() {
    const ProtoLevel& level = cachedLevelInfo();
    startRewardAd({extraName(GameAd::Click_ResultSuccReward_Extra_, level.rewadextra()),
                   extraOfLevelName(GameAd::Click_ResultSuccReward_Extra_, level.rewadextra(), level.level())},
                  GameAd::Click_ResultSuccReward);
}

void UiResultSucc::onRewardAd(bool succ) {
    if (!succ) {
        UiGameExtension::toastNoAd();
        // Frees the button, so the player can ask again or take the plain gold.
        isAnim = false;
        return;
    }
    // isAnim stays set: the screen is closing.
    const ProtoLevel& level = cachedLevelInfo();
    close();
    MrData* data = MrData::GetInstance();
    // The product is the whole payment, not a bonus on top of the plain gold: 200 × 5 adds 1000,
    // not 1200.
    data->setCurrGold(Saturating::add(data->currGold(), Saturating::mul(level.modelgold(), level.rewadextra())));
    MrEvent::GetInstance()->dispatch(GameEvent::LEVEL_REWARD_GOLD);
}
