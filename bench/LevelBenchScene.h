// The level scene for the gameplay benchmarks: a headless engine with the systems the level
// needs (resources, store, silent audio, physics, headless renderer), a resources folder holding
// the shipped sounds, effects, materials and hammer models plus one level on a model the
// benchmark gives, the game data loaded and the level scene "level" loaded. Helpers restart the
// level and wait for the reveal, and time frames.
#pragma once

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "core/GameEvent.h"
#include "core/MrEvent.h"
#include "data/LevelMapExtension.h"
#include "data/MrData.h"
#include "engine/app/Engine.h"
#include "engine/app/EngineSetup.h"
#include "engine/log/Log.h"
#include "engine/scene/Node.h"
#include "gameplay/BuildingBox.h"
#include "gameplay/LevelSceneBuilder.h"
#include "gameplay/SceneLevel.h"

namespace bench_level {

namespace fs = std::filesystem;

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "vh-bench-level-XXXXXX").string();
        if (::mkdtemp(pattern.data())) _path = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!_path.empty()) fs::remove_all(_path, ignored);
    }
    const fs::path& path() const { return _path; }

private:
    fs::path _path;
};

// The resources the build assembled beside the game: VH_RESOURCES, else <VH_BINARY_DIR>/resources,
// else the resources folder next to the bench folder this program lives in.
inline fs::path shippedResources() {
    if (const char* dir = std::getenv("VH_RESOURCES")) return dir;
    if (const char* binary = std::getenv("VH_BINARY_DIR")) return fs::path(binary) / "resources";
    std::error_code ec;
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : program.parent_path().parent_path() / "resources";
}

// Every voxel of a w × h × d block.
inline std::vector<glm::vec3> block(int w, int h, int d) {
    std::vector<glm::vec3> p;
    p.reserve(static_cast<size_t>(w) * h * d);
    for (int y = 0; y < h; ++y)
        for (int z = 0; z < d; ++z)
            for (int x = 0; x < w; ++x) p.emplace_back(x, y, z);
    return p;
}

inline double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Resident memory of the process, MiB.
inline double residentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

class LevelBench {
    // First, so that they outlive the engine, which still writes to the store as it shuts down.
    TempFolder _resources;
    TempFolder _data;
    std::unique_ptr<engine::LogCapture> _log;

public:
    struct Level {
        double hp = 1000;
        int hammerCount = 1000;
        int minCount = 10;
        int hammerSize = 2;
        double power = 300;
    };

    // A solid block of side × side × side boxes.
    struct Cube {
        int side;
    };

    // Builds everything; error() says why when it could not.
    LevelBench(const std::vector<glm::vec3>& positions, const glm::vec3& size, const Level& spec) {
        const fs::path shipped = shippedResources();
        if (!fs::exists(shipped / "model" / "hammer")) {
            _error = "no shipped resources at " + shipped.string() + " (set VH_RESOURCES)";
            return;
        }
        for (const char* folder : {"audio/sound", "fx", "material", "model/hammer"}) {
            fs::create_directories(_resources.path() / folder);
            fs::copy(shipped / folder, _resources.path() / folder, fs::copy_options::recursive);
        }
        writeModel(positions, size);
        writeLevelMap(spec);

        engine::EngineConfig config;
        config.headless = true;
        config.seed = 1;
        // Without a host the upgrade-switch probe at load logs its failures; not ours to show.
        _log = std::make_unique<engine::LogCapture>();
        engine = std::make_unique<engine::Engine>(config);
        // What the level needs: no texts, messages, input or UI.
        if (!engine::addStandardSystems(*engine, {.resources = _resources.path(),
                                                  .dataFolder = _data.path(),
                                                  .messages = false,
                                                  .input = false,
                                                  .ui = std::nullopt})
                 .ok) {
            _error = "the engine's systems could not be added";
            return;
        }
        LevelSceneBuilder::install(*engine);
        MrData* data = MrData::GetInstance();
        engine::RoutineHandle loading = data->loadData();
        for (int i = 0; i < 100000 && !loading.isDone(); ++i) engine->frame();
        if (!data->isDataLoaded) {
            _error = "the game data did not load: " + data->loadError();
            return;
        }
        engine->world().loadSceneNow(LevelSceneBuilder::NAME);
        level = SceneLevel::PeekInstance();
        if (!level) _error = "no SceneLevel";
    }

    // The level of a cube, with as many hit points as boxes (spec's own hp is not used).
    LevelBench(Cube cube, const Level& spec)
        : LevelBench(block(cube.side, cube.side, cube.side), glm::vec3(static_cast<float>(cube.side)),
                     withHp(spec, static_cast<double>(cube.side) * cube.side * cube.side)) {}
    explicit LevelBench(Cube cube) : LevelBench(cube, Level()) {}

    const std::string& error() const { return _error; }

    // "LEVEL_RESTART" and its duration in milliseconds.
    double dispatchRestart() {
        const auto start = std::chrono::steady_clock::now();
        MrEvent::GetInstance()->dispatch(GameEvent::LEVEL_RESTART);
        return msSince(start);
    }

    // Frames until the building is revealed and the camera has settled; the slowest frame (ms).
    double waitForReveal() {
        double worst = 0;
        for (int i = 0; i < 10000 && !(level->isModelShown() && !level->isLookAniming); ++i)
            worst = std::max(worst, frame());
        return worst;
    }

    // One frame; its duration in milliseconds.
    double frame() {
        const auto start = std::chrono::steady_clock::now();
        engine->frame();
        return msSince(start);
    }

    // The screen point of the body's centre.
    glm::vec2 centre() const {
        const glm::vec3 s = level->mainCamera->worldToScreenPoint(level->tranBuildingBody->position());
        return {s.x, s.y};
    }

    std::unique_ptr<engine::Engine> engine;
    SceneLevel* level = nullptr;

private:
    static Level withHp(Level spec, double hp) {
        spec.hp = hp;
        return spec;
    }

    void writeModel(const std::vector<glm::vec3>& positions, const glm::vec3& size) {
        std::string text = "{\"Blocks\": [";
        bool first = true;
        char buffer[48];
        for (const glm::vec3& p : positions) {
            std::snprintf(buffer, sizeof buffer, "%s%d,%d,%d", first ? "" : ",", int(p.x), int(p.y), int(p.z));
            text += buffer;
            first = false;
        }
        text += "], \"Size\": {\"x\": " + std::to_string(size.x) + ", \"y\": " + std::to_string(size.y) +
                ", \"z\": " + std::to_string(size.z) + "}}";
        fs::create_directories(_resources.path() / "data" / "model");
        std::ofstream(_resources.path() / "data" / "model" / "bench.json") << text;
    }

    void writeLevelMap(const Level& spec) {
        LevelMap map;
        ProtoLevel* level = map.add_levels();
        level->set_level(1);
        level->set_levelcount(1);
        level->set_type(TYPE_DEFAULT);
        level->set_modelname("bench");
        level->set_modelhp(spec.hp);
        level->set_hammercount(spec.hammerCount);
        level->set_mincount(spec.minCount);
        level->set_hammersize(spec.hammerSize);
        level->add_modelmats("brick_red");
        map.add_hammerpowers()->set_value(spec.power);
        map.add_hammersizes()->set_value(1.0f);
        map.add_hammergolds()->set_value(10);
        ProtoHammerSkin* skin = map.add_hammerskins();
        skin->set_skinid(0);
        skin->set_skinmodel("classic");
        map.add_hammerskincosts()->set_diamondcost(50);
        std::string wire;
        map.SerializeToString(&wire);
        fs::create_directories(_resources.path() / "data" / "proto");
        std::ofstream(_resources.path() / "data" / "proto" / "LevelMap.bytes", std::ios::binary) << wire;
    }

    std::string _error;
};

} // namespace bench_level
