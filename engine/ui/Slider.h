// Slider: a value between minValue and maxValue shown by a fill rectangle (stretched from the
// start edge to the value) and an optional handle (placed at the value). While interactable, a
// press or a drag sets the value from the pointer's place along the fill's parent (the slide
// area). A non-interactable slider is a bar (the aiming display's hit points).
#pragma once

#include "engine/scene/Handle.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class RectTransform;

class Slider : public Selectable, public DragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Slider() = default;
    Slider(const Slider& other);

    float value() const { return _value; }
    // Clamps (and rounds, with wholeNumbers) the value, moves the fill and the handle, and fires
    // onValueChanged when it changed (and notify is true).
    void setValue(float value, bool notify = true);
    void setValueWithoutNotify(float value) { setValue(value, false); }
    // The value as a fraction from minValue (0) to maxValue (1).
    float normalizedValue() const;
    void setNormalizedValue(float fraction);

    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    Direction direction = Direction::LeftToRight;
    Handle<RectTransform> fillRect;
    Handle<RectTransform> handleRect;
    UiEvent<float> onValueChanged;

    void awake() override;
    void onCloned(const CloneMap& map) override;
    void onPointerDown(const PointerEventData& e) override;
    void onDrag(const PointerEventData& e) override;
    bool dragsAtOnce() const override { return true; }

private:
    void updateVisuals();
    void setFromPointer(const glm::vec2& screen);
    float _value = 0.0f;
};

} // namespace engine
