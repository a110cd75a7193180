/*
 * Lays out a canvas's tree of RectTransforms in two passes. The first runs from the leaves up and
 * resizes rects that have a content size fitter; the second runs from the root down, refreshing
 * rects and letting layout groups place their children. Both skip inactive children, and a child
 * without a RectTransform ends the descent there.
 */
#include "engine/ui/UiLayout.h"

#include "engine/scene/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// An enabled layout group wins over a graphic, and with neither the current size stands. A
// LayoutElement then overrides each axis on its own: a group preferring 300 by 80 with an element
// of width 200 and height -1 gives 200 by 80.
glm::vec2 UiLayout::preferredSize(const RectTransform& rect) {
    const UiParts& parts = rect.parts();
    glm::vec2 size = rect.size();
    if (const HorizontalLayoutGroup* group = parts.layoutGroup.get(); group && group->enabled())
        size = group->preferredSize();
    else if (const Graphic* graphic = parts.graphic.get(); graphic && graphic->enabled())
        size = graphic->preferredSize();
    if (const LayoutElement* element = parts.layoutElement.get(); element && element->enabled()) {
        if (element->preferredWidth >= 0) size.x = element->preferredWidth;
        if (element->preferredHeight >= 0) size.y = element->preferredHeight;
    }
    return size;
}

void UiLayout::fit(RectTransform& rect) {
    Node* node = rect.node();
    // Children go first, so a parent's preferred size is measured from sizes already fitted.
    for (size_t i = 0; i < node->childCount(); ++i) {
        Node* child = node->child(i);
        if (!child->activeSelf()) continue;
        if (auto* rt = child->getComponent<RectTransform>()) fit(*rt);
    }
    const ContentSizeFitter* fitter = rect.parts().fitter.get();
    if (!fitter || !fitter->enabled()) return;
    const bool fitX = fitter->horizontalFit == ContentSizeFitter::FitMode::PreferredSize;
    const bool fitY = fitter->verticalFit == ContentSizeFitter::FitMode::PreferredSize;
    if (!fitX && !fitY) return;
    const glm::vec2 preferred = preferredSize(rect);
    const glm::vec2 size = rect.size();
    // An axis already at its preferred size is not set again.
    if (fitX && preferred.x != size.x) rect.setSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, preferred.x);
    if (fitY && preferred.y != size.y) rect.setSizeWithCurrentAnchors(RectTransform::Axis::Vertical, preferred.y);
}

void UiLayout::arrange(RectTransform& rect) {
    // The order matters: this rect is refreshed, its group places the children, and only then are
    // the children refreshed in their turn.
    rect.refresh(false);
    if (HorizontalLayoutGroup* group = rect.parts().layoutGroup.get(); group && group->enabled()) group->arrange();
    Node* node = rect.node();
    for (size_t i = 0; i < node->childCount(); ++i) {
        Node* child = node->child(i);
        if (!child->activeSelf()) continue;
        if (auto* rt = child->getComponent<RectTransform>()) arrange(*rt);
    }
}

void UiLayout::rebuild(RectTransform& root) {
    fit(root);
    arrange(root);
}

void UiLayout::update(Canvas& canvas) {
    // The canvas is refreshed before its tree is measured; without a RectTransform, nothing more
    // happens.
    canvas.refresh();
    if (auto* rt = canvas.getComponent<RectTransform>()) rebuild(*rt);
}

} // namespace engine
