// UiTargets: finding what a finger would tap on the open screens, for the script driver and the
// autoplay bot: a screen's view by its root's name or its proxy type, a control by the handler
// its template binds, whether a tap at a control would reach it now, and where to tap.
#pragma once

#include <string>

#include <glm/glm.hpp>

#include "ui/BaseUi.h"
#include "ui/BaseUiProxy.h"
#include "ui/MrUi.h"

namespace engine {
class Node;
}

namespace ui_targets {

// The view root of the open screen whose root node has this name ("UiGameStart"), or nullptr.
engine::Node* screenRoot(const std::string& name);

// The view of the first open screen of proxy type P that is shown and active (Resume), as V.
template <class P, class V>
V* shownView() {
    MrUi* ui = MrUi::PeekInstance();
    if (!ui) return nullptr;
    for (P* p : ui->openProxies<P>())
        if (p->uiState() == UiState::Resume && p->baseUi)
            if (V* v = dynamic_cast<V*>(p->baseUi.get())) return v;
    return nullptr;
}

// The first active button under root whose template binds its click to handler, or nullptr.
engine::Node* buttonFor(engine::Node* root, const std::string& handler);

// The screen point of a UI node's centre (pixels, bottom-left origin).
glm::vec2 centreOf(const engine::Node& node);

// Empty when a tap at the control's centre would reach it now; otherwise why not (hidden, its
// screen not shown, a transition running, not interactable, or covered by another node).
std::string whyNotTappable(engine::Node* control);

// Injects a tap at the control's centre (it lands in the next frame, as a real one would).
void tap(const engine::Node& control);

// Names for reports.
const char* stateName(UiState state);
const char* layerName(UiLayer layer);

} // namespace ui_targets
