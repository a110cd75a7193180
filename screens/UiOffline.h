// UiOffline: the offline income screen, opened by the game screen on the layer Normal when gold
// has accrued while the app was away. It shows the plain income and the income times the gold
// grade's multiplier; the plain button takes the plain income, the advertisement button the
// multiplied one once the advertisement has completed. A multiplier above 9 is brought in by the
// clips "focus_extra" and then "focus_extra_2" on animBigReward once the screen has opened;
// a smaller one shows at once. The template's close button takes the plain income as well:
// closing the screen must not throw the income away.
//
// The screen opens over the level, where no counter shows the balance, so it carries its own gold
// counter: the income taken flies into it as coins, the counter counts up as they land, and the
// screen closes once the last one is in.
//
// The amounts shown are those of the opening; what is paid is computed again by MrData from the
// offline time at the moment of payment, so time away that accrued meanwhile (the app losing
// focus while the advertisement plays) is paid too.
#pragma once

#include <cstdint>

#include "engine/routine/Routine.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Animation.h"
#include "engine/ui/ComponentRegistry.h"
#include "ui/BaseUi.h"
#include "ui/ImageText.h"

class UiOffline : public BaseUi {
public:
    static constexpr const char* SOUND_CLICK = "sound/click_yes";
    // The format of both gold amounts.
    static constexpr const char* GOLD_FORMAT = "{0:N1}";
    static constexpr const char* SOUND_REWARD_GOLD = "sound/reward_gold";
    // Coins in the flight of the income.
    static constexpr int REWARD_ANIM_COUNT = 20;
    // Seconds the counter takes to count to the new balance; the last of the flight.
    static constexpr float COUNT_TIME = 0.5f;
    // Seconds the counter stays on show at the new balance before the screen closes.
    static constexpr float SHOW_PAID_TIME = 0.4f;

    // The plain offline income, with its unit.
    engine::Handle<ImageText> txtGold;
    // The income times the multiplier: what the advertisement pays.
    engine::Handle<ImageText> txtRewardGold;
    // The multiplier "x{0}"; its group opacity starts as the template sets it.
    engine::Handle<ImageText> txtRewardGoldExtra;
    // The multiplier again, on the advertisement button.
    engine::Handle<ImageText> txtRewardTime2;
    // Plays the emphasis clips of a big multiplier.
    engine::Handle<engine::Animation> animBigReward;
    // Busy flag of the advertisement button: set while an advertisement is asked for, so that a
    // second tap starts no second one.
    bool isAnim = false;
    // The multiplier read at the opening.
    int32_t cachedRewardExtra = 1;
    // The player's gold, and the amount it shows now (behind the balance while coins fly).
    engine::Handle<ImageText> txtGoldNow;
    int64_t cachedGold = 0;
    // The flight of the income: the coins (image children of connGoldAnim, cloned up to 20)
    // start scattered around goldAnimStart and land on goldAnimEnd, on the counter.
    engine::Handle<engine::Node> connGoldAnim;
    engine::Handle<engine::Node> goldAnimStart;
    engine::Handle<engine::Node> goldAnimEnd;
    float rewardAnimPosRandom = 50;
    float rewardAnimScaleRandom = 0.6f;
    float rewardAnimTimeRandom = 1;
    // Set once the income was taken: every button does nothing more, and the screen closes
    // when the coins have landed.
    bool isTaken = false;

    template <class T>
    static void describe(engine::TypeBuilder<T>& t) {
        BaseUi::describe(t);
        t.prop("txtGold", &UiOffline::txtGold)
            .prop("txtRewardGold", &UiOffline::txtRewardGold)
            .prop("txtRewardGoldExtra", &UiOffline::txtRewardGoldExtra)
            .prop("txtRewardTime2", &UiOffline::txtRewardTime2)
            .prop("animBigReward", &UiOffline::animBigReward)
            .prop("txtGoldNow", &UiOffline::txtGoldNow)
            .prop("connGoldAnim", &UiOffline::connGoldAnim)
            .prop("goldAnimStart", &UiOffline::goldAnimStart)
            .prop("goldAnimEnd", &UiOffline::goldAnimEnd)
            .prop("rewardAnimPosRandom", &UiOffline::rewardAnimPosRandom)
            .prop("rewardAnimScaleRandom", &UiOffline::rewardAnimScaleRandom)
            .prop("rewardAnimTimeRandom", &UiOffline::rewardAnimTimeRandom)
            .handler("event_reward", &UiOffline::event_reward)
            .handler("event_confirm", &UiOffline::event_confirm);
    }

    // Fills the amounts and the multiplier; a multiplier up to 9 shows at once.
    void onUiOpenStart() override;
    // The emphasis of a multiplier above 9.
    void onUiOpenFinish() override;
    // Asks for the advertisement that multiplies the income.
    void event_reward();
    // Takes the plain income, closes and announces the decline.
    void event_confirm();

private:
    // The host's first answer (see GameExtension::CreateRewardAd), heard only while this screen
    // has not started to close: one arriving after the plain income was taken pays nothing.
    void onAdAnswer(bool succ);
    // Pays the income (multiplied or not), flies it into the counter and then closes.
    void take(bool multiplied);
    static engine::Routine flyInAndClose(engine::Handle<UiOffline> self);
    void showGold();

    engine::Tween _goldTween;
};
