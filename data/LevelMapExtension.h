// LevelMapExtension: what goes with the generated messages of LevelMap.proto. The named values of
// their coded fields (level types, reward types, skin types, key counts), the resource paths
// derived from their names, and the two steps of reading the file that every reader needs:
// parsing the bytes and ordering the levels. Used by the player data at load, by the level scene,
// the hammer and the reward and skin screens, and by the content validator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "data/LevelMap.pb.h"

// ProtoLevel.type
inline constexpr int32_t TYPE_DEFAULT = 1; // every box an ordinary brick
inline constexpr int32_t TYPE_KEY = 2;     // one box is a key box while the level's key is uncollected
inline constexpr int32_t TYPE_DIAMOND = 3; // every box a diamond box

// ProtoKeyReward
inline constexpr int32_t MAX_KEY_COUNT = 3;    // keys that open the key reward screen after a key level
inline constexpr int32_t REWARD_KEY_COUNT = 3; // keys granted by the key reward screen's advertisement
inline constexpr int32_t REWARD_TYPE_GOLD = 0;
inline constexpr int32_t REWARD_TYPE_DIAMOND = 1;
inline constexpr int32_t REWARD_TYPE_SKIN = 2; // rewardValue carries nothing

// ProtoHammerSkin.skinType
inline constexpr int32_t SKIN_TYPE_DIAMOND = 0; // drawn with diamonds on the skin screen
inline constexpr int32_t SKIN_TYPE_KEY = 1;     // won on the key reward screen

// "material/" and one of the level's modelMats, drawn anew (engine::Random) on every call; ""
// when the level names no material, which means the bricks keep their own.
std::string materialPath(const ProtoLevel& level);
// "img/keyReward/<rewardIcon>".
std::string iconPath(const ProtoKeyReward& reward);
// "img/hammerSkin/<skinIcon>".
std::string iconPath(const ProtoHammerSkin& skin);
// "model/hammer/<skinModel>".
std::string modelPath(const ProtoHammerSkin& skin);

// Parses the whole file into map. False when the bytes are not a LevelMap; map then holds
// whatever was read before the fault and must not be used. Unknown fields are dropped.
bool parseLevelMap(std::span<const uint8_t> bytes, LevelMap& map);

// The levels of map in play order: ascending by `level`, equal numbers in file order. The
// pointers stay valid as long as map is neither changed nor destroyed.
std::vector<const ProtoLevel*> sortedLevels(const LevelMap& map);
