// The interfaces through which UI components take pointer input from the UiEventSystem. A
// component implements the ones it needs; the event system looks for them from the node the
// pointer hit up through its ancestors, on enabled components of active nodes only.
#pragma once

#include <cstdint>

#include <glm/vec2.hpp>

namespace engine {

struct PointerEventData {
    int64_t pointer = 0;
    glm::vec2 position{0.0f};      // screen pixels, bottom-left origin (also UI world x, y)
    glm::vec2 pressPosition{0.0f}; // where the pointer went down
    glm::vec2 delta{0.0f};         // since this pointer's previous event
    bool dragging = false;
};

// Takes presses and taps: the nearest one above the hit node receives down, up and, when the
// pointer goes up over it without a drag in between, click.
class PointerPressHandler {
public:
    virtual ~PointerPressHandler() = default;
    virtual void onPointerDown(const PointerEventData&) {}
    // Also when a drag took the press over (then no click follows).
    virtual void onPointerUp(const PointerEventData&) {}
    virtual void onPointerClick(const PointerEventData&) {}
};

// Takes drags: the nearest one above the hit node gets the drag once the pointer has moved past
// the drag threshold (at the first move when dragsAtOnce()); a press handler below it then loses
// the press without a click.
class DragHandler {
public:
    virtual ~DragHandler() = default;
    // At the pointer's press, before any drag (a scroll view stops gliding here).
    virtual void onInitializeDrag(const PointerEventData&) {}
    virtual void onBeginDrag(const PointerEventData&) {}
    virtual void onDrag(const PointerEventData&) {}
    virtual void onEndDrag(const PointerEventData&) {}
    // Whether the drag starts at the first move, without waiting for the threshold (sliders).
    virtual bool dragsAtOnce() const { return false; }
};

} // namespace engine
