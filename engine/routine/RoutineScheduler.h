// RoutineScheduler: keeps every running routine and resumes, once per frame, those whose wait
// is over. Owned by the World; components reach it through startRoutine.
#pragma once

#include <memory>
#include <vector>

#include "engine/routine/Routine.h"
#include "engine/scene/Handle.h"

namespace engine {

// One started routine as the scheduler keeps it. Its id (what RoutineHandle holds) resolves to
// it until the scheduler drops it, at the end of the frame in which it ended.
struct RoutineState {
    RoutineState() : id(liveSlots().acquire(this)) {}
    ~RoutineState() { liveSlots().release(id); }
    RoutineState(const RoutineState&) = delete;
    RoutineState& operator=(const RoutineState&) = delete;

    SlotId id;
    Routine::Handle coroutine;
    Handle<Component> owner;
    RoutineWait wait;
    bool running = false;
    bool done = false;
    bool stopRequested = false;
    // Nested routines started by co_await on a Routine: they end with this one.
    std::vector<SlotId> children;
};

class RoutineScheduler {
public:
    RoutineScheduler() = default;
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Takes the routine and runs it up to its first wait (or its end).
    RoutineHandle start(Component& owner, Routine routine);
    // Resumes every routine whose wait is over; ends those whose owner is gone or inactive.
    void resumeAll();
    void stop(RoutineState& state);
    void stopAll(const Component* owner);
    size_t size() const { return _routines.size(); }

private:
    void resume(RoutineState& state);
    void finish(RoutineState& state);
    static bool ready(const RoutineState& state);

    // Each state on the heap, so that it stays put while routines started meanwhile grow the list.
    std::vector<std::unique_ptr<RoutineState>> _routines;
    bool _resuming = false;
};

} // namespace engine
