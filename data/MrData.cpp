// MrData: the persistent player values, the current level and the skins.
#include "core/SingletonInstance.h"
#include "data/MrData.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "core/MrNative.h"
#include "core/Saturating.h"
#include "data/LevelMap.pb.h"
#include "data/LevelMapExtension.h"
#include "engine/log/Log.h"

template MrData* ISingleton<MrData>::CreateInstance();

MrData::MrData() : levelMap(std::make_unique<LevelMap>()) {}
MrData::~MrData() = default;

const google::protobuf::RepeatedPtrField<ProtoHammerPower>& MrData::hammerPowerList() const {
    return levelMap->hammerpowers();
}
const google::protobuf::RepeatedPtrField<ProtoHammerSize>& MrData::hammerSizeList() const { return levelMap->hammersizes(); }
const google::protobuf::RepeatedPtrField<ProtoHammerGold>& MrData::hammerGoldList() const { return levelMap->hammergolds(); }
const google::protobuf::RepeatedPtrField<ProtoKeyReward>& MrData::keyRewardList() const { return levelMap->keyrewards(); }
const google::protobuf::RepeatedPtrField<ProtoHammerSkin>& MrData::hammerSkinList() const { return levelMap->hammerskins(); }
int32_t MrData::hammerSkinReward() const { return levelMap->hammerskinreward(); }

namespace {

// The store's keys: "MrData." and the property name. Saves depend on them; never rename.
constexpr const char* KEY_CURR_LEVEL_INDEX = "MrData.currLevelIndex";
constexpr const char* KEY_CURR_HAMMER_POWER_GRADE = "MrData.currHammerPowerGrade";
constexpr const char* KEY_CURR_HAMMER_SIZE_GRADE = "MrData.currHammerSizeGrade";
constexpr const char* KEY_CURR_HAMMER_GOLD_GRADE = "MrData.currHammerGoldGrade";
constexpr const char* KEY_CURR_GOLD = "MrData.currGold";
constexpr const char* KEY_CURR_DIAMOND = "MrData.currDiamond";
constexpr const char* KEY_CURR_KEY = "MrData.currKey";
// Followed by the level index in decimal.
constexpr const char* KEY_IS_CURR_KEY_REWARD = "MrData.isCurrKeyReward.";
constexpr const char* KEY_CURR_HAMMER_SKIN_ID = "MrData.currHammerSkinId";
constexpr const char* KEY_INIT_OWN_HAMMER_SKIN = "MrData.initOwnHammerSkin";
constexpr const char* KEY_IS_GUIDE_HAMMER_POWER = "MrData.isGuideHammerPower";
// Set once the hammer was first launched; saves from before it existed read as never launched,
// which shows the aiming hint only to a player still on the first level.
constexpr const char* KEY_IS_GUIDE_ANCHOR_DONE = "MrData.isGuideAnchorDone";
// The won level not yet moved on from: "{index}" or "{index}.{diamonds}". Saves without it
// (older ones, and every one between levels) have nothing owed.
constexpr const char* KEY_WON_LEVEL = "MrData.wonLevel";
// The language chosen in the settings; absent until the player chooses one.
constexpr const char* KEY_LANGUAGE = "MrData.language";

// The guide marker shows after this many accepted lost levels and no more.
constexpr int GUIDE_HAMMER_POWER_TIMES = 3;

MrNative& native() { return *MrNative::GetInstance(); }

// value modulo count, into 0..count-1 also for negative values; 0 when count is 0.
int32_t wrapIndex(int32_t value, int32_t count) {
    if (count <= 0) return 0;
    const int32_t rest = value % count;
    return rest < 0 ? rest + count : rest;
}

// value held to 0..count-1; 0 when count is 0.
int32_t holdGrade(int32_t value, int32_t count) { return std::clamp(value, 0, std::max(count - 1, 0)); }

const char* gradeKey(HammerTrack track) {
    switch (track) {
    case HammerTrack::Power: return KEY_CURR_HAMMER_POWER_GRADE;
    case HammerTrack::Size: return KEY_CURR_HAMMER_SIZE_GRADE;
    case HammerTrack::Gold: return KEY_CURR_HAMMER_GOLD_GRADE;
    }
    return KEY_CURR_HAMMER_POWER_GRADE;
}

} // namespace

engine::RoutineHandle MrData::loadData() { return startRoutine(_loadData()); }

// --- current level -----------------------------------------------------------------------

const ProtoLevel* MrData::levelInfo() {
    if (_levelInfoList.empty()) return nullptr;
    return _levelInfoList[static_cast<size_t>(currLevelIndex())];
}

const ProtoModel* MrData::modelInfo() {
    const ProtoLevel* level = levelInfo();
    return level ? _modelInfoMap.find(level->modelname()) : nullptr;
}

int32_t MrData::currLevelIndex() {
    // Wrapped like a write, so that a save made with more levels continues where the same
    // index would have led after the last level.
    return wrapIndex(native().getStorage(KEY_CURR_LEVEL_INDEX, 0), static_cast<int32_t>(_levelInfoList.size()));
}

void MrData::setCurrLevelIndex(int32_t value) {
    native().setStorage(KEY_CURR_LEVEL_INDEX, wrapIndex(value, static_cast<int32_t>(_levelInfoList.size())));
    const ProtoLevel* level = levelInfo();
    currLevelCount = level ? level->levelcount() : 0;
}

// --- won level ---------------------------------------------------------------------------

namespace {

struct WonLevel {
    int32_t index = 0;
    int64_t diamond = -1; // -1: none drawn yet
};

// The record's text read back; false when it is not one this game writes.
bool parseWonLevel(const std::string& text, WonLevel& won) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    auto [stop, ec] = std::from_chars(first, last, won.index);
    if (ec != std::errc() || stop == first) return false;
    if (stop == last) return true;
    if (*stop != '.') return false;
    const char* digits = stop + 1;
    auto [end, ec2] = std::from_chars(digits, last, won.diamond);
    return ec2 == std::errc() && end == last && end != digits;
}

} // namespace

void MrData::recordWonLevel() { native().setStorage(KEY_WON_LEVEL, std::to_string(currLevelIndex())); }

void MrData::setWonLevelDiamond(int64_t diamond) {
    WonLevel won;
    if (!parseWonLevel(native().getStorage(KEY_WON_LEVEL, ""), won) || won.index != currLevelIndex()) return;
    native().setStorage(KEY_WON_LEVEL, std::to_string(won.index) + "." + std::to_string(diamond));
}

void MrData::clearWonLevel() { native().clearStorage(KEY_WON_LEVEL); }

bool MrData::payWonLevel() {
    if (!native().hasStorage(KEY_WON_LEVEL)) return false;
    const std::string text = native().getStorage(KEY_WON_LEVEL, "");
    clearWonLevel();
    WonLevel won;
    if (!parseWonLevel(text, won)) {
        engine::Log::error(std::string("storage: entry \"") + KEY_WON_LEVEL + "\" holds \"" + text +
                           "\", not a won level; nothing is paid for it");
        return false;
    }
    // A record of another level is stale: whatever moved the game on has settled it.
    const ProtoLevel* level = levelInfo();
    if (!level || won.index != currLevelIndex()) return false;
    switch (level->type()) {
    case TYPE_DEFAULT:
    case TYPE_KEY: setCurrGold(Saturating::add(currGold(), level->modelgold())); break;
    case TYPE_DIAMOND: {
        // Only a draw the level allows; none recorded (or another one) pays the least.
        const bool drawn = won.diamond >= level->modelmindiamond() && won.diamond <= level->modelmaxdiamond();
        setCurrDiamond(Saturating::add(currDiamond(), drawn ? won.diamond : level->modelmindiamond()));
        break;
    }
    default: return false;
    }
    setCurrLevelIndex(won.index + 1);
    return true;
}

bool MrData::isCurrKeyReward() {
    return native().getStorage(KEY_IS_CURR_KEY_REWARD + std::to_string(currLevelIndex()), true);
}

void MrData::setCurrKeyReward(bool value) {
    native().setStorage(KEY_IS_CURR_KEY_REWARD + std::to_string(currLevelIndex()), value);
}

// --- currencies --------------------------------------------------------------------------

int64_t MrData::currGold() { return native().getStorage(KEY_CURR_GOLD, int64_t{0}); }
void MrData::setCurrGold(int64_t value) { native().setStorage(KEY_CURR_GOLD, value); }
int64_t MrData::currDiamond() { return native().getStorage(KEY_CURR_DIAMOND, int64_t{0}); }
void MrData::setCurrDiamond(int64_t value) { native().setStorage(KEY_CURR_DIAMOND, value); }
int32_t MrData::currKey() { return native().getStorage(KEY_CURR_KEY, 0); }
void MrData::setCurrKey(int32_t value) { native().setStorage(KEY_CURR_KEY, value); }

// --- upgrade grades ----------------------------------------------------------------------

int32_t MrData::hammerGradeCount(HammerTrack track) const {
    switch (track) {
    case HammerTrack::Power: return levelMap->hammerpowers_size();
    case HammerTrack::Size: return levelMap->hammersizes_size();
    case HammerTrack::Gold: return levelMap->hammergolds_size();
    }
    return 0;
}

int32_t MrData::hammerGrade(HammerTrack track) {
    // A save from a build with longer tables must still name an entry.
    return holdGrade(native().getStorage(gradeKey(track), 0), hammerGradeCount(track));
}

void MrData::setHammerGrade(HammerTrack track, int32_t value) {
    native().setStorage(gradeKey(track), holdGrade(value, hammerGradeCount(track)));
}

bool MrData::isMaxHammerGrade(HammerTrack track) { return hammerGradeCount(track) <= hammerGrade(track) + 1; }

const ProtoHammerPower* MrData::currHammerPower() {
    return hammerPowerList().empty() ? nullptr : &hammerPowerList()[hammerGrade(HammerTrack::Power)];
}

const ProtoHammerSize* MrData::currHammerSize() {
    return hammerSizeList().empty() ? nullptr : &hammerSizeList()[hammerGrade(HammerTrack::Size)];
}

const ProtoHammerGold* MrData::currHammerGold() {
    return hammerGoldList().empty() ? nullptr : &hammerGoldList()[hammerGrade(HammerTrack::Gold)];
}

// --- skins -------------------------------------------------------------------------------

int32_t MrData::currHammerSkinId() { return native().getStorage(KEY_CURR_HAMMER_SKIN_ID, 0); }
void MrData::setCurrHammerSkinId(int32_t value) { native().setStorage(KEY_CURR_HAMMER_SKIN_ID, value); }

const ProtoHammerSkin* MrData::currHammerSkin() {
    const int32_t id = currHammerSkinId();
    for (const ProtoHammerSkin& skin : hammerSkinList())
        if (skin.skinid() == id) return &skin;
    return nullptr;
}

bool MrData::ownHammerSkin(int32_t id) const {
    return std::find(_ownHammerSkinIds.begin(), _ownHammerSkinIds.end(), id) != _ownHammerSkinIds.end();
}

void MrData::addOwnHammerSkin(int32_t id) {
    if (ownHammerSkin(id)) return;
    _ownHammerSkinIds.push_back(id);
    std::string text;
    for (int32_t owned : _ownHammerSkinIds) {
        if (!text.empty()) text += '.';
        text += std::to_string(owned);
    }
    native().setStorage(KEY_INIT_OWN_HAMMER_SKIN, text);
}

void MrData::initOwnHammerSkin() {
    const std::string text = native().getStorage(KEY_INIT_OWN_HAMMER_SKIN, std::to_string(currHammerSkinId()));
    std::vector<int32_t> ids;
    bool damaged = false;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('.', start);
        if (end == std::string::npos) end = text.size();
        int32_t id = 0;
        const char* first = text.data() + start;
        const char* last = text.data() + end;
        // The whole piece must be the number: "3x" or "" is damage, not skin 3 or skin 0.
        auto [stop, ec] = std::from_chars(first, last, id);
        if (first != last && ec == std::errc() && stop == last)
            ids.push_back(id);
        else
            damaged = true;
        start = end + 1;
    }
    if (damaged)
        engine::Log::error(std::string("storage: entry \"") + KEY_INIT_OWN_HAMMER_SKIN + "\" holds \"" + text +
                           "\"; the pieces that are not skin ids are skipped");
    _ownHammerSkinIds = std::move(ids);
}

// --- aiming hint -------------------------------------------------------------------------

bool MrData::isGuideAnchor() { return currLevelIndex() == 0 && !native().getStorage(KEY_IS_GUIDE_ANCHOR_DONE, false); }

void MrData::setGuideAnchorDone() {
    if (!native().getStorage(KEY_IS_GUIDE_ANCHOR_DONE, false)) native().setStorage(KEY_IS_GUIDE_ANCHOR_DONE, true);
}

// --- language ----------------------------------------------------------------------------

std::string MrData::language() { return native().getStorage(KEY_LANGUAGE, std::string()); }

void MrData::setLanguage(const std::string& code) {
    if (language() != code) native().setStorage(KEY_LANGUAGE, code);
}

// --- hit-power guide ---------------------------------------------------------------------

bool MrData::isGuideHammerPower() {
    if (!_isGuideHammerPower) return false;
    // The counter is raised by each write of true, before the marker reads it: the first three
    // guides find it at 1, 2 and 3.
    return native().getStorage(KEY_IS_GUIDE_HAMMER_POWER, 0) <= GUIDE_HAMMER_POWER_TIMES;
}

void MrData::setGuideHammerPower(bool value) {
    _isGuideHammerPower = value;
    if (!value) return;
    // A tampered counter at the top of int32 stays there: it already reads as "no more guides".
    const int32_t counter = native().getStorage(KEY_IS_GUIDE_HAMMER_POWER, 0);
    native().setStorage(KEY_IS_GUIDE_HAMMER_POWER, Saturating::add32(counter, 1));
}
