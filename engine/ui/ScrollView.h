// ScrollView: a content rectangle moved by dragging inside a viewport (the scroll view's own
// rectangle unless set). On release it glides on (inertia) and, when dragged past its edges,
// springs back (Elastic) or stops at them (Clamped). With paging, each active child of the
// content is a page: a release settles on the page nearest to the view's centre, or the next one
// in the direction of a quick flick, and scrollToPage() steps there by code.
//
// The content's anchored position is what moves; the content's parent should be the viewport (or
// a node of the same scale). A disabled ScrollView takes no drags at all (screens disable it
// while they animate), and its drag events are where screens hook in ("event_drag").
#pragma once

#include <glm/glm.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/tween/Tween.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class ScrollView : public Component, public DragHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    ScrollView() = default;
    ScrollView(const ScrollView& other);

    Handle<RectTransform> content;
    // The visible area; the scroll view's own rectangle when not set.
    Handle<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    // Seconds the spring takes to pull an over-dragged content back.
    float elasticity = 0.1f;
    bool inertia = true;
    // The share of the glide speed left after one second.
    float decelerationRate = 0.135f;
    bool paging = false;
    // Seconds a page change takes.
    float pageSnapTime = 0.25f;
    // Release speed (canvas units a second) above which a flick goes to the next page.
    float flickSpeed = 600.0f;

    // The content's position (each axis 0 at the start edge, 1 at the end), at every move.
    UiEvent<glm::vec2> onValueChanged;
    // A drag of the content starts, moves, ends (templates: "onBeginDrag", "onDrag", "onEndDrag").
    UiEvent<> beginDragEvent;
    UiEvent<> dragEvent;
    UiEvent<> endDragEvent;
    // The page settled on, when paging.
    UiEvent<int> onPageChanged;

    // Each axis: 0 content at its start (left, top), 1 at its end.
    glm::vec2 normalizedPosition() const;
    void setNormalizedPosition(const glm::vec2& position);
    // Canvas units a second.
    const glm::vec2& velocity() const { return _velocity; }
    void stopMovement();
    bool dragging() const { return _dragging; }

    // The pages (active children of the content) and the one settled on or nearest now.
    int pageCount() const;
    int currentPage() const { return _page; }
    // The page nearest to the view's centre now (ties go to the lower page).
    int nearestPage() const;
    // Goes to a page, gliding or at once.
    void scrollToPage(int page, bool animate = true);

    void onCloned(const CloneMap& map) override;
    void onDisable() override;
    void lateUpdate() override;
    void onInitializeDrag(const PointerEventData& e) override;
    void onBeginDrag(const PointerEventData& e) override;
    void onDrag(const PointerEventData& e) override;
    void onEndDrag(const PointerEventData& e) override;

private:
    RectTransform* viewRect() const;
    // The content's and the view's rectangles in the view's local space.
    bool bounds(Rect& contentBounds, Rect& viewBounds) const;
    // How far the content must move to be back inside its limits, given a move by delta.
    glm::vec2 offsetFor(const glm::vec2& delta) const;
    // The content position that centres a page in the view.
    glm::vec2 pagePosition(int page) const;
    void setContentPosition(glm::vec2 position);
    glm::vec2 localPointer(const glm::vec2& screen) const;

    bool _dragging = false;
    glm::vec2 _pointerStart{0.0f};
    glm::vec2 _contentStart{0.0f};
    glm::vec2 _velocity{0.0f};
    glm::vec2 _previousPosition{0.0f};
    bool _hasPrevious = false;
    int _page = 0;
    Tween _snap;
};

} // namespace engine
