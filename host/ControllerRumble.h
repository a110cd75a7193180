// ControllerRumble: plays a vibration pattern on a game controller, the desktop's nearest thing
// to a phone's vibrator. Used by the desktop host when SDL's game controller subsystem is up
// and a controller is connected.
//
// A pattern begins with a pause and then alternates vibration and pause lengths in seconds
// ({0, 0.02, 0.5, 0.01} buzzes twice). Each buzz is started when its time comes, as advance()
// moves the pattern's clock, and stopped when it is over, so two buzzes in a row are felt as two.
// A new pattern replaces the one playing.
#pragma once

#include <SDL.h>

#include <vector>

class ControllerRumble {
public:
    ControllerRumble() = default;
    ~ControllerRumble();
    ControllerRumble(const ControllerRumble&) = delete;
    ControllerRumble& operator=(const ControllerRumble&) = delete;

    // Whether a controller can rumble now: SDL's game controller subsystem is initialised and a
    // game controller is connected (the first one found is opened and kept).
    bool connect();
    // Starts pattern (see above) now; buzzes due at once start inside this call.
    void play(const std::vector<float>& pattern);
    // Moves the pattern's clock by seconds, starting and stopping buzzes that fall due.
    void advance(float seconds);
    // Whether a pattern still has buzzes to start or one running.
    bool playing() const { return _next < _edges.size(); }

private:
    // A point in the pattern where the motors switch on (for length) or off.
    struct Edge {
        float at = 0;
        bool on = false;
        float length = 0;
    };

    SDL_GameController* controller() const;
    void fire(const Edge& edge);

    // The opened controller, addressed by instance id: SDL frees the object when the
    // subsystem goes down, and the id then simply finds nothing.
    SDL_JoystickID _instance = -1;
    std::vector<Edge> _edges;
    size_t _next = 0;
    float _clock = 0;
};
