// Time: the frame clock that game code reads. Game time advances by the frame's delta; the
// physics runs on a fixed step of 0.02 s. In headless mode every frame lasts a fixed
// simulated time, so runs are reproducible and as fast as the machine allows.
#pragma once

#include <cstdint>

namespace engine {

class Time {
public:
    // Seconds of game time since the engine started (sum of the frame deltas).
    static float time() { return _time; }
    // Seconds the current frame advances game time by.
    static float deltaTime() { return _deltaTime; }
    // Seconds the current frame lasts on the run's clock: deltaTime, except in a paused frame
    // (the app in the background), where game time stands still and deltaTime is 0.
    static float runDeltaTime() { return _runDeltaTime; }
    // The physics step, in seconds.
    static constexpr float fixedDeltaTime = 0.02f;
    // Seconds since the program started, read from the frame clock (simulated when headless).
    static double sinceStartup() { return _sinceStartup; }
    // Frames begun since start; the first frame is 1.
    static int64_t frameCount() { return _frameCount; }

    // Called by the frame loop at the start of each frame.
    // paused: the app is in the background, and game time does not advance.
    static void beginFrame(float deltaSeconds, double sinceStartupSeconds, bool paused = false);
    // Back to zero (a new engine in tests).
    static void reset();

private:
    static inline float _time = 0;
    static inline float _deltaTime = 0;
    static inline float _runDeltaTime = 0;
    static inline double _sinceStartup = 0;
    static inline int64_t _frameCount = 0;
};

} // namespace engine
