#include "engine/app/FramePacer.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace engine {

double FramePacer::refreshOrDefault(double reportedHz) {
    // Displays report 0 when they do not know; anything outside this range is not a real
    // display's rate and would pace the game into a slide show or not at all.
    if (!(reportedHz >= 20.0 && reportedHz <= 1000.0)) return DEFAULT_REFRESH_HZ;
    return reportedHz;
}

double FramePacer::sleepTime(double frameStart, double now, double refreshHz) {
    const double period = 1.0 / refreshOrDefault(refreshHz);
    return std::clamp(frameStart + period - now, 0.0, period);
}

double FramePacer::now() {
    return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

void FramePacer::sleepUntil(double deadline) {
    // One plain sleep: the kernel wakes a sleeper some 60-90 µs after its deadline even with
    // every core busy (the software renderer's threads rasterise while the game waits), as it
    // favours a waking sleeper. Spinning or yielding near the deadline instead gives the core to
    // those threads: a yield lost it for a whole time slice, 5 ms a frame under load. A loop
    // only for a sleep cut short.
    for (double left = deadline - now(); left > 0.0; left = deadline - now())
        std::this_thread::sleep_for(std::chrono::duration<double>(left));
}

double FramePacer::paceFrom(double frameStart, double lastDeadline, double refreshHz) {
    const double period = 1.0 / refreshOrDefault(refreshHz);
    const double sinceDeadline = frameStart - lastDeadline;
    return sinceDeadline >= 0.0 && sinceDeadline < period ? lastDeadline : frameStart;
}

} // namespace engine
