// breakGroup ("HAMMER_BALANCE") on a solid 32 × 32 × 32 building (32,768 boxes) whose layer 15
// has been broken away, so that the 16 layers above it (16,384 boxes) have lost their hold on
// the ground: the grounded group is walked and kept, the rest is walked and broken, every
// break booked (maps, hit points, the loss label) and handed to the debris budget. Only the
// dispatch is timed; the cut and the rebuild between iterations are not.
#include <benchmark/benchmark.h>

#include "LevelBenchScene.h"

namespace {

void BM_LevelBreakGroup(benchmark::State& state) {
    constexpr int SIDE = 32;
    bench_level::LevelBench bench(bench_level::LevelBench::Cube{SIDE});
    if (!bench.error().empty()) {
        state.SkipWithError(bench.error().c_str());
        return;
    }
    double dropped = 0;
    for (auto _ : state) {
        bench.dispatchRestart();
        bench.waitForReveal();
        for (BuildingBox* box : bench.level->cachedBoxMap.values())
            if (box->key.y == 15.0f) box->breakBox();
        const int before = bench.level->currBoxCount();
        const auto start = std::chrono::steady_clock::now();
        MrEvent::GetInstance()->dispatch(GameEvent::HAMMER_BALANCE);
        state.SetIterationTime(bench_level::msSince(start) / 1000.0);
        dropped = before - bench.level->currBoxCount();
    }
    state.counters["dropped"] = dropped;
}

} // namespace

BENCHMARK(BM_LevelBreakGroup)
    ->Name("LevelBreakGroup/cut_half_32768")
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
