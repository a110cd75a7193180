// UiResultDiamond: the result screen of a won diamond level, opened by the game screen on the
// layer Normal. It draws the diamonds won from the level's range when it opens and shows them with
// the multiplier an advertisement would apply; the plain button takes the diamonds, the
// advertisement button the diamonds times the multiplier. Amounts are plain decimal numbers. A
// multiplier above 9 is emphasised as on the gold result screen.
#pragma once

#include <cstdint>

#include "engine/scene/Handle.h"
#include "engine/ui/Animation.h"
#include "engine/ui/ComponentRegistry.h"
#include "screens/UiResultBase.h"
#include "ui/ImageText.h"

class UiResultDiamond : public UiResultBase {
public:
    static constexpr const char* SOUND_WIN = "sound/win";

    // The diamonds won, modelDiamond.
    engine::Handle<ImageText> txtDiamond;
    // The multiplier "x{0}"; its group opacity starts as the template sets it.
    engine::Handle<ImageText> txtRewardTime;
    // modelDiamond × rewadExtra: what the advertisement pays.
    engine::Handle<ImageText> txtRewardDiamond;
    // The level number.
    engine::Handle<ImageText> txtLevel;
    // The multiplier again, on the advertisement button.
    engine::Handle<ImageText> txtRewardTime2;
    // Plays the emphasis clips of a big multiplier.
    engine::Handle<engine::Animation> animBigReward;
    // The diamonds won, drawn anew at every opening from the level's range, both ends included.
    int64_t modelDiamond = 0;

    template <class T>
    static void describe(engine::TypeBuilder<T>& t) {
        BaseUi::describe(t);
        t.prop("txtDiamond", &UiResultDiamond::txtDiamond)
            .prop("txtRewardTime", &UiResultDiamond::txtRewardTime)
            .prop("txtRewardDiamond", &UiResultDiamond::txtRewardDiamond)
            .prop("txtLevel", &UiResultDiamond::txtLevel)
            .prop("txtRewardTime2", &UiResultDiamond::txtRewardTime2)
            .prop("animBigReward", &UiResultDiamond::animBigReward)
            .handler("event_confirm", &UiResultDiamond::event_confirm)
            .handler("event_reward", &UiResultDiamond::event_reward);
    }

    // Keeps the level, draws the diamonds, fills the labels and announces the multiplier.
    void onUiOpenStart() override;
    // The emphasis of a multiplier above 9.
    void onUiOpenFinish() override;
    // Takes the plain diamonds: closes, pays modelDiamond, "LEVEL_REWARD_DIAMOND".
    void event_confirm();
    // Asks for the advertisement that multiplies the diamonds.
    void event_reward();

    // A uniformly drawn integer from minInclusive to maxInclusive, both included (engine::Random;
    // minInclusive when the range is empty).
    static int32_t drawDiamond(int32_t minInclusive, int32_t maxInclusive);

protected:
    // Success closes and pays modelDiamond × rewadExtra; failure shows the toast and frees the button.
    void onRewardAd(bool succ) override;
};
