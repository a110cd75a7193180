// One physics step of a standing building: 8,000 kinematic trigger boxes in a solid 20 x 20 x 20
// block (touching face to face, kept out of each other's pairs by their layer) and a trigger
// hammer head on a hinge swinging through them, reporting every box it enters and leaves. The
// reported time is the engine's step (PhysicsWorld::fixedStep); "bullet_ms" is a bare Bullet
// world with the same bodies stepped in lock step, "ratio" ours over bare, "pairs" the mean
// broadphase pairs (all of them the head's). Warm-up (the first steps of a fresh broadphase)
// is left out; the iterations cover about five swings.
#include <benchmark/benchmark.h>

#include "PhysicsBlockScene.h"

namespace {

void BM_PhysicsStandingBlock(benchmark::State& state) { bench_physics::run(state, 0, 50); }

} // namespace

BENCHMARK(BM_PhysicsStandingBlock)
    ->Name("PhysicsStep/standing_8000")
    ->UseManualTime()
    ->Iterations(2000)
    ->Unit(benchmark::kMillisecond);
