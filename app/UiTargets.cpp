/*
 * Finds controls by walking the live UI on each call and keeps no state of its own between calls.
 * A caller takes a root from screenRoot, passes it to buttonFor, and can hand the resulting node
 * to whyNotTappable and then tap. Null passes through the first three, ending as the text "no such
 * control", but tap takes a reference and so needs a real node.
 */
#include "app/UiTargets.h"

#include "engine/app/Input.h"
#include "engine/scene/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"

namespace ui_targets {

engine::Node* screenRoot(const std::string& name) {
    MrUi* ui = MrUi::PeekInstance();
    if (!ui) return nullptr;
    // No uiState check here: a cached screen matches in whatever state it is, and whyNotTappable
    // reports that state later.
    for (const auto& [type, list] : ui->cachedUiProxyMap)
        for (const auto& h : list)
            if (BaseUiProxy* p = h.get())
                if (BaseUi* view = p->baseUi.get())
                    if (view->node()->name() == name) return view->node();
    return nullptr;
}

engine::Node* buttonFor(engine::Node* root, const std::string& handler) {
    if (!root) return nullptr;
    for (engine::Button* b : root->getComponentsInChildren<engine::Button>())
        for (const engine::UiCall& call : b->onClick.calls)
            if (call.handler == handler && b->node()->activeInHierarchy()) return b->node();
    return nullptr;
}

glm::vec2 centreOf(const engine::Node& node) {
    const engine::RectTransform* rect = node.getComponent<engine::RectTransform>();
    if (!rect) return glm::vec2(node.position());
    glm::vec3 c[4];
    rect->worldCorners(c);
    // The midpoint of a diagonal also holds for a rotated rectangle: (100, 40) and (300, 80) give
    // (200, 60).
    return glm::vec2(c[0] + c[2]) * 0.5f;
}

std::string whyNotTappable(engine::Node* control) {
    if (!control) return "no such control";
    if (!control->activeInHierarchy()) return "the control is hidden";
    BaseUiProxy* proxy = control->getComponentInParent<BaseUiProxy>();
    // A control with no proxy above it skips this test.
    if (proxy && proxy->uiState() != UiState::Resume) return std::string("its screen is ") + stateName(proxy->uiState());
    if (MrUi* ui = MrUi::PeekInstance(); ui && ui->maskCounnter() > 0) return "a screen is in transition";
    if (const engine::Selectable* s = control->getComponent<engine::Selectable>(); s && !s->interactable())
        return "the control is not interactable";
    engine::UiSystem* uiSystem = engine::UiSystem::current();
    // Casts at the same point tap uses, so both agree on the target.
    const engine::Graphic* hit = uiSystem ? uiSystem->events().raycast(centreOf(*control)) : nullptr;
    if (!hit) return "nothing there takes taps";
    // A hit on a descendant counts as the control, such as a label drawn over its button.
    if (hit->node() != control && !hit->node()->isChildOf(control)) return "covered by " + hit->node()->path();
    return {};
}

void tap(const engine::Node& control) {
    const glm::vec2 at = centreOf(control);
    // Without a current Input the tap is silently dropped.
    if (engine::Input* input = engine::Input::current()) input->injectTap(at.x, at.y);
}

const char* stateName(UiState s) {
    switch (s) {
    case UiState::Default: return "Default";
    case UiState::ResumeStart: return "ResumeStart";
    case UiState::Resume: return "Resume";
    case UiState::PauseStart: return "PauseStart";
    case UiState::Pause: return "Pause";
    }
    return "?";
}

const char* layerName(UiLayer l) {
    switch (l) {
    case UiLayer::Normal: return "Normal";
    case UiLayer::NormalAlert: return "NormalAlert";
    case UiLayer::System: return "System";
    case UiLayer::SystemAlert: return "SystemAlert";
    default: return "?";
    }
}

} // namespace ui_targets
