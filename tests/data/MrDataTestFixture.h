// MrDataTestFixture: a headless engine with a real store, a resources folder the test fills
// (level configuration and model records) and a recording host, and the steps to run the
// game data's load on it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/MrNative.h"
#include "data/LevelMap.pb.h"
#include "data/MrData.h"
#include "engine/app/EngineSetup.h"
#include "engine/res/ResourceSystem.h"
#include "engine/storage/StorageSystem.h"
#include "engine/time/UtcClock.h"
#include "support/Harness.h"
#include "support/RecordingHost.h"
#include "support/TempFolder.h"
#include "support/TestEngine.h"

namespace testing_support {

// A level numbered number on model "tower", with levelCount revives.
inline ProtoLevel* addLevel(LevelMap& map, int32_t number, int32_t levelCount = 1, const std::string& model = "tower") {
    ProtoLevel* level = map.add_levels();
    level->set_level(number);
    level->set_levelcount(levelCount);
    level->set_hammercount(3);
    level->set_type(1);
    level->set_modelname(model);
    level->set_modelhp(100);
    return level;
}

// levelCount levels numbered 1.. (level i allows i revives), four power grades, three size
// and gold grades, on model "tower".
inline LevelMap smallContent(int32_t levelCount = 5) {
    LevelMap map;
    for (int32_t i = 1; i <= levelCount; ++i) addLevel(map, i, i)->set_lackrewardgold(1000 * i);
    for (int i = 0; i < 4; ++i) map.add_hammerpowers()->set_cost(10 * (i + 1));
    for (int i = 0; i < 3; ++i) map.add_hammersizes()->set_cost(20 * (i + 1));
    for (int i = 0; i < 3; ++i) map.add_hammergolds()->set_value(100 * (i + 1));
    ProtoHammerSkin* skin = map.add_hammerskins();
    skin->set_skinid(0);
    skin->set_skintype(0);
    map.add_hammerskincosts()->set_diamondcost(50);
    return map;
}

// A model record of a few boxes on the ground in folder; path is its file path without extension.
inline void writeModelRecord(const TempFolder& folder, const std::string& path, int boxes = 2) {
    std::string blocks;
    for (int i = 0; i < boxes; ++i) blocks += (i ? ", " : "") + std::to_string(i) + ", 0, 0";
    folder.write(path + ".json",
                 "{\"Blocks\": [" + blocks + "], \"Size\": {\"x\": " + std::to_string(boxes) + ", \"y\": 1, \"z\": 1}}");
}

// The level configuration file of map in folder.
inline void writeLevelMapFile(const TempFolder& folder, const LevelMap& map) {
    std::string wire;
    ASSERT_TRUE(map.SerializeToString(&wire));
    folder.write(std::string(MrData::LEVEL_MAP_PATH) + ".bytes", wire);
}

class MrDataTestFixture : public TestEngine {
protected:
    // withHost: a recording host joins the engine. start false: a deriving fixture fills the
    // resources first and starts the engine itself (startEngine) with the systems it needs.
    explicit MrDataTestFixture(bool withHost = true, bool start = true) : _withHost(withHost) {
        if (start) startEngine(dataSetup());
    }
    ~MrDataTestFixture() override { engine::UtcClock::setSource({}); }

    // What the game data needs: the store in dataFolder and the resources in resourcesFolder.
    engine::EngineSetup dataSetup() const {
        engine::EngineSetup setup = engine::EngineSetup::none();
        setup.resources = resourcesFolder.path();
        setup.dataFolder = dataFolder.path();
        return setup;
    }

    // Adds the systems of setup, then the recording host when the fixture has one.
    void startEngine(const engine::EngineSetup& setup) {
        addSystems(setup);
        if (_withHost) host = engine.addSystem(std::make_unique<RecordingHost>());
    }

    engine::KeyValueStore& store() { return *engine::StorageSystem::current(); }

    // A model record of a few boxes on the ground; name is its file name without extension.
    void writeModel(const std::string& path, int boxes = 2) { writeModelRecord(resourcesFolder, path, boxes); }

    void writeLevelMap(const LevelMap& map) { writeLevelMapFile(resourcesFolder, map); }

    // Starts the load and runs frames until it has ended.
    MrData* load() {
        MrData* data = MrData::GetInstance();
        engine::RoutineHandle loading = data->loadData();
        framesUntil([&] { return loading.isDone(); });
        return data;
    }

    // Writes the content, then loads it.
    MrData* load(const LevelMap& map) {
        writeModel("data/model/tower");
        writeLevelMap(map);
        return load();
    }

    // Runs frames until done() holds, at most 5000 of them; the test fails when it does not.
    template <class F>
    void framesUntil(F done) {
        ASSERT_TRUE(runUntil(done, 5000)) << "gave up waiting";
    }

    TempFolder dataFolder;
    TempFolder resourcesFolder;
    RecordingHost* host = nullptr;

private:
    bool _withHost;
};

// Runs of the game one after another on one data folder, each a fresh headless engine with the
// store, the resources and a recording host. endRun() drops the engine without the orderly quit (no loss of focus,
// nothing written on the way out), which is how a killed or crashed run leaves the store: the
// frames it ran are committed, nothing after them.
class MrDataRunsFixture : public ::testing::Test {
protected:
    static constexpr float FRAME = FRAME_SECONDS;

    MrDataRunsFixture() {
        writeModelRecord(resourcesFolder, "data/model/tower");
        engine::UtcClock::setSource([this] { return now; });
    }
    ~MrDataRunsFixture() override {
        endRun();
        engine::UtcClock::setSource({});
    }

    // A new run on the data folder; the previous one, if any, ends first.
    void startRun() {
        endRun();
        engine::EngineConfig config;
        config.headless = true;
        config.seed = 12345;
        run = std::make_unique<engine::Engine>(config);
        engine::EngineSetup setup = engine::EngineSetup::none();
        setup.resources = resourcesFolder.path();
        setup.dataFolder = dataFolder.path();
        ASSERT_TRUE(engine::addStandardSystems(*run, setup).ok);
        run->addSystem(std::make_unique<RecordingHost>());
    }
    void endRun() { run.reset(); }

    // Starts a run and loads map in it, as start-up does before the first screens.
    MrData* startAndLoad(const LevelMap& map) {
        writeLevelMapFile(resourcesFolder, map);
        startRun();
        MrData* data = MrData::GetInstance();
        engine::RoutineHandle loading = data->loadData();
        runUntil(
            *run, [&] { return loading.isDone(); }, 5000);
        EXPECT_TRUE(data->isDataLoaded) << "the load never finished";
        return data;
    }

    engine::KeyValueStore& store() { return *engine::StorageSystem::current(); }

    // Plays for seconds in frames of step seconds, the UTC clock going along.
    void play(double seconds, float step = 0.25f) {
        for (double t = 0; t < seconds; t += step) {
            now += static_cast<int64_t>(step * engine::UtcClock::TICKS_PER_SECOND);
            run->frame(step);
        }
    }

    // 2024-01-01 or so, in ticks since year 1.
    int64_t now = 638396640000000000LL;
    TempFolder dataFolder;
    TempFolder resourcesFolder;
    std::unique_ptr<engine::Engine> run;
};

} // namespace testing_support
