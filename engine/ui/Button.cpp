/*
 * Turns a click into onClick while interactable; press skips that check.
 */
#include "engine/ui/Button.h"

namespace engine {

void Button::onPointerClick(const PointerEventData&) {
    if (isInteractable()) press();
}

void Button::press() { onClick.invoke(this); }

} // namespace engine
