// GameAd: the game's placements, the occasions it names to the host. A placement's name is the
// member's name spelled exactly as here (the host's configuration is keyed by it), sometimes
// followed by a suffix the caller adds (a level number, a multiplier, a percentage).
// The values are fixed: they are the placements' numbers on the host's side too.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

enum class GameAd : int32_t {
    Click_HammerUpgradeGold = 0,
    Click_HammerUpgradePowerReward = 1,
    Click_HammerUpgradeSizeReward = 2,
    Click_HammerUpgradeGoldReward = 3,
    On_HammerUpgradePowerReward = 4,
    On_HammerUpgradeSizeReward = 5,
    On_HammerUpgradeGoldReward = 6,
    Click_SkinDiamondReward = 7,
    Click_LackGoldReward = 8,
    Click_LackGoldNo = 9,
    Click_UiGameRestart = 10,
    Click_UiGamePause = 11,
    On_UiGameMiss = 12,
    Click_ResultSuccReward = 13,
    Click_ResultSuccNo = 14,
    Click_ResultDiamondReward = 15,
    Click_ResultDiamondNo = 16,
    On_ResultFailRevieve = 17,
    Click_ResultFailReward = 18,
    Click_ResultFailNo = 19,
    Click_ResultSkinYes = 20,
    Click_ResultSkinNo = 21,
    Click_ResultKeyReward = 22,
    Click_ResultKeyClick = 23,
    Click_ResultKeyNo = 24,
    Click_ResultKeyEnd = 25,
    Click_OfflineReward = 26,
    Click_OfflineNo = 27,
    On_ResultSuccReward_Extra_ = 28,
    Click_ResultSuccReward_Extra_ = 29,
    On_ResultDiamondReward_Extra_ = 30,
    Click_ResultDiamondReward_Extra_ = 31,
    On_GameRestart_ = 32,
    Switch_HammerUpgradePowerRewardDelay_Extra_ = 33,
    Switch_HammerUpgradePowerRewardDuration_Extra_ = 34,
    Switch_HammerUpgradeSizeRewardDelay_Extra_ = 35,
    Switch_HammerUpgradeSizeRewardDuration_Extra_ = 36,
    Switch_HammerUpgradeGoldRewardDelay_Extra_ = 37,
    Switch_HammerUpgradeGoldRewardDuration_Extra_ = 38,
};

namespace game_ad_detail {
// Indexed by value: the members are numbered 0, 1, 2, ... without gaps.
inline constexpr std::array<std::string_view, 39> NAMES = {
    "Click_HammerUpgradeGold",
    "Click_HammerUpgradePowerReward",
    "Click_HammerUpgradeSizeReward",
    "Click_HammerUpgradeGoldReward",
    "On_HammerUpgradePowerReward",
    "On_HammerUpgradeSizeReward",
    "On_HammerUpgradeGoldReward",
    "Click_SkinDiamondReward",
    "Click_LackGoldReward",
    "Click_LackGoldNo",
    "Click_UiGameRestart",
    "Click_UiGamePause",
    "On_UiGameMiss",
    "Click_ResultSuccReward",
    "Click_ResultSuccNo",
    "Click_ResultDiamondReward",
    "Click_ResultDiamondNo",
    "On_ResultFailRevieve",
    "Click_ResultFailReward",
    "Click_ResultFailNo",
    "Click_ResultSkinYes",
    "Click_ResultSkinNo",
    "Click_ResultKeyReward",
    "Click_ResultKeyClick",
    "Click_ResultKeyNo",
    "Click_ResultKeyEnd",
    "Click_OfflineReward",
    "Click_OfflineNo",
    "On_ResultSuccReward_Extra_",
    "Click_ResultSuccReward_Extra_",
    "On_ResultDiamondReward_Extra_",
    "Click_ResultDiamondReward_Extra_",
    "On_GameRestart_",
    "Switch_HammerUpgradePowerRewardDelay_Extra_",
    "Switch_HammerUpgradePowerRewardDuration_Extra_",
    "Switch_HammerUpgradeSizeRewardDelay_Extra_",
    "Switch_HammerUpgradeSizeRewardDuration_Extra_",
    "Switch_HammerUpgradeGoldRewardDelay_Extra_",
    "Switch_HammerUpgradeGoldRewardDuration_Extra_",
};
} // namespace game_ad_detail

// Number of members; every value from 0 to GAME_AD_COUNT - 1 is one.
inline constexpr int32_t GAME_AD_COUNT = static_cast<int32_t>(game_ad_detail::NAMES.size());

// The placement name of a member. A value outside the list reads as its decimal number, as an
// enum value without a name prints.
inline std::string gameAdName(GameAd value) {
    const auto index = static_cast<int32_t>(value);
    if (index >= 0 && index < GAME_AD_COUNT) return std::string(game_ad_detail::NAMES[index]);
    return std::to_string(index);
}
