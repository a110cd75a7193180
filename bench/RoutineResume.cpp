// Resuming 10,000 routines that each wait one frame at a time: the cost of one frame's
// routine phase.
#include <benchmark/benchmark.h>

#include "engine/app/Engine.h"
#include "engine/scene/Node.h"
#include "engine/time/Time.h"

namespace {

struct Owner : engine::Component {};

engine::Routine forever() {
    for (;;) co_await engine::nextFrame();
}

void BM_ResumeWaitingRoutines(benchmark::State& state) {
    engine::EngineConfig config;
    config.headless = true;
    engine::Engine engine(config);
    auto* owner = engine.world().createNode("owner")->addComponent<Owner>();
    for (int64_t i = 0; i < state.range(0); ++i) owner->startRoutine(forever());
    engine::Time::beginFrame(1.0f / 60, 0);
    engine.world().resumeRoutines(); // warm-up
    for (auto _ : state) {
        engine::Time::beginFrame(1.0f / 60, 0);
        engine.world().resumeRoutines();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ResumeWaitingRoutines)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
