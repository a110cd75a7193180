// Fuzzes the level configuration ("data/proto/LevelMap"): any bytes as the file, parsed as the
// game parses it (parseLevelMap), put in play order (sortedLevels), the resource paths derived
// from its names, then the whole load sequence of the player data (MrData) on a headless engine
// with a real store, and the player data's tables and economy over what was loaded.
//
// Checks beyond the sanitizers: the play order is a permutation of the file's levels in
// ascending order, and what parsed serialises and parses again to the same message.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <thread>

#include <google/protobuf/stubs/logging.h>

#include "data/LevelMapExtension.h"
#include "data/MrData.h"
#include "engine/app/Engine.h"
#include "engine/app/EngineSetup.h"
#include "engine/log/Log.h"
#include "engine/res/ResourceSystem.h"
#include "engine/storage/StorageSystem.h"
#include "fuzz/FuzzSupport.h"

namespace {

namespace fs = std::filesystem;

// A resources folder (one model record, and the file under test) and a data folder for the
// store, made once under $TMPDIR; scripts/fuzz gives each run a TMPDIR of its own and removes it.
struct Folders {
    fs::path resources, data;
};
Folders folders;

using fuzz_support::makeTempFolder;
using fuzz_support::runUntilLoaded;

void checkPlayOrder(const LevelMap& map) {
    const auto levels = sortedLevels(map);
    if (levels.size() != static_cast<size_t>(map.levels_size())) __builtin_trap();
    for (size_t i = 1; i < levels.size(); ++i)
        if (levels[i - 1]->level() > levels[i]->level()) __builtin_trap();
    for (const ProtoLevel& level : map.levels()) materialPath(level);
    for (const ProtoKeyReward& reward : map.keyrewards()) iconPath(reward);
    for (const ProtoHammerSkin& skin : map.hammerskins()) {
        iconPath(skin);
        modelPath(skin);
    }
}

void checkRoundTrip(const LevelMap& map) {
    std::string wire;
    if (!map.SerializeToString(&wire)) __builtin_trap();
    LevelMap again;
    if (!parseLevelMap(std::span(reinterpret_cast<const uint8_t*>(wire.data()), wire.size()), again)) __builtin_trap();
    std::string rewire;
    if (!again.SerializeToString(&rewire) || rewire != wire) __builtin_trap();
}

// The player data's reads over the loaded tables, with the grades and the current level the
// store holds (the first run's, since every run has a fresh store).
void exercisePlayerData(MrData& data) {
    const auto levels = data.levelInfoList();
    for (size_t i = 0; i < levels.size() && i < 4; ++i) {
        data.setCurrLevelIndex(static_cast<int32_t>(i));
        data.levelInfo();
        data.modelInfo();
        data.isCurrKeyReward();
        data.lackGoldReward();
        data.lackDiamondReward();
    }
    data.setCurrGold(1000000);
    for (HammerTrack track : {HammerTrack::Power, HammerTrack::Size, HammerTrack::Gold}) {
        for (int i = 0; i < 3; ++i) {
            data.hammerUpgradeCost(track);
            data.buyHammerGrade(track);
            data.hammerRewardDelay(track);
            data.hammerRewardDuration(track);
            data.isHammerRewardOpen(track);
            data.isMaxHammerGrade(track);
        }
        data.takeHammerReward(track);
    }
    data.currHammerPower();
    data.currHammerSize();
    data.currHammerGold();
    data.currHammerSkin();
    for (const ProtoHammerSkin& skin : data.hammerSkinList()) data.addOwnHammerSkin(skin.skinid());
    data.getOwnHammerSkinCount(SKIN_TYPE_DIAMOND);
    data.getOwnHammerSkinCount(SKIN_TYPE_KEY);
    for (int32_t i : {-1, 0, 1, 1000}) data.getHammerSkinCost(i);
    data.diamondSkinPrice();
    data.setOfflineTime(5 * MrData::TICKS_PER_HOUR);
    data.offlineRewardGold();
    data.offlineRewardExtra();
    data.getOfflineReward(true);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::setSink([](engine::LogLevel, std::string_view) {});
    // protobuf reports each bad string field on stderr; a refused file is all this needs to know.
    google::protobuf::SetLogHandler(nullptr);
    folders.resources = makeTempFolder("vh-fuzz-levelmap-resources");
    folders.data = makeTempFolder("vh-fuzz-levelmap-data");
    fs::create_directories(folders.resources / "data/model");
    fs::create_directories(folders.resources / "data/proto");
    std::ofstream(folders.resources / "data/model/tower.json")
        << R"({"Blocks": [0, 0, 0, 1, 0, 0, 0, 1, 0], "Size": {"x": 2, "y": 2, "z": 1}})";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LevelMap map;
    if (!parseLevelMap(std::span(data, size), map)) return 0;
    checkPlayOrder(map);
    checkRoundTrip(map);

    std::ofstream(folders.resources / (std::string(MrData::LEVEL_MAP_PATH) + ".bytes"), std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    fs::remove_all(folders.data);
    engine::EngineConfig config;
    config.headless = true;
    config.seed = 1;
    engine::Engine engine(config);
    engine::EngineSetup setup = engine::EngineSetup::none();
    setup.resources = folders.resources;
    setup.loaderThreads = 1;
    setup.dataFolder = folders.data;
    engine::addStandardSystems(engine, setup);
    MrData* player = MrData::GetInstance();
    engine::RoutineHandle loading = player->loadData();
    runUntilLoaded(engine, loading);
    if (!loading.isDone()) __builtin_trap(); // the load of a file that parses never ends
    // The file parsed above and the model table holds one record, so the load ends with the
    // tables in place, or, when no level of the file is playable, with that said.
    if (!player->loadError().empty()) return 0;
    if (!player->isDataLoaded) __builtin_trap();
    exercisePlayerData(*player);
    return 0;
}
