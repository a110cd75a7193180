/*
 * Builds tweens over UI values by handing the current engine's tween manager a getter, a setter,
 * an end value and a duration. Both lambdas capture a Handle by value, not the raw pointer, and
 * test it on each call: once it is empty the getter yields zero and the setter writes nothing.
 * setTarget then ties the tween to the component it changes.
 */
#include "engine/ui/UiTweens.h"

#include "engine/app/Engine.h"
#include "engine/scene/Handle.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {
// The result of Engine::current() is dereferenced directly, so an engine must be current whenever
// a tween is made.
TweenManager& manager() { return Engine::current()->tweens(); }
} // namespace

Tween anchoredMoveTo(RectTransform* rect, const glm::vec2& target, float duration) {
    Handle<RectTransform> h(rect);
    return manager()
        .to<glm::vec2>([h] { return h ? h->anchoredPosition() : glm::vec2(0.0f); },
                       [h](glm::vec2 p) {
                           if (h) h->setAnchoredPosition(p);
                       },
                       target, duration)
        .setTarget(rect);
}

Tween anchoredXTo(RectTransform* rect, float x, float duration) {
    Handle<RectTransform> h(rect);
    return manager()
        .to<float>([h] { return h ? h->anchoredPosition().x : 0.0f; },
                   [h](float v) {
                       // y is read again at each step, not captured at the start, so an
                       // anchoredYTo on the same rect can run alongside: if that tween has just
                       // written 40, this one writes {v, 40}.
                       if (h) h->setAnchoredPosition({v, h->anchoredPosition().y});
                   },
                   x, duration)
        .setTarget(rect);
}

Tween anchoredYTo(RectTransform* rect, float y, float duration) {
    Handle<RectTransform> h(rect);
    return manager()
        .to<float>([h] { return h ? h->anchoredPosition().y : 0.0f; },
                   [h](float v) {
                       if (h) h->setAnchoredPosition({h->anchoredPosition().x, v});
                   },
                   y, duration)
        .setTarget(rect);
}

Tween sizeDeltaTo(RectTransform* rect, const glm::vec2& target, float duration) {
    Handle<RectTransform> h(rect);
    return manager()
        .to<glm::vec2>([h] { return h ? h->sizeDelta() : glm::vec2(0.0f); },
                       [h](glm::vec2 s) {
                           if (h) h->setSizeDelta(s);
                       },
                       target, duration)
        .setTarget(rect);
}

Tween fadeTo(Graphic* graphic, float alpha, float duration) {
    Handle<Graphic> h(graphic);
    return manager()
        .to<float>([h] { return h ? h->alpha() : 0.0f; },
                   [h](float a) {
                       if (h) h->setAlpha(a);
                   },
                   alpha, duration)
        .setTarget(graphic);
}

Tween fadeTo(CanvasGroup* group, float alpha, float duration) {
    Handle<CanvasGroup> h(group);
    return manager()
        .to<float>([h] { return h ? h->alpha : 0.0f; },
                   [h](float a) {
                       // The group's alpha is a plain field that the canvas walk multiplies down
                       // the tree, so a group faded to 0.5 inside another at 0.5 draws its
                       // graphics at a group alpha of 0.25.
                       if (h) h->alpha = a;
                   },
                   alpha, duration)
        .setTarget(group);
}

Tween colorTo(Graphic* graphic, const glm::vec4& target, float duration) {
    Handle<Graphic> h(graphic);
    return manager()
        .to<glm::vec4>([h] { return h ? h->color() : glm::vec4(0.0f); },
                       [h](glm::vec4 c) {
                           if (h) h->setColor(c);
                       },
                       target, duration)
        .setTarget(graphic);
}

} // namespace engine
