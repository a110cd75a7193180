// GameEvent: the names of the game's events on MrEvent. Untyped unless noted; the typed ones
// carry a std::any (TOAST_MSG) or a BuildingBox (the three BOX_ events).
// The screen lifecycle events are in ScreenEvent.
#pragma once

struct GameEvent {
    // std::any holding the message text; the toast screen shows it.
    static constexpr const char* TOAST_MSG = "TOAST_MSG";

    // Spelled as it has always been; listeners match the string, not the constant.
    static constexpr const char* HAMMER_STSRT = "HAMMER_STSRT";
    // The last box carried by the hammer head has left it.
    static constexpr const char* HAMMER_BALANCE = "HAMMER_BALANCE";
    static constexpr const char* HAMMER_END = "HAMMER_END";
    static constexpr const char* HAMMER_MISS = "HAMMER_MISS";
    // One second after a miss. The constant and its string differ on purpose.
    static constexpr const char* HAMMER_BALANCE_MISS = "HAMMER_MISS_DELAY";
    static constexpr const char* HAMMER_UPGRADE_HIT = "HAMMER_UPGRADE_HIT";
    static constexpr const char* HAMMER_UPGRADE_SIZE = "HAMMER_UPGRADE_SIZE";
    static constexpr const char* HAMMER_UPGRADE_GOLD = "HAMMER_UPGRADE_GOLD";
    static constexpr const char* HAMMER_CHANGE_SKIN = "HAMMER_CHANGE_SKIN";

    // BuildingBox: taken out of play by a recycling volume.
    static constexpr const char* BOX_RECYCLE = "BOX_RECYCLE";
    // BuildingBox: broke loose.
    static constexpr const char* BOX_BROKEN = "BOX_BROKEN";
    // BuildingBox: entered a recycling volume and stays in play.
    static constexpr const char* BOX_GROUND = "BOX_GROUND";

    static constexpr const char* LEVEL_RESTART = "LEVEL_RESTART";
    static constexpr const char* LEVEL_FINISH = "LEVEL_FINISH";
    static constexpr const char* LEVEL_REVIVE = "LEVEL_REVIVE";
    static constexpr const char* LEVEL_CONTINUE = "LEVEL_CONTINUE";
    static constexpr const char* LEVEL_REWARD_GOLD = "LEVEL_REWARD_GOLD";
    static constexpr const char* LEVEL_REWARD_DIAMOND = "LEVEL_REWARD_DIAMOND";
    static constexpr const char* LACK_REWARD_GOLD = "LACK_REWARD_GOLD";
    static constexpr const char* LACK_REWARD_DIAMOND = "LACK_REWARD_DIAMOND";

    static constexpr const char* KEY_CHANGE = "KEY_CHANGE";
    static constexpr const char* OFFLINE_REWARD = "OFFLINE_REWARD";
    static constexpr const char* DEBUG_OPEN = "DEBUG_OPEN";
};
