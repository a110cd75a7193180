// The program's whole content check (`voxel-hammer --validate`) on the shipped content: a headless
// engine with the game's resource and component types, every file under the root decoded (vector
// sprites rasterised), every template built once, every reference loaded. Timed in wall-clock
// time from the start of the check to its report (the decoding runs on the loader threads); each
// iteration starts cold, with a new engine and empty caches.
#include <benchmark/benchmark.h>

#include "LevelBenchScene.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "app/GameContentValidator.h"

namespace fs = std::filesystem;

namespace {

using bench_level::shippedResources;

void BM_ContentValidate(benchmark::State& state) {
    const fs::path root = shippedResources();
    if (!fs::exists(root / "data" / "proto")) {
        state.SkipWithError(("no shipped resources at " + root.string() + " (set VH_RESOURCES)").c_str());
        return;
    }
    for (auto _ : state) {
        std::ostringstream report;
        const int errors = validateGameContent(root, report);
        if (errors != 0) {
            state.SkipWithError(("the shipped content has errors: " + report.str()).c_str());
            break;
        }
    }
}

BENCHMARK(BM_ContentValidate)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
