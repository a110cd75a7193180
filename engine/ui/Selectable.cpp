/*
 * Turns presses, the interactable flag and the canvas groups into one state and paints it on a
 * graphic. Events and setters change the flags and then call apply(), which touches the graphic
 * only when the state differs from the one last shown. Group permission is known in two ways:
 * isInteractable() walks the parents live, while apply() relies on the value refreshState() last
 * stored.
 */
#include "engine/ui/Selectable.h"

#include "engine/scene/Node.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"

namespace engine {

// The press, its saved scale and the shown state keep their defaults, so a copy starts unpressed
// and its first apply() paints afresh.
Selectable::Selectable(const Selectable& other)
    : Component(other), PointerPressHandler(other), transition(other.transition), targetGraphic(other.targetGraphic),
      normalColor(other.normalColor), pressedColor(other.pressedColor), disabledColor(other.disabledColor),
      pressedSprite(other.pressedSprite), disabledSprite(other.disabledSprite), pressedScale(other.pressedScale),
      _interactable(other._interactable), _groupsAllow(other._groupsAllow), _normalSprite(other._normalSprite),
      _normalSpriteKnown(other._normalSpriteKnown) {}

void Selectable::onCloned(const CloneMap& map) { targetGraphic = map.remap(targetGraphic.get()); }

void Selectable::awake() { apply(); }

void Selectable::onEnable() { apply(); }

void Selectable::onDisable() {
    if (_scaled) {
        node()->setLocalScale(_scaleAtPress);
        _scaled = false;
    }
    _pressed = false;
    apply();
}

void Selectable::setInteractable(bool interactable) {
    _interactable = interactable;
    if (!interactable) _pressed = false;
    apply();
}

bool Selectable::isInteractable() const {
    if (!_interactable) return false;
    for (const Node* n = node(); n; n = n->parent())
        for (auto* group : n->getComponents<CanvasGroup>())
            if (group->enabled() && !group->interactable) return false;
    return true;
}

Graphic* Selectable::graphic() const {
    if (Graphic* g = targetGraphic.get()) return g;
    return getComponent<Graphic>();
}

void Selectable::onPointerDown(const PointerEventData&) {
    if (!isInteractable()) return;
    _pressed = true;
    // The _scaled check keeps a second press before the release from saving the already changed
    // scale as the original. With pressedScale 0.9, a scale of (2, 2, 1) becomes (1.8, 1.8, 1).
    if (pressedScale != 1.0f && !_scaled) {
        _scaleAtPress = node()->localScale();
        node()->setLocalScale(_scaleAtPress * glm::vec3(pressedScale, pressedScale, 1.0f));
        _scaled = true;
    }
    apply();
}

// Has no interactable check: a control turned off during the press must still get its scale back.
void Selectable::onPointerUp(const PointerEventData&) {
    _pressed = false;
    if (_scaled) {
        node()->setLocalScale(_scaleAtPress);
        _scaled = false;
    }
    apply();
}

void Selectable::refreshState(bool groupsAllow) {
    if (groupsAllow == _groupsAllow && _shown != State::Unset) return;
    _groupsAllow = groupsAllow;
    apply();
}

void Selectable::apply() {
    if (!node()) return;
    const bool usable = _interactable && _groupsAllow;
    const State state = !usable ? State::Disabled : _pressed ? State::Pressed : State::Normal;
    if (state == _shown) return;
    _shown = state;
    Graphic* g = graphic();
    if (!g) return;
    switch (transition) {
    case Transition::None: break;
    case Transition::ColorTint:
        g->setTint(state == State::Disabled ? disabledColor : state == State::Pressed ? pressedColor : normalColor);
        break;
    case Transition::SpriteSwap:
        if (auto* image = dynamic_cast<Image*>(g)) {
            // The sprite found at the first swap is kept as the normal one, since later the image
            // may hold a swapped one. A state without a sprite of its own falls back to it.
            if (!_normalSpriteKnown) {
                _normalSprite = image->sprite();
                _normalSpriteKnown = true;
            }
            const auto& swap = state == State::Disabled ? disabledSprite : state == State::Pressed ? pressedSprite : nullptr;
            image->setSprite(swap ? swap : _normalSprite);
        }
        break;
    }
}

} // namespace engine
