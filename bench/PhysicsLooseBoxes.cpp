// One physics step of a building with debris: the block of 8,000 boxes of PhysicsStandingBlock
// with its top 1,000 loose (dynamic, solid), falling through the standing ones onto the ground
// and piling up there, put back on top every 150 steps (three seconds), while the head swings
// through everything. The reported time is the engine's step; "bullet_ms" is a bare Bullet
// world with the same bodies and filters in lock step, "ratio" ours over bare, "pairs" the
// mean broadphase pairs. The iterations cover three fall-and-pile cycles.
#include <benchmark/benchmark.h>

#include "PhysicsBlockScene.h"

namespace {

void BM_PhysicsLooseBoxes(benchmark::State& state) { bench_physics::run(state, 1000, 50); }

} // namespace

BENCHMARK(BM_PhysicsLooseBoxes)
    ->Name("PhysicsStep/standing_7000_loose_1000")
    ->UseManualTime()
    ->Iterations(3 * bench_physics::RESET_EVERY)
    ->Unit(benchmark::kMillisecond);
