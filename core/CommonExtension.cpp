/*
 * Shows children from a bit mask and starts delayed callbacks as coroutines; both entry points
 * assert on bad input, then return early where asserts are compiled out.
 */
#include "core/CommonExtension.h"

void CommonExtension::SetActiveBitInner(engine::Component* self, int64_t value) {
    assert(self && self->node() && "SetActiveBitInner needs a component on a node");
    if (!self || !self->node()) return;
    const auto bits = static_cast<uint64_t>(value);
    size_t i = 0;
    for (engine::Node* child : self->node()->children()) {
        // Shifting a 64-bit value by 64 or more is undefined, so i is tested first. Value 5
        // (binary 101) shows children 0 and 2.
        child->setActive(i < 64 && ((bits >> i) & 1u) != 0);
        ++i;
    }
}

engine::RoutineHandle CommonExtension::CallDelay(engine::Component* self, std::function<void()> callback, float delay) {
    assert(self && "CallDelay needs a component to run on");
    if (!self) return {};
    return self->startRoutine(DoCallDelay(std::move(callback), delay));
}

// Taken by value so the coroutine frame owns the callback across the wait; a reference could
// dangle.
engine::Routine CommonExtension::DoCallDelay(std::function<void()> callback, float delay) {
    co_await engine::seconds(delay);
    if (callback) callback();
}
