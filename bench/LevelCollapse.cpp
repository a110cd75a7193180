// The frames after a collapse that loosens 3,000 boxes at once in the real level scene,
// headless: a 30 × 10 × 10 slab on one pillar, whose foot breaks, then "HAMMER_BALANCE". The
// debris budget lets the slab fall from the bottom up, freezes what has settled and recycles the
// oldest frozen boxes beyond its cap. Each iteration is one simulated frame of the six seconds
// after the collapse; "worst_ms" is the slowest, "most_moving" the most loose boxes in motion at
// once.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "LevelBenchScene.h"
#include "gameplay/LooseBoxBudget.h"

namespace {

constexpr int FRAMES_PER_COLLAPSE = 360;

void BM_LevelCollapse(benchmark::State& state) {
    std::vector<glm::vec3> model;
    for (int y = 0; y < 4; ++y) model.emplace_back(15, y, 5);
    for (int y = 4; y < 14; ++y)
        for (int z = 0; z < 10; ++z)
            for (int x = 0; x < 30; ++x) model.emplace_back(x, y, z);
    bench_level::LevelBench::Level spec;
    spec.hp = static_cast<double>(model.size());
    spec.minCount = 1;
    bench_level::LevelBench bench(model, glm::vec3(30, 14, 10), spec);
    if (!bench.error().empty()) {
        state.SkipWithError(bench.error().c_str());
        return;
    }
    int frame = FRAMES_PER_COLLAPSE;
    double worst = 0, mostMoving = 0;
    for (auto _ : state) {
        if (frame == FRAMES_PER_COLLAPSE) {
            bench.dispatchRestart();
            bench.waitForReveal();
            bench.level->cachedBoxMap.get(glm::vec3(15, 0, 5))->breakBox();
            MrEvent::GetInstance()->dispatch(GameEvent::HAMMER_BALANCE);
            frame = 0;
        }
        const double ms = bench.frame();
        ++frame;
        worst = std::max(worst, ms);
        if (LooseBoxBudget* budget = bench.level->looseBudget())
            mostMoving = std::max(mostMoving, static_cast<double>(budget->activeCount()));
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["worst_ms"] = worst;
    state.counters["most_moving"] = mostMoving;
}

} // namespace

BENCHMARK(BM_LevelCollapse)
    ->Name("LevelCollapse/loosen_3000")
    ->UseManualTime()
    ->Iterations(2 * FRAMES_PER_COLLAPSE)
    ->Unit(benchmark::kMillisecond);
