/*
 * Measures and places a row of child rectangles. Measuring and arranging start from the same
 * filtered child list, so the children counted in the preferred size are the ones that get placed.
 * Arranging sums the widths first, because the spare width is known only afterwards, then walks
 * from left to right with a running x.
 */
#include "engine/ui/HorizontalLayoutGroup.h"

#include <algorithm>
#include <vector>

#include "engine/scene/Node.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiLayout.h"

namespace engine {
namespace {

// Sibling order is kept and becomes the order in the row. A disabled LayoutElement does not take
// its child out, even with ignoreLayout set.
std::vector<RectTransform*> laidOutChildren(const Node* node) {
    std::vector<RectTransform*> result;
    for (size_t i = 0; i < node->childCount(); ++i) {
        Node* child = node->child(i);
        if (!child->activeSelf() || child->isDestroying()) continue;
        auto* rt = child->getComponent<RectTransform>();
        if (!rt) continue;
        if (const LayoutElement* e = rt->parts().layoutElement.get(); e && e->enabled() && e->ignoreLayout) continue;
        result.push_back(rt);
    }
    return result;
}

} // namespace

glm::vec2 HorizontalLayoutGroup::preferredSize() const {
    const auto children = laidOutChildren(node());
    glm::vec2 size(padding.x + padding.y, 0.0f);
    for (size_t i = 0; i < children.size(); ++i) {
        const glm::vec2 preferred = UiLayout::preferredSize(*children[i]);
        const glm::vec2 own = children[i]->size();
        size.x += childControlWidth ? preferred.x : own.x;
        size.y = std::max(size.y, childControlHeight ? preferred.y : own.y);
        if (i > 0) size.x += spacing;
    }
    size.y += padding.z + padding.w;
    return size;
}

void HorizontalLayoutGroup::arrange() {
    auto* self = getComponent<RectTransform>();
    if (!self) return;
    const auto children = laidOutChildren(node());
    if (children.empty()) return;
    const Rect r = self->rect();
    const glm::vec2 inner(r.size.x - padding.x - padding.y, r.size.y - padding.z - padding.w);
    const glm::vec2 align = alignmentFraction(childAlignment);

    std::vector<float> widths(children.size());
    // Relies on the early return for an empty list: size() is unsigned, so size() - 1 would wrap
    // around.
    float used = spacing * static_cast<float>(children.size() - 1);
    for (size_t i = 0; i < children.size(); ++i) {
        widths[i] = childControlWidth ? UiLayout::preferredSize(*children[i]).x : children[i]->size().x;
        used += widths[i];
    }
    const float spare = inner.x - used;
    // Each child's slot; spare width goes into the slots when forced to expand, else around them.
    const float extraPerSlot = childForceExpandWidth && spare > 0 ? spare / static_cast<float>(children.size()) : 0.0f;
    // With 300 inside, two widths of 100 and spacing 10, 90 is spare: expanding makes slots of
    // 145, centring starts the row 45 further right. A row that is too wide starts at the left
    // padding and runs over on the right.
    float x = padding.x + (childForceExpandWidth || spare <= 0 ? 0.0f : spare * align.x);

    for (size_t i = 0; i < children.size(); ++i) {
        RectTransform* child = children[i];
        const float slot = widths[i] + extraPerSlot;
        float width = childControlWidth ? slot : widths[i];
        float height = child->size().y;
        if (childControlHeight)
            height = childForceExpandHeight ? inner.y : std::min(UiLayout::preferredSize(*child).y, inner.y);
        const float left = x + (slot - width) * align.x;
        // From the top: the row's spare height is shared by the alignment.
        const float top = padding.z + (inner.y - height) * (1.0f - align.y);
        // Anchored at the parent's upper-left corner, as the position is measured from there.
        child->setAnchors({0.0f, 1.0f}, {0.0f, 1.0f});
        // Equal anchors take nothing from the parent's size, so the size delta is the size itself.
        child->setSizeDelta({width, height});
        const glm::vec2 pivot = child->pivot();
        // Left 10, width 100 and pivot 0.5 give x = 60; y is negative because it is measured
        // downwards.
        child->setAnchoredPosition({left + pivot.x * width, -(top + (1.0f - pivot.y) * height)});
        x += slot + spacing;
    }
}

} // namespace engine
