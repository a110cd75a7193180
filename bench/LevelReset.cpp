// resetLevel ("LEVEL_RESTART") of solid blocks of 8,000 (20³) and 32,768 (32³) boxes in the real
// level scene, headless: the kinds drawn, boxes taken from the body (cloned on a first build),
// shuffled, placed, entered into the maps and the grid, linked, the camera move and the reveal
// started. "first" builds on a freshly loaded scene, which holds only the templates; "rebuild"
// rebuilds a level that is already built; "after_collapse" rebuilds a level whose upper half
// (above a broken layer) has just collapsed and lies around as debris for four seconds, as
// after a real swing: the boxes of every state are taken back, and the physics world is full of
// debris pairs while they leave it. Only the dispatch is timed; "reveal_worst_ms" is the slowest
// frame of the layer-by-layer reveal that follows, "rss_mib" the resident memory with the level
// built.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "LevelBenchScene.h"

namespace {

enum class Start { First, Rebuild, AfterCollapse };

// Breaks the layer in the middle, lets the part above it collapse and the debris fall.
void collapseUpperHalf(bench_level::LevelBench& bench, int side) {
    const float cut = static_cast<float>(side / 2 - 1);
    for (BuildingBox* box : bench.level->cachedBoxMap.values())
        if (box->key.y == cut) box->breakBox();
    MrEvent::GetInstance()->dispatch(GameEvent::HAMMER_BALANCE);
    for (int i = 0; i < 240; ++i) bench.frame();
}

void runReset(benchmark::State& state, Start start) {
    const int side = static_cast<int>(state.range(0));
    bench_level::LevelBench bench(bench_level::LevelBench::Cube{side});
    if (!bench.error().empty()) {
        state.SkipWithError(bench.error().c_str());
        return;
    }
    if (start != Start::First) {
        bench.dispatchRestart();
        bench.waitForReveal();
    }
    double revealWorst = 0;
    for (auto _ : state) {
        if (start == Start::First) {
            bench.engine->world().loadSceneNow(LevelSceneBuilder::NAME);
            bench.level = SceneLevel::PeekInstance();
        }
        if (start == Start::AfterCollapse) collapseUpperHalf(bench, side);
        const double ms = bench.dispatchRestart();
        state.SetIterationTime(ms / 1000.0);
        revealWorst = std::max(revealWorst, bench.waitForReveal());
    }
    state.counters["boxes"] = bench.level->totalBoxCount();
    state.counters["reveal_worst_ms"] = revealWorst;
    state.counters["rss_mib"] = bench_level::residentMiB();
}

void BM_LevelResetFirst(benchmark::State& state) { runReset(state, Start::First); }
void BM_LevelResetRebuild(benchmark::State& state) { runReset(state, Start::Rebuild); }
void BM_LevelResetAfterCollapse(benchmark::State& state) { runReset(state, Start::AfterCollapse); }

} // namespace

BENCHMARK(BM_LevelResetFirst)
    ->Name("LevelReset/first")
    ->Arg(20)
    ->Arg(32)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelResetRebuild)
    ->Name("LevelReset/rebuild")
    ->Arg(20)
    ->Arg(32)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelResetAfterCollapse)
    ->Name("LevelReset/after_collapse")
    ->Arg(20)
    ->Arg(32)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
