// Frames of whole swings through a solid 20 × 20 × 20 building (8,000 boxes) in the real level
// scene, headless: the head falls, drives through, the chain cuts, boxes break, fall, pile up and
// freeze, the collapse runs and the swing ends. Each iteration is one simulated frame of a swing
// (1/60 s of game time); a new swing starts on a rebuilt level when one ends (set-up untimed).
// "worst_ms" is the slowest frame, "broken" the boxes a swing took on average.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "LevelBenchScene.h"

namespace {

void BM_LevelSwingFrame(benchmark::State& state) {
    constexpr int SIDE = 20;
    bench_level::LevelBench::Level spec;
    spec.power = 300;
    spec.minCount = 50;
    bench_level::LevelBench bench(bench_level::LevelBench::Cube{SIDE}, spec);
    if (!bench.error().empty()) {
        state.SkipWithError(bench.error().c_str());
        return;
    }
    bool swinging = false;
    bool decided = false;
    EventHandler<> onDecided(&bench, 1, [&decided] { decided = true; });
    MrEvent* bus = MrEvent::GetInstance();
    for (const char* e : {GameEvent::LEVEL_CONTINUE, GameEvent::LEVEL_FINISH, GameEvent::HAMMER_BALANCE_MISS})
        bus->on(e, onDecided);
    double worst = 0, swings = 0, broken = 0;
    int before = 0;
    for (auto _ : state) {
        if (!swinging || decided) {
            if (swinging) broken += before - bench.level->currBoxCount();
            bench.dispatchRestart();
            bench.waitForReveal();
            decided = false;
            before = bench.level->currBoxCount();
            bench.level->breakBuilding(bench.centre());
            swinging = true;
            ++swings;
        }
        const double ms = bench.frame();
        worst = std::max(worst, ms);
        state.SetIterationTime(ms / 1000.0);
    }
    for (const char* e : {GameEvent::LEVEL_CONTINUE, GameEvent::LEVEL_FINISH, GameEvent::HAMMER_BALANCE_MISS})
        bus->off(e, onDecided);
    state.counters["worst_ms"] = worst;
    state.counters["swings"] = swings;
    state.counters["broken"] = swings > 1 ? broken / (swings - 1) : 0;
}

} // namespace

BENCHMARK(BM_LevelSwingFrame)
    ->Name("LevelSwing/frame_block_20")
    ->UseManualTime()
    ->Iterations(1500)
    ->Unit(benchmark::kMillisecond);
