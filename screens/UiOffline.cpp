/*
 * Shows the gold earned offline and pays it once, plain or multiplied. Opening caches the
 * multiplier and the balance; the plain button and a successful advertisement both end in take(),
 * which sets isTaken, has MrData pay and starts the coin routine that finally closes the screen.
 * cachedGold is the number on the counter rather than the balance: it keeps its opening value
 * until the count-up moves it.
 */
#include "screens/UiOffline.h"

#include <algorithm>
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
#include "ui/UiCountUp.h"
#include "ui/UiGameExtension.h"
#include "ui/UiRewardFlight.h"

void UiOffline::onUiOpenStart() {
    cachedRewardExtra = MrData::GetInstance()->offlineRewardExtra();
    const int64_t gold = MrData::GetInstance()->offlineRewardGold();
    UiGameExtension::setUnitText(txtGold.get(), static_cast<double>(gold), GOLD_FORMAT);
    // With 1500 gold and a multiplier of 3 this label stands for 4500.
    UiGameExtension::setUnitText(txtRewardGold.get(), static_cast<double>(Saturating::mul(gold, cachedRewardExtra)),
                                 GOLD_FORMAT);
    cachedGold = MrData::GetInstance()->currGold();
    showGold();
    const std::string times = UiResultBase::timesText(cachedRewardExtra);
    if (ImageText* t = txtRewardGoldExtra.get()) t->setText(times);
    if (ImageText* t = txtRewardTime2.get()) t->setText(times);

    // A multiplier that gets no emphasis shows at once; a bigger one keeps the template's
    // opacity for the clips to bring it in.
    if (cachedRewardExtra <= UiResultBase::BIG_REWARD_EXTRA) {
        if (ImageText* t = txtRewardGoldExtra.get()) {
            engine::Node* n = t->node();
            auto* group = n->getComponent<engine::CanvasGroup>();
            // The template may carry no group; one is added so that there is an opacity to set.
            if (!group) group = n->addComponent<engine::CanvasGroup>();
            group->alpha = 1.0f;
        }
    }
}

void UiOffline::onUiOpenFinish() {
    // Same limit as at the opening: 9 is already fully visible and stops here, 10 goes on to the
    // clips and the sound.
    if (cachedRewardExtra <= UiResultBase::BIG_REWARD_EXTRA) return;
    if (engine::Animation* player = animBigReward.get()) {
        player->playAutomatically = true;
        player->playQueued(UiResultBase::ANIM_FOCUS_EXTRA);
        player->playQueued(UiResultBase::ANIM_FOCUS_EXTRA_2);
    }
    MrAudio::GetInstance()->playSound(UiResultBase::SOUND_REWARD);
}

void UiOffline::event_reward() {
    MrAudio::GetInstance()->playSound(SOUND_CLICK);
    // A closing screen pays nothing any more: no advertisement for it either.
    if (isAnim || isTaken || isClosing()) return;
    isAnim = true;
    engine::Handle<UiOffline> self(this);
    GameExtension::CreateRewardAd(VaskSdkUtil::GetInstance(), GameAd::Click_OfflineReward, [self](bool succ) {
        if (UiOffline* screen = self.get()) screen->onAdAnswer(succ);
    });
}

void UiOffline::onAdAnswer(bool succ) {
    // The plain button stays usable while an advertisement is pending, so the income may be gone
    // by now.
    if (isTaken || isClosing()) return;
    if (!succ) {
        UiGameExtension::toastNoAd();
        isAnim = false;
        return;
    }
    // isAnim stays set: the screen is closing.
    take(true);
}

void UiOffline::event_confirm() {
    if (isTaken || isClosing()) return;
    MrAudio::GetInstance()->playSound(SOUND_CLICK);
    take(false);
    GameExtension::CreateAd(VaskSdkUtil::GetInstance(), GameAd::Click_OfflineNo);
}

void UiOffline::take(bool multiplied) {
    // Set before paying, because close() comes only after the flight and isClosing() cannot yet
    // stop a second payment.
    isTaken = true;
    MrData::GetInstance()->getOfflineReward(multiplied);
    startRoutine(flyInAndClose(engine::Handle<UiOffline>(this)));
}

engine::Routine UiOffline::flyInAndClose(engine::Handle<UiOffline> self) {
    UiOffline* view = self.get();
    const float longest = UiRewardFlight{.screen = view->node(),
                                         .holder = view->connGoldAnim.get(),
                                         .from = view->goldAnimStart.get(),
                                         .to = view->goldAnimEnd.get(),
                                         .count = REWARD_ANIM_COUNT,
                                         .spread = view->rewardAnimPosRandom,
                                         .minScale = view->rewardAnimScaleRandom,
                                         .longestTime = view->rewardAnimTimeRandom}
                              .launch();
    if (longest > 0.0f) MrAudio::GetInstance()->playSound(SOUND_REWARD_GOLD);
    // The count ends as the last coin lands.
    co_await engine::seconds(std::max(0.0f, longest - COUNT_TIME));
    // The screen can disappear during a wait, so the handle is checked again and view must not be
    // used from here on.
    if (!self) co_return;
    // The target is the balance after take() has paid, while cachedGold still holds the one from
    // the opening.
    UiCountUp::refresh(self->_goldTween, self.get(), &UiOffline::cachedGold, &UiOffline::showGold,
                       MrData::GetInstance()->currGold(), COUNT_TIME, longest > 0.0f);
    // Covers the count and the pause after it, 0.5 + 0.4 = 0.9 s; without a flight the wait is 0.
    co_await engine::seconds(longest > 0.0f ? COUNT_TIME + SHOW_PAID_TIME : 0.0f);
    if (UiOffline* done = self.get()) done->close();
}

void UiOffline::showGold() { UiGameExtension::setUnitText(txtGoldNow.get(), static_cast<double>(cachedGold), GOLD_FORMAT); }
