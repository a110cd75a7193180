/*
 * Draws the won diamonds once at opening, and both the labels and the payout use that one number,
 * modelDiamond. The plain button pays it as it is; a successful advertisement pays it times the
 * captured level's multiplier. Both paths close first, then store the new balance, then dispatch
 * LEVEL_REWARD_DIAMOND, so listeners find the diamonds already added.
 */
#include "screens/UiResultDiamond.h"

#include <limits>
#include <string>

#include "core/GameEvent.h"
#include "core/GameExtension.h"
#include "core/MrAudio.h"
#include "core/MrEvent.h"
#include "core/Saturating.h"
#include "core/VaskSdkUtil.h"
#include "data/LevelMap.pb.h"
#include "data/MrData.h"
#include "engine/time/Random.h"
#include "ui/UiGameExtension.h"

int32_t UiResultDiamond::drawDiamond(int32_t minInclusive, int32_t maxInclusive) {
    // Equal ends need no draw, and a reversed range such as 8 to 5 yields 8.
    if (maxInclusive <= minInclusive) return minInclusive;
    // Random's integer ranges leave out their upper end: one past the maximum, or, where that
    // cannot be written, the range shifted down by one and the draw shifted back up.
    if (maxInclusive < std::numeric_limits<int32_t>::max()) return engine::Random::range(minInclusive, maxInclusive + 1);
    // For 5 up to the int32 maximum this draws from 4 up to one below the maximum, and adding 1
    // restores the intended range without overflow.
    if (minInclusive > std::numeric_limits<int32_t>::min()) return engine::Random::range(minInclusive - 1, maxInclusive) + 1;
    return engine::Random::range(minInclusive, maxInclusive);
}

void UiResultDiamond::onUiOpenStart() {
    captureLevel();
    const ProtoLevel& level = cachedLevelInfo();
    MrAudio::GetInstance()->playSound(SOUND_WIN);

    // A level range of 3 to 5 becomes range(3, 6) and yields 3, 4 or 5.
    modelDiamond = drawDiamond(level.modelmindiamond(), level.modelmaxdiamond());
    // What start-up pays if the run ends while this screen is up.
    MrData::GetInstance()->setWonLevelDiamond(modelDiamond);
    if (ImageText* t = txtDiamond.get()) t->setText(std::to_string(modelDiamond));
    if (ImageText* t = txtRewardTime.get()) t->setText(timesText(level.rewadextra()));
    // Four diamonds at multiplier 3 show 12, the same product that onRewardAd pays.
    if (ImageText* t = txtRewardDiamond.get()) t->setText(std::to_string(Saturating::mul(modelDiamond, level.rewadextra())));
    if (ImageText* t = txtLevel.get()) t->setText(std::to_string(level.level()));
    if (ImageText* t = txtRewardTime2.get()) t->setText(timesText(level.rewadextra()));
    showRewardTime(txtRewardTime.get(), level.rewadextra());

    announce(extraName(GameAd::On_ResultDiamondReward_Extra_, level.rewadextra()));
}

// Reads the captured level, so the emphasis matches the multiplier already on the labels.
void UiResultDiamond::onUiOpenFinish() { playBigReward(animBigReward.get(), cachedLevelInfo().rewadextra()); }

void UiResultDiamond::event_confirm() {
    // Once closing has begun, a second tap neither clicks nor pays again.
    if (isClosing()) return;
    MrAudio::GetInstance()->playSound(SOUND_CLICK);
    close();
    MrData* data = MrData::GetInstance();
    // modelDiamond belongs to this screen, so it is still the won amount even though close() may
    // have moved the game to the next level.
    data->setCurrDiamond(Saturating::add(data->currDiamond(), modelDiamond));
    MrEvent::GetInstance()->dispatch(GameEvent::LEVEL_REWARD_DIAMOND);
    GameExtension::CreateAd(VaskSdkUtil::GetInstance(), GameAd::Click_ResultDiamondNo);
}

void UiResultDiamond::event_reward() {
    // The click sound and the busy check are in startRewardAd; the name with the multiplier is
    // announced before the placement is asked for.
    startRewardAd({extraName(GameAd::Click_ResultDiamondReward_Extra_, cachedLevelInfo().rewadextra())},
                  GameAd::Click_ResultDiamondReward);
}

void UiResultDiamond::onRewardAd(bool succ) {
    if (!succ) {
        UiGameExtension::toastNoAd();
        // The player may now ask again or take the plain diamonds.
        isAnim = false;
        return;
    }
    // isAnim stays set: the screen is closing.
    const int32_t extra = cachedLevelInfo().rewadextra();
    close();
    MrData* data = MrData::GetInstance();
    data->setCurrDiamond(Saturating::add(data->currDiamond(), Saturating::mul(modelDiamond, extra)));
    MrEvent::GetInstance()->dispatch(GameEvent::LEVEL_REWARD_DIAMOND);
}
