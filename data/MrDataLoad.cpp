// MrData: the load sequence at start-up and the probe of the host's upgrade switches.
#include <array>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/GameAd.h"
#include "core/MrNative.h"
#include "core/VaskSdkUtil.h"
#include "data/LevelCheck.h"
#include "data/LevelMapExtension.h"
#include "data/MrData.h"
#include "engine/host/HostInterface.h"
#include "engine/log/Log.h"
#include "engine/res/BytesAsset.h"
#include "engine/res/ResourceSystem.h"

namespace {

// Clears the running-load flag however the routine ends (returned, stopped, owner gone).
class LoadingFlag {
public:
    explicit LoadingFlag(bool& flag) : _flag(flag) { _flag = true; }
    ~LoadingFlag() { _flag = false; }
    LoadingFlag(const LoadingFlag&) = delete;
    LoadingFlag& operator=(const LoadingFlag&) = delete;

private:
    bool& _flag;
};

} // namespace

engine::Routine MrData::_loadData() {
    co_await engine::nextFrame();
    if (isDataLoaded || !_loadError.empty()) co_return;
    // A second start while the first still runs must not fill the tables twice (every model
    // would be a duplicate): it waits for the first one instead.
    if (_isLoading) {
        auto firstLoadEnded = [this] { return !_isLoading; };
        co_await engine::until(firstLoadEnded);
        co_return;
    }
    LoadingFlag loading(_isLoading);

    // Both requests go out now; the reads and decodes run side by side on the loader threads.
    using ModelList = engine::ResourceList<engine::TextAsset>;
    std::shared_ptr<engine::ResourceRequest<ModelList>> models;
    if (engine::Resources* resources = engine::ResourceSystem::current())
        models = resources->loadAll<engine::TextAsset>(MODEL_FOLDER);
    ResLoader<engine::BytesAsset> levelMapLoader = MrNative::GetInstance()->loadRes<engine::BytesAsset>(LEVEL_MAP_PATH);

    if (models) {
        auto modelsLoaded = [models] { return models->done(); };
        co_await engine::until(modelsLoaded);
        if (!models->result()) {
            // No folder: no models, and every level says so below.
            MrNative::GetInstance()->reportInvalidResource("TextAsset", MODEL_FOLDER, models->error());
        } else {
            // Files of the folder that could not be read were left out of the list.
            if (!models->error().empty()) engine::Log::error(std::string(MODEL_FOLDER) + ": " + models->error());
            if (!addModels(*models->result())) co_return;
        }
        models.reset();
    }

    co_await levelMapLoader;
    const std::shared_ptr<const engine::BytesAsset>& bytes = levelMapLoader.res();
    if (!bytes) {
        // The loader has logged the missing resource; without levels there is nothing to play.
        _loadError = std::string("game data: the level configuration ") + LEVEL_MAP_PATH +
                     " cannot be loaded; the game cannot start";
        co_return;
    }
    LevelMap parsed;
    if (!parseLevelMap(bytes->bytes, parsed)) {
        _loadError = std::string("game data: the level configuration ") + LEVEL_MAP_PATH +
                     " is damaged (it does not parse as a LevelMap); the game cannot start";
        co_return;
    }
    levelMap->Swap(&parsed);

    // A level the game cannot play is said once, here, and left out of the list: playing it
    // would leave the player in front of an empty scene.
    std::set<const ProtoLevel*> unplayable;
    for (const ProtoLevel& level : levelMap->levels()) {
        const std::string fault = levelFault(level, _modelInfoMap);
        if (fault.empty()) continue;
        unplayable.insert(&level);
        if (!_modelInfoMap.contains(level.modelname()))
            engine::Log::error("invalid model \"" + level.modelname() + "\"");
        else
            engine::Log::error("level " + std::to_string(level.level()) + ": " + fault + "; the level is skipped");
    }
    std::vector<const ProtoLevel*> levels = sortedLevels(*levelMap);
    std::erase_if(levels, [&](const ProtoLevel* level) { return unplayable.contains(level); });
    if (levels.empty()) {
        _loadError = levelMap->levels_size() == 0
                         ? std::string("game data: the level configuration ") + LEVEL_MAP_PATH +
                               " has no levels; the game cannot start"
                         : std::string("game data: none of the ") + std::to_string(levelMap->levels_size()) + " levels of " +
                               LEVEL_MAP_PATH + " can be played; the game cannot start";
        co_return;
    }
    _levelInfoList = std::move(levels);

    initOwnHammerSkin();
    const ProtoLevel* level = levelInfo();
    currLevelCount = level ? level->levelcount() : 0;
    probeSwitches();

    isDataLoaded = true;
}

bool MrData::addModels(const engine::ResourceList<engine::TextAsset>& models) {
    for (const engine::NamedResource<engine::TextAsset>& item : models) {
        std::string problem;
        // A malformed record is skipped (and logged by the table); its levels say so later.
        if (_modelInfoMap.add(item.path, item.asset->text, problem, item.file) != ModelTable::AddResult::Duplicate) continue;
        // Both files, so that whoever reads the message knows which two to look at.
        const std::string name = ModelTable::recordName(item.path);
        const std::string first(_modelInfoMap.sourceOf(name));
        const std::string second = item.file.empty() ? item.path : item.file;
        _loadError = "game data: two building models are named \"" + name + "\" (" + first + " and " + second +
                     "); every model in " + MODEL_FOLDER + " needs a name of its own; the game cannot start";
        return false;
    }
    return true;
}

void MrData::probeSwitches() {
    struct Switch {
        GameAd ad;
        int32_t* extra;
    };
    // The order of the queries within one number is part of how the host sees the game.
    const std::array<Switch, 6> switches = {{
        {GameAd::Switch_HammerUpgradePowerRewardDelay_Extra_, &currHammerUpgradePowerRewardDelayExtra},
        {GameAd::Switch_HammerUpgradePowerRewardDuration_Extra_, &currHammerUpgradePowerRewardDurationExtra},
        {GameAd::Switch_HammerUpgradeSizeRewardDelay_Extra_, &currHammerUpgradeSizeRewardDelayExtra},
        {GameAd::Switch_HammerUpgradeSizeRewardDuration_Extra_, &currHammerUpgradeSizeRewardDurationExtra},
        {GameAd::Switch_HammerUpgradeGoldRewardDelay_Extra_, &currHammerUpgradeGoldRewardDelayExtra},
        {GameAd::Switch_HammerUpgradeGoldRewardDuration_Extra_, &currHammerUpgradeGoldRewardDurationExtra},
    }};
    std::array<std::string, 6> names;
    std::array<bool, 6> resolved{};
    for (size_t s = 0; s < switches.size(); ++s) names[s] = gameAdName(switches[s].ad);

    VaskSdkUtil* bridge = VaskSdkUtil::GetInstance();
    if (!bridge) return;
    for (int32_t i = 0; i <= MAX_SWITCH_EXTRA; ++i) {
        for (size_t s = 0; s < switches.size(); ++s) {
            if (resolved[s]) continue;
            const bool enabled = bridge->IsEnabledAd(names[s] + std::to_string(i));
            // Without a host every answer is no; one logged failure says so, 606 would bury
            // everything else in the log.
            if (!engine::Host::current()) return;
            if (enabled) {
                *switches[s].extra = i;
                resolved[s] = true;
            }
        }
    }
}
