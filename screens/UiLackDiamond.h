// UiLackDiamond: the lack-of-diamonds offer, the diamond counterpart of UiLackGold. It grants the
// current level's lackRewardDiamond directly, without an advertisement, tells the start screen
// ("LACK_REWARD_DIAMOND") and closes; closing without it announces nothing. Nothing in the game
// opens it yet. The amount is read from the current level whenever it is needed, never kept.
#pragma once

#include "engine/scene/Handle.h"
#include "engine/ui/ComponentRegistry.h"
#include "ui/BaseUi.h"
#include "ui/ImageText.h"

class UiLackDiamond : public BaseUi {
public:
    static constexpr const char* SOUND_CLICK = "sound/click_yes";

    // The offered diamonds, "+{0}" in plain decimal.
    engine::Handle<ImageText> txtReward;

    template <class T>
    static void describe(engine::TypeBuilder<T>& t) {
        BaseUi::describe(t);
        t.prop("txtReward", &UiLackDiamond::txtReward)
            .handler("event_reward", &UiLackDiamond::event_reward)
            .handler("event_close", &UiLackDiamond::event_close);
    }

    void onUiOpenStart() override;
    // Adds the offered diamonds, announces them on the bus and closes; once only.
    void event_reward();
    void event_close();
};
