/*
 * Fades its node's canvas group out while a popup is open and back in afterwards. Each update asks
 * popupOpen afresh and moves alpha one step towards 0 or 1, so a popup closed halfway through a
 * fade reverses it from the current value.
 */
#include "screens/HiddenUnderPopups.h"

#include <algorithm>

#include "engine/scene/Node.h"
#include "engine/time/Time.h"
#include "ui/BaseUiProxy.h"
#include "ui/MrUi.h"
#include "ui/proxies/UiGameRunProxy.h"
#include "ui/proxies/UiGameStartProxy.h"

bool HiddenUnderPopups::popupOpen() {
    MrUi* ui = MrUi::PeekInstance();
    engine::Node* normal = ui ? ui->objNormalRoot.get() : nullptr;
    if (!normal) return false;
    // The start screen and the aiming display are the level's own overlays, not popups.
    for (size_t i = 0; i < normal->childCount(); ++i) {
        const engine::Node* child = normal->child(i);
        if (!child || !child->activeSelf()) continue;
        const BaseUiProxy* proxy = child->getComponent<BaseUiProxy>();
        // Children without a proxy are passed over too, so only an active proxy of another kind
        // counts.
        if (!proxy || dynamic_cast<const UiGameStartProxy*>(proxy) || dynamic_cast<const UiGameRunProxy*>(proxy)) continue;
        return true;
    }
    return false;
}

void HiddenUnderPopups::awake() {
    engine::CanvasGroup* group = node()->getComponent<engine::CanvasGroup>();
    if (!group) group = node()->addComponent<engine::CanvasGroup>();
    _group = group;
}

void HiddenUnderPopups::update() {
    engine::CanvasGroup* group = _group.get();
    if (!group) return;
    const float target = popupOpen() ? 0.0f : 1.0f;
    // With fadeSeconds 0.2 and a frame of 0.05 the step is 0.25, four frames for a full fade. Zero
    // or less switches in one frame and avoids the division.
    const float step = fadeSeconds > 0.0f ? engine::Time::deltaTime() / fadeSeconds : 1.0f;
    group->alpha = target > group->alpha ? std::min(target, group->alpha + step) : std::max(target, group->alpha - step);
}
