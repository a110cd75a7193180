// The first build of a fortress-sized level (a solid 32³ block, 32,768 boxes) on a freshly loaded
// level scene, headless, when the scene has been given the frames to copy the building's boxes a
// slice a frame first (SceneLevel::growPools, as behind the title): "grow_worst_ms" is the
// slowest of those frames, "grow_frames" how many there were (after the scene's first frame), and the time measured is the
// "LEVEL_RESTART" dispatch after them. Compare LevelReset/first/32, the same build copying every
// box in its own frame.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "LevelBenchScene.h"

namespace {

void BM_LevelPoolGrowth(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    bench_level::LevelBench bench(bench_level::LevelBench::Cube{side});
    if (!bench.error().empty()) {
        state.SkipWithError(bench.error().c_str());
        return;
    }
    double growWorst = 0;
    int growFrames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench.engine->world().loadSceneNow(LevelSceneBuilder::NAME);
        bench.level = SceneLevel::PeekInstance();
        // The scene's first frame starts the growth (and frees the last iteration's scene, which
        // is not the growth's cost); it runs until the pools are full.
        bench.frame();
        int frames = 0;
        while (bench.level->isGrowingPools() && frames < 10000) {
            growWorst = std::max(growWorst, bench.frame());
            ++frames;
        }
        growFrames = frames;
        state.ResumeTiming();
        const double ms = bench.dispatchRestart();
        state.SetIterationTime(ms / 1000.0);
        bench.waitForReveal();
    }
    state.counters["boxes"] = bench.level->totalBoxCount();
    state.counters["grow_worst_ms"] = growWorst;
    state.counters["grow_frames"] = growFrames;
}

} // namespace

BENCHMARK(BM_LevelPoolGrowth)
    ->Name("LevelPoolGrowth/first_build")
    ->Arg(32)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
