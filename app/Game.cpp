#include "app/Game.h"

#include <SDL.h>

#include "engine/app/Engine.h"
#include "engine/log/Log.h"

int runGame(const CommandLine& cl) {
    engine::EngineConfig config;
    config.headless = cl.headless;
    config.frames = cl.frames;
    config.seed = cl.seed;
    config.windowWidth = cl.windowWidth;
    config.windowHeight = cl.windowHeight;
    config.fullscreen = cl.fullscreen;

    engine::Engine engine(config);
    if (!config.headless && !engine.openWindow()) return 1;

    engine.world().registerScene("start", [](engine::Scene&) {});
    engine.world().loadSceneNow("start");
    return engine.run();
}
