// Frames of the real level scene, headless, with a fortress-sized building standing (a solid
// 32 x 30 x 32 block, 30,720 boxes) and nothing moving: the level revealed, the camera settled, no
// swing. Such a frame should cost the same whatever the size of the building; what it still does
// per standing box shows here. Each iteration is one frame (1/60 s of game time). "synced" is the
// objects the physics step looked at for moves, "start_queue" the components waiting to start,
// "standing" the objects in the physics world of standing ones, "objects" all of them.
#include <benchmark/benchmark.h>

#include "LevelBenchScene.h"
#include "engine/physics/PhysicsWorld.h"

namespace {

void BM_LevelIdleFrame(benchmark::State& state) {
    bench_level::LevelBench::Level spec;
    spec.hp = 32 * 30 * 32;
    bench_level::LevelBench bench(bench_level::block(32, 30, 32), glm::vec3(32, 30, 32), spec);
    if (!bench.error().empty()) {
        state.SkipWithError(bench.error().c_str());
        return;
    }
    bench.dispatchRestart();
    bench.waitForReveal();
    // A second of idle frames first: whatever the reveal left awake falls asleep.
    for (int i = 0; i < 60; ++i) bench.frame();
    engine::PhysicsWorld* physics = engine::PhysicsWorld::current();
    double synced = 0, queued = 0;
    for (auto _ : state) {
        state.SetIterationTime(bench.frame() / 1000.0);
        synced += static_cast<double>(physics->lastSyncedCount());
        queued += static_cast<double>(bench.engine->world().startQueueSize());
    }
    const double n = static_cast<double>(state.iterations());
    // What a frame still looked at: objects synced per step, components in the start queue.
    state.counters["synced"] = synced / n;
    state.counters["start_queue"] = queued / n;
    state.counters["standing"] = static_cast<double>(physics->standingCount());
    state.counters["objects"] = static_cast<double>(physics->objectCount());
}

} // namespace

BENCHMARK(BM_LevelIdleFrame)
    ->Name("LevelIdle/frame_fortress_30720")
    ->UseManualTime()
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond);
