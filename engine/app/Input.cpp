/*
 * Turns SDL events and injected input into one per-frame record of pointers and keys. Both sources
 * end in addPointer and addKey, the only places that add to that record, so a query cannot tell
 * them apart. handleEvent applies an event at once, while injected entries wait in a queue until
 * beginFrame replays them. endFrame then empties the lists of what happened in the frame but
 * leaves the held pointers, the held keys and the last position for the next one.
 */
#include "engine/app/Input.h"

#include <SDL.h>

#include <algorithm>
#include <memory>

#include "engine/app/Engine.h"
#include "engine/app/Screen.h"
#include "engine/app/Window.h"

namespace engine {
namespace {

// A mouse position in window points (top-left origin) to pixels with a bottom-left origin, at the
// centre of the pixel it is on.
glm::vec2 mouseToPixels(int x, int y) {
    // Stays 1 without a running engine, a window or a usable window size, so points then count as
    // pixels.
    glm::vec2 scale(1.0f);
    int windowW = 0, windowH = 0;
    if (Engine* engine = Engine::current())
        if (Window* window = engine->window()) {
            SDL_GetWindowSize(window->sdlWindow(), &windowW, &windowH);
            if (windowW > 0 && windowH > 0)
                scale = glm::vec2(static_cast<float>(window->width()) / static_cast<float>(windowW),
                                  static_cast<float>(window->height()) / static_cast<float>(windowH));
        }
    const float height = static_cast<float>(Screen::height());
    // The half moves to the pixel's centre before scaling, then y is flipped. At scale 2 in a
    // picture 1920 high, y = 0 gives 1920 - 0.5 * 2 = 1919, the middle of the two top rows.
    return {(static_cast<float>(x) + 0.5f) * scale.x, height - (static_cast<float>(y) + 0.5f) * scale.y};
}

// Fractions of the window need no point-to-pixel scale, only the flip: y = 0.25 in a picture 1920
// high gives 0.75 * 1920 = 1440.
glm::vec2 fingerToPixels(float x, float y) {
    const glm::vec2 size(Screen::size());
    return {x * size.x, (1.0f - y) * size.y};
}

} // namespace

Input* Input::install(Engine& engine) {
    Input* input = engine.addSystem(std::make_unique<Input>());
    // The listener holds a plain pointer to a system handed over to the engine, so it must not be
    // called once that system is destroyed.
    engine.addEventListener([input](const SDL_Event& event) { input->handleEvent(event); });
    return input;
}

Input* Input::current() {
    Engine* engine = Engine::current();
    return engine ? engine->system<Input>() : nullptr;
}

// Looks at the frame's events, not at _held: a tap that starts and ends within one frame is no
// longer held, yet still answers true here and in pointerUp.
bool Input::pointerDown() const {
    return std::any_of(_events.begin(), _events.end(), [](const PointerEvent& e) { return e.phase == PointerPhase::Down; });
}

bool Input::pointerUp() const {
    return std::any_of(_events.begin(), _events.end(), [](const PointerEvent& e) { return e.phase == PointerPhase::Up; });
}

void Input::injectTap(float x, float y) {
    injectPointer(PointerPhase::Down, {x, y});
    injectPointer(PointerPhase::Up, {x, y});
}

void Input::injectPointer(PointerPhase phase, const glm::vec2& position, int64_t pointer) {
    _injected.push_back({false, {phase, pointer, position}, 0, false});
}

void Input::injectKey(int key, bool down) { _injected.push_back({true, {}, key, down}); }

void Input::addPointer(const PointerEvent& event) {
    _events.push_back(event);
    _position = event.position;
    // A Move changes only the position, so a mouse hovering with no button down is not held.
    if (event.phase == PointerPhase::Down) _held.insert(event.pointer);
    if (event.phase == PointerPhase::Up) _held.erase(event.pointer);
}

void Input::addKey(int key, bool down, bool repeat) {
    if (down) {
        // A repeat is no new press, but it still marks the key as held below, which covers a key
        // whose first press never arrived here.
        if (!repeat) _pressed.insert(key);
        _keysHeld.insert(key);
    } else {
        _released.insert(key);
        _keysHeld.erase(key);
    }
}

Input::~Input() {
    for (void* c : _controllers) SDL_GameControllerClose(static_cast<SDL_GameController*>(c));
}

int Input::keyForControllerButton(int button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return SDLK_SPACE;
    case SDL_CONTROLLER_BUTTON_B: return SDLK_AC_BACK;
    case SDL_CONTROLLER_BUTTON_START: return SDLK_PAUSE;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return SDLK_UP;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return SDLK_DOWN;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return SDLK_LEFT;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return SDLK_RIGHT;
    default: return 0;
    }
}

void Input::handleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
        // In this event "which" is a device index, the number SDL_GameControllerOpen takes; in the
        // removal event it is an instance id, hence the different lookup there.
        if (SDL_GameController* c = SDL_GameControllerOpen(event.cdevice.which)) _controllers.push_back(c);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        for (auto it = _controllers.begin(); it != _controllers.end(); ++it) {
            auto* c = static_cast<SDL_GameController*>(*it);
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == event.cdevice.which) {
                SDL_GameControllerClose(c);
                // The erase invalidates the iterator, so the loop has to end here.
                _controllers.erase(it);
                break;
            }
        }
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (const int key = keyForControllerButton(event.cbutton.button))
            addKey(key, event.type == SDL_CONTROLLERBUTTONDOWN, false);
        break;
    case SDL_CONTROLLERAXISMOTION: {
        const int axis = event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX   ? 0
                         : event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY ? 1
                                                                         : -1;
        if (axis < 0) break;
        const int value = event.caxis.value;
        // y grows downwards on a stick.
        const int wanted = value > STICK_PRESS    ? (axis == 0 ? SDLK_RIGHT : SDLK_DOWN)
                           : value < -STICK_PRESS ? (axis == 0 ? SDLK_LEFT : SDLK_UP)
                                                  : 0;
        // Between the two thresholds nothing changes, so a stick trembling near one of them does
        // not press again and again. Pushed right to 17000 it presses, at 12000 it still holds, at
        // 8000 it lets go.
        int& held = _stickKey[axis];
        if (wanted != 0 && wanted != held) {
            // A stick thrown straight from one side to the other skips the release zone, so the
            // old arrow is let go first; otherwise both directions would be held.
            if (held) addKey(held, false, false);
            held = wanted;
            addKey(held, true, false);
        } else if (held && value > -STICK_RELEASE && value < STICK_RELEASE) {
            addKey(held, false, false);
            held = 0;
        }
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // SDL mirrors touches as mouse events; the finger events already count them.
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
        addPointer({event.type == SDL_MOUSEBUTTONDOWN ? PointerPhase::Down : PointerPhase::Up, MOUSE_POINTER,
                    mouseToPixels(event.button.x, event.button.y)});
        break;
    case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID) break;
        addPointer({PointerPhase::Move, MOUSE_POINTER, mouseToPixels(event.motion.x, event.motion.y)});
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
        // And mouse events mirrored as touches are counted as mouse events already.
        if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
        const PointerPhase phase = event.type == SDL_FINGERDOWN ? PointerPhase::Down
                                   : event.type == SDL_FINGERUP ? PointerPhase::Up
                                                                : PointerPhase::Move;
        // The finger id keeps several touches apart in _held, so lifting one finger leaves the
        // others down.
        addPointer({phase, static_cast<int64_t>(event.tfinger.fingerId), fingerToPixels(event.tfinger.x, event.tfinger.y)});
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: addKey(event.key.keysym.sym, event.type == SDL_KEYDOWN, event.key.repeat != 0); break;
    default: break;
    }
}

void Input::beginFrame() {
    // After this frame's SDL events (step 1 polls them before the systems' beginFrame).
    std::vector<Injected> injected = std::move(_injected);
    // A moved-from vector is only promised to be valid, not empty, so without this old entries
    // could be replayed next frame.
    _injected.clear();
    for (const Injected& i : injected) {
        if (i.isKey)
            addKey(i.key, i.down, false);
        else
            addPointer(i.pointer);
    }
}

// The clearing belongs here and not in beginFrame, because by then the new frame's SDL events are
// already in these lists and would be lost.
void Input::endFrame() {
    _events.clear();
    _pressed.clear();
    _released.clear();
}

} // namespace engine
