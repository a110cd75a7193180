// Input: the pointer (mouse or touch) and the keyboard, as game code asks about them each frame:
// did a pointer go down or up this frame, where is it, was a key pressed. SDL's events arrive in
// frame step 1 through the engine's event listener; injected input (tests, the scripted driver,
// headless runs that have no events at all) is queued and lands in the next frame's step 1, so it
// looks exactly like real input to the game.
//
// Positions are in pixels of Screen::size(), origin at the BOTTOM-LEFT, y up, the same space as
// Camera::worldToScreenPoint. Mouse positions are scaled from window points to drawable pixels
// (high-DPI screens); touch positions come from SDL's normalised finger coordinates. Touches that
// SDL also reports as mouse events (and mouse events it reports as touches) are counted once.
//
// A game controller plays through the keys it stands for: A is Space (the aiming tap, and
// activating the focused control on menus), B the back key (SDLK_AC_BACK), Start the Pause key,
// the d-pad and the left stick (pushed past half way) the arrow keys. Controllers are opened as
// SDL reports them (at start and when plugged in).
//
// "This frame" means from step 1 of a frame to the end of that frame: the per-frame lists are
// cleared in step 5.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include <glm/glm.hpp>

#include "engine/app/EngineSystem.h"

union SDL_Event;

namespace engine {

class Engine;

enum class PointerPhase { Down, Move, Up };

struct PointerEvent {
    PointerPhase phase = PointerPhase::Down;
    // MOUSE_POINTER for the mouse; otherwise the SDL finger id.
    int64_t pointer = 0;
    glm::vec2 position{0.0f}; // pixels, bottom-left origin
};

class Input : public EngineSystem {
public:
    static constexpr int64_t MOUSE_POINTER = -1;

    // Adds the input system to the engine and listens to its SDL events. Returns it.
    static Input* install(Engine& engine);
    // The input of the running engine, or nullptr when it has none.
    static Input* current();

    // --- pointer -----------------------------------------------------------------------
    // Some pointer went down (up) this frame.
    bool pointerDown() const;
    bool pointerUp() const;
    // Some pointer is down now.
    bool pointerHeld() const { return !_held.empty(); }
    // Where the last pointer event of any kind was (pixels, bottom-left origin).
    glm::vec2 pointerPosition() const { return _position; }
    // This frame's pointer events, in the order they happened.
    const std::vector<PointerEvent>& pointerEvents() const { return _events; }

    // --- keyboard (SDL key codes, SDLK_*) --------------------------------------------------
    // Pressed this frame (key repeats do not count).
    bool keyPressed(int key) const { return _pressed.count(key) > 0; }
    bool keyReleased(int key) const { return _released.count(key) > 0; }
    bool keyHeld(int key) const { return _keysHeld.count(key) > 0; }

    // --- injection ---------------------------------------------------------------------
    // A tap at (x, y) (pixels, bottom-left origin): down and up in the next frame.
    void injectTap(float x, float y);
    void injectPointer(PointerPhase phase, const glm::vec2& position, int64_t pointer = MOUSE_POINTER);
    void injectKey(int key, bool down);

    // The key a controller button stands for (SDLK_*), 0 for none.
    static int keyForControllerButton(int button);
    // Stick positions past this (of 32767) press the arrow key; back under STICK_RELEASE lets go.
    static constexpr int STICK_PRESS = 16384;
    static constexpr int STICK_RELEASE = 8192;

    ~Input() override;

    // Feeds one SDL event (what the engine's listener does). Public so that tests can feed
    // real SDL events without a window.
    void handleEvent(const SDL_Event& event);

    void beginFrame() override;
    void endFrame() override;

private:
    struct Injected {
        bool isKey = false;
        PointerEvent pointer;
        int key = 0;
        bool down = false;
    };

    void addPointer(const PointerEvent& event);
    void addKey(int key, bool down, bool repeat);

    std::vector<PointerEvent> _events;
    std::set<int64_t> _held;
    glm::vec2 _position{0.0f};
    std::set<int> _pressed, _released, _keysHeld;
    std::vector<Injected> _injected;
    // The arrow key each stick axis holds down now (0: none), x then y.
    int _stickKey[2] = {0, 0};
    // Controllers this input opened (SDL_GameController*), closed with it.
    std::vector<void*> _controllers;
};

} // namespace engine
