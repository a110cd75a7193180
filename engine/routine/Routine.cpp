/*
 * Ties coroutines to the scheduler. A Routine owns its coroutine frame until the scheduler takes
 * it over; after that, a RoutineHandle reaches the routine through its id alone, so a state
 * already dropped reads as done. Awaiters store their wait in the routine's state, where the
 * scheduler tests it once per frame.
 */
#include "engine/routine/Routine.h"

#include <exception>
#include <string>

#include "engine/log/Log.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/scene/Component.h"
#include "engine/scene/World.h"
#include "engine/time/Time.h"

namespace engine {

void Routine::promise_type::unhandled_exception() {
    // No exception may cross the frame loop: report it and let the routine end.
    try {
        throw;
    } catch (const std::exception& e) {
        Log::error(std::string("routine ended by an exception: ") + e.what());
    } catch (...) {
        Log::error("routine ended by an unknown exception");
    }
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (_h) _h.destroy();
        _h = other._h;
        other._h = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (_h) _h.destroy();
}

bool RoutineHandle::isDone() const {
    const RoutineState* s = state();
    return !s || s->done;
}

void RoutineHandle::stop() {
    RoutineState* s = state();
    if (!s || s->done) return;
    if (World* world = World::current()) world->routines().stop(*s);
}

namespace detail {

void setWait(Routine::Handle h, RoutineWait wait) {
    if (h.promise().state) h.promise().state->wait = std::move(wait);
}

int64_t currentFrame() { return Time::frameCount(); }
float currentTime() { return Time::time(); }

} // namespace detail

bool NestedRoutineAwaiter::await_suspend(Routine::Handle h) {
    RoutineState* parent = h.promise().state;
    Component* owner = parent ? parent->owner.get() : nullptr;
    if (!owner) return false;
    // start() runs the child up to its first wait before returning. A child that is already done
    // makes this function return false, which resumes the parent in the same frame; otherwise its
    // id joins children, so that ending the parent stops it too.
    child = World::current()->routines().start(*owner, std::move(routine));
    if (child.isDone()) return false;
    parent->children.push_back(child.id());
    parent->wait = {RoutineWait::Kind::Routine, Time::frameCount(), 0, {}, child.id()};
    return true;
}

} // namespace engine
