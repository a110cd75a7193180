/*
 * Stores each frame's timing in the static fields that the header's getters read.
 */
#include "engine/time/Time.h"

namespace engine {

void Time::beginFrame(float deltaSeconds, double sinceStartupSeconds, bool paused) {
    _runDeltaTime = deltaSeconds;
    _deltaTime = paused ? 0.0f : deltaSeconds;
    // Adds the pause-adjusted delta, so a paused frame adds 0.
    _time += _deltaTime;
    _sinceStartup = sinceStartupSeconds;
    ++_frameCount;
}

void Time::reset() {
    _time = 0;
    _deltaTime = 0;
    _runDeltaTime = 0;
    _sinceStartup = 0;
    _frameCount = 0;
}

} // namespace engine
