/*
 * Shows the offline income plain and multiplied, and pays one of the two through MrData. The
 * multiplier cached at the opening decides both how the label appears and whether the emphasis
 * plays afterwards. Either button ends in getOfflineReward followed by close(), and isClosing()
 * keeps a late answer or second tap from paying again.
 */
#include "screens/UiOffline.h"

#include <string>

#include "core/GameAd.h"
#include "core/GameExtension.h"
#include "core/MrAudio.h"
#include "core/Saturating.h"
#include "core/VaskSdkUtil.h"
#include "data/MrData.h"
#include "engine/scene/Node.h"
#include "engine/ui/CanvasGroup.h"
#include "screens/UiResultBase.h"
#include "ui/UiGameExtension.h"

void UiOffline::onUiOpenStart() {
    cachedRewardExtra = MrData::GetInstance()->offlineRewardExtra();
    const int64_t gold = MrData::GetInstance()->offlineRewardGold();
    UiGameExtension::setUnitText(txtGold.get(), static_cast<double>(gold), GOLD_FORMAT);
    // With an income of 1200 and a multiplier of 3 this shows 3600, and both multiplier labels
    // read "x3".
    UiGameExtension::setUnitText(txtRewardGold.get(),
                                 static_cast<double>(Saturating::mul(gold, cachedRewardExtra)), GOLD_FORMAT);
    const std::string times = UiResultBase::timesText(cachedRewardExtra);
    if (ImageText* t = txtRewardGoldExtra.get()) t->setText(times);
    if (ImageText* t = txtRewardTime2.get()) t->setText(times);

    // A multiplier that gets no emphasis shows at once; a bigger one keeps the template's
    // opacity for the clips to bring it in.
    if (cachedRewardExtra <= UiResultBase::BIG_REWARD_EXTRA) {
        if (ImageText* t = txtRewardGoldExtra.get()) {
            engine::Node* n = t->node();
            auto* group = n->getComponent<engine::CanvasGroup>();
            // A template without a group on the label gets one here, since the opacity is set
            // through it.
            if (!group) group = n->addComponent<engine::CanvasGroup>();
            group->alpha = 1.0f;
        }
    }
}

void UiOffline::onUiOpenFinish() {
    // Has to stay the same test as in onUiOpenStart. A multiplier of 9 was made visible there and
    // stops here; 10 was left at the template's opacity and relies on the clips below.
    if (cachedRewardExtra <= UiResultBase::BIG_REWARD_EXTRA) return;
    if (engine::Animation* player = animBigReward.get()) {
        player->playAutomatically = true;
        // Queued clips play one after the other, so the second waits for the first to end.
        player->playQueued(UiResultBase::ANIM_FOCUS_EXTRA);
        player->playQueued(UiResultBase::ANIM_FOCUS_EXTRA_2);
    }
    MrAudio::GetInstance()->playSound(UiResultBase::SOUND_REWARD);
}

void UiOffline::event_reward() {
    MrAudio::GetInstance()->playSound(SOUND_CLICK);
    // A closing screen pays nothing any more: no advertisement for it either.
    if (isAnim || isClosing()) return;
    isAnim = true;
    engine::Handle<UiOffline> self(this);
    GameExtension::CreateRewardAd(VaskSdkUtil::GetInstance(), GameAd::Click_OfflineReward, [self](bool succ) {
        if (UiOffline* screen = self.get()) screen->onAdAnswer(succ);
    });
}

void UiOffline::onAdAnswer(bool succ) {
    if (isClosing()) return;
    if (!succ) {
        UiGameExtension::toastNoAd();
        isAnim = false;
        return;
    }
    // isAnim stays set: the screen is closing.
    MrData::GetInstance()->getOfflineReward(true);
    close();
}

void UiOffline::event_confirm() {
    if (isClosing()) return;
    MrAudio::GetInstance()->playSound(SOUND_CLICK);
    // false takes the plain income, true in onAdAnswer the multiplied one. No amount is passed, so
    // the figures on the screen do not decide what is paid.
    MrData::GetInstance()->getOfflineReward(false);
    close();
    GameExtension::CreateAd(VaskSdkUtil::GetInstance(), GameAd::Click_OfflineNo);
}
