/*
 * Builds the node tweens from a getter and a setter that capture a handle to the node, then binds
 * them with setTarget. The getter runs once, when the tween starts after its delay, so a delayed
 * tween begins from wherever the node is by then.
 */
#include "engine/tween/NodeTweens.h"

#include "engine/app/Engine.h"
#include "engine/scene/Node.h"

namespace engine {
namespace {
// Looked up on every call, so an engine must be current whenever a tween is created.
TweenManager& manager() { return Engine::current()->tweens(); }
} // namespace

Tween moveTo(Node* node, const glm::vec3& target, float duration) {
    Handle<Node> h(node);
    return manager()
        .to<glm::vec3>([h] { return h ? h->position() : glm::vec3(0.0f); },
                       [h](glm::vec3 p) {
                           if (h) h->setPosition(p);
                       },
                       target, duration)
        .setTarget(node);
}

Tween moveLocalTo(Node* node, const glm::vec3& target, float duration) {
    Handle<Node> h(node);
    return manager()
        .to<glm::vec3>([h] { return h ? h->localPosition() : glm::vec3(0.0f); },
                       [h](glm::vec3 p) {
                           if (h) h->setLocalPosition(p);
                       },
                       target, duration)
        .setTarget(node);
}

Tween moveYTo(Node* node, float y, float duration) {
    Handle<Node> h(node);
    return manager()
        .to<float>([h] { return h ? h->position().y : 0.0f; },
                   [h](float v) {
                       if (!h) return;
                       // The position is read again at every step, so x and z keep whatever other
                       // code gave them since the last write.
                       glm::vec3 p = h->position();
                       p.y = v;
                       h->setPosition(p);
                   },
                   y, duration)
        .setTarget(node);
}

Tween scaleTo(Node* node, const glm::vec3& target, float duration) {
    Handle<Node> h(node);
    return manager()
        .to<glm::vec3>([h] { return h ? h->localScale() : glm::vec3(1.0f); },
                       [h](glm::vec3 s) {
                           if (h) h->setLocalScale(s);
                       },
                       target, duration)
        .setTarget(node);
}

Tween progress(Object* owner, float duration, std::function<void(float)> onStep) {
    // The explicit start of 0 needs no getter; the binding keeps onStep from being called once
    // owner is freed.
    return manager().fromTo<float>(std::move(onStep), 0.0f, 1.0f, duration).setTarget(owner);
}

} // namespace engine
