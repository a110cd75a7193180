/*
 * Turns pointer events into calls on UI handlers, keeping one press record per pointer id from its
 * down to its up. down() raycasts once and fixes the press and drag targets; move() and up() go
 * back to those targets through handles, so a gesture stays with the control it began on even when
 * the pointer leaves it. Events of a press that began off the UI are collected in the pass-through
 * list, which grows until endFrame() clears it.
 */
#include "engine/ui/UiEventSystem.h"

#include "engine/scene/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/UiTraversal.h"

namespace engine {
namespace {

// The nearest enabled component of an interface, from node up to the top.
template <class I>
Component* nearest(Node* node) {
    for (Node* n = node; n; n = n->parent()) {
        // Within a node the first match in component order wins; a disabled one is stepped over,
        // so an ancestor can still take the event.
        for (size_t i = 0; i < n->componentCount(); ++i) {
            Component* c = n->component(i);
            if (!c->isActiveAndEnabled()) continue;
            if (dynamic_cast<I*>(c)) return c;
        }
    }
    return nullptr;
}

// Resolved anew at each use, because a handler may change the scene: a target that is gone or
// disabled by then gets no further calls.
template <class I>
I* as(const Handle<Component>& h) {
    Component* c = h.get();
    return c && c->isActiveAndEnabled() ? dynamic_cast<I*>(c) : nullptr;
}

} // namespace

Graphic* UiEventSystem::raycast(const glm::vec2& screen) const {
    Graphic* hit = nullptr;
    for (Canvas* canvas : Canvas::active()) {
        detail::visitCanvas(*canvas, [&](const detail::UiVisit& v) {
            Graphic* g = v.parts->graphic.get();
            if (!g || !g->enabled() || !g->raycastTarget || !v.blocksRaycasts) return;
            const glm::vec4& clip = v.draw.clip;
            if (screen.x < clip.x || screen.y < clip.y || screen.x > clip.z || screen.y > clip.w) return;
            // There is no early exit: later visits are drawn on top, so the last match has to win.
            if (g->hitTest(v.rect->worldToLocal(screen))) hit = g;
        });
    }
    return hit;
}

bool UiEventSystem::pointerOnUi(int64_t pointer) const {
    auto it = _presses.find(pointer);
    return it != _presses.end() && it->second.overUi;
}

void UiEventSystem::process(const std::vector<PointerEvent>& events) {
    for (const PointerEvent& e : events) {
        switch (e.phase) {
        case PointerPhase::Down: down(e); break;
        case PointerPhase::Move: move(e); break;
        case PointerPhase::Up: up(e); break;
        }
    }
}

void UiEventSystem::down(const PointerEvent& e) {
    Press& p = _presses[e.pointer];
    // A repeated down for the same id starts afresh, without the old targets or drag flag.
    p = Press{};
    p.pressPosition = p.lastPosition = e.position;
    Graphic* hit = raycast(e.position);
    if (!hit) {
        // The record stays in the map with overUi false, which is how this pointer's later moves
        // and its up are recognised and passed on too.
        _passed.push_back(e);
        return;
    }
    p.overUi = true;
    if (const Canvas* canvas = hit->node()->getComponentInParent<Canvas>()) p.scale = canvas->scaleFactor();
    p.pressTarget = nearest<PointerPressHandler>(hit->node());
    p.dragTarget = nearest<DragHandler>(hit->node());
    PointerEventData data{e.pointer, e.position, e.position, {0.0f, 0.0f}, false};
    if (auto* drag = as<DragHandler>(p.dragTarget)) drag->onInitializeDrag(data);
    if (auto* press = as<PointerPressHandler>(p.pressTarget)) press->onPointerDown(data);
}

void UiEventSystem::move(const PointerEvent& e) {
    auto it = _presses.find(e.pointer);
    if (it == _presses.end()) return; // hovering: nothing takes it
    Press& p = it->second;
    if (!p.overUi) {
        _passed.push_back(e);
        return;
    }
    const glm::vec2 delta = e.position - p.lastPosition;
    p.lastPosition = e.position;
    PointerEventData data{e.pointer, e.position, p.pressPosition, delta, p.dragging};
    if (!p.dragging) {
        auto* drag = as<DragHandler>(p.dragTarget);
        // Positions are in pixels and the threshold in canvas units: 24 units at a scale of 1.5
        // make 36 pixels, and a distance of exactly 36 already starts the drag.
        const float threshold = dragThreshold * p.scale;
        if (drag && (drag->dragsAtOnce() || glm::distance(e.position, p.pressPosition) >= threshold)) {
            p.dragging = data.dragging = true;
            // The drag takes the press over: whoever had it lets go, without a click.
            if (p.pressTarget.get() != p.dragTarget.get())
                if (auto* press = as<PointerPressHandler>(p.pressTarget)) {
                    press->onPointerUp(data);
                    // With the target cleared, up() sends neither a second onPointerUp nor a
                    // click. A component that is both press and drag target keeps its press and is
                    // released in up(), where the dragging flag rules out the click.
                    p.pressTarget.reset();
                }
            drag->onBeginDrag(data);
        }
    }
    // The move that crosses the threshold gets here as well, so onBeginDrag is followed at once by
    // an onDrag with the same data.
    if (p.dragging)
        if (auto* drag = as<DragHandler>(p.dragTarget)) drag->onDrag(data);
}

void UiEventSystem::up(const PointerEvent& e) {
    auto it = _presses.find(e.pointer);
    if (it == _presses.end()) {
        _passed.push_back(e);
        return;
    }
    // Copied and erased before any handler runs, so pointerOnUi() is already false for this
    // pointer inside them.
    Press p = it->second;
    _presses.erase(it);
    if (!p.overUi) {
        _passed.push_back(e);
        return;
    }
    PointerEventData data{e.pointer, e.position, p.pressPosition, e.position - p.lastPosition, p.dragging};
    if (auto* press = as<PointerPressHandler>(p.pressTarget)) {
        press->onPointerUp(data);
        // A click when the pointer comes up over the control it went down on.
        if (!p.dragging)
            if (Graphic* hit = raycast(e.position)) {
                // Looked up again because onPointerUp may have removed the target. A hit on a
                // descendant, such as a label inside a button, counts as a hit on the control.
                Component* target = p.pressTarget.get();
                if (target && (hit->node() == target->node() || hit->node()->isChildOf(target->node())))
                    if (auto* again = as<PointerPressHandler>(p.pressTarget)) again->onPointerClick(data);
            }
    }
    if (p.dragging)
        if (auto* drag = as<DragHandler>(p.dragTarget)) drag->onEndDrag(data);
}

} // namespace engine
