// UiEventSystem: hands the frame's pointer events (from Input) to the UI. A press goes to the
// topmost graphic under the pointer that is a raycast target (drawing order: later canvases and
// later siblings are on top; masks and groups that do not block raycasts are respected), then up
// from its node to the nearest enabled press handler (a button, a toggle) and, once the pointer
// moves past the drag threshold, to the nearest drag handler (a scroll view, a slider). A tap
// that hits no UI at all passes through: it is listed in passedThrough() for the game's own tap
// handling, as is the rest of that pointer's press.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/app/Input.h"
#include "engine/scene/Handle.h"

namespace engine {

class Component;
class Graphic;

class UiEventSystem {
public:
    // Canvas units the pointer must move before a press becomes a drag.
    float dragThreshold = 24.0f;

    // The topmost raycast-target graphic at a screen point (pixels, bottom-left origin), or nullptr.
    Graphic* raycast(const glm::vec2& screen) const;
    bool isPointerOverUi(const glm::vec2& screen) const { return raycast(screen) != nullptr; }

    // Dispatches pointer events, in order (the UI system passes each frame's).
    void process(const std::vector<PointerEvent>& events);
    // This frame's pointer events that no UI took.
    const std::vector<PointerEvent>& passedThrough() const { return _passed; }
    // Forgets this frame's pass-through list (end of frame).
    void endFrame() { _passed.clear(); }
    // Whether a pointer is held down on the UI now.
    bool pointerOnUi(int64_t pointer) const;

private:
    struct Press {
        bool overUi = false;
        Handle<Component> pressTarget;
        Handle<Component> dragTarget;
        glm::vec2 pressPosition{0.0f};
        glm::vec2 lastPosition{0.0f};
        float scale = 1.0f; // screen pixels per canvas unit where it went down
        bool dragging = false;
    };

    void down(const PointerEvent& e);
    void move(const PointerEvent& e);
    void up(const PointerEvent& e);

    std::map<int64_t, Press> _presses;
    std::vector<PointerEvent> _passed;
};

} // namespace engine
