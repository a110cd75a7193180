// Latency of one asynchronous load of a small, uncached text resource, with the frame loop pumping
// the resource service at a fixed cadence: how many frames and microseconds pass from load() to
// the completion. The argument is the simulated frame time in microseconds (0: back-to-back
// frames as in a headless run with no frame work, 1000: a busy headless run, 16667: 60 Hz).
#include "engine/res/Resources.h"
#include "engine/res/TextAsset.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// A resources root in a temp folder holding one small text file; removed afterwards.
class SmallResourceRoot {
public:
    SmallResourceRoot() {
        std::string folder = (std::filesystem::temp_directory_path() / "vh-bench-res-XXXXXX").string();
        if (!::mkdtemp(folder.data())) return;
        _folder = folder;
        std::filesystem::create_directories(_folder / "material");
        std::ofstream(_folder / "material" / "brick.json") << R"({"color":[0.8,0.4,0.2,1.0],"texture":""})";
    }
    ~SmallResourceRoot() {
        if (!_folder.empty()) std::filesystem::remove_all(_folder);
    }
    const std::filesystem::path& path() const { return _folder; }

private:
    std::filesystem::path _folder;
};

// Loads once and runs frames until the request completes; returns the frames it took.
int loadAndWait(engine::Resources& resources, Clock::duration frameTime) {
    auto request = resources.load<engine::TextAsset>("material/brick");
    Clock::time_point frameStart = Clock::now();
    int frames = 0;
    while (!request->done()) {
        // The rest of the frame's work, then the next frame begins with the pump.
        frameStart += frameTime;
        std::this_thread::sleep_until(frameStart);
        resources.pump();
        ++frames;
    }
    request.reset();
    resources.releaseUnused(); // the next load reads and decodes again
    return frames;
}

void BM_ResourceLoadLatency(benchmark::State& state) {
    SmallResourceRoot root;
    if (root.path().empty()) {
        state.SkipWithError("cannot make a temp folder");
        return;
    }
    engine::Resources resources(root.path());
    const Clock::duration frameTime = std::chrono::microseconds(state.range(0));
    loadAndWait(resources, frameTime); // warm-up: threads started, file in the page cache

    double frames = 0;
    double micros = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        frames += loadAndWait(resources, frameTime);
        micros += std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    }
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    state.counters["latency_us"] = benchmark::Counter(micros, benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_ResourceLoadLatency)
    ->ArgName("frame_us")
    ->Arg(0)
    ->Arg(1000)
    ->Arg(16667)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace
