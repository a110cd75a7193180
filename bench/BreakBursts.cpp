// The bursts of a swing through a large building at their worst: the level's two shipped break
// effects (fx/break_dust, fx/break_chips) with fifty boxes breaking in every frame, five dust puffs
// and eight pieces each, so both effects stay full at their caps and every burst takes the place
// of older particles. Seen by the game's kind of camera at 540 × 960. Two figures:
//   simulate           a headless engine frame: the fifty bursts, ageing and motion of every particle
//   simulate_and_draw  a windowed engine frame with the GPU work finished: the above plus the
//                      billboard pass
// The draw needs OpenGL 3.3: under X (xvfb-run works) or, with no DISPLAY, SDL's offscreen driver.
#include <SDL.h>
#include <epoxy/gl.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "BenchWindow.h"
#include "LevelBenchScene.h"
#include "engine/app/Engine.h"
#include "engine/render/BillboardRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"

namespace {

using namespace engine;

constexpr int BOXES_PER_FRAME = 50;

// The shipped settings, from the resources the build assembled (see LevelBenchScene.h).
ParticleSettings shipped(const char* name) {
    const std::filesystem::path path = bench_level::shippedResources() / "fx" / (std::string(name) + ".json");
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return *ParticleSettings::parse(text.str(), path.string());
}

struct Bursts {
    ParticleSystem* dust = nullptr;
    ParticleSystem* chips = nullptr;
    int frame = 0;
    // One frame's breaks: boxes along a swing's path through a 20-wide building.
    void breakBoxes() {
        for (int i = 0; i < BOXES_PER_FRAME; ++i) {
            const int n = frame * BOXES_PER_FRAME + i;
            const glm::vec3 at(static_cast<float>(n % 20) - 10.0f, static_cast<float>((n / 20) % 15) + 0.5f,
                               static_cast<float>((n / 300) % 6) - 3.0f);
            dust->emitAt(at, 5, glm::vec4(0.9f, 0.85f, 0.8f, 1.0f));
            chips->emitAt(at, 8, glm::vec4(0.8f, 0.45f, 0.3f, 1.0f));
        }
        ++frame;
    }
};

Bursts build(Engine& engine) {
    World& world = engine.world();
    Node* base = world.createNode("base");
    base->setPosition({0, -0.5f, 0});
    base->addComponent<MeshRenderer>(std::make_shared<const Mesh>(Mesh::slab({30, 1, 30}, 0.2f)),
                                     Material::colored({0.5f, 0.57f, 0.49f, 1}));
    Bursts b;
    b.dust = world.createNode("dust")->addComponent<ParticleSystem>(shipped("break_dust"));
    b.chips = world.createNode("chips")->addComponent<ParticleSystem>(shipped("break_chips"));
    Node* eye = world.createNode("camera");
    eye->setPosition({-20, 25, -50});
    eye->lookAt({0, 6, 0});
    eye->addComponent<Camera>()->setFieldOfView(40.0f);
    // Warm up until both effects are full.
    for (int i = 0; i < 30; ++i) {
        b.breakBoxes();
        engine.frame(1.0f / 60.0f);
    }
    return b;
}

void BM_BreakBurstsSimulate(benchmark::State& state) {
    EngineConfig config;
    config.headless = true;
    config.seed = 4;
    Engine engine(config);
    Bursts b = build(engine);
    for (auto _ : state) {
        b.breakBoxes();
        engine.frame(1.0f / 60.0f);
    }
    state.counters["particles"] = static_cast<double>(b.dust->particleCount() + b.chips->particleCount());
}

void BM_BreakBurstsSimulateAndDraw(benchmark::State& state) {
    auto window = bench_window::open(state, bench_window::rendererOnly(), 4);
    if (!window) return;
    Engine& engine = *window;
    Renderer* renderer = engine.system<Renderer>();
    Bursts b = build(engine);
    if (!renderer->ready()) {
        state.SkipWithError("no OpenGL 3.3 context");
        return;
    }
    for (auto _ : state) {
        b.breakBoxes();
        engine.frame(1.0f / 60.0f);
        glFinish();
    }
    const BillboardRenderer* pass = engine.system<BillboardRenderer>();
    state.counters["particles"] = static_cast<double>(b.dust->particleCount() + b.chips->particleCount());
    state.counters["quads_drawn"] = pass ? pass->lastFrameStats().quads : 0;
}

} // namespace

BENCHMARK(BM_BreakBurstsSimulate)->Name("BreakBursts/simulate_50_boxes_a_frame")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BreakBurstsSimulateAndDraw)
    ->Name("BreakBursts/simulate_and_draw_50_boxes_a_frame")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
