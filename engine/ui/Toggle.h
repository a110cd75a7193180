// Toggle: an on/off control. A tap while interactable flips isOn and fires onValueChanged with
// the new state; its graphic (a checkmark) is drawn exactly while it is on.
#pragma once

#include "engine/scene/Handle.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Graphic;

class Toggle : public Selectable {
public:
    Toggle() = default;
    Toggle(const Toggle& other);

    bool isOn() const { return _isOn; }
    // Sets the state; fires onValueChanged when it changed (and notify is true).
    void setIsOn(bool on, bool notify = true);
    // The template's way in: the state, without firing anything.
    void setIsOnWithoutNotify(bool on) { setIsOn(on, false); }

    // Drawn while on.
    Handle<Graphic> graphic;
    UiEvent<bool> onValueChanged;

    void awake() override;
    void onCloned(const CloneMap& map) override;
    void onPointerClick(const PointerEventData& e) override;

private:
    void show();
    bool _isOn = true;
};

} // namespace engine
