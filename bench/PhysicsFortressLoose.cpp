// One physics step of a fortress-sized building with debris: a 32 x 30 x 32 block (30,720 boxes)
// whose top 1,000 are loose (dynamic, solid) and fall through the ~29,700 standing ones onto the
// ground, put back on top every 150 steps, while the head swings through the standing boxes.
// "bullet_ms" is a bare Bullet world with the same loose boxes and the head but no standing boxes
// at all: what the standing building should add to a step is nothing, so "ratio" is what it
// still costs (with the engine's own bookkeeping). The iterations cover three fall-and-pile cycles.
#include <benchmark/benchmark.h>

#include "PhysicsBlockScene.h"

namespace {

void BM_PhysicsFortressLoose(benchmark::State& state) {
    bench_physics::run(state, 1000, 50, bench_physics::Block{32, 30}, false);
}

} // namespace

BENCHMARK(BM_PhysicsFortressLoose)
    ->Name("PhysicsStep/fortress_standing_29720_loose_1000")
    ->UseManualTime()
    ->Iterations(3 * bench_physics::RESET_EVERY)
    ->Unit(benchmark::kMillisecond);
