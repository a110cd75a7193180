/*
 * Advances the frame clock by adding each delta to game time, while the startup time is stored as
 * given.
 */
#include "engine/time/Time.h"

namespace engine {

void Time::beginFrame(float deltaSeconds, double sinceStartupSeconds) {
    _deltaTime = deltaSeconds;
    _time += deltaSeconds;
    _sinceStartup = sinceStartupSeconds;
    ++_frameCount;
}

void Time::reset() {
    _time = 0;
    _deltaTime = 0;
    _sinceStartup = 0;
    _frameCount = 0;
}

} // namespace engine
