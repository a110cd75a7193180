// RectTransform: the rectangle of a UI node, placed inside its parent's rectangle by anchors, a
// pivot, an anchored position and a size delta (all in canvas units). It drives the node's local
// position, so the node's 3D transform stays the one truth for drawing, hit-testing and world
// positions; rotation and scale are the node's own and apply around the pivot.
//
//   anchors   anchorMin / anchorMax: fractions of the parent's rectangle; equal anchors pin the
//             node to one point, different ones stretch it with the parent
//   size      (parent size × (anchorMax − anchorMin)) + sizeDelta
//   pivot     fraction of the node's own rectangle that sits at the anchored position
//   position  the pivot's offset from the anchor reference point (the anchors' rectangle taken at
//             the pivot's fractions)
//
// A node's local origin is its pivot. A RectTransform whose parent has none (a canvas, a lone UI
// root) does not move its node: the canvas places it.
//
// Changes apply at once (the node's local position, and the children whose parent rectangle
// changed), so game code can read world positions right after setting an anchored position.
// Moving the node directly (Node::setPosition, a node tween) is read back into the anchored
// position on the next read, the same as setting it.
#pragma once

#include <cstdint>
#include <limits>

#include <glm/glm.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace engine {

class Canvas;
class CanvasGroup;
class ContentSizeFitter;
class Graphic;
class HorizontalLayoutGroup;
class LayoutElement;
class RectMask;
class Selectable;

// An axis-aligned rectangle: min corner and size.
struct Rect {
    glm::vec2 min{0.0f};
    glm::vec2 size{0.0f};

    glm::vec2 max() const { return min + size; }
    glm::vec2 center() const { return min + size * 0.5f; }
    bool contains(const glm::vec2& p) const {
        return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// The UI components of one node, found once and kept until the node's components change.
struct UiParts {
    Handle<Graphic> graphic;
    Handle<CanvasGroup> group;
    Handle<RectMask> mask;
    Handle<HorizontalLayoutGroup> layoutGroup;
    Handle<ContentSizeFitter> fitter;
    Handle<LayoutElement> layoutElement;
    Handle<Selectable> selectable;
    Handle<Canvas> canvas;
};

class RectTransform : public Component {
public:
    enum class Axis { Horizontal, Vertical };

    RectTransform() = default;
    RectTransform(const RectTransform& other);

    void awake() override;

    // --- placement (canvas units) ----------------------------------------------------------
    const glm::vec2& anchorMin() const { return _anchorMin; }
    const glm::vec2& anchorMax() const { return _anchorMax; }
    const glm::vec2& pivot() const { return _pivot; }
    const glm::vec2& anchoredPosition() const;
    const glm::vec2& sizeDelta() const { return _sizeDelta; }
    void setAnchorMin(const glm::vec2& v);
    void setAnchorMax(const glm::vec2& v);
    void setAnchors(const glm::vec2& min, const glm::vec2& max);
    void setPivot(const glm::vec2& v);
    void setAnchoredPosition(const glm::vec2& v);
    void setSizeDelta(const glm::vec2& v);

    // The lower-left corner's offset from the lower-left anchor, and the upper-right corner's from
    // the upper-right anchor. Setting one keeps the other corner where it is.
    glm::vec2 offsetMin() const;
    glm::vec2 offsetMax() const;
    void setOffsetMin(const glm::vec2& v);
    void setOffsetMax(const glm::vec2& v);
    // Anchors at the parent's corners and both offsets zero: the node covers its parent.
    void stretchToParent();

    // The rectangle's size now.
    glm::vec2 size() const { return _size; }
    // Changes sizeDelta so that the rectangle gets this size along one axis (or both).
    void setSizeWithCurrentAnchors(Axis axis, float size);
    void setSize(const glm::vec2& size);
    // The rectangle in the node's local space (origin at the pivot).
    Rect rect() const { return {-_pivot * _size, _size}; }

    // --- world and screen ------------------------------------------------------------------
    // The rectangle's corners in world space (UI world space is screen pixels, see UiCamera):
    // lower left, upper left, upper right, lower right.
    void worldCorners(glm::vec3 corners[4]) const;
    // A world point (or screen pixel) in this rectangle's local space (origin at the pivot).
    glm::vec2 worldToLocal(const glm::vec2& world) const;
    // Whether a screen point (pixels, bottom-left origin) lies inside the rectangle.
    bool containsScreenPoint(const glm::vec2& screen) const;

    // --- hierarchy and layout --------------------------------------------------------------
    // The parent's RectTransform, or nullptr when the parent has none.
    RectTransform* parentRect() const;
    // Recomputes the size and local position from the parent's rectangle; with children, also
    // every descendant whose parent rectangle changed on the way. The UI layout pass calls it
    // every frame; call it after reparenting a node by hand if you read it in the same frame.
    void refresh(bool children = true);
    // The node's UI components, cached until the node gains or loses components.
    const UiParts& parts() const;

private:
    void changed(bool sizeMayChange);
    glm::vec2 anchorReference(const Rect& parent) const;
    void readBackPosition() const;

    glm::vec2 _anchorMin{0.5f};
    glm::vec2 _anchorMax{0.5f};
    glm::vec2 _pivot{0.5f};
    mutable glm::vec2 _anchoredPosition{0.0f};
    glm::vec2 _sizeDelta{100.0f};
    glm::vec2 _size{100.0f};

    // The node's transform version right after this wrote its local position; a different
    // version means someone else moved the node. NEVER_WRITTEN before the first write.
    static constexpr uint64_t NEVER_WRITTEN = std::numeric_limits<uint64_t>::max();
    mutable uint64_t _writtenVersion = NEVER_WRITTEN;

    mutable Node* _cachedParentNode = nullptr;
    mutable Handle<RectTransform> _cachedParent;
    mutable UiParts _parts;
    mutable size_t _partsComponentCount = 0;
    mutable bool _partsValid = false;
};

} // namespace engine
