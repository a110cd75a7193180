/*
 * Shows the offered gold at opening and then ends in one of two ways: an advertisement that pays,
 * or a decline. event_reward raises isAnim and leaves the outcome to onRewardAd, which pays and
 * closes, or lowers the flag for another try.
 */
#include "screens/UiLackGold.h"

#include <string>

#include "core/GameAd.h"
#include "core/GameEvent.h"
#include "core/GameExtension.h"
#include "core/MrAudio.h"
#include "core/MrEvent.h"
#include "core/Saturating.h"
#include "core/VaskSdkUtil.h"
#include "data/MrData.h"
#include "screens/UiResultBase.h"
#include "ui/UiGameExtension.h"

void UiLackGold::onUiOpenStart() {
    UiGameExtension::setUnitText(txtReward.get(), static_cast<double>(MrData::GetInstance()->lackGoldReward()), GOLD_FORMAT);
}

void UiLackGold::event_reward() {
    MrAudio::GetInstance()->playSound(SOUND_CLICK);
    // A closing screen pays nothing any more: no advertisement for it either.
    if (isAnim || isClosing()) return;
    isAnim = true;
    // The answer may come after this screen is gone, so the callback keeps a handle and drops the
    // answer when it no longer resolves.
    engine::Handle<UiLackGold> self(this);
    GameExtension::CreateRewardAd(VaskSdkUtil::GetInstance(), GameAd::Click_LackGoldReward, [self](bool succ) {
        if (UiLackGold* screen = self.get()) screen->onRewardAd(succ);
    });
}

void UiLackGold::onRewardAd(bool succ) {
    if (isClosing()) return;
    if (!succ) {
        UiGameExtension::toastNoAd();
        isAnim = false;
        return;
    }
    // isAnim stays set: the screen is closing.
    MrData* data = MrData::GetInstance();
    // Stored before the event goes out, so a listener reading the balance finds the new one.
    data->setCurrGold(Saturating::add(data->currGold(), data->lackGoldReward()));
    MrEvent::GetInstance()->dispatch(GameEvent::LACK_REWARD_GOLD);
    close();
}

void UiLackGold::event_close() {
    if (isClosing()) return;
    MrAudio::GetInstance()->playSound(SOUND_CLICK);
    close();
    GameExtension::CreateAd(VaskSdkUtil::GetInstance(), GameAd::Click_LackGoldNo);
}
