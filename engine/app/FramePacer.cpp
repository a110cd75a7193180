#include "engine/app/FramePacer.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace engine {
namespace {

// The scheduler wakes a sleeper up to about a millisecond late on a loaded machine: the coarse
// sleep stops this far short of the deadline.
constexpr double COARSE_MARGIN = 0.002;
// Fine sleeps overshoot by the kernel's timer slack (50 µs by default); the last stretch spins.
constexpr double SPIN_MARGIN = 0.0003;

} // namespace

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
    double left = deadline - now();
    if (left > COARSE_MARGIN) {
        SDL_Delay(static_cast<Uint32>(std::floor((left - COARSE_MARGIN) * 1000.0)));
        left = deadline - now();
    }
    while (left > SPIN_MARGIN) {
        std::this_thread::sleep_for(std::chrono::duration<double>(left - SPIN_MARGIN));
        left = deadline - now();
    }
    while (now() < deadline) std::this_thread::yield();
}

} // namespace engine
