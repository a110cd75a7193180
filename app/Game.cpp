#include "app/Game.h"

#include <SDL.h>

#include "core/Launcher.h"
#include "host/DesktopHost.h"
#include "engine/app/Engine.h"
#include "engine/app/Input.h"
#include "engine/audio/AudioDevice.h"
#include "engine/host/EngineMessages.h"
#include "engine/log/Log.h"
#include "engine/render/Renderer.h"
#include "engine/res/ResourceSystem.h"
#include "engine/storage/StorageSystem.h"

namespace {

std::filesystem::path dataFolder(const CommandLine& cl) {
    return cl.dataDir.empty() ? engine::KeyValueStore::defaultDataFolder() : std::filesystem::path(cl.dataDir);
}

std::filesystem::path resourcesRoot(const CommandLine& cl) {
    if (!cl.resourcesDir.empty()) return cl.resourcesDir;
    std::filesystem::path root = engine::Resources::findDefaultRoot();
    if (root.empty()) engine::Log::error("resources: no resources folder beside the program; use --resources DIR");
    return root;
}

// The first scene: the start-up component (the UI manager joins it with the UI framework).
void buildStartScene(engine::Scene&) {
    engine::World::current()->createNode("Launcher")->addComponent<Launcher>();
}

} // namespace

int runGame(const CommandLine& cl) {
    engine::EngineConfig config;
    config.headless = cl.headless;
    config.frames = cl.frames;
    config.seed = cl.seed;
    config.windowWidth = cl.windowWidth;
    config.windowHeight = cl.windowHeight;
    config.fullscreen = cl.fullscreen;

    engine::Engine engine(config);
    if (!config.headless) {
        if (!engine.openWindow()) return 1;
        // A connected game controller rumbles for the host's vibration.
        SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    }

    engine.addSystem(std::make_unique<engine::ResourceSystem>(resourcesRoot(cl)));
    // After the resources: the device registers its clip type with them.
    engine.addSystem(std::make_unique<engine::AudioDevice>());
    engine.addSystem(std::make_unique<engine::StorageSystem>(dataFolder(cl)));
    engine.addSystem(std::make_unique<engine::EngineMessages>());
    engine::Input::install(engine);
    // Headless too: the cameras then project onto the virtual screen.
    engine::RenderOptions render;
    render.virtualScreenWidth = cl.screenWidth;
    render.virtualScreenHeight = cl.screenHeight;
    render.screenshotPath = cl.screenshotPath;
    render.screenshotAfter = cl.screenshotAfter;
    engine::installRenderer(engine, render);
    // Without a host every advertisement fails and every query answers false, as on a device
    // whose application offers none.
    if (!cl.noHost)
        DesktopHost::install(engine, dataFolder(cl),
                             cl.hostFile.empty() ? std::nullopt : std::optional<std::filesystem::path>(cl.hostFile));

    engine.world().registerScene("start", buildStartScene);
    engine.world().loadSceneNow("start");
    return engine.run();
}
