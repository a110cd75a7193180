// MrDataTestFixture: a headless engine with a real store, a resources folder the test fills
// (level configuration and model records) and a recording host, and the steps to run the
// game data's load on it.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "core/MrNative.h"
#include "data/MrData.h"
#include "engine/res/ResourceSystem.h"
#include "engine/storage/StorageSystem.h"
#include "engine/time/UtcClock.h"
#include "support/RecordingHost.h"
#include "support/TempFolder.h"
#include "support/TestEngine.h"

namespace testing_support {

// A level numbered number on model "tower", with levelCount revives.
inline ProtoLevel* addLevel(LevelMap& map, int32_t number, int32_t levelCount = 1,
                            const std::string& model = "tower") {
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

class MrDataTestFixture : public TestEngine {
protected:
    explicit MrDataTestFixture(bool withHost = true) {
        engine.addSystem(std::make_unique<engine::StorageSystem>(dataFolder.path()));
        engine.addSystem(std::make_unique<engine::ResourceSystem>(resourcesFolder.path()));
        if (withHost) host = engine.addSystem(std::make_unique<RecordingHost>());
    }
    ~MrDataTestFixture() override { engine::UtcClock::setSource({}); }

    engine::KeyValueStore& store() { return *engine::StorageSystem::current(); }

    // A model record of a few boxes on the ground; name is its file name without extension.
    void writeModel(const std::string& path, int boxes = 2) {
        std::string blocks;
        for (int i = 0; i < boxes; ++i) blocks += (i ? ", " : "") + std::to_string(i) + ", 0, 0";
        resourcesFolder.write(path + ".json",
                              "{\"Blocks\": [" + blocks + "], \"Size\": {\"x\": " + std::to_string(boxes) +
                                  ", \"y\": 1, \"z\": 1}}");
    }

    void writeLevelMap(const LevelMap& map) {
        std::string wire;
        ASSERT_TRUE(map.SerializeToString(&wire));
        resourcesFolder.write(std::string(MrData::LEVEL_MAP_PATH) + ".bytes", wire);
    }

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

    // Runs frames until done() holds, at most a generous number (loads finish on other threads).
    template <class F>
    void framesUntil(F done) {
        for (int i = 0; i < 5000 && !done(); ++i) {
            frames(1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ASSERT_TRUE(done()) << "gave up waiting";
    }

    TempFolder dataFolder;
    TempFolder resourcesFolder;
    RecordingHost* host = nullptr;
};

} // namespace testing_support
