// One frame of the tween manager with many float tweens running: the cost of update() per frame
// (the reported time) and per tween (the "per_tween" counter). Every tween writes its own float
// through a setter, loops back and forth forever (so none ends during the run), and the legs
// have different lengths. The first update, which reads every start value, is left out.
#include "engine/tween/TweenManager.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void BM_TweenAdvance(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<float> values(static_cast<std::size_t>(count), 0.0f);
    engine::TweenManager tweens;
    for (int i = 0; i < count; ++i) {
        float* v = &values[static_cast<std::size_t>(i)];
        const float duration = 0.5f + 0.001f * static_cast<float>(i % 1000);
        tweens.to<float>([v] { return *v; }, [v](float x) { *v = x; }, 100.0f, duration)
            .setLoops(-1, engine::LoopType::Yoyo);
    }
    constexpr float FRAME = 1.0f / 60.0f;
    tweens.update(FRAME);

    for (auto _ : state) {
        tweens.update(FRAME);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["per_tween"] = benchmark::Counter(static_cast<double>(state.iterations()) * count,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (tweens.activeCount() != count) {
        state.SkipWithError("a tween ended during the run");
    }
}

} // namespace

BENCHMARK(BM_TweenAdvance)->Name("TweenAdvance/float")->Arg(10000)->Unit(benchmark::kMicrosecond);
