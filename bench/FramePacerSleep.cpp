// How late the frame limiter wakes up while every core is busy, as it is under a software
// renderer whose threads rasterise the last frame while the game waits for the next one: the
// reported "late_us" counter is the mean time past the deadline of a 4 ms wait, with one busy
// thread per core spinning beside it.
#include "engine/app/FramePacer.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

void BM_FramePacerSleep(benchmark::State& state) {
    std::atomic<bool> stop{false};
    std::vector<std::thread> busy;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < cores; ++i)
        busy.emplace_back([&stop] {
            while (!stop.load(std::memory_order_relaxed)) {
            }
        });
    double late = 0.0;
    for (auto _ : state) {
        const double deadline = engine::FramePacer::now() + 0.004;
        engine::FramePacer::sleepUntil(deadline);
        late += engine::FramePacer::now() - deadline;
    }
    stop = true;
    for (std::thread& t : busy) t.join();
    state.counters["late_us"] = late * 1e6 / static_cast<double>(state.iterations());
}

} // namespace

BENCHMARK(BM_FramePacerSleep)->Name("FramePacerSleep/all_cores_busy")->Iterations(200)->Unit(benchmark::kMillisecond);
