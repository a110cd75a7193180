/*
 * Gives the launcher two start-up steps: one loads the game data, the other puts a driver
 * component on a node that outlives scene loads and then opens the level scene. From then on the
 * driver polls for the level once a frame, turns key presses into level changes, and asks for
 * restarts through the event bus.
 */
#include "app/Sandbox.h"

#include <SDL.h>

#include <cstdio>
#include <string>

#include "core/GameEvent.h"
#include "core/Launcher.h"
#include "core/MrEvent.h"
#include "data/LevelMap.pb.h"
#include "data/MrData.h"
#include "engine/app/Engine.h"
#include "engine/app/Input.h"
#include "engine/app/Window.h"
#include "engine/log/Log.h"
#include "engine/scene/Node.h"
#include "gameplay/LevelTapStrike.h"
#include "gameplay/SceneLevel.h"

namespace {

// Lives on a persistent node: starts the level once its scene is loaded, then answers the keys.
class SandboxDriver : public engine::Component {
public:
    void update() override {
        SceneLevel* level = SceneLevel::PeekInstance();
        if (!level) return;
        // Done once, in the first frame that finds a level; until then update returns early and no
        // key is looked at.
        if (!_started) {
            _started = true;
            level->node()->addComponent<LevelTapStrike>();
            restart();
        }
        engine::Input* input = engine::Input::current();
        if (input) {
            if (input->keyPressed(SDLK_r)) restart();
            if (input->keyPressed(SDLK_n) || input->keyPressed(SDLK_RIGHT)) step(1);
            if (input->keyPressed(SDLK_p) || input->keyPressed(SDLK_LEFT)) step(-1);
        }
        showStatus(*level);
    }

private:
    void restart() { MrEvent::GetInstance()->dispatch(GameEvent::LEVEL_RESTART); }

    void step(int by) {
        MrData* data = MrData::GetInstance();
        // Set before the restart is dispatched, so that the restart already finds the new index.
        data->setCurrLevelIndex(data->currLevelIndex() + by);
        restart();
    }

    void showStatus(SceneLevel& level) {
        engine::Window* window = engine::Engine::current()->window();
        if (!window) return;
        MrData* data = MrData::GetInstance();
        const ProtoLevel* info = data->levelInfo();
        char title[160];
        std::snprintf(title, sizeof title, "Voxel Hammer sandbox - level %d (type %d) - swings %d - boxes %d/%d",
                      info ? info->level() : 0, info ? info->type() : 0, level.currHammerCount, level.currBoxCount(),
                      level.totalBoxCount());
        // Compared with the last title, so that SDL is called only when the text has changed.
        if (_title != title) {
            _title = title;
            SDL_SetWindowTitle(window->sdlWindow(), title);
        }
    }

    bool _started = false;
    std::string _title;
};

} // namespace

void setUpSandbox(int levelNumber) {
    Launcher::StartUp steps;
    steps.loadGameData = [] { return MrData::GetInstance()->loadData(); };
    // levelNumber is captured by value because the step is stored and runs after setUpSandbox has
    // returned.
    steps.openIndex = [levelNumber] {
        MrData* data = MrData::GetInstance();
        // A failed load ends the run with status 1 before any node or scene is made.
        if (!data->loadError().empty()) {
            engine::Log::error("the game data could not be loaded: " + data->loadError());
            engine::Engine::current()->quit(1);
            return;
        }
        // Level 1 is index 0; 0 or less keeps the current index.
        if (levelNumber > 0) data->setCurrLevelIndex(levelNumber - 1);
        engine::Node* driver = engine::World::current()->createNode("Sandbox");
        driver->addComponent<SandboxDriver>();
        driver->dontDestroyOnLoad();
        engine::World::current()->loadScene("level");
    };
    Launcher::setStartUp(std::move(steps));
}
