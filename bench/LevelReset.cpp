// resetLevel ("LEVEL_RESTART") of solid blocks of 8,000 (20³) and 32,768 (32³) boxes in the real
// level scene, headless: the kinds drawn, boxes taken from the body (cloned on a first build),
// shuffled, placed, entered into the maps and the grid, linked, the camera move and the reveal
// started. "first" builds on a freshly loaded scene, which holds only the templates; "rebuild"
// rebuilds a level that is already built. Only the dispatch is timed; "reveal_worst_ms" is the
// slowest frame of the layer-by-layer reveal that follows, "rss_mib" the resident memory with
// the level built.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "LevelBenchScene.h"

namespace {

void runReset(benchmark::State& state, bool firstBuild) {
    const int side = static_cast<int>(state.range(0));
    bench_level::LevelBench::Level spec;
    spec.hp = side * side * side;
    bench_level::LevelBench bench(bench_level::block(side, side, side), glm::vec3(static_cast<float>(side)), spec);
    if (!bench.error().empty()) {
        state.SkipWithError(bench.error().c_str());
        return;
    }
    if (!firstBuild) {
        bench.dispatchRestart();
        bench.waitForReveal();
    }
    double revealWorst = 0;
    for (auto _ : state) {
        if (firstBuild) {
            bench.engine->world().loadSceneNow(LevelScene::NAME);
            bench.level = SceneLevel::PeekInstance();
        }
        const double ms = bench.dispatchRestart();
        state.SetIterationTime(ms / 1000.0);
        revealWorst = std::max(revealWorst, bench.waitForReveal());
    }
    state.counters["boxes"] = bench.level->totalBoxCount();
    state.counters["reveal_worst_ms"] = revealWorst;
    state.counters["rss_mib"] = bench_level::residentMiB();
}

void BM_LevelResetFirst(benchmark::State& state) { runReset(state, true); }
void BM_LevelResetRebuild(benchmark::State& state) { runReset(state, false); }

} // namespace

BENCHMARK(BM_LevelResetFirst)->Name("LevelReset/first")->Arg(20)->Arg(32)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelResetRebuild)->Name("LevelReset/rebuild")->Arg(20)->Arg(32)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
