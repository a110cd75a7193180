/*
 * Writes the handle's settings straight into the manager's TweenState. Each call resolves the id
 * afresh, so a handle whose tween has ended gets nullptr and changes nothing; setters return the
 * same handle for chaining.
 */
#include "engine/tween/Tween.h"

#include "engine/tween/TweenManager.h"

namespace engine {

bool Tween::isActive() const { return state() != nullptr; }

Tween& Tween::setEase(Ease ease) {
    if (TweenState* s = state()) {
        s->ease = ease;
    }
    return *this;
}

Tween& Tween::setDelay(float seconds) {
    TweenState* s = state();
    if (s && !s->started) {
        // Written as a > test so that NaN, like a negative delay, becomes 0.
        s->delayLeft = seconds > 0.0f ? seconds : 0.0f;
    }
    return *this;
}

Tween& Tween::setLoops(int count, LoopType type) {
    if (TweenState* s = state()) {
        // Keeps loops at -1 or at least 1, never 0: -5 becomes -1.
        s->loops = count < 0 ? -1 : (count == 0 ? 1 : count);
        s->loopType = type;
    }
    return *this;
}

Tween& Tween::onUpdate(std::function<void()> callback) {
    if (TweenState* s = state()) {
        s->onUpdate = std::move(callback);
    }
    return *this;
}

Tween& Tween::onComplete(std::function<void()> callback) {
    if (TweenState* s = state()) {
        s->onComplete = std::move(callback);
    }
    return *this;
}

Tween& Tween::setTarget(Handle<Object> target) {
    if (TweenState* s = state()) {
        // Set even when the target is null, so the tween still counts as bound.
        s->hasTarget = true;
        s->target = std::move(target);
    }
    return *this;
}

Tween& Tween::setTarget(Object* target) { return setTarget(Handle<Object>(target)); }

void Tween::kill(bool complete) {
    if (TweenState* s = state()) {
        s->manager->finish(*s, complete);
    }
}

} // namespace engine
