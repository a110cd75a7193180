// UiResultBase: what the three level result screens (UiResultSucc, UiResultDiamond, UiResultFail)
// share: the level they were opened for, kept from the moment they open, and the reward that
// needs a rewarded advertisement first (a busy flag against a second advertisement, the
// placement, the "no advertisement" toast).
//
// The level is captured in onUiOpenStart and every amount is read from it afterwards: when a won
// screen closes, the game screen's close-start step makes the next level current inside close(),
// so MrData::levelInfo() read after close() would belong to the next level.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/GameAd.h"
#include "data/LevelMapFwd.h"
#include "ui/BaseUi.h"

namespace engine {
class Animation;
}
class ImageText;

class UiResultBase : public BaseUi {
public:
    static constexpr const char* SOUND_CLICK = "sound/click_yes";
    static constexpr const char* SOUND_REWARD = "sound/reward";
    // Shown when the host has no advertisement to give.
    // Multipliers above this get the big-reward emphasis; up to it the label shows at once.
    static constexpr int32_t BIG_REWARD_EXTRA = 9;
    // The emphasis clips of a big multiplier, played one after the other.
    static constexpr const char* ANIM_FOCUS_EXTRA = "focus_extra";
    static constexpr const char* ANIM_FOCUS_EXTRA_2 = "focus_extra_2";

    // Busy flag of the advertisement button: set while an advertisement is asked for, so that a
    // second tap starts no second one. A new screen (one per level end) starts with it false.
    bool isAnim = false;

    // The level the screen was opened for (an empty level before onUiOpenStart or without levels).
    const ProtoLevel& cachedLevelInfo() const;

    // "x{0}" and "+{0}" with value in decimal.
    static std::string timesText(int64_t value);
    static std::string plusText(int64_t value);
    // The placement names made of a member and a multiplier: "{member}{extra}", and
    // "{member}{extra}_OfLevel_{level}".
    static std::string extraName(GameAd member, int32_t extra);
    static std::string extraOfLevelName(GameAd member, int32_t extra, int32_t level);
    // Announces a placement by name, without a result handler.
    static void announce(const std::string& name);

protected:
    // Keeps the current level as the screen's level; the first thing onUiOpenStart does.
    void captureLevel();

    // A multiplier label whose emphasis is not needed shows at once: its group opacity (the fade
    // factor of the label and its children) becomes 1. A bigger multiplier keeps the template's
    // opacity for the emphasis clips to bring in.
    static void showRewardTime(ImageText* label, int32_t rewadExtra);
    // For a big multiplier: the emphasis clips on player, queued one after the other, and the
    // reward sound.
    static void playBigReward(engine::Animation* player, int32_t rewadExtra);

    // The reward that waits for an advertisement: the click, nothing more while one is asked for,
    // else the busy flag, the extra names announced, and the placement asked for with
    // onRewardAd as its handler.
    void startRewardAd(const std::vector<std::string>& extraNames, GameAd placement);
    // The answer to the advertisement, for this screen: pay (and close) or tell the player.
    virtual void onRewardAd(bool succ) = 0;

private:
    // The host's first answer (see GameExtension::CreateRewardAd), heard only while this screen
    // has not started to close: one arriving after the plain reward was taken must pay nothing.
    void onAdAnswer(bool succ);

    const ProtoLevel* _level = nullptr;
};
