// Fuzzes the UI templates (engine::Template): any bytes as a template's JSON text, parsed with
// the shipped resources as the folder it loads from (so nested templates, sprite sheets and
// clips it names are the game's own; vector sprites are read for their sizes only), then
// instantiated under a canvas through the component registry of the engine's UI types, run for
// a frame (awake, layout, update) and destroyed. The game's own views are not registered: their
// awake() needs the game around them, and an unknown type is skipped as bad data.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/app/Engine.h"
#include "engine/app/EngineSetup.h"
#include "engine/app/Screen.h"
#include "engine/log/Log.h"
#include "engine/scene/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Template.h"
#include "engine/ui/TemplateSources.h"
#include "engine/ui/UiSystem.h"

namespace {

struct Ui {
    engine::Engine engine{[] {
        engine::EngineConfig config;
        config.headless = true;
        config.seed = 1;
        return config;
    }()};
    engine::TemplateSources sources{VH_SOURCE_DIR "/resources", 0.0f};
    engine::Node* canvas = nullptr;

    Ui() {
        engine::Screen::setVirtualSize(1080, 1920);
        engine::EngineSetup setup = engine::EngineSetup::none();
        setup.ui = engine::UiOptions{};
        engine::addStandardSystems(engine, setup);
        canvas = engine.world().createNode("Canvas");
        canvas->addComponent<engine::Canvas>();
        engine.frame(1.0f / 60.0f);
    }
};

Ui* ui = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Bad data is logged and skipped by design; the fuzzer's output would drown in it.
    engine::Log::setSink([](engine::LogLevel, std::string_view) {});
    ui = new Ui;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::shared_ptr<engine::Template> parsed;
    try {
        parsed = engine::Template::parse(text, "ui/fuzz", ui->sources);
    } catch (const std::runtime_error&) {
        return 0; // not a JSON object: refused as documented
    }
    engine::Node* root = parsed->instantiate(ui->canvas);
    if (!root || root->parent() != ui->canvas) __builtin_trap();
    ui->engine.frame(1.0f / 60.0f);
    root->destroy();
    ui->engine.frame(1.0f / 60.0f);
    return 0;
}
