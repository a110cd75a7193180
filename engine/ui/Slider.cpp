/*
 * Keeps a number within a range, shows it through anchors and takes it from the pointer. Presses
 * and drags go through setFromPointer(), which turns the screen point into a fraction, then
 * setNormalizedValue() and setValue(), which limits the value, redraws and notifies.
 * updateVisuals() goes the opposite way, from value to fraction to anchors, so both must treat
 * direction alike.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Node.h"
#include "engine/ui/RectTransform.h"

namespace engine {

Slider::Slider(const Slider& other)
    : Selectable(other), DragHandler(other), minValue(other.minValue), maxValue(other.maxValue),
      wholeNumbers(other.wholeNumbers), direction(other.direction), fillRect(other.fillRect), handleRect(other.handleRect),
      onValueChanged(other.onValueChanged), _value(other._value) {}

void Slider::awake() {
    Selectable::awake();
    updateVisuals();
}

void Slider::onCloned(const CloneMap& map) {
    Selectable::onCloned(map);
    fillRect = map.remap(fillRect.get());
    handleRect = map.remap(handleRect.get());
}

float Slider::normalizedValue() const {
    if (maxValue == minValue) return 0.0f;
    return std::clamp((_value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::setNormalizedValue(float fraction) { setValue(minValue + (maxValue - minValue) * fraction); }

void Slider::setValue(float value, bool notify) {
    // minValue may be above maxValue, but std::clamp needs ordered bounds. From 10 down to 0, a
    // fraction of 0.75 gives 2.5, and normalizedValue() gives 0.75 back.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    // std::clamp would let NaN through, and NaN never equals itself, so it would count as a change
    // each time it is set.
    if (std::isnan(value)) value = lo;
    value = std::clamp(value, lo, hi);
    if (wholeNumbers) value = std::round(value);
    const bool changed = value != _value;
    _value = value;
    // Runs before the event so that listeners find the fill and handle already moved. It also runs
    // without a change, which picks up a new range or direction.
    updateVisuals();
    if (changed && notify) onValueChanged.invoke(this, value);
}

void Slider::updateVisuals() {
    const float n = normalizedValue();
    const bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
    const bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    const int axis = horizontal ? 0 : 1;
    if (RectTransform* fill = fillRect.get()) {
        // For n = 0.3 the fill spans 0 to 0.3 along the axis, or 0.7 to 1 when reversed; the other
        // axis stays fully stretched.
        glm::vec2 lo(0.0f), hi(1.0f);
        if (reversed)
            lo[axis] = 1.0f - n;
        else
            hi[axis] = n;
        fill->setAnchors(lo, hi);
    }
    if (RectTransform* handle = handleRect.get()) {
        glm::vec2 lo(0.0f), hi(1.0f);
        lo[axis] = hi[axis] = reversed ? 1.0f - n : n;
        handle->setAnchors(lo, hi);
    }
}

void Slider::setFromPointer(const glm::vec2& screen) {
    if (!isInteractable()) return;
    // The slide area is the parent of the fill (or of the handle), else the slider itself.
    RectTransform* area = nullptr;
    if (RectTransform* fill = fillRect.get()) area = fill->parentRect();
    if (!area)
        if (RectTransform* handle = handleRect.get()) area = handle->parentRect();
    if (!area) area = getComponent<RectTransform>();
    if (!area) return;
    const Rect r = area->rect();
    const glm::vec2 local = area->worldToLocal(screen);
    const bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
    const int axis = horizontal ? 0 : 1;
    if (r.size[axis] <= 0) return;
    // With an area that starts at -100 and is 200 long, a pointer at 50 gives 0.75, or 0.25 once
    // reversed.
    float n = std::clamp((local[axis] - r.min[axis]) / r.size[axis], 0.0f, 1.0f);
    if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) n = 1.0f - n;
    setNormalizedValue(n);
}

void Slider::onPointerDown(const PointerEventData& e) {
    Selectable::onPointerDown(e);
    setFromPointer(e.position);
}

void Slider::onDrag(const PointerEventData& e) { setFromPointer(e.position); }

} // namespace engine
