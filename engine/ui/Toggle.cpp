/*
 * Keeps an on/off state and mirrors it in whether one graphic is enabled.
 */
#include "engine/scene/Node.h"
#include "engine/ui/Toggle.h"

#include "engine/ui/Graphic.h"

namespace engine {

Toggle::Toggle(const Toggle& other)
    : Selectable(other), graphic(other.graphic), onValueChanged(other.onValueChanged), _isOn(other._isOn) {}

void Toggle::awake() {
    Selectable::awake();
    show();
}

void Toggle::onCloned(const CloneMap& map) {
    Selectable::onCloned(map);
    // The copied handle still names the original's graphic until it is remapped.
    graphic = map.remap(graphic.get());
}

void Toggle::setIsOn(bool on, bool notify) {
    const bool changed = on != _isOn;
    _isOn = on;
    show();
    // Fires last, so listeners find the new state and graphic in place.
    if (changed && notify) onValueChanged.invoke(this, on);
}

void Toggle::onPointerClick(const PointerEventData&) {
    if (isInteractable()) setIsOn(!_isOn);
}

void Toggle::show() {
    if (Graphic* g = graphic.get()) g->setEnabled(_isOn);
}

} // namespace engine
