/*
 * Gives the menus a keyboard focus: arrow keys move it between the buttons that can be tapped,
 * Enter or Space taps the focused one, and a frame of four bars shows where it is. On each update
 * the keys lead to move or activate, which gather the controls afresh, so no list outlives the
 * frame. The state they share is _focused, which lateUpdate reads to lay the mark over the
 * control. install needs an existing MrUi, since both the mark and the component hang under its
 * node.
 */
#include "app/MenuFocus.h"

#include <SDL.h>

#include <limits>

#include "app/UiTargets.h"
#include "engine/app/Input.h"
#include "engine/scene/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "screens/UiGameRun.h"
#include "ui/MrUi.h"
#include "ui/proxies/UiGameRunProxy.h"

namespace {

// One side of the mark: a bar along an edge of the mark's rectangle, just outside it.
void addBar(engine::Node* mark, const char* name, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot,
            glm::vec2 size) {
    engine::Node* bar = mark->createChild(name);
    auto* rect = bar->addComponent<engine::RectTransform>();
    rect->setAnchors(anchorMin, anchorMax);
    rect->setPivot(pivot);
    rect->setAnchoredPosition({0.0f, 0.0f});
    rect->setSizeDelta(size);
    auto* image = bar->addComponent<engine::Image>();
    image->setColor(MenuFocus::MARK_COLOR);
    // The bars lie over the UI around the control, so they must not catch pointer hits.
    image->raycastTarget = false;
}

// Whether the aiming display is shown with nothing over its centre: Space is its tap then (it
// asks the same of its own play area before it takes the key).
bool aimingTakesSpace() {
    UiGameRun* run = ui_targets::shownView<UiGameRunProxy, UiGameRun>();
    return run && run->takesTapsAtCentre();
}

} // namespace

MenuFocus* MenuFocus::install() {
    MrUi* ui = MrUi::PeekInstance();
    if (!ui) return nullptr;
    engine::Node* mark = ui->node()->createChild("FocusMark");
    auto* rect = mark->addComponent<engine::RectTransform>();
    // With anchors and pivot at the lower left corner, the anchored position is an offset from the
    // parent's corner and the size delta is the whole size; lateUpdate relies on both.
    rect->setAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
    rect->setPivot({0.0f, 0.0f});
    const float w = MARK_WIDTH;
    // The side bars are 2 * w taller than the mark so that they fill the corners: around a 100 by
    // 40 mark, a w of 4 would give sides of 4 by 48 and a top and bottom of 100 by 4.
    addBar(mark, "left", {0, 0}, {0, 1}, {1, 0.5f}, {w, 2 * w});
    addBar(mark, "right", {1, 0}, {1, 1}, {0, 0.5f}, {w, 2 * w});
    addBar(mark, "bottom", {0, 0}, {1, 0}, {0.5f, 1}, {0, w});
    addBar(mark, "top", {0, 1}, {1, 1}, {0.5f, 0}, {0, w});
    mark->setActive(false);
    // Not on the mark, which is hidden while nothing is focused and would then get no updates.
    MenuFocus* focus = ui->node()->createChild("MenuFocus")->addComponent<MenuFocus>();
    focus->_mark = mark;
    return focus;
}

std::vector<engine::Node*> MenuFocus::reachableControls() {
    std::vector<engine::Node*> out;
    MrUi* ui = MrUi::PeekInstance();
    if (!ui) return out;
    for (const auto& [type, list] : ui->cachedUiProxyMap)
        for (const auto& h : list) {
            BaseUiProxy* proxy = h.get();
            if (!proxy || proxy->uiState() != UiState::Resume || !proxy->baseUi) continue;
            for (engine::Button* b : proxy->baseUi->node()->getComponentsInChildren<engine::Button>())
                if (ui_targets::whyNotTappable(b->node()).empty()) out.push_back(b->node());
        }
    return out;
}

// Returns an index into points, or -1 when none qualifies; direction must have unit length for the
// pixel limits to hold. Sideways distance costs double: going up from (0, 0), (0, 100) scores 100
// and beats (30, 60) with 60 + 2 * 30 = 120, while (50, 20) is outside the cone. On a tie the
// earlier point stays.
int MenuFocus::nearestInDirection(const std::vector<glm::vec2>& points, glm::vec2 from, glm::vec2 direction) {
    int best = -1;
    float bestScore = std::numeric_limits<float>::max();
    const glm::vec2 across(-direction.y, direction.x);
    for (size_t i = 0; i < points.size(); ++i) {
        const glm::vec2 d = points[i] - from;
        const float along = glm::dot(d, direction);
        // Ahead by at least a pixel: a control beside the focused one is not "below" it.
        if (along < 1.0f) continue;
        // Within a cone of about 63 degrees either side: far off to the side is not "that way".
        const float side = std::abs(glm::dot(d, across));
        if (side > 2.0f * along) continue;
        const float score = along + 2.0f * side;
        if (score < bestScore) {
            bestScore = score;
            best = static_cast<int>(i);
        }
    }
    return best;
}

engine::Node* MenuFocus::focused() const { return _focused.get(); }

void MenuFocus::update() {
    engine::Input* input = engine::Input::current();
    if (!input) return;
    if (input->pointerDown()) _focused = {};
    // Checked before the keys, so activate cannot tap a control that has since been covered or
    // closed; an arrow in this same frame starts again from the top control.
    if (engine::Node* f = _focused.get(); f && !ui_targets::whyNotTappable(f).empty()) _focused = {};

    const bool alt = input->keyHeld(SDLK_LALT) || input->keyHeld(SDLK_RALT);
    if (input->keyPressed(SDLK_UP)) move({0, 1});
    if (input->keyPressed(SDLK_DOWN)) move({0, -1});
    if (input->keyPressed(SDLK_LEFT)) move({-1, 0});
    if (input->keyPressed(SDLK_RIGHT)) move({1, 0});
    const bool enter = !alt && (input->keyPressed(SDLK_RETURN) || input->keyPressed(SDLK_KP_ENTER));
    const bool space = input->keyPressed(SDLK_SPACE) && !aimingTakesSpace();
    // Runs after the arrows, so an arrow and Enter in one frame tap the newly focused control.
    if (enter || space) activate();
}

void MenuFocus::move(glm::vec2 direction) {
    const std::vector<engine::Node*> controls = reachableControls();
    if (controls.empty()) return;
    engine::Node* current = _focused.get();
    if (!current) {
        // The first press shows where the focus is: the top control (the left one of a row).
        engine::Node* top = controls.front();
        for (engine::Node* c : controls) {
            const glm::vec2 p = ui_targets::centreOf(*c), t = ui_targets::centreOf(*top);
            if (p.y > t.y + 1.0f || (std::abs(p.y - t.y) <= 1.0f && p.x < t.x)) top = c;
        }
        _focused = top;
        return;
    }
    std::vector<glm::vec2> points;
    for (engine::Node* c : controls) points.push_back(ui_targets::centreOf(*c));
    // The focused control is among the points too, but lies 0 pixels ahead of itself and is passed
    // over. With nothing that way the focus stays; it does not wrap round.
    const int next = nearestInDirection(points, ui_targets::centreOf(*current), direction);
    if (next >= 0) _focused = controls[static_cast<size_t>(next)];
}

void MenuFocus::activate() {
    if (engine::Node* f = _focused.get()) {
        ui_targets::tap(*f);
        return;
    }
    const std::vector<engine::Node*> controls = reachableControls();
    // Without a focus, a lone control is tapped at once. Among several, move only focuses the top
    // one, whatever the direction given, and the next press taps it.
    if (controls.size() == 1)
        ui_targets::tap(*controls.front());
    else if (!controls.empty())
        move({0, 1});
}

void MenuFocus::lateUpdate() {
    engine::Node* mark = _mark.get();
    if (!mark) return;
    engine::Node* f = _focused.get();
    const engine::RectTransform* target = f ? f->getComponent<engine::RectTransform>() : nullptr;
    const engine::RectTransform* parent = mark->parent() ? mark->parent()->getComponent<engine::RectTransform>() : nullptr;
    if (!target || !parent || aimingTakesSpace()) {
        if (mark->activeSelf()) mark->setActive(false);
        return;
    }
    glm::vec3 c[4], p[4];
    target->worldCorners(c);
    parent->worldCorners(p);
    engine::Node* parentNode = mark->parent();
    // Corner 0 is the lower left and corner 2 the upper right. In the parent's space, a parent
    // corner at (-540, -960) and a control from (-100, -50) to (100, 50) give position (440, 910)
    // and size 200 by 100. Worked out every frame, so the mark follows a moving control.
    const glm::vec3 origin = parentNode->inverseTransformPoint(p[0]);
    const glm::vec3 low = parentNode->inverseTransformPoint(c[0]) - origin;
    const glm::vec3 high = parentNode->inverseTransformPoint(c[2]) - origin;
    auto* rect = mark->getComponent<engine::RectTransform>();
    rect->setAnchoredPosition(glm::vec2(low));
    rect->setSizeDelta(glm::vec2(high - low));
    if (!mark->activeSelf()) mark->setActive(true);
}
