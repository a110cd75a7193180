// 2,000 live particles: ten looping smoke effects spread over a base, each emitting 100 particles
// a second that live 2 s, so about 200 are alive in each at any time; seen by the game's kind of
// camera at 540 × 960. Two figures of the same scene:
//   simulate           a headless engine frame: emission, ageing and motion of every particle
//   simulate_and_draw  a windowed engine frame with the GPU work finished: the above plus the
//                      billboard pass (gathering, sorting back to front, one streamed upload)
// The draw needs OpenGL 3.3: under X (xvfb-run works) or, with no DISPLAY, SDL's offscreen driver.
#include <SDL.h>
#include <epoxy/gl.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "BenchWindow.h"
#include "engine/app/Engine.h"
#include "engine/render/BillboardRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace {

using namespace engine;

constexpr int EFFECTS = 10;

ParticleSettings smoke() {
    ParticleSettings s;
    s.looping = true;
    s.duration = 1.0f;
    s.rateOverTime = 100.0f;
    s.startLifetime = {2.0f, 2.0f};
    s.startSpeed = {0.5f, 1.5f};
    s.startSize = {0.6f, 1.0f};
    s.sizeOverLife = {{0.0f, 0.5f}, {1.0f, 2.0f}};
    s.colorOverLife = {{0.0f, glm::vec4(1, 1, 1, 0)}, {0.2f, glm::vec4(1, 1, 1, 0.7f)}, {1.0f, glm::vec4(1, 1, 1, 0)}};
    s.gravityModifier = -0.05f;
    s.drag = 1.0f;
    s.shape = ParticleSettings::Shape::Hemisphere;
    s.space = ParticleSettings::Space::World;
    s.maxParticles = 400;
    return s;
}

// The scene, run until every effect holds its steady 200 particles.
void build(Engine& engine) {
    World& world = engine.world();
    Node* base = world.createNode("base");
    base->setPosition({0, -0.5f, 0});
    base->addComponent<MeshRenderer>(std::make_shared<const Mesh>(Mesh::slab({20, 1, 20}, 0.2f)),
                                     Material::colored({0.5f, 0.57f, 0.49f, 1}));
    for (int i = 0; i < EFFECTS; ++i) {
        Node* n = world.createNode("smoke");
        n->setPosition({static_cast<float>(i % 5) * 3.0f - 6.0f, 0.5f, static_cast<float>(i / 5) * 4.0f - 2.0f});
        n->addComponent<ParticleSystem>(smoke())->play();
    }
    Node* eye = world.createNode("camera");
    eye->setPosition({-8, 9, -24});
    eye->lookAt({0, 2, 0});
    eye->addComponent<Camera>()->setFieldOfView(50.0f);
    for (int i = 0; i < 150; ++i) engine.frame(1.0f / 60.0f);
}

size_t liveParticles() {
    size_t count = 0;
    for (ParticleSystem* system : ParticleSystem::active()) count += system->particleCount();
    return count;
}

void BM_ParticlesSimulate(benchmark::State& state) {
    EngineConfig config;
    config.headless = true;
    config.seed = 4;
    Engine engine(config);
    build(engine);
    for (auto _ : state) engine.frame(1.0f / 60.0f);
    state.counters["particles"] = static_cast<double>(liveParticles());
}

void BM_ParticlesSimulateAndDraw(benchmark::State& state) {
    auto window = bench_window::open(state, bench_window::rendererOnly(), 4);
    if (!window) return;
    Engine& engine = *window;
    Renderer* renderer = engine.system<Renderer>();
    build(engine);
    if (!renderer->ready()) {
        state.SkipWithError("no OpenGL 3.3 context");
        return;
    }
    for (auto _ : state) {
        engine.frame(1.0f / 60.0f);
        glFinish();
    }
    const BillboardRenderer* pass = engine.system<BillboardRenderer>();
    state.counters["particles"] = static_cast<double>(liveParticles());
    state.counters["quads_drawn"] = pass ? pass->lastFrameStats().quads : 0;
    state.counters["particle_calls"] = pass ? pass->lastFrameStats().drawCalls : 0;
    state.counters["frame_calls"] = renderer->lastFrameStats().drawCalls;
}

} // namespace

BENCHMARK(BM_ParticlesSimulate)->Name("ParticlesFrame/simulate_2000")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParticlesSimulateAndDraw)
    ->Name("ParticlesFrame/simulate_and_draw_2000")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
