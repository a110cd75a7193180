// UiLackGold: the lack-of-gold offer, opened on the layer Normal when a hammer upgrade costs more
// gold than the player has. It offers the current level's lackRewardGold for a rewarded
// advertisement; a completed one adds the gold, tells the start screen ("LACK_REWARD_GOLD") and
// closes. Closing without it announces the decline. The amount is read from the current level
// whenever it is needed, never kept.
#pragma once

#include "engine/scene/Handle.h"
#include "engine/ui/ComponentRegistry.h"
#include "ui/BaseUi.h"
#include "ui/ImageText.h"

class UiLackGold : public BaseUi {
public:
    static constexpr const char* SOUND_CLICK = "sound/click_yes";
    // The format of the offered gold.
    static constexpr const char* GOLD_FORMAT = "+{0:N1}";

    // The offered gold, with its unit.
    engine::Handle<ImageText> txtReward;
    // Busy flag of the advertisement button: set while an advertisement is asked for, so that a
    // second tap starts no second one.
    bool isAnim = false;

    template <class T>
    static void describe(engine::TypeBuilder<T>& t) {
        BaseUi::describe(t);
        t.prop("txtReward", &UiLackGold::txtReward)
            .handler("event_reward", &UiLackGold::event_reward)
            .handler("event_close", &UiLackGold::event_close);
    }

    void onUiOpenStart() override;
    // Asks for the advertisement that pays the offered gold.
    void event_reward();
    // Declines: closes and announces it.
    void event_close();
    // The advertisement's end: success pays, announces and closes; failure shows the toast of no
    // advertisement and frees the button. Only the host's first answer is heard (see
    // GameExtension::CreateRewardAd), and only while this screen has not started to close: one
    // arriving after the offer was declined pays nothing.
    void onRewardAd(bool succ);
};
