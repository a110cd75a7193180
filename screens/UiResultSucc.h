// UiResultSucc: the gold result screen of a won ordinary or key level, opened by the game screen
// on the layer Normal. It shows the level's gold, the multiplier an advertisement would apply and
// the multiplied amount; the plain button takes the gold, the advertisement button the gold times
// the multiplier. A multiplier above 9 is emphasised by the clips "focus_extra" and then
// "focus_extra_2" on animBigReward once the screen has opened.
//
// The game screen makes the next level current in a close-start step of this screen; the amounts
// paid are those of the level the screen was opened for (see UiResultBase).
#pragma once

#include "engine/scene/Handle.h"
#include "engine/ui/Animation.h"
#include "engine/ui/ComponentRegistry.h"
#include "screens/UiResultBase.h"
#include "ui/ImageText.h"

class UiResultSucc : public UiResultBase {
public:
    static constexpr const char* SOUND_WIN = "sound/win";
    // The format of the gold amounts.
    static constexpr const char* GOLD_FORMAT = "{0:N1}";

    // The level's gold, modelGold, with its unit.
    engine::Handle<ImageText> txtGold;
    // The multiplier "x{0}"; its group opacity starts as the template sets it.
    engine::Handle<ImageText> txtRewardTime;
    // The multiplier again, on the advertisement button.
    engine::Handle<ImageText> txtRewardTime2;
    // modelGold × rewadExtra with its unit: what the advertisement pays.
    engine::Handle<ImageText> txtRewardGold;
    // The level number.
    engine::Handle<ImageText> txtLevel;
    // Plays the emphasis clips of a big multiplier.
    engine::Handle<engine::Animation> animBigReward;

    template <class T>
    static void describe(engine::TypeBuilder<T>& t) {
        BaseUi::describe(t);
        t.prop("txtGold", &UiResultSucc::txtGold)
            .prop("txtRewardTime", &UiResultSucc::txtRewardTime)
            .prop("txtRewardTime2", &UiResultSucc::txtRewardTime2)
            .prop("txtRewardGold", &UiResultSucc::txtRewardGold)
            .prop("txtLevel", &UiResultSucc::txtLevel)
            .prop("animBigReward", &UiResultSucc::animBigReward)
            .handler("event_confirm", &UiResultSucc::event_confirm)
            .handler("event_reward", &UiResultSucc::event_reward);
    }

    // Keeps the level, fills the labels and announces the multiplier's placements.
    void onUiOpenStart() override;
    // The emphasis of a multiplier above 9.
    void onUiOpenFinish() override;
    // Takes the plain gold: closes, pays modelGold, "LEVEL_REWARD_GOLD".
    void event_confirm();
    // Asks for the advertisement that multiplies the gold.
    void event_reward();

protected:
    // Success closes and pays modelGold × rewadExtra; failure shows the toast and frees the button.
    void onRewardAd(bool succ) override;
};
