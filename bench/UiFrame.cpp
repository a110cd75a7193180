// One frame of UI with 500 images (sprites from five vector pictures, some 9-sliced, in ten
// panels with canvas groups) and 50 texts that stay the same from frame to frame (a cached
// frame: no text is rendered again):
//   UiFrame/layout_and_draw_list  the CPU side, headless: layout pass and the frame's draw list
//   UiFrame/window                a whole engine frame in a 540 × 960 window: the same plus the
//                                 GL upload and draw, finished (glFinish), on the machine's
//                                 OpenGL (Mesa's software renderer here); under X or, with no
//                                 DISPLAY, SDL's offscreen driver
#include <SDL.h>
#include <epoxy/gl.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "BenchWindow.h"
#include "engine/app/Engine.h"
#include "engine/scene/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteSheet.h"
#include "engine/ui/TemplateSources.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace {

namespace fs = std::filesystem;
using namespace engine;

fs::path writeSprites() {
    const fs::path folder = fs::temp_directory_path() / "vh-bench-uiframe";
    fs::create_directories(folder);
    const char* colors[] = {"#e84", "#4a8", "#48e", "#ec4", "#a4e"};
    for (int i = 0; i < 5; ++i)
        std::ofstream(folder / ("s" + std::to_string(i) + ".svg"))
            << R"(<svg xmlns="http://www.w3.org/2000/svg" width="120" height="120" data-border="40"><rect width="120" height="120" rx="40" fill=")"
            << colors[i] << R"("/><circle cx="60" cy="50" r="30" fill="#fff" fill-opacity="0.4"/></svg>)";
    return folder;
}

// 10 panels of 50 images and 5 texts each, over a canvas.
void buildScreen(World& world, float density, const fs::path& folder) {
    Node* canvasNode = world.createNode("Canvas");
    canvasNode->addComponent<Canvas>();
    std::shared_ptr<const Sprite> sprites[5];
    for (int i = 0; i < 5; ++i) {
        std::string error;
        sprites[i] = SpriteSheet::sprite(
            SpriteSheet::loadShared("s" + std::to_string(i), TemplateSources(folder, density), error));
    }
    for (int p = 0; p < 10; ++p) {
        Node* panel = canvasNode->createChild("panel");
        auto* rt = panel->addComponent<RectTransform>();
        rt->setAnchors({0, 1}, {0, 1});
        rt->setPivot({0, 1});
        rt->setSizeDelta({520, 170});
        rt->setAnchoredPosition({(p % 2) * 540.0f + 10, -10.0f - (p / 2) * 380.0f});
        panel->addComponent<CanvasGroup>()->alpha = 0.9f;
        for (int i = 0; i < 50; ++i) {
            Node* n = panel->createChild("image");
            auto* r = n->addComponent<RectTransform>();
            r->setAnchors({0, 1}, {0, 1});
            r->setSizeDelta({48, 48});
            r->setAnchoredPosition({30.0f + (i % 10) * 50.0f, -30.0f - (i / 10) * 60.0f});
            auto* image = n->addComponent<Image>();
            image->setSprite(sprites[(p + i) % 5]);
            if (i % 3 == 0) image->type = Image::Type::Sliced;
        }
        for (int t = 0; t < 5; ++t) {
            Node* n = panel->createChild("text");
            auto* r = n->addComponent<RectTransform>();
            r->setAnchors({0, 0}, {0, 0});
            r->setSizeDelta({100, 40});
            r->setAnchoredPosition({60.0f + t * 100.0f, -10.0f});
            auto* text = n->addComponent<Text>();
            text->setText("x" + std::to_string(p * 5 + t + 100));
            text->fontSize = 30;
        }
    }
}

void BM_UiFrameCpu(benchmark::State& state) {
    EngineConfig config;
    config.headless = true;
    Engine engine(config);
    UiSystem* ui = addStandardSystems(engine, bench_window::uiOnly()).ui;
    const fs::path folder = writeSprites();
    buildScreen(engine.world(), 1.0f, folder);
    engine.frame(1.0f / 60.0f);
    ui->buildDrawList(); // renders the texts once
    size_t quads = 0;
    for (auto _ : state) quads = ui->buildDrawList().quadCount();
    state.counters["quads"] = static_cast<double>(quads);
    fs::remove_all(folder);
}

void BM_UiFrameWindow(benchmark::State& state) {
    auto window = bench_window::open(state, bench_window::uiOnly());
    if (!window) return;
    Engine& engine = *window;
    UiSystem* ui = engine.system<UiSystem>();
    const fs::path folder = writeSprites();
    buildScreen(engine.world(), ui->spriteDensity(), folder);
    for (int i = 0; i < 5; ++i) engine.frame(1.0f / 60.0f); // textures uploaded, texts rendered
    for (auto _ : state) {
        engine.frame(1.0f / 60.0f);
        glFinish();
    }
    state.counters["quads"] = static_cast<double>(ui->lastQuadCount());
    state.counters["draw_calls"] = ui->lastDrawCalls();
    fs::remove_all(folder);
}

} // namespace

BENCHMARK(BM_UiFrameCpu)->Name("UiFrame/layout_and_draw_list")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UiFrameWindow)->Name("UiFrame/window")->Unit(benchmark::kMillisecond);
