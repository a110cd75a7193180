// One rendered frame of the biggest shipped building, the fortress (30,460 boxes), standing on
// its base at 540 × 960 on the machine's OpenGL (Mesa's software renderer here), seen from the
// game's overview placement, lit by the sun and casting shadows. A small box circles above it
// so that the shadow map is drawn again every frame, as while the hammer moves. The argument
// says whether the grid merges its faces into larger quads (1, as the game draws it) or draws
// every exposed face apart (0, as it did before), so one run shows both. The time is a whole
// frame of the engine (update, draw, present) with the GPU work finished; the counters give the
// faces, quads, vertices and draw calls of a frame.
//
// The boxes get the game's steady shade per position (neighbours differ a little). Opens a real
// window: under X (xvfb-run works) or, with no DISPLAY, SDL's offscreen driver. Reads the model
// from the resources the build assembled (VH_RESOURCES or VH_BINARY_DIR, as the level benchmarks).
#include <SDL.h>
#include <epoxy/gl.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "LevelBenchScene.h"
#include "data/ProtoModel.h"
#include "engine/scene/Node.h"
#include "gameplay/BuildingBox.h"
#include "BenchWindow.h"
#include "engine/app/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/VoxelGridRenderer.h"

namespace {

using namespace engine;

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void BM_RenderFortress(benchmark::State& state) {
    const bool merge = state.range(0) != 0;
    const auto resources = bench_level::shippedResources();
    std::string error;
    auto model = ProtoModel::parse(readText(resources / "data" / "model" / "fortress.json"), "data/model/fortress", &error);
    const std::string materialText = readText(resources / "material" / "stone_grey.json");
    if (!model || materialText.empty()) {
        state.SkipWithError(("no fortress model or material under " + resources.string() + " " + error).c_str());
        return;
    }
    auto window = bench_window::open(state, bench_window::rendererOnly(), 3);
    if (!window) return;
    Engine& engine = *window;
    Renderer* renderer = engine.system<Renderer>();
    World& world = engine.world();

    const std::vector<glm::vec3> positions = model->positions();
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const glm::vec3& p : positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    const glm::vec3 size = hi - lo + 1.0f;
    const float baseWidth = std::max(size.x, size.z) + 6.0f;
    Node* base = world.createNode("base");
    base->setPosition({0, -0.5f, 0});
    base->addComponent<MeshRenderer>(std::make_shared<const Mesh>(Mesh::slab({baseWidth, 1, baseWidth}, 0.3f)),
                                     Material::colored({0.78f, 0.76f, 0.72f, 1}));
    Node* body = world.createNode("building");
    // Cell p is the unit box centred at p: the lowest layer stands on the base.
    body->setPosition(glm::vec3(-lo.x - size.x * 0.5f + 0.5f, 0.5f - lo.y, -lo.z - size.z * 0.5f + 0.5f));
    auto* grid = body->addComponent<VoxelGridRenderer>();
    grid->setMergeFaces(merge);
    grid->setMaterial(0, Material::parse(materialText, "material/stone_grey"));
    for (const glm::vec3& p : positions) {
        const glm::ivec3 cell(glm::round(p));
        grid->setCell(cell, 0, BuildingBox::shadeAt(cell));
    }

    Node* mover = world.createNode("mover");
    mover->addComponent<MeshRenderer>(Mesh::builtin("box"), Material::colored({0.3f, 0.3f, 0.35f, 1}));
    mover->setLocalScale(glm::vec3(2.0f));

    // The overview: yaw 200°, pitch 15°, at the distance that fits the base across the narrow side.
    Node* eye = world.createNode("camera");
    const float fov = 60.0f;
    const float halfAngle = glm::radians(fov) * (540.0f / 960.0f) * 0.5f;
    const float distance = baseWidth * 0.5f / std::tan(halfAngle);
    const glm::vec3 target(0, size.y * 0.3f, 0);
    const float yaw = glm::radians(200.0f), pitch = glm::radians(15.0f);
    eye->setPosition(
        target + distance * glm::vec3(std::cos(pitch) * std::sin(yaw), std::sin(pitch), std::cos(pitch) * std::cos(yaw)));
    eye->lookAt(target);
    eye->addComponent<Camera>()->setFieldOfView(fov);

    float angle = 0;
    auto step = [&] {
        angle += 0.05f;
        mover->setPosition({std::cos(angle) * 20.0f, size.y + 8.0f, std::sin(angle) * 20.0f});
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
    state.counters["faces"] = static_cast<double>(grid->faceCount());
    state.counters["quads"] = static_cast<double>(grid->quadCount());
    state.counters["vertices"] = static_cast<double>(stats.vertices);
    state.counters["triangles"] = static_cast<double>(stats.triangles);
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["shadow_calls"] = stats.shadowDrawCalls;
}

} // namespace

BENCHMARK(BM_RenderFortress)
    ->Name("RenderFortress/standing_shadows")
    ->ArgName("merged")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
