// Internal to engine/ui: the walk over a canvas's nodes in drawing order that drawing,
// hit-testing and the controls' state all share. It carries down what the canvas groups and
// masks above a node decide, and each node's world matrix, accumulated on the way.
#pragma once

#include <algorithm>
#include <limits>

#include <glm/glm.hpp>

#include "engine/scene/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiDrawList.h"

namespace engine::detail {

struct UiVisit {
    Node* node = nullptr;
    RectTransform* rect = nullptr;
    const UiParts* parts = nullptr;
    UiDrawState draw;           // world matrix, group alpha, clip for this node's own graphic
    bool blocksRaycasts = true; // every group above lets taps through to here
    bool interactable = true;   // every group above allows interaction
};

inline glm::vec4 intersectClip(const glm::vec4& a, const glm::vec4& b) {
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::min(a.z, b.z), std::min(a.w, b.w)};
}

// The screen-space box of a rectangle under a world matrix.
inline glm::vec4 screenBox(const Rect& r, const glm::mat4& world) {
    const glm::vec2 lo = r.min, hi = r.max();
    const glm::vec2 points[4] = {lo, {lo.x, hi.y}, hi, {hi.x, lo.y}};
    glm::vec2 mn(std::numeric_limits<float>::max()), mx(-std::numeric_limits<float>::max());
    for (const auto& p : points) {
        const glm::vec2 s(world * glm::vec4(p, 0.0f, 1.0f));
        mn = glm::min(mn, s);
        mx = glm::max(mx, s);
    }
    return {mn.x, mn.y, mx.x, mx.y};
}

template <class F>
void visitUiNode(Node* node, const glm::mat4& parentWorld, const UiVisit& above, F& f) {
    if (!node->activeSelf() || node->isDestroying()) return;
    auto* rect = node->getComponent<RectTransform>();
    if (!rect) return; // a plain node inside a UI tree: it and its subtree are not UI
    const UiParts& parts = rect->parts();
    UiVisit v = above;
    v.node = node;
    v.rect = rect;
    v.parts = &parts;
    v.draw.world = parentWorld * node->localMatrix();
    if (const CanvasGroup* group = parts.group.get(); group && group->enabled()) {
        v.draw.alpha *= group->alpha;
        v.interactable = v.interactable && group->interactable;
        v.blocksRaycasts = v.blocksRaycasts && group->blocksRaycasts;
    }
    f(v);
    UiVisit below = v;
    if (const RectMask* mask = parts.mask.get(); mask && mask->enabled())
        below.draw.clip = intersectClip(v.draw.clip, screenBox(rect->rect(), v.draw.world));
    for (size_t i = 0; i < node->childCount(); ++i) visitUiNode(node->child(i), v.draw.world, below, f);
}

// Calls f(const UiVisit&) for every active UI node of the canvas, in drawing order.
template <class F>
void visitCanvas(Canvas& canvas, F&& f) {
    Node* root = canvas.node();
    if (!root->activeInHierarchy()) return;
    UiVisit top;
    top.draw.clip = UI_NO_CLIP;
    top.draw.scale = canvas.scaleFactor();
    const glm::mat4 parentWorld = root->parent() ? root->parent()->worldMatrix() : glm::mat4(1.0f);
    visitUiNode(root, parentWorld, top, f);
}

} // namespace engine::detail
