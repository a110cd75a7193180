#include "data/LevelMapExtension.h"

#include <algorithm>
#include <limits>

#include "engine/time/Random.h"

std::string materialPath(const ProtoLevel& level) {
    const int count = level.modelmats_size();
    if (count == 0) return {};
    return "material/" + level.modelmats(engine::Random::range(0, count));
}

std::string iconPath(const ProtoKeyReward& reward) { return "img/keyReward/" + reward.rewardicon(); }

std::string iconPath(const ProtoHammerSkin& skin) { return "img/hammerSkin/" + skin.skinicon(); }

std::string modelPath(const ProtoHammerSkin& skin) { return "model/hammer/" + skin.skinmodel(); }

bool parseLevelMap(std::span<const uint8_t> bytes, LevelMap& map) {
    // The parser takes an int length; a file that large is not a level configuration anyway.
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return false;
    if (!map.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) return false;
        // Fields from a newer schema are of no use to this build; do not carry them around. (The
        // lite runtime of the browser build cannot drop them: they stay, unread.)
#ifndef VH_PROTOBUF_LITE
    map.DiscardUnknownFields();
#endif
    return true;
}

std::vector<const ProtoLevel*> sortedLevels(const LevelMap& map) {
    std::vector<const ProtoLevel*> levels;
    levels.reserve(static_cast<size_t>(map.levels_size()));
    for (const ProtoLevel& level : map.levels()) levels.push_back(&level);
    // Compared with <, not by subtracting the numbers: the difference of two int32 level numbers
    // can overflow and order the extremes the wrong way round.
    std::stable_sort(levels.begin(), levels.end(),
                     [](const ProtoLevel* a, const ProtoLevel* b) { return a->level() < b->level(); });
    return levels;
}
