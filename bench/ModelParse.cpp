// Reading one building model record of 30,000 voxels (the size of the largest shipped building)
// from its JSON text, as the load does for every model at start-up.
#include <benchmark/benchmark.h>

#include <string>

#include "data/ProtoModel.h"

namespace {

// A 40 x 25 x 30 block written the way the model tool writes records: layer by layer, compact.
std::string record30000() {
    std::string text = "{\"Blocks\":[";
    bool first = true;
    for (int y = 0; y < 25; ++y)
        for (int z = 0; z < 30; ++z)
            for (int x = 0; x < 40; ++x) {
                if (!first) text += ',';
                first = false;
                text += std::to_string(x) + ',' + std::to_string(y) + ',' + std::to_string(z);
            }
    text += "],\"Size\":{\"x\":40,\"y\":25,\"z\":30}}\n";
    return text;
}

void BM_ModelParse30000(benchmark::State& state) {
    const std::string text = record30000();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ProtoModel::parse(text, "data/model/bench").has_value());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["voxels"] = 30000;
}
BENCHMARK(BM_ModelParse30000)->Unit(benchmark::kMillisecond);

// The same record, parsed and turned into its distinct box positions, as the level scene reads it.
void BM_ModelParse30000Positions(benchmark::State& state) {
    const std::string text = record30000();
    for (auto _ : state) {
        auto model = ProtoModel::parse(text, "data/model/bench");
        benchmark::DoNotOptimize(model->positions().size());
    }
}
BENCHMARK(BM_ModelParse30000Positions)->Unit(benchmark::kMillisecond);

} // namespace
