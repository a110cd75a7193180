// MrData: the one owner of the game's data at run time. It loads the level configuration and
// the building models at start-up, keeps them in memory for the rest of the run, reads and
// writes every persistent player value through the key/value store of MrNative, keeps the
// offline clock up to date when the app loses or regains focus, and carries the economy rules
// over those values (upgrade grades and prices, free-upgrade offers, skin prices, offline
// income). Screens, the level scene and the hammer read the tables by reference and never
// change them.
//
// Persistent values are never cached: every read goes to the store, under "MrData.<property>".
// No setter clamps at zero and none dispatches an event; whoever changes gold, diamonds or keys
// dispatches the matching event. The only event MrData dispatches is "OFFLINE_REWARD".
//
// Start-up runs the load: startRoutine(_loadData()) on MrData itself (or loadData()), waits for
// the routine to end, then checks loadError(). Persistent singleton; main thread only.
//
// The tables are the level configuration's messages, named here only (data/LevelMapFwd.h): a
// file that reads their fields includes data/LevelMap.pb.h, or data/LevelMapExtension.h for the
// named values of their coded fields.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/IAliveSingleton.h"
#include "data/LevelMapFwd.h"
#include "data/ModelTable.h"
#include "data/ProtoModel.h"
#include "engine/res/ResourceRequest.h"
#include "engine/res/TextAsset.h"
#include "engine/routine/Routine.h"

// The three hammer upgrades; each is a table of grades and a stored grade.
enum class HammerTrack { Power, Size, Gold };

class MrData : public IAliveSingleton<MrData> {
public:
    // What buying a grade with gold came to.
    enum class UpgradeResult {
        Upgraded, // gold charged, grade raised; the caller dispatches the track's event
        LackGold, // the balance does not cover the price; nothing changed
        MaxGrade, // already at the last grade (or no table); nothing changed
    };

    // Resource paths of the load.
    static constexpr const char* MODEL_FOLDER = "data/model";
    static constexpr const char* LEVEL_MAP_PATH = "data/proto/LevelMap";
    // 100-nanosecond ticks, the unit of lastOnlineTime and offlineTime.
    static constexpr int64_t TICKS_PER_MINUTE = 600000000LL;
    static constexpr int64_t TICKS_PER_HOUR = 60 * TICKS_PER_MINUTE;
    // lastOnlineTime when no time is recorded.
    static constexpr int64_t NO_TIME = INT64_MAX;
    // While the app has focus, the online time is recorded this often (seconds of the run's
    // clock), so that a run that ends without losing focus (killed, crashed) leaves a recent
    // lastOnlineTime behind instead of the one of the last orderly quit.
    static constexpr double ONLINE_RECORD_SECONDS = 5.0;
    // Offline hours beyond this are not paid.
    static constexpr int32_t MAX_OFFLINE_HOURS = 12;
    // Switch numbers probed at load, 0 to this inclusive.
    static constexpr int32_t MAX_SWITCH_EXTRA = 100;

    MrData();
    // The level list points into this instance's configuration; a copy would point into ours.
    MrData(const MrData&) = delete;
    ~MrData() override;

    // True once the load sequence has finished; stays false when the load stopped on a fault.
    bool isDataLoaded = false;

    // Revives left in the current attempt of the current level. Reset from the level's
    // levelCount whenever currLevelIndex is written; the fail screen decrements it. Not stored.
    int32_t currLevelCount = 0;

    // Switch multipliers of the free-upgrade offers, answered by the host at load; 0 otherwise.
    int32_t currHammerUpgradePowerRewardDelayExtra = 0;
    int32_t currHammerUpgradePowerRewardDurationExtra = 0;
    int32_t currHammerUpgradeSizeRewardDelayExtra = 0;
    int32_t currHammerUpgradeSizeRewardDurationExtra = 0;
    int32_t currHammerUpgradeGoldRewardDelayExtra = 0;
    int32_t currHammerUpgradeGoldRewardDurationExtra = 0;

    // Offer clocks: seconds since the app started of each track's last free upgrade; 0 at
    // start, so the offer phases count from app start. Not stored.
    float lastHammerPowerReward = 0;
    float lastHammerSizeReward = 0;
    float lastHammerGoldReward = 0;

    // --- loading ---------------------------------------------------------------------------

    // The load sequence: a routine that resumes over frames. Run it on MrData itself. Ends at
    // once when the data is already loaded, or after the running load when one is under way.
    engine::Routine _loadData();
    // Starts _loadData on this component; the handle reads done when it has ended.
    engine::RoutineHandle loadData();
    // Why the load stopped (a configuration file that cannot be read or does not parse, two
    // models with one name, no playable level); empty while it runs and when it succeeded. Not logged here: the
    // program shows it (printed and a non-zero exit headless, on screen windowed). A stopped
    // load stays stopped for the run.
    const std::string& loadError() const { return _loadError; }

    // --- tables (fixed once loaded; empty before) -----------------------------------------

    // The model table, keyed by record name.
    const ModelTable& modelInfoMap() const { return _modelInfoMap; }
    // The playable levels (see LevelCheck.h), ascending by level number (equal numbers in file
    // order). A level the game cannot play is logged once at load and left out.
    const std::vector<const ProtoLevel*>& levelInfoList() const { return _levelInfoList; }
    // The file's tables, in file order; an upgrade table's index is the grade.
    const google::protobuf::RepeatedPtrField<ProtoHammerPower>& hammerPowerList() const;
    const google::protobuf::RepeatedPtrField<ProtoHammerSize>& hammerSizeList() const;
    const google::protobuf::RepeatedPtrField<ProtoHammerGold>& hammerGoldList() const;
    const google::protobuf::RepeatedPtrField<ProtoKeyReward>& keyRewardList() const;
    const google::protobuf::RepeatedPtrField<ProtoHammerSkin>& hammerSkinList() const;

    // --- current level ---------------------------------------------------------------------

    // The level at currLevelIndex; nullptr while there are no levels.
    const ProtoLevel* levelInfo();
    // The model named by the current level; nullptr when the level names a missing model.
    const ProtoModel* modelInfo();
    // Index into levelInfoList. A stored index outside the list (the configuration now has
    // fewer levels) reads as that index modulo the level count; 0 while there are no levels.
    int32_t currLevelIndex();
    // Stores value modulo the level count (negative values too, into 0..count-1), then resets
    // currLevelCount from the new current level. Writing the current index starts a new attempt.
    void setCurrLevelIndex(int32_t value);

    // --- won level not yet moved on from ----------------------------------------------------
    // A won level's reward is owed from the moment the building is cleared until the result
    // screen pays it and the next level becomes current, both in the frame the screen closes.
    // The record ("MrData.wonLevel": the level index, and the diamonds drawn for a diamond level,
    // "4" or "4.17") lets start-up settle a win whose run ended in between: quit, killed or
    // crashed. The advertisement's multiplied reward is offered only while the screen is up.

    // The game screen, on a cleared building of a known type: the current level is won.
    void recordWonLevel();
    // The diamond result screen: the diamonds drawn for the current level's win, paid if the
    // win has to be settled at start-up. Nothing without a record of the current level.
    void setWonLevelDiamond(int64_t diamond);
    // The step that moves on after a win: the record goes (the screen pays in the same frame).
    void clearWonLevel();
    // Start-up: when the record names the current level, pays its plain reward (the level's
    // modelGold, or the diamonds recorded, its modelMinDiamond without any) and makes the next
    // level current. The record goes in any case. Dispatches nothing. True when it paid.
    bool payWonLevel();

    // Whether the key box of the current level is still to be collected; every level index has
    // its own flag, true until written.
    bool isCurrKeyReward();
    void setCurrKeyReward(bool value);

    // --- currencies ------------------------------------------------------------------------

    int64_t currGold();
    void setCurrGold(int64_t value);
    int64_t currDiamond();
    void setCurrDiamond(int64_t value);
    int32_t currKey();
    void setCurrKey(int32_t value);

    // --- upgrade grades --------------------------------------------------------------------

    // The stored grade of a track, brought into 0..entries-1 (0 for an empty table).
    int32_t hammerGrade(HammerTrack track);
    // Stores value held to 0..entries-1 (0 for an empty table).
    void setHammerGrade(HammerTrack track, int32_t value);
    int32_t hammerGradeCount(HammerTrack track) const;
    // True at the last grade; also for an empty table, so that nothing offers to buy from it.
    bool isMaxHammerGrade(HammerTrack track);

    int32_t currHammerPowerGrade() { return hammerGrade(HammerTrack::Power); }
    void setCurrHammerPowerGrade(int32_t value) { setHammerGrade(HammerTrack::Power, value); }
    int32_t currHammerSizeGrade() { return hammerGrade(HammerTrack::Size); }
    void setCurrHammerSizeGrade(int32_t value) { setHammerGrade(HammerTrack::Size, value); }
    int32_t currHammerGoldGrade() { return hammerGrade(HammerTrack::Gold); }
    void setCurrHammerGoldGrade(int32_t value) { setHammerGrade(HammerTrack::Gold, value); }
    bool isMaxHammerPowerGrade() { return isMaxHammerGrade(HammerTrack::Power); }
    bool isMaxHammerSizeGrade() { return isMaxHammerGrade(HammerTrack::Size); }
    bool isMaxHammerGoldGrade() { return isMaxHammerGrade(HammerTrack::Gold); }

    // The table entry at the track's grade; nullptr for an empty table.
    const ProtoHammerPower* currHammerPower();
    const ProtoHammerSize* currHammerSize();
    const ProtoHammerGold* currHammerGold();

    // --- skins -----------------------------------------------------------------------------

    // The skin in use (its id; skin 0 on a fresh install).
    int32_t currHammerSkinId();
    void setCurrHammerSkinId(int32_t value);
    // The first skin of the table with the current id; nullptr when none has it.
    const ProtoHammerSkin* currHammerSkin();
    bool ownHammerSkin(int32_t id) const;
    // Makes the skin owned and stores the whole list ("0.4.2", in the order acquired). An id
    // already owned changes nothing.
    void addOwnHammerSkin(int32_t id);
    // Reads the stored list (default: the current skin id, so a fresh install owns skin 0).
    // A piece that is not a decimal int32 is skipped, and the damage is logged once.
    void initOwnHammerSkin();
    const std::vector<int32_t>& ownHammerSkinIds() const { return _ownHammerSkinIds; }

    // --- offline clock ---------------------------------------------------------------------

    // Ticks since 0001-01-01 UTC when the app last lost focus; NO_TIME when none is recorded.
    int64_t lastOnlineTime();
    void setLastOnlineTime(int64_t value);
    // Ticks spent away and not yet paid.
    int64_t offlineTime();
    void setOfflineTime(int64_t value);
    // Losing focus records the time (engine::UtcClock); regaining it adds the time since then
    // to offlineTime when it is positive (a clock set back adds nothing). Start-up calls it
    // with true once the data is loaded: the time away since the last run is counted then.
    void onApplicationFocus(bool focus) override;
    // From the first update after focus was gained until it is lost: records the time as
    // lastOnlineTime every ONLINE_RECORD_SECONDS, the first time at once. Before the first gain
    // of the run nothing is recorded, since that gain still has the time away to count.
    void update() override;

    // --- hit-power guide -------------------------------------------------------------------

    // True while the run-time flag is set and fewer than four guides were asked for.
    bool isGuideHammerPower();
    // Sets the run-time flag; writing true also counts one more guide in the store.
    void setGuideHammerPower(bool value);

    // --- aiming hint -----------------------------------------------------------------------

    // True on the first level of a save in which the hammer was never launched: the aiming
    // display explains the sweeping line until then.
    bool isGuideAnchor();
    // Remembers in the store that the hammer has been launched; the hint never comes back.
    void setGuideAnchorDone();

    // --- language --------------------------------------------------------------------------

    // The language the player chose in the settings ("zh"), or "" when they never did (the
    // system's preferred one is used then).
    std::string language();
    void setLanguage(const std::string& code);

    // --- economy ---------------------------------------------------------------------------

    // The gold price of the track's next grade (its entry's cost); 0 for an empty table.
    int64_t hammerUpgradeCost(HammerTrack track);
    // Buys the next grade with gold: a balance equal to the price is enough. Dispatches nothing.
    UpgradeResult buyHammerGrade(HammerTrack track);

    // The free-offer timing of the track's current grade, scaled by its switch multipliers.
    float hammerRewardDelay(HammerTrack track);
    float hammerRewardDuration(HammerTrack track);
    // Whether the track offers a free grade now (engine::Time::sinceStartup).
    bool isHammerRewardOpen(HammerTrack track);
    // The free grade, after its advertisement completed: grade + 1 (at most the last) and the
    // offer clock restarts now. No gold is charged; dispatches nothing.
    void takeHammerReward(HammerTrack track);
    // The offer rule: each cycle of delay + duration seconds counted from since is a paid
    // phase of delay seconds, then an offer of duration seconds. Never open when duration <= 0.
    static bool isRewardWindowOpen(float delay, float duration, float now, float since);
    // The event a track's upgrade is announced with ("HAMMER_UPGRADE_HIT", ...).
    static const char* hammerUpgradeEvent(HammerTrack track);
    // The track's offer clock.
    float& hammerRewardClock(HammerTrack track);

    // Gold of the lack-of-gold offer and diamonds of the lack-of-diamond offer at the current
    // level; 0 without levels.
    int64_t lackGoldReward();
    int64_t lackDiamondReward();
    // Diamonds of the skin screen's advertisement.
    int32_t hammerSkinReward() const;

    // Owned skins of the table of that skinType.
    int32_t getOwnHammerSkinCount(int32_t type) const;
    // The price entry at min(value, entries - 1) (0 for a negative value); nullptr without entries.
    const ProtoHammerSkinCost* getHammerSkinCost(int32_t value) const;
    // Diamonds the next diamond skin costs: the entry at the number of diamond skins owned,
    // the last entry once the list is used up. Without a price list no skin can be bought:
    // the largest int32, which no balance reaches by the game's own rewards.
    int32_t diamondSkinPrice() const;

    // Gold earned away so far: the hours of offlineTime past whole days (the next hour counts
    // once more than 5 minutes of it have passed), at most 12, times the gold grade's value.
    // 64-bit throughout, so a large value cannot overflow.
    int64_t offlineRewardGold();
    // What an advertisement multiplies the offline income by: the gold grade's rewardExtra, 1
    // without a gold table.
    int32_t offlineRewardExtra();
    // Pays the offline income (times the gold grade's rewardExtra when isExtra), clears the
    // offline clock and dispatches "OFFLINE_REWARD". Nothing without offline time. The gold
    // balance saturates at the largest int64 instead of wrapping.
    void getOfflineReward(bool isExtra);

private:
    // Probes the host's six upgrade switches (load step 11).
    void probeSwitches();
    // Fills the model table from the loaded folder; false (with _loadError) on a duplicate name.
    bool addModels(const engine::ResourceList<engine::TextAsset>& models);

    // Fields in the order the rest of the game knows them. The configuration lives on the heap
    // so that this header needs only the messages' names; it is never null.
    std::unique_ptr<LevelMap> levelMap;
    ModelTable _modelInfoMap;
    std::vector<const ProtoLevel*> _levelInfoList;
    std::vector<int32_t> _ownHammerSkinIds;
    bool _isGuideHammerPower = false;

    std::string _loadError;
    bool _isLoading = false;

    // Between a gain of focus and the next loss: the online time is being recorded.
    bool _isOnline = false;
    // When the next online record is due, on engine::Time::sinceStartup; negative: at once.
    double _nextOnlineRecord = -1.0;
};
