// What naming texts by catalogue key costs a UI frame: 200 texts on a canvas, the frame's draw
// list built headless with nothing changed (no text rendered again):
//   UiKeyedTexts/own_texts        texts set as they are (setText)
//   UiKeyedTexts/keyed_texts      the same texts named by key (setKey), each looked up again only
//                                 when the language changes
//   UiKeyedTexts/switch_language  a frame after switching between two catalogues (English and
//                                 Chinese in turn): every text is looked up again and takes its
//                                 new bitmap, from the text cache after the first two switches
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/app/Engine.h"
#include "engine/app/EngineSetup.h"
#include "engine/scene/Node.h"
#include "engine/text/Catalogue.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace {

namespace fs = std::filesystem;
using namespace engine;

constexpr int TEXTS = 200;

fs::path writeCatalogues() {
    const fs::path root = fs::temp_directory_path() / "vh-bench-keyed-texts";
    fs::create_directories(root / Catalogue::FOLDER);
    std::ofstream en(root / Catalogue::FOLDER / "en.json"), zh(root / Catalogue::FOLDER / "zh.json");
    en << R"({"name": "English", "texts": {)";
    zh << R"({"name": "中文", "texts": {)";
    for (int i = 0; i < TEXTS; ++i) {
        const std::string key = "\"bench.text" + std::to_string(i) + "\": ";
        en << (i ? ", " : "") << key << "\"Smash " << i << "\"";
        zh << (i ? ", " : "") << key << "\"砸碎 " << i << "\"";
    }
    en << "}}";
    zh << "}}";
    return root;
}

void buildScreen(World& world, bool keyed) {
    Node* canvasNode = world.createNode("Canvas");
    canvasNode->addComponent<Canvas>();
    for (int i = 0; i < TEXTS; ++i) {
        Node* n = canvasNode->createChild("text");
        auto* r = n->addComponent<RectTransform>();
        r->setAnchors({0, 1}, {0, 1});
        r->setSizeDelta({200, 40});
        r->setAnchoredPosition({110.0f + (i % 5) * 210.0f, -30.0f - (i / 5) * 46.0f});
        auto* text = n->addComponent<Text>();
        if (keyed)
            text->setKey("bench.text" + std::to_string(i));
        else
            text->setText("Smash " + std::to_string(i));
        text->fontSize = 30;
    }
}

void runDrawList(benchmark::State& state, bool keyed, bool switchLanguage) {
    EngineConfig config;
    config.headless = true;
    Engine engine(config);
    const fs::path root = writeCatalogues();
    EngineSetup setup = EngineSetup::none();
    setup.resources = root;
    setup.language = Catalogue::FALLBACK;
    setup.ui = UiOptions{};
    const StandardSystems added = addStandardSystems(engine, setup);
    Catalogue* catalogue = added.catalogue;
    UiSystem* ui = added.ui;
    buildScreen(engine.world(), keyed);
    engine.frame(1.0f / 60.0f);
    ui->buildDrawList(); // renders the texts once
    bool chinese = false;
    size_t quads = 0;
    for (auto _ : state) {
        if (switchLanguage) {
            chinese = !chinese;
            catalogue->setLanguage(chinese ? "zh" : "en");
        }
        quads = ui->buildDrawList().quadCount();
    }
    state.counters["quads"] = static_cast<double>(quads);
    fs::remove_all(root);
}

void BM_OwnTexts(benchmark::State& state) { runDrawList(state, false, false); }
void BM_KeyedTexts(benchmark::State& state) { runDrawList(state, true, false); }
void BM_SwitchLanguage(benchmark::State& state) { runDrawList(state, true, true); }

} // namespace

BENCHMARK(BM_OwnTexts)->Name("UiKeyedTexts/own_texts")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeyedTexts)->Name("UiKeyedTexts/keyed_texts")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SwitchLanguage)->Name("UiKeyedTexts/switch_language")->Unit(benchmark::kMillisecond);
