// Button: a control that fires onClick when tapped while interactable.
#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Button : public Selectable {
public:
    UiEvent<> onClick;

    void onPointerClick(const PointerEventData& e) override;
    // Fires onClick as a tap would (interactable or not: for drivers and tests that press a
    // control by name).
    void press();
};

} // namespace engine
