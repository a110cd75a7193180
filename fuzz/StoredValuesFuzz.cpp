// Fuzzes what the player data reads back from the key/value store: the store's three kinds
// (engine::KeyValueStore), the typed encodings built on them (MrNative: longs and doubles as
// text, bools as integers) and the player's state MrData makes of them, over the shipped level
// configuration. The input stands for a damaged or edited store.db: one entry per line,
//     <kind> <type> <key> <value>
// kind the number in the `kind` column (1 integer, 2 float, 3 string, or any other), type how
// the value column is stored (i INTEGER, r REAL, t TEXT, b BLOB, n NULL), the value the rest of
// the line. The rows go straight into the table through a second connection, as another
// program (or a damaged file) would leave them, and then the game reads.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <google/protobuf/text_format.h>
#include <sqlite3.h>

#include "core/MrNative.h"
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

// Every key the player data reads ("MrData.isCurrKeyReward." takes a level index).
const char* const KEYS[] = {
    "MrData.currLevelIndex",
    "MrData.currHammerPowerGrade",
    "MrData.currHammerSizeGrade",
    "MrData.currHammerGoldGrade",
    "MrData.currGold",
    "MrData.currDiamond",
    "MrData.currKey",
    "MrData.isCurrKeyReward.0",
    "MrData.currHammerSkinId",
    "MrData.initOwnHammerSkin",
    "MrData.isGuideHammerPower",
    "MrData.lastOnlineTime",
    "MrData.offlineTime",
};

using fuzz_support::makeTempFolder;
using fuzz_support::runUntilLoaded;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Game {
    engine::Engine engine{[] {
        engine::EngineConfig config;
        config.headless = true;
        config.seed = 1;
        return config;
    }()};
    engine::KeyValueStore* store = nullptr;
    MrData* data = nullptr;
    sqlite3* raw = nullptr;
    sqlite3_stmt* insert = nullptr;

    Game(const fs::path& resources, const fs::path& dataFolder) {
        engine::EngineSetup setup = engine::EngineSetup::none();
        setup.resources = resources;
        setup.loaderThreads = 1;
        setup.dataFolder = dataFolder;
        engine::StorageSystem* storage = engine::addStandardSystems(engine, setup).storage;
        if (!storage) std::abort();
        store = &storage->store();
        data = MrData::GetInstance();
        engine::RoutineHandle loading = data->loadData();
        runUntilLoaded(engine, loading);
        if (!data->isDataLoaded) std::abort();
        if (sqlite3_open_v2(store->path().c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(raw, "INSERT OR REPLACE INTO entries(key, kind, value) VALUES (?1, ?2, ?3)", -1, &insert,
                               nullptr) != SQLITE_OK)
            std::abort();
    }
};

Game* game = nullptr;

// One line into the table; a line that is not "<kind> <type> <key> <value>" is skipped.
void insertEntry(std::string_view line) {
    const size_t a = line.find(' ');
    const size_t b = a == std::string_view::npos ? a : line.find(' ', a + 1);
    const size_t c = b == std::string_view::npos ? b : line.find(' ', b + 1);
    if (c == std::string_view::npos || b != a + 2) return;
    const std::string kind(line.substr(0, a));
    const char type = line[a + 1];
    const std::string_view key = line.substr(b + 1, c - b - 1);
    const std::string value(line.substr(c + 1));
    sqlite3_stmt* s = game->insert;
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(s, 2, std::strtoll(kind.c_str(), nullptr, 10));
    switch (type) {
    case 'i': sqlite3_bind_int64(s, 3, std::strtoll(value.c_str(), nullptr, 10)); break;
    case 'r': sqlite3_bind_double(s, 3, std::strtod(value.c_str(), nullptr)); break;
    case 't': sqlite3_bind_text(s, 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT); break;
    case 'b': sqlite3_bind_blob(s, 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT); break;
    default: sqlite3_bind_null(s, 3); break;
    }
    sqlite3_step(s);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
}

void readPlayerState(MrData& data) {
    data.currLevelIndex();
    data.levelInfo();
    data.modelInfo();
    data.isCurrKeyReward();
    data.currGold();
    data.currDiamond();
    data.currKey();
    for (HammerTrack track : {HammerTrack::Power, HammerTrack::Size, HammerTrack::Gold}) {
        const int32_t grade = data.hammerGrade(track);
        if (grade < 0 || (grade > 0 && grade >= data.hammerGradeCount(track))) __builtin_trap();
        data.isMaxHammerGrade(track);
        data.hammerUpgradeCost(track);
        data.hammerRewardDelay(track);
        data.isHammerRewardOpen(track);
    }
    data.currHammerPower();
    data.currHammerSize();
    data.currHammerGold();
    data.currHammerSkinId();
    data.currHammerSkin();
    data.initOwnHammerSkin();
    data.getOwnHammerSkinCount(SKIN_TYPE_DIAMOND);
    data.diamondSkinPrice();
    data.lastOnlineTime();
    data.offlineTime();
    data.offlineRewardGold();
    data.offlineRewardExtra();
    data.isGuideHammerPower();
    data.lackGoldReward();
    data.lackDiamondReward();
}

// What the game does with the state it read: buys, pays the offline income, comes back from the
// background. The writes go through the store like the game's own.
void usePlayerState(MrData& data) {
    for (HammerTrack track : {HammerTrack::Power, HammerTrack::Size, HammerTrack::Gold}) data.buyHammerGrade(track);
    data.onApplicationFocus(true);
    data.getOfflineReward(true);
    data.setCurrLevelIndex(data.currLevelIndex() + 1);
    for (const ProtoHammerSkin& skin : data.hammerSkinList()) data.addOwnHammerSkin(skin.skinid());
}

// Each typed read of every key, as MrNative offers them; a long and a double read back what
// was written.
void readTyped() {
    MrNative& native = *MrNative::GetInstance();
    for (const char* key : KEYS) {
        native.getStorage(key, 0);
        native.getStorage(key, 0.0f);
        native.getStorage(key, int64_t{0});
        native.getStorage(key, 0.0);
        native.getStorage(key, false);
        native.getStorage(key, std::string());
        native.hasStorage(key);
    }
    const int64_t gold = game->data->currGold();
    game->data->setCurrGold(gold);
    if (game->data->currGold() != gold) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::setSink([](engine::LogLevel, std::string_view) {});
    const fs::path resources = makeTempFolder("vh-fuzz-stored-resources");
    const fs::path dataFolder = makeTempFolder("vh-fuzz-stored-data");
    // The shipped configuration, encoded from its source as the build does.
    LevelMap map;
    if (!google::protobuf::TextFormat::ParseFromString(readFile(VH_SOURCE_DIR "/content/levels.txtpb"), &map)) std::abort();
    fs::create_directories(resources / "data/proto");
    fs::create_directories(resources / "data/model");
    std::ofstream(resources / "data/proto/LevelMap.bytes", std::ios::binary) << map.SerializeAsString();
    std::ofstream(resources / "data/model/tower.json") << R"({"Blocks": [0, 0, 0], "Size": {"x": 1, "y": 1, "z": 1}})";
    game = new Game(resources, dataFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    // No transaction of the store's own may be open while the other connection writes.
    game->store->flush();
    sqlite3_exec(game->raw, "BEGIN; DELETE FROM entries", nullptr, nullptr, nullptr);
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        insertEntry(text.substr(start, end - start));
        start = end + 1;
    }
    sqlite3_exec(game->raw, "COMMIT", nullptr, nullptr, nullptr);
    readPlayerState(*game->data);
    readTyped();
    usePlayerState(*game->data);
    readPlayerState(*game->data);
    game->store->flush();
    return 0;
}
