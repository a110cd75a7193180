#include "host/ControllerRumble.h"

#include <algorithm>
#include <cmath>

namespace {
// Strong enough to feel a 20 ms buzz; both motors, as a phone's one motor would.
constexpr Uint16 LOW_MOTOR = 0xC000;
constexpr Uint16 HIGH_MOTOR = 0xFFFF;
} // namespace

ControllerRumble::~ControllerRumble() {
    if (SDL_GameController* c = controller()) SDL_GameControllerClose(c);
}

SDL_GameController* ControllerRumble::controller() const {
    if (_instance < 0 || !SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return nullptr;
    SDL_GameController* c = SDL_GameControllerFromInstanceID(_instance);
    return (c && SDL_GameControllerGetAttached(c)) ? c : nullptr;
}

bool ControllerRumble::connect() {
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return false;
    if (controller()) return true;
    // The one we had is gone (unplugged, or the subsystem restarted): look for another.
    if (_instance >= 0) {
        if (SDL_GameController* stale = SDL_GameControllerFromInstanceID(_instance)) SDL_GameControllerClose(stale);
        _instance = -1;
    }
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        if (!SDL_IsGameController(i)) continue;
        SDL_GameController* c = SDL_GameControllerOpen(i);
        if (!c) continue;
        _instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
        return true;
    }
    return false;
}

void ControllerRumble::play(const std::vector<float>& pattern) {
    // A buzz cut short by the new pattern must not keep running.
    if (_next < _edges.size() && _next > 0 && _edges[_next - 1].on) fire(Edge{0, false, 0});
    _edges.clear();
    _next = 0;
    _clock = 0;
    float at = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const float length = std::max(0.0f, pattern[i]);
        // Even places are pauses, odd places are buzzes.
        if (i % 2 == 1 && length > 0) {
            _edges.push_back({at, true, length});
            _edges.push_back({at + length, false, 0});
        }
        at += length;
    }
    advance(0);
}

void ControllerRumble::advance(float seconds) {
    _clock += seconds;
    bool startedNow = false;
    while (_next < _edges.size() && _edges[_next].at <= _clock) {
        const Edge& edge = _edges[_next];
        // A buzz shorter than a frame would be stopped before it started: it runs until the
        // next advance instead (its duration stops the motors anyway if none comes).
        if (!edge.on && startedNow) break;
        fire(edge);
        startedNow = edge.on;
        ++_next;
    }
}

void ControllerRumble::fire(const Edge& edge) {
    SDL_GameController* c = controller();
    if (!c) return;
    if (edge.on) {
        // The duration is a safety net: the off edge normally stops the motors first.
        const auto ms = static_cast<Uint32>(std::max(1.0f, std::round(edge.length * 1000.0f)));
        SDL_GameControllerRumble(c, LOW_MOTOR, HIGH_MOTOR, ms);
    } else {
        SDL_GameControllerRumble(c, 0, 0, 0);
    }
}
