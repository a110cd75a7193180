// Selectable: the base of the controls (Button, Toggle, Slider): whether it is interactable (its
// own flag and every CanvasGroup above), and its look in the normal, pressed and disabled states,
// shown on a target graphic by a colour tint or a sprite swap, plus an optional push-in scale
// while pressed. A non-interactable control still takes the taps that hit it (so nothing behind
// it gets them) and does nothing with them.
#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/ui/PointerHandlers.h"

namespace engine {

class Graphic;
struct Sprite;

class Selectable : public Component, public PointerPressHandler {
public:
    enum class Transition { None, ColorTint, SpriteSwap };

    Selectable() = default;
    Selectable(const Selectable& other);

    bool interactable() const { return _interactable; }
    void setInteractable(bool interactable);
    // Interactable itself and allowed by every canvas group above.
    bool isInteractable() const;

    Transition transition = Transition::ColorTint;
    // The graphic that shows the state; the node's own graphic when not set.
    Handle<Graphic> targetGraphic;
    glm::vec4 normalColor{1.0f};
    glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    glm::vec4 disabledColor{0.6f, 0.6f, 0.6f, 0.75f};
    std::shared_ptr<const Sprite> pressedSprite;
    std::shared_ptr<const Sprite> disabledSprite;
    // The node's scale while pressed, relative to its scale at the press (1: no push-in).
    float pressedScale = 1.0f;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onCloned(const CloneMap& map) override;
    void onPointerDown(const PointerEventData& e) override;
    void onPointerUp(const PointerEventData& e) override;

    // Whether the pointer holds it down now.
    bool pressed() const { return _pressed; }
    // Shows the current state on the target graphic; the UI layout pass calls it every frame
    // with what the canvas groups above allow.
    void refreshState(bool groupsAllow);

private:
    enum class State { Unset, Normal, Pressed, Disabled };
    Graphic* graphic() const;
    void apply();

    bool _interactable = true;
    bool _groupsAllow = true;
    bool _pressed = false;
    State _shown = State::Unset;
    std::shared_ptr<const Sprite> _normalSprite;
    bool _normalSpriteKnown = false;
    glm::vec3 _scaleAtPress{1.0f};
    bool _scaled = false;
};

} // namespace engine
