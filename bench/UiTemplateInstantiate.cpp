// Instantiating a 200-node screen template: nodes, rect transforms, images, texts and buttons
// built through the component registry, references and handlers bound by path and name, then
// woken. The template is parsed (and its sprite loaded) once, as the resource loader does; each
// iteration builds one instance under a canvas. Freeing the instance is left out of the time.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/app/Engine.h"
#include "engine/app/EngineSetup.h"
#include "engine/scene/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Template.h"
#include "engine/ui/TemplateSources.h"
#include "engine/ui/TypeBuilder.h"
#include "engine/ui/UiSystem.h"

namespace {

class BenchView : public engine::Component {
public:
    std::vector<engine::Node*> rows;
    int clicks = 0;
    void event_tap() { ++clicks; }
    static void describe(engine::TypeBuilder<BenchView>& t) {
        t.prop("rows", &BenchView::rows).handler("event_tap", &BenchView::event_tap);
    }
};

// A button with a label: two nodes.
std::string button(int i) {
    return R"({"name": "b)" + std::to_string(i) + R"(", "anchor": "left", "pos": [)" + std::to_string(120 + i * 110) +
           R"(, 0], "size": [100, 80],
      "components": [{"type": "Image", "sprite": "ui/button", "imageType": "Sliced"},
                     {"type": "Button", "onClick": "event_tap", "pressedScale": 0.95}],
      "children": [{"name": "label", "anchor": "stretch", "components": [{"type": "Text", "text": "Go", "fontSize": 30}]}]})";
}

// The root, 10 rows of a panel with a title, an icon and 8 buttons (19 nodes each), and a footer
// with 4 buttons: 200 nodes.
std::string screenJson() {
    std::string rows, paths;
    for (int r = 0; r < 10; ++r) {
        std::string buttons;
        for (int b = 0; b < 8; ++b) buttons += "," + button(b);
        if (r) rows += ",", paths += ",";
        paths += "\"row" + std::to_string(r) + "\"";
        rows += R"({"name": "row)" + std::to_string(r) + R"(", "anchor": "top-stretch", "pos": [0, )" +
                std::to_string(-20 - r * 180) +
                R"(], "size": [-40, 160],
          "components": [{"type": "Image", "sprite": "ui/button", "imageType": "Sliced", "color": "#ffeecc"}],
          "children": [{"name": "title", "anchor": "top-left", "size": [300, 50], "components": [{"type": "Text", "text": "Row"}]},
                       {"name": "icon", "anchor": "left", "size": [90, 90], "components": [{"type": "Image", "sprite": "ui/button"}]})" +
                buttons + "]}";
    }
    std::string footer;
    for (int b = 0; b < 4; ++b) footer += (b ? "," : "") + button(b);
    return R"({"name": "Screen", "anchor": "stretch", "components": [{"type": "BenchView", "rows": [)" + paths +
           R"(]}], "children": [)" + rows +
           R"(, {"name": "footer", "anchor": "bottom-stretch", "size": [0, 120], "children": [)" + footer + "]}]}";
}

void BM_TemplateInstantiate(benchmark::State& state) {
    engine::EngineConfig config;
    config.headless = true;
    engine::Engine engine(config);
    engine::EngineSetup setup = engine::EngineSetup::none();
    setup.ui = engine::UiOptions{};
    engine::addStandardSystems(engine, setup);
    engine::ComponentRegistry::global().add<BenchView>("BenchView");
    const auto folder = std::filesystem::temp_directory_path() / "vh-bench-template";
    std::filesystem::create_directories(folder / "ui");
    std::ofstream(folder / "ui/button.svg")
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="120" height="80" data-border="30"><rect width="120" height="80" rx="30"/></svg>)";
    auto tpl = engine::Template::parse(screenJson(), "ui/Bench", engine::TemplateSources(folder, 0.0f));
    engine::Node* canvas = engine.world().createNode("Canvas");
    canvas->addComponent<engine::Canvas>();

    for (auto _ : state) {
        engine::Node* root = tpl->instantiate(canvas);
        benchmark::DoNotOptimize(root->childCount());
        state.PauseTiming();
        root->destroy();
        engine.world().processDestroyed();
        state.ResumeTiming();
    }
    state.counters["nodes"] = static_cast<double>(tpl->nodeCount());
    state.counters["per_node"] = benchmark::Counter(static_cast<double>(state.iterations()) *
                                                        static_cast<double>(tpl->nodeCount()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    std::filesystem::remove_all(folder);
}

} // namespace

BENCHMARK(BM_TemplateInstantiate)->Name("UiTemplate/instantiate")->Unit(benchmark::kMicrosecond);
