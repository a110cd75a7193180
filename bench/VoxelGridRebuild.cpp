// Rebuilding the standing building's mesh after boxes break: a solid 20³ VoxelGridRenderer loses
// a few boxes (the argument: boxes per frame, scattered at random, as a swing knocks them out)
// and rebuilds its dirty chunks, the work the renderer does before drawing such a frame. No GL
// involved: the meshes are built on the CPU. When the building runs low the boxes are put back
// (outside the timing).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine/app/Engine.h"
#include "engine/render/VoxelGridRenderer.h"
#include "engine/scene/Node.h"

namespace {

void BM_VoxelGridRebuild(benchmark::State& state) {
    const int perFrame = static_cast<int>(state.range(0));
    engine::EngineConfig config;
    config.headless = true;
    engine::Engine engine(config);
    auto* grid = engine.world().createNode("building")->addComponent<engine::VoxelGridRenderer>();
    std::vector<glm::ivec3> standing;
    auto fill = [&] {
        standing.clear();
        for (int y = 0; y < 20; ++y)
            for (int z = 0; z < 20; ++z)
                for (int x = 0; x < 20; ++x) {
                    grid->setCell({x, y, z});
                    standing.push_back({x, y, z});
                }
        grid->updateMeshes();
    };
    fill();
    std::mt19937 rng(5);
    const uint64_t rebuildsBefore = grid->chunkRebuilds();
    for (auto _ : state) {
        if (standing.size() < 4000) {
            state.PauseTiming();
            fill();
            state.ResumeTiming();
        }
        for (int i = 0; i < perFrame; ++i) {
            std::uniform_int_distribution<size_t> pick(0, standing.size() - 1);
            const size_t k = pick(rng);
            grid->removeCell(standing[k]);
            standing[k] = standing.back();
            standing.pop_back();
        }
        grid->updateMeshes();
    }
    state.counters["chunks_per_frame"] = static_cast<double>(grid->chunkRebuilds() - rebuildsBefore) /
                                         static_cast<double>(state.iterations());
}

} // namespace

BENCHMARK(BM_VoxelGridRebuild)
    ->Name("VoxelGridRebuild/building20cubed")
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Unit(benchmark::kMicrosecond);
