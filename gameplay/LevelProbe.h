// LevelProbe: one swing of the real level scene from a script, for smoke tests, benchmarks and
// bots on a headless engine. It loads the level scene (installing it when needed), dispatches
// "LEVEL_RESTART", waits for the building to be revealed and the camera to settle, strikes at a
// screen point through SceneLevel::breakBuilding and runs frames until the swing is decided:
// "LEVEL_CONTINUE", "LEVEL_FINISH" or "HAMMER_MISS_DELAY".
//
//   MrData::GetInstance()->loadData() ... (finished)
//   LevelProbe::Report r = LevelProbe::strike(engine);          // at the building's centre
//   LevelProbe::Report r = LevelProbe::strike(engine, {540, 700});
//
// Needs MrData loaded. Call it between frames, never from inside one (it loads the scene now).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {
class Engine;
}

class LevelProbe {
public:
    struct Report {
        // Empty when the swing was decided; otherwise what went wrong.
        std::string error;
        // Where the strike was aimed (pixels, bottom-left origin).
        glm::vec2 screenPoint{0.0f};
        int boxesBefore = 0;
        int boxesAfter = 0;
        int swingsBefore = 0;
        int swingsAfter = 0;
        // The gameplay events of the swing in the order heard ("HAMMER_STSRT", "HAMMER_BALANCE",
        // ...), and when: seconds of game time since the strike.
        std::vector<std::string> events;
        std::vector<float> eventTimes;
        // Frames from the strike to the deciding event.
        int frames = 0;
    };

    // Loads the level scene, restarts the current level and strikes once. With no point, aims at
    // the projection of the building body's centre.
    static Report strike(engine::Engine& engine, std::optional<glm::vec2> screenPoint = std::nullopt,
                         int maxFrames = 60 * 60);
};
