#include "engine/routine/RoutineScheduler.h"

#include <algorithm>

#include "engine/log/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/time/Time.h"

namespace engine {

RoutineScheduler::~RoutineScheduler() {
    for (auto& state : _routines)
        if (!state->done) finish(*state);
}

RoutineHandle RoutineScheduler::start(Component& owner, Routine routine) {
    if (!routine.valid()) return {};
    _routines.push_back(std::make_unique<RoutineState>());
    RoutineState& state = *_routines.back();
    state.coroutine = routine.release();
    state.coroutine.promise().state = &state;
    state.owner = &owner;
    const SlotId id = state.id;
    resume(state);
    return RoutineHandle(id);
}

bool RoutineScheduler::ready(const RoutineState& state) {
    const RoutineWait& w = state.wait;
    if (Time::frameCount() <= w.frame) return false;
    switch (w.kind) {
    case RoutineWait::Kind::None:
    case RoutineWait::Kind::Frame: return true;
    case RoutineWait::Kind::Seconds: return Time::time() >= w.until;
    case RoutineWait::Kind::Condition: return !w.condition || w.condition();
    case RoutineWait::Kind::Routine: {
        const auto* other = static_cast<const RoutineState*>(liveSlots().resolve(w.other));
        return !other || other->done;
    }
    }
    return true;
}

void RoutineScheduler::resume(RoutineState& state) {
    state.running = true;
    state.wait = {};
    state.coroutine.resume();
    state.running = false;
    if (state.coroutine.done() || state.stopRequested) finish(state);
}

void RoutineScheduler::finish(RoutineState& state) {
    if (state.done) return;
    state.done = true;
    // Destroying the frame runs the routine's local destructors, which may stop others.
    auto coroutine = state.coroutine;
    state.coroutine = nullptr;
    if (coroutine) coroutine.destroy();
    for (const SlotId childId : state.children)
        if (auto* child = static_cast<RoutineState*>(liveSlots().resolve(childId))) stop(*child);
    state.children.clear();
}

void RoutineScheduler::stop(RoutineState& state) {
    if (state.done) return;
    if (state.running) {
        // It is the routine that is executing (it deactivated its own owner, say): end it
        // as soon as it suspends.
        state.stopRequested = true;
        return;
    }
    finish(state);
}

void RoutineScheduler::stopAll(const Component* owner) {
    if (!owner) return;
    const SlotId ownerId = owner->id();
    // By index: finishing a routine can stop or start others. States are dropped only at the
    // end of resumeAll, so the one looked at stays put while it finishes.
    for (size_t i = 0; i < _routines.size(); ++i) {
        RoutineState& state = *_routines[i];
        if (!state.done && state.owner.id() == ownerId) stop(state);
    }
}

void RoutineScheduler::resumeAll() {
    _resuming = true;
    // Routines started during this pass already ran to their first wait; they are not
    // looked at again until the next frame.
    const size_t count = _routines.size();
    for (size_t i = 0; i < count; ++i) {
        RoutineState* state = _routines[i].get();
        if (state->done) continue;
        Component* owner = state->owner.get();
        if (!owner || owner->isDestroying() || !owner->node()->activeInHierarchy()) {
            finish(*state);
            continue;
        }
        if (ready(*state)) resume(*state);
    }
    _resuming = false;
    std::erase_if(_routines, [](const std::unique_ptr<RoutineState>& s) { return s->done; });
}

} // namespace engine
