/*
 * Keeps a hint panel beside the moving crosshair while the hint is due and the aiming display is
 * busy. The due flag is read from the save in awake and on each level restart, and cleared by a
 * launch or a miss. Every frame lateUpdate combines it with the display's status, switches the
 * panel and, while it shows, places it.
 */
#include "screens/AimHint.h"

#include "core/GameEvent.h"
#include "core/MrEvent.h"
#include "data/MrData.h"
#include "engine/scene/Node.h"
#include "screens/UiGameRun.h"
#include "ui/UiGameExtension.h"

bool AimHint::isShown() const {
    const UiGameRun* view = run.get();
    // True only when the display exists, which lateUpdate relies on when it uses run without a
    // check of its own.
    return _due && view && view->status() != AnchorStatus::Default;
}

void AimHint::refreshDue() {
    MrData* data = MrData::PeekInstance();
    // Without loaded data the hint counts as not due, and stays so until the next restart event
    // reads it again.
    _due = data && data->isDataLoaded && data->isGuideAnchor();
}

void AimHint::launched() {
    _due = false;
    if (MrData* data = MrData::PeekInstance()) data->setGuideAnchorDone();
    if (engine::RectTransform* panel = objPanel.get()) panel->node()->setActive(false);
}

void AimHint::awake() {
    refreshDue();
    MrEvent* bus = MrEvent::GetInstance();
    bus->on(GameEvent::LEVEL_RESTART, this, &AimHint::refreshDue);
    bus->on(GameEvent::HAMMER_STSRT, this, &AimHint::launched);
    bus->on(GameEvent::HAMMER_MISS, this, &AimHint::launched);
    _subscribed = true;
    if (engine::RectTransform* panel = objPanel.get()) panel->node()->setActive(false);
}

void AimHint::onDestroy() {
    // The flag pairs each off with an on made in awake, and makes a second call harmless.
    if (!_subscribed) return;
    _subscribed = false;
    if (MrEvent* bus = MrEvent::PeekInstance()) {
        bus->off(GameEvent::LEVEL_RESTART, this, &AimHint::refreshDue);
        bus->off(GameEvent::HAMMER_STSRT, this, &AimHint::launched);
        bus->off(GameEvent::HAMMER_MISS, this, &AimHint::launched);
    }
}

void AimHint::lateUpdate() {
    engine::RectTransform* panel = objPanel.get();
    if (!panel) return;
    const bool shown = isShown();
    if (panel->node()->activeSelf() != shown) panel->node()->setActive(shown);
    if (!shown) return;
    const UiGameRun* view = run.get();
    const engine::Node* target = view->anchorTarget.get();
    if (!target) return;
    // Below the crossing, so on the line that sweeps, and whole on the screen at either edge.
    // The offset is in the template's units, which the canvas scales to the screen.
    const engine::RectTransform* parent = panel->node()->parent()
                                              ? panel->node()->parent()->getComponent<engine::RectTransform>()
                                              : nullptr;
    if (!parent) return;
    const engine::RectTransform* screen = view->node()->getComponent<engine::RectTransform>();
    // The panel is placed in its parent's space, so the crosshair's world position is converted to
    // that first.
    const glm::vec2 at = parent->worldToLocal(glm::vec2(target->position()));
    panel->setAnchoredPosition(at - glm::vec2(0.0f, offsetY));
    // Near the bottom of the screen there is no room below the crossing: above it then.
    glm::vec3 corners[4], bounds[4];
    // The corners are read after the panel has been moved, as the test below needs its new place.
    // With the crossing at y -300 and an offset of 170 the panel goes to -470; if its lower edge
    // is then under the screen's, it goes to -130 instead.
    panel->worldCorners(corners);
    if (screen) screen->worldCorners(bounds);
    if (screen && corners[0].y < bounds[0].y) panel->setAnchoredPosition(at + glm::vec2(0.0f, offsetY));
    UiGameExtension::keepInside(panel, screen);
}
