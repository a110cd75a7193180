/*
 * Shows the level's diamond offer and pays it on a tap. Both buttons do nothing once the screen is
 * closing.
 */
#include "screens/UiLackDiamond.h"

#include "core/GameEvent.h"
#include "core/MrAudio.h"
#include "core/MrEvent.h"
#include "core/Saturating.h"
#include "data/MrData.h"
#include "screens/UiResultBase.h"

void UiLackDiamond::onUiOpenStart() {
    if (ImageText* t = txtReward.get()) t->setText(UiResultBase::plusText(MrData::GetInstance()->lackDiamondReward()));
}

void UiLackDiamond::event_reward() {
    // A second tap before the screen has gone must not pay twice.
    if (isClosing()) return;
    MrAudio::GetInstance()->playSound(SOUND_CLICK);
    MrData* data = MrData::GetInstance();
    data->setCurrDiamond(Saturating::add(data->currDiamond(), data->lackDiamondReward()));
    // The balance is stored before this dispatch, because the event carries no amount and a
    // listener has to read it from MrData.
    MrEvent::GetInstance()->dispatch(GameEvent::LACK_REWARD_DIAMOND);
    close();
}

void UiLackDiamond::event_close() {
    if (isClosing()) return;
    MrAudio::GetInstance()->playSound(SOUND_CLICK);
    close();
}
