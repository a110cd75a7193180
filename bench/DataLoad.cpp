// The game data's whole load sequence on the shipped content, as start-up runs it: every model
// record under data/model read and parsed, the level configuration read and parsed, the levels
// checked against the models and sorted, the skins read from the store and the host's six
// upgrade switches probed, with a headless frame loop running back to back. Timed from the
// start of the load to its end, in wall-clock time (the reads run on the loader threads).
// Each iteration is a fresh engine with cold resource caches; its set-up is not timed.
#include <benchmark/benchmark.h>

#include "LevelBenchScene.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "data/MrData.h"
#include "engine/app/Engine.h"
#include "engine/app/EngineSetup.h"
#include "engine/log/Log.h"
#include "engine/res/ResourceSystem.h"
#include "engine/storage/StorageSystem.h"
#include "host/DesktopHost.h"

namespace fs = std::filesystem;

namespace {

using bench_level::shippedResources;

class TempDataFolder {
public:
    TempDataFolder() {
        std::string pattern = (fs::temp_directory_path() / "vh-bench-data-XXXXXX").string();
        if (::mkdtemp(pattern.data())) _path = pattern;
    }
    ~TempDataFolder() {
        std::error_code ignored;
        if (!_path.empty()) fs::remove_all(_path, ignored);
    }
    const fs::path& path() const { return _path; }

private:
    fs::path _path;
};

void BM_DataLoad(benchmark::State& state) {
    const fs::path root = shippedResources();
    if (!fs::exists(root / "data" / "proto")) {
        state.SkipWithError(("no shipped resources at " + root.string() + " (set VH_RESOURCES)").c_str());
        return;
    }
    TempDataFolder data;
    engine::LogCapture log;
    engine::EngineConfig config;
    config.headless = true;
    double frames = 0;
    size_t models = 0;
    size_t levels = 0;

    for (auto _ : state) {
        state.PauseTiming();
        auto game = std::make_unique<engine::Engine>(config);
        engine::EngineSetup setup = engine::EngineSetup::none();
        setup.resources = root;
        setup.dataFolder = data.path();
        // The host answers through the messages.
        setup.messages = true;
        engine::addStandardSystems(*game, setup);
        DesktopHost::install(*game, data.path());
        MrData* mrData = MrData::GetInstance();
        state.ResumeTiming();

        engine::RoutineHandle loading = mrData->loadData();
        while (!loading.isDone()) {
            game->frame(config.headlessFrameTime);
            ++frames;
        }

        state.PauseTiming();
        if (!mrData->isDataLoaded) {
            state.SkipWithError(("the load stopped: " + mrData->loadError()).c_str());
            break;
        }
        models = mrData->modelInfoMap().size();
        levels = mrData->levelInfoList().size();
        game.reset();
        state.ResumeTiming();
    }
    if (!log.lines().empty()) state.SkipWithError(("the load logged: " + log.lines().front()).c_str());
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    state.counters["models"] = static_cast<double>(models);
    state.counters["levels"] = static_cast<double>(levels);
}

BENCHMARK(BM_DataLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
