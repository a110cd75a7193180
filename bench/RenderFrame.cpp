// One rendered frame at 540 × 960 on the machine's OpenGL (Mesa's software renderer here): a
// standing 20³ building drawn as its exposed faces, plus 1,000 loose boxes lying and tumbling
// around it, all lit by the sun and casting shadows, seen from the game's overview placement.
// The time is a whole frame of the engine (update, draw, present) with the GPU work finished;
// the counters give the vertices and draw calls of a frame. The loose boxes turn a little every
// frame, so their transforms are new each time, as they are while physics moves them.
//
// Opens a real window: under X (xvfb-run works) or, with no DISPLAY, SDL's offscreen driver.
#include <SDL.h>
#include <epoxy/gl.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "BenchWindow.h"
#include "engine/app/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/VoxelGridRenderer.h"
#include "engine/scene/Node.h"

namespace {

using namespace engine;

void BM_RenderFrame(benchmark::State& state) {
    auto window = bench_window::open(state, bench_window::rendererOnly(), 3);
    if (!window) return;
    Engine& engine = *window;
    Renderer* renderer = engine.system<Renderer>();
    World& world = engine.world();

    const int side = 20;
    Node* base = world.createNode("base");
    base->setPosition({0, -0.5f, 0});
    base->addComponent<MeshRenderer>(std::make_shared<const Mesh>(Mesh::slab({30, 1, 30}, 0.3f)),
                                     Material::colored({0.55f, 0.60f, 0.52f, 1}));

    Node* body = world.createNode("building");
    body->setPosition({-side * 0.5f + 0.5f, 0.5f, -side * 0.5f + 0.5f});
    auto* grid = body->addComponent<VoxelGridRenderer>();
    grid->setMaterial(0, Material::colored({0.80f, 0.45f, 0.32f, 1}));
    grid->setMaterial(1, Material::colored({1.0f, 0.80f, 0.20f, 1}, 0.6f));
    for (int y = 0; y < side; ++y)
        for (int z = 0; z < side; ++z)
            for (int x = 0; x < side; ++x) grid->setCell({x, y, z}, (x * 7 + y * 3 + z) % 97 == 0 ? 1 : 0);

    // Loose boxes in a ring around the building, on the base and in the air above it.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    auto looseMaterial = Material::colored({0.80f, 0.45f, 0.32f, 1});
    auto boxMesh = Mesh::builtin("box");
    std::vector<Node*> loose;
    for (int i = 0; i < 1000; ++i) {
        Node* n = world.createNode("loose");
        const float angle = unit(rng) * 6.2831853f, radius = 11.5f + unit(rng) * 3.0f;
        n->setPosition({std::cos(angle) * radius, 0.5f + unit(rng) * 12.0f, std::sin(angle) * radius});
        n->setRotation(glm::angleAxis(unit(rng) * 6.28f, glm::normalize(glm::vec3(unit(rng), unit(rng), unit(rng)) + 0.1f)));
        n->addComponent<MeshRenderer>(boxMesh, looseMaterial);
        loose.push_back(n);
    }

    // The overview: yaw 200°, pitch 15°, at the distance that fits this building to the screen.
    Node* eye = world.createNode("camera");
    const glm::vec3 target(0, side * 0.5f, 0);
    const float yaw = glm::radians(200.0f), pitch = glm::radians(15.0f), distance = 60.0f;
    eye->setPosition(
        target + distance * glm::vec3(std::cos(pitch) * std::sin(yaw), std::sin(pitch), std::cos(pitch) * std::cos(yaw)));
    eye->lookAt(target);
    eye->addComponent<Camera>()->setFieldOfView(60.0f);

    const glm::quat spin = glm::angleAxis(0.02f, glm::normalize(glm::vec3(1, 2, 3)));
    auto step = [&] {
        for (Node* n : loose) n->setLocalRotation(spin * n->localRotation());
        engine.frame(1.0f / 60.0f);
        glFinish();
    };
    for (int i = 0; i < 5; ++i) step(); // uploads and first-use costs stay out
    if (!renderer->ready()) {
        state.SkipWithError("no OpenGL 3.3 context");
        return;
    }
    for (auto _ : state) step();

    const RenderStats& stats = renderer->lastFrameStats();
    state.counters["vertices"] = static_cast<double>(stats.vertices);
    state.counters["triangles"] = static_cast<double>(stats.triangles);
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["shadow_calls"] = stats.shadowDrawCalls;
    state.counters["building_faces"] = static_cast<double>(grid->faceCount());
}

} // namespace

BENCHMARK(BM_RenderFrame)
    ->Name("RenderFrame/building20cubed_loose1000_shadows")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
