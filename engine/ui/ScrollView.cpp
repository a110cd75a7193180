/*
 * Scrolls a content rectangle by changing its anchored position under a drag, a glide, a spring or
 * a page snap. A press stops the motion, the start of a drag records where pointer and content
 * were, and drag moves place the content from those starts. lateUpdate() samples the velocity
 * during a drag and afterwards spends it on inertia or the spring, unless a snap tween is active.
 * Dragging and gliding both take their limits from offsetFor().
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/scene/Node.h"
#include "engine/time/Time.h"
#include "engine/ui/UiTweens.h"

namespace engine {
namespace {

// How far a content dragged overStretch past its edge shows: less and less the further it goes.
float rubberDelta(float overStretch, float viewSize) {
    if (viewSize <= 0) return 0;
    // Approaches viewSize without reaching it: in a view of 100, a stretch of 100 shows as about
    // 35.5. The sign of the stretch is kept.
    return (1.0f - 1.0f / ((std::abs(overStretch) * 0.55f / viewSize) + 1.0f)) * viewSize * (overStretch < 0 ? -1.0f : 1.0f);
}

// Unity-style critically damped spring towards target.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // Keeps the division below away from zero.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    // Approximates exp(-x), so the step stays stable in long frames. From 0 towards 100 with a
    // smooth time of 0.1 and dt of 0.016, the first step reaches about 4.1.
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float result = target + (change + temp) * e;
    // No overshoot past the target.
    if ((target - current > 0.0f) == (result > target)) {
        // The velocity is dropped too, or the next call would carry on past the target.
        result = target;
        velocity = 0.0f;
    }
    return result;
}

} // namespace

// Settings, listeners and the current page are copied; velocity, drag state and snap tween are
// not, so a copy does not join a movement of its source.
ScrollView::ScrollView(const ScrollView& other)
    : Component(other), DragHandler(other), content(other.content), viewport(other.viewport), horizontal(other.horizontal),
      vertical(other.vertical), movementType(other.movementType), elasticity(other.elasticity), inertia(other.inertia),
      decelerationRate(other.decelerationRate), paging(other.paging), pageSnapTime(other.pageSnapTime),
      flickSpeed(other.flickSpeed), onValueChanged(other.onValueChanged), beginDragEvent(other.beginDragEvent),
      dragEvent(other.dragEvent), endDragEvent(other.endDragEvent), onPageChanged(other.onPageChanged), _page(other._page) {}

// The copy constructor took over the source's handles; here they are exchanged through the clone
// map.
void ScrollView::onCloned(const CloneMap& map) {
    content = map.remap(content.get());
    viewport = map.remap(viewport.get());
}

void ScrollView::onDisable() {
    // A drag in progress ends here: the event system skips disabled components from now on.
    _dragging = false;
    _velocity = glm::vec2(0.0f);
}

RectTransform* ScrollView::viewRect() const {
    if (RectTransform* v = viewport.get()) return v;
    return getComponent<RectTransform>();
}

// Both rectangles are given in the view's local space. The content goes through its world corners,
// so its own scale and rotation count. Returns false without a content or a view, and callers must
// then not use the outputs.
bool ScrollView::bounds(Rect& contentBounds, Rect& viewBounds) const {
    RectTransform* c = content.get();
    RectTransform* v = viewRect();
    if (!c || !v) return false;
    viewBounds = v->rect();
    glm::vec3 corners[4];
    c->worldCorners(corners);
    glm::vec2 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (const auto& corner : corners) {
        const glm::vec2 p = v->worldToLocal(glm::vec2(corner));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    contentBounds = {lo, hi - lo};
    // A content smaller than the view counts as the view's size, kept at its pivot's side.
    for (int axis = 0; axis < 2; ++axis) {
        const float excess = viewBounds.size[axis] - contentBounds.size[axis];
        if (excess > 0) {
            // For a view of 300 and a content of 200, pivot 0 leaves the lower edge and adds 100
            // above it, while pivot 1 keeps the upper edge and moves the lower one down by 100.
            contentBounds.min[axis] -= excess * c->pivot()[axis];
            contentBounds.size[axis] = viewBounds.size[axis];
        }
    }
    return true;
}

// How far the content would have to move, after a shift by delta, to cover the view again. With
// the view at 0 to 300 and the content at 0 to 1000, a shift of 50 gives -50. bounds() makes the
// content at least as large as the view, so at most one edge per axis can leave a gap.
glm::vec2 ScrollView::offsetFor(const glm::vec2& delta) const {
    glm::vec2 offset(0.0f);
    if (movementType == MovementType::Unrestricted) return offset;
    Rect c, v;
    if (!bounds(c, v)) return offset;
    const glm::vec2 lo = c.min + delta, hi = c.max() + delta;
    for (int axis = 0; axis < 2; ++axis) {
        if ((axis == 0 && !horizontal) || (axis == 1 && !vertical)) continue;
        if (lo[axis] > v.min[axis])
            offset[axis] = v.min[axis] - lo[axis];
        else if (hi[axis] < v.max()[axis])
            offset[axis] = v.max()[axis] - hi[axis];
    }
    return offset;
}

glm::vec2 ScrollView::localPointer(const glm::vec2& screen) const {
    RectTransform* v = viewRect();
    return v ? v->worldToLocal(screen) : screen;
}

void ScrollView::setContentPosition(glm::vec2 position) {
    RectTransform* c = content.get();
    if (!c) return;
    const glm::vec2 current = c->anchoredPosition();
    if (!horizontal) position.x = current.x;
    if (!vertical) position.y = current.y;
    // Listeners hear of real movement only; lateUpdate() comes through here each frame even at
    // rest.
    if (position == current) return;
    c->setAnchoredPosition(position);
    onValueChanged.invoke(this, normalizedPosition());
}

glm::vec2 ScrollView::normalizedPosition() const {
    Rect c, v;
    if (!bounds(c, v)) return glm::vec2(0.0f);
    glm::vec2 result(0.0f);
    for (int axis = 0; axis < 2; ++axis) {
        const float range = c.size[axis] - v.size[axis];
        // A content 1000 wide in a view of 300 has a range of 700, so with its left edge 350
        // beyond the view's the result is 0.5. An axis with nothing to scroll stays 0.
        if (range <= 0) continue;
        // Horizontal: 0 with the content's left edge at the view's; vertical: 0 with the tops aligned.
        result[axis] = axis == 0 ? (v.min.x - c.min.x) / range : (c.max().y - v.max().y) / range;
    }
    return glm::clamp(result, glm::vec2(0.0f), glm::vec2(1.0f));
}

void ScrollView::setNormalizedPosition(const glm::vec2& position) {
    RectTransform* ct = content.get();
    Rect c, v;
    if (!ct || !bounds(c, v)) return;
    glm::vec2 target = ct->anchoredPosition();
    for (int axis = 0; axis < 2; ++axis) {
        const float range = c.size[axis] - v.size[axis];
        if (range <= 0) continue;
        // Not clamped, unlike normalizedPosition(), so the shift is also right when the content is
        // currently past an edge.
        const float now = axis == 0 ? (v.min.x - c.min.x) / range : (c.max().y - v.max().y) / range;
        const float shift = (position[axis] - now) * range;
        // A larger horizontal value moves the content left, a larger vertical one moves it up. The
        // velocity is untouched, so a running glide goes on from the new place.
        target[axis] += axis == 0 ? -shift : shift;
    }
    setContentPosition(target);
}

void ScrollView::stopMovement() { _velocity = glm::vec2(0.0f); }

int ScrollView::pageCount() const {
    const RectTransform* c = content.get();
    if (!c) return 0;
    int count = 0;
    for (size_t i = 0; i < c->node()->childCount(); ++i) {
        Node* child = c->node()->child(i);
        // The same test as in pagePosition(), so that page indices and the count agree.
        if (child->activeSelf() && !child->isDestroying() && child->getComponent<RectTransform>()) ++count;
    }
    return count;
}

glm::vec2 ScrollView::pagePosition(int page) const {
    RectTransform* c = content.get();
    RectTransform* v = viewRect();
    if (!c || !v) return glm::vec2(0.0f);
    int index = 0;
    for (size_t i = 0; i < c->node()->childCount(); ++i) {
        Node* child = c->node()->child(i);
        auto* rt = child->getComponent<RectTransform>();
        if (!child->activeSelf() || child->isDestroying() || !rt) continue;
        if (index++ != page) continue;
        glm::vec3 corners[4];
        rt->worldCorners(corners);
        // The midpoint of two opposite corners is the page's centre, whatever its pivot.
        const glm::vec2 centre = v->worldToLocal(glm::vec2((corners[0] + corners[2]) * 0.5f));
        // A page centred at 450 in a view centred at 150 needs the content moved by -300. If the
        // index matches no page, the current position is returned and nothing moves.
        glm::vec2 target = c->anchoredPosition() + (v->rect().center() - centre);
        if (!horizontal) target.x = c->anchoredPosition().x;
        if (!vertical) target.y = c->anchoredPosition().y;
        return target;
    }
    return c->anchoredPosition();
}

int ScrollView::nearestPage() const {
    const RectTransform* c = content.get();
    const int count = pageCount();
    if (!c || count == 0) return 0;
    const glm::vec2 now = c->anchoredPosition();
    int best = 0;
    float bestDistance = std::numeric_limits<float>::max();
    for (int i = 0; i < count; ++i) {
        const float d = glm::distance(pagePosition(i), now);
        // Strictly less, so the lower index wins a tie.
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

void ScrollView::scrollToPage(int page, bool animate) {
    const int count = pageCount();
    RectTransform* c = content.get();
    if (!c || count == 0) return;
    page = std::clamp(page, 0, count - 1);
    // An older snap would go on writing the position against the new target, and leftover velocity
    // would start a glide once the tween ends.
    _snap.kill();
    _velocity = glm::vec2(0.0f);
    const glm::vec2 target = pagePosition(page);
    const bool changed = page != _page;
    // Set before the content moves, so value listeners already see the new page. onPageChanged
    // comes last and, when animated, while the content is still on its way.
    _page = page;
    if (animate && pageSnapTime > 0) {
        // The callback holds a handle instead of this, because the tween may outlive the view. The
        // tween moves the content without setContentPosition(), so the value event is raised here.
        Handle<ScrollView> self(this);
        _snap = anchoredMoveTo(c, target, pageSnapTime).onUpdate([self] {
            if (self) self->onValueChanged.invoke(self.get(), self->normalizedPosition());
        });
    } else {
        setContentPosition(target);
    }
    if (changed) onPageChanged.invoke(this, page);
}

void ScrollView::onInitializeDrag(const PointerEventData&) {
    _velocity = glm::vec2(0.0f);
    _snap.kill();
}

void ScrollView::onBeginDrag(const PointerEventData& e) {
    RectTransform* c = content.get();
    if (!c) return;
    _snap.kill();
    _dragging = true;
    _velocity = glm::vec2(0.0f);
    // Measured from the press, so the distance covered before the drag was recognised is included
    // and the content stays under the pointer.
    _pointerStart = localPointer(e.pressPosition);
    _contentStart = c->anchoredPosition();
    _previousPosition = _contentStart;
    _hasPrevious = true;
    beginDragEvent.invoke(this);
}

void ScrollView::onDrag(const PointerEventData& e) {
    RectTransform* c = content.get();
    if (!_dragging || !c) return;
    // Computed from the starting points instead of summed deltas, so rounding does not build up
    // and a pointer returning from beyond an edge meets the content where it left it.
    glm::vec2 position = _contentStart + (localPointer(e.position) - _pointerStart);
    const glm::vec2 offset = offsetFor(position - c->anchoredPosition());
    position += offset;
    // The offset has put the content back at its edge; elastic movement then lets part of the pull
    // show. Pulled 100 too far in a view of 300, it shows about 46.5.
    if (movementType == MovementType::Elastic) {
        Rect cb, vb;
        if (bounds(cb, vb))
            for (int axis = 0; axis < 2; ++axis)
                if (offset[axis] != 0) position[axis] -= rubberDelta(offset[axis], vb.size[axis]);
    }
    setContentPosition(position);
    dragEvent.invoke(this);
}

void ScrollView::onEndDrag(const PointerEventData&) {
    if (!_dragging) return;
    _dragging = false;
    endDragEvent.invoke(this);
    if (!paging || pageCount() == 0) return;
    // The nearest page, or the next one along a quick flick.
    int target = nearestPage();
    // Paging follows one axis, the horizontal one when both are enabled.
    const int axis = horizontal ? 0 : 1;
    // A flick counts only if the nearest page is still the current one; a drag that already
    // reached another page does not skip a further one.
    if (std::abs(_velocity[axis]) > flickSpeed && target == _page) {
        // Content moving left (negative x) or up (positive y) shows the next page.
        const bool forward = axis == 0 ? _velocity.x < 0 : _velocity.y > 0;
        // May fall outside the pages at either end; scrollToPage() clamps it.
        target = _page + (forward ? 1 : -1);
    }
    scrollToPage(target, true);
}

void ScrollView::lateUpdate() {
    RectTransform* c = content.get();
    if (!c) return;
    const float dt = Time::deltaTime();
    // A frame without elapsed time would divide by zero in the velocity below.
    if (dt <= 0) return;
    const glm::vec2 position = c->anchoredPosition();
    if (_dragging) {
        if (_hasPrevious) {
            const glm::vec2 frameVelocity = (position - _previousPosition) / dt;
            // Blends in a share of dt * 10, about 0.16 at dt 0.016, so one jerky frame counts
            // little and holding still before release lets the velocity fade.
            _velocity = glm::mix(_velocity, frameVelocity, std::min(dt * 10.0f, 1.0f));
        }
    } else if (!_snap.isActive()) {
        const glm::vec2 offset = offsetFor(glm::vec2(0.0f));
        glm::vec2 next = position;
        for (int axis = 0; axis < 2; ++axis) {
            if ((axis == 0 && !horizontal) || (axis == 1 && !vertical)) continue;
            if (movementType == MovementType::Elastic && offset[axis] != 0) {
                float speed = _velocity[axis];
                // The target is the edge itself, and elasticity is the spring's smoothing time.
                // The drag's velocity feeds in, so the content may first travel a little further
                // out.
                next[axis] = smoothDamp(position[axis], position[axis] + offset[axis], speed, elasticity, dt);
                if (std::abs(speed) < 1.0f) speed = 0.0f;
                _velocity[axis] = speed;
            } else if (inertia) {
                // decelerationRate is the share of velocity kept per second, and the power makes
                // it independent of the frame rate: at 0.25, half is left after half a second.
                _velocity[axis] *= std::pow(decelerationRate, dt);
                if (std::abs(_velocity[axis]) < 1.0f) _velocity[axis] = 0.0f;
                next[axis] += _velocity[axis] * dt;
            } else {
                _velocity[axis] = 0.0f;
            }
        }
        // Corrects the step before it is applied, so the content stops at the edge without showing
        // a gap.
        if (movementType == MovementType::Clamped) next += offsetFor(next - position);
        setContentPosition(next);
    }
    // Read after the move, so the next frame's velocity covers one frame's travel.
    _previousPosition = c->anchoredPosition();
    _hasPrevious = true;
}

} // namespace engine
