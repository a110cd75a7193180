// RoutineScheduler: keeps every running routine and resumes, once per frame, those whose wait
// is over. Owned by the World; components reach it through startRoutine.
#pragma once

#include <memory>
#include <vector>

#include "engine/routine/Routine.h"
#include "engine/scene/Handle.h"

namespace engine {

struct RoutineState {
    Routine::Handle coroutine;
    Handle<Component> owner;
    Component* ownerKey = nullptr; // identity for stopAll, valid only while owner lives
    RoutineWait wait;
    bool running = false;
    bool done = false;
    bool stopRequested = false;
    // Nested routines started by co_await on a Routine: they end with this one.
    std::vector<std::weak_ptr<RoutineState>> children;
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
    void stop(const std::shared_ptr<RoutineState>& state);
    void stopAll(const Component* owner);
    size_t size() const { return _routines.size(); }

private:
    void resume(const std::shared_ptr<RoutineState>& state);
    void finish(RoutineState& state);
    static bool ready(const RoutineState& state);

    std::vector<std::shared_ptr<RoutineState>> _routines;
    bool _resuming = false;
};

} // namespace engine
