/*
 * Keeps the placement values, the computed size and the node's local position in step. Setters
 * that keep the anchored position first read back a move made directly on the node, then store
 * their value and call changed(), which rewrites just the position or refreshes the subtree. The
 * transform version noted after a write is how a later outside move is recognised. Sizes depend on
 * the parent's size, so refreshing runs from parent to child.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/scene/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Selectable.h"

namespace engine {

// Goes through anchoredPosition() so that an outside move of the source is included. The written
// version and the caches belong to the source's node and are left at their defaults.
RectTransform::RectTransform(const RectTransform& other)
    : Component(other), _anchorMin(other._anchorMin), _anchorMax(other._anchorMax), _pivot(other._pivot),
      _anchoredPosition(other.anchoredPosition()), _sizeDelta(other._sizeDelta), _size(other._size) {}

void RectTransform::awake() { refresh(false); }

const glm::vec2& RectTransform::anchoredPosition() const {
    readBackPosition();
    return _anchoredPosition;
}

void RectTransform::setAnchorMin(const glm::vec2& v) {
    // Has to happen before the anchors change: the position is recovered by subtracting the anchor
    // reference, and the new anchors would give a different offset for the same node position.
    readBackPosition();
    _anchorMin = v;
    changed(true);
}

void RectTransform::setAnchorMax(const glm::vec2& v) {
    readBackPosition();
    _anchorMax = v;
    changed(true);
}

void RectTransform::setAnchors(const glm::vec2& min, const glm::vec2& max) {
    readBackPosition();
    _anchorMin = min;
    _anchorMax = max;
    changed(true);
}

void RectTransform::setPivot(const glm::vec2& v) {
    readBackPosition();
    _pivot = v;
    changed(true);
}

void RectTransform::setAnchoredPosition(const glm::vec2& v) {
    // No read-back is needed first, since the old value is replaced whole.
    _anchoredPosition = v;
    // Only the node moves: its children are placed relative to its pivot.
    changed(false);
}

void RectTransform::setSizeDelta(const glm::vec2& v) {
    readBackPosition();
    _sizeDelta = v;
    changed(true);
}

glm::vec2 RectTransform::offsetMin() const { return anchoredPosition() - _sizeDelta * _pivot; }

glm::vec2 RectTransform::offsetMax() const { return anchoredPosition() + _sizeDelta * (glm::vec2(1.0f) - _pivot); }

void RectTransform::setOffsetMin(const glm::vec2& v) {
    // offsetMin() also reads back the position that is adjusted below. With size 100, pivot 0.5
    // and position 0, moving the lower offset from -50 to -30 gives size 80 and position 10, and
    // the upper offset stays at 50.
    const glm::vec2 offset = v - offsetMin();
    _sizeDelta -= offset;
    _anchoredPosition += offset * (glm::vec2(1.0f) - _pivot);
    changed(true);
}

void RectTransform::setOffsetMax(const glm::vec2& v) {
    const glm::vec2 offset = v - offsetMax();
    _sizeDelta += offset;
    // The position moves by the pivot's share of the growth, which leaves the lower corner where
    // it was.
    _anchoredPosition += offset * _pivot;
    changed(true);
}

void RectTransform::stretchToParent() {
    _anchorMin = glm::vec2(0.0f);
    _anchorMax = glm::vec2(1.0f);
    _sizeDelta = glm::vec2(0.0f);
    _anchoredPosition = glm::vec2(0.0f);
    changed(true);
}

void RectTransform::setSizeWithCurrentAnchors(Axis axis, float size) {
    const RectTransform* parent = parentRect();
    const glm::vec2 parentSize = parent ? parent->size() : glm::vec2(0.0f);
    const int i = axis == Axis::Horizontal ? 0 : 1;
    readBackPosition();
    // The size formula solved for the delta: a parent of 400 with anchors 0.25 and 0.75
    // contributes 200, so a size of 300 needs a delta of 100. Without a parent rectangle the delta
    // is the size, as in refresh().
    _sizeDelta[i] = size - parentSize[i] * (_anchorMax[i] - _anchorMin[i]);
    changed(true);
}

void RectTransform::setSize(const glm::vec2& size) {
    const RectTransform* parent = parentRect();
    const glm::vec2 parentSize = parent ? parent->size() : glm::vec2(0.0f);
    readBackPosition();
    _sizeDelta = size - parentSize * (_anchorMax - _anchorMin);
    changed(true);
}

void RectTransform::worldCorners(glm::vec3 corners[4]) const {
    const Rect r = rect();
    const glm::mat4 world = node()->worldMatrix();
    const glm::vec2 p[4] = {r.min, {r.min.x, r.max().y}, r.max(), {r.max().x, r.min.y}};
    for (int i = 0; i < 4; ++i) corners[i] = glm::vec3(world * glm::vec4(p[i], 0.0f, 1.0f));
}

glm::vec2 RectTransform::worldToLocal(const glm::vec2& world) const {
    // The point on the node's z = 0 plane that the view along -z sees at world (x, y): the UI
    // is looked at straight on, so rotations about x or y foreshorten instead of shifting.
    const glm::mat4 inverse = glm::inverse(node()->worldMatrix());
    const glm::vec4 origin = inverse * glm::vec4(world, 0.0f, 1.0f);
    const glm::vec4 dir = inverse * glm::vec4(0.0f, 0.0f, 1.0f, 0.0f);
    // The node is seen edge-on, so the line of sight does not cross its plane at one usable point
    // and the division below would blow up.
    if (std::abs(dir.z) < 1e-6f) return glm::vec2(origin);
    const float t = -origin.z / dir.z;
    return glm::vec2(origin) + glm::vec2(dir) * t;
}

bool RectTransform::containsScreenPoint(const glm::vec2& screen) const { return rect().contains(worldToLocal(screen)); }

RectTransform* RectTransform::parentRect() const {
    Node* parent = node() ? node()->parent() : nullptr;
    if (!parent) return nullptr;
    // The cache is tied to the parent node, so reparenting leads to a new lookup. A parent without
    // a RectTransform leaves the handle null and is searched again on each call.
    if (parent == _cachedParentNode)
        if (RectTransform* cached = _cachedParent.get()) return cached;
    _cachedParentNode = parent;
    _cachedParent = parent->getComponent<RectTransform>();
    return _cachedParent.get();
}

// For a parent spanning -100 to 100 with anchors 0 and 1, pivot 0.25 gives -50. With equal anchors
// the pivot makes no difference.
glm::vec2 RectTransform::anchorReference(const Rect& parent) const {
    const glm::vec2 aMin = parent.min + _anchorMin * parent.size;
    const glm::vec2 aMax = parent.min + _anchorMax * parent.size;
    return aMin + (aMax - aMin) * _pivot;
}

void RectTransform::readBackPosition() const {
    Node* n = node();
    // Before the first write there is no version to compare with, and an equal version means the
    // stored position still holds.
    if (!n || _writtenVersion == NEVER_WRITTEN || n->transformVersion() == _writtenVersion) return;
    const RectTransform* parent = parentRect();
    if (!parent) return;
    _anchoredPosition = glm::vec2(n->localPosition()) - anchorReference(parent->rect());
    _writtenVersion = n->transformVersion();
}

void RectTransform::changed(bool sizeMayChange) {
    // Without a node the values are just stored, and a later refresh applies them.
    if (!node()) return;
    if (!sizeMayChange) {
        const RectTransform* parent = parentRect();
        if (!parent) return;
        const glm::vec2 p = anchorReference(parent->rect()) + _anchoredPosition;
        node()->setLocalPosition({p, node()->localPosition().z});
        _writtenVersion = node()->transformVersion();
        return;
    }
    refresh(true);
}

void RectTransform::refresh(bool children) {
    Node* n = node();
    if (!n) return;
    readBackPosition();
    const Rect before = rect();
    if (const RectTransform* parent = parentRect()) {
        const Rect pr = parent->rect();
        _size = pr.size * (_anchorMax - _anchorMin) + _sizeDelta;
        const glm::vec2 p = anchorReference(pr) + _anchoredPosition;
        const glm::vec3& current = n->localPosition();
        if (current.x != p.x || current.y != p.y) n->setLocalPosition({p, current.z});
        // Noted even when the position already matched, because readBackPosition() ignores outside
        // moves until a version has been stored.
        _writtenVersion = n->transformVersion();
    } else {
        _size = _sizeDelta;
    }
    // The rectangle includes the pivot's offset, so a pivot change at the same size still reaches
    // the children. An unchanged rectangle ends the descent, as does a child without a
    // RectTransform.
    if (!children || rect() == before) return;
    for (size_t i = 0; i < n->childCount(); ++i)
        if (auto* child = n->child(i)->getComponent<RectTransform>()) child->refresh(true);
}

// Needs an attached node, which is not tested. The first component of each kind that is not being
// destroyed wins, and the casts are repeated only when the component count differs from the cached
// one.
const UiParts& RectTransform::parts() const {
    Node* n = node();
    if (_partsValid && n->componentCount() == _partsComponentCount) return _parts;
    _parts = {};
    for (size_t i = 0; i < n->componentCount(); ++i) {
        Component* c = n->component(i);
        if (c->isDestroying()) continue;
        if (!_parts.graphic)
            if (auto* g = dynamic_cast<Graphic*>(c)) _parts.graphic = g;
        if (!_parts.group)
            if (auto* g = dynamic_cast<CanvasGroup*>(c)) _parts.group = g;
        if (!_parts.mask)
            if (auto* m = dynamic_cast<RectMask*>(c)) _parts.mask = m;
        if (!_parts.layoutGroup)
            if (auto* l = dynamic_cast<HorizontalLayoutGroup*>(c)) _parts.layoutGroup = l;
        if (!_parts.fitter)
            if (auto* f = dynamic_cast<ContentSizeFitter*>(c)) _parts.fitter = f;
        if (!_parts.layoutElement)
            if (auto* e = dynamic_cast<LayoutElement*>(c)) _parts.layoutElement = e;
        if (!_parts.selectable)
            if (auto* s = dynamic_cast<Selectable*>(c)) _parts.selectable = s;
        if (!_parts.canvas)
            if (auto* cv = dynamic_cast<Canvas*>(c)) _parts.canvas = cv;
    }
    _partsComponentCount = n->componentCount();
    _partsValid = true;
    return _parts;
}

} // namespace engine
