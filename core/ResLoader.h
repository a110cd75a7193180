// ResLoader<T>: the awaitable handle of one resource load started by MrNative::loadRes(path).
// A routine can co_await it; it stops waiting once the load has finished, whether or not it
// delivered a resource, so callers check res() for an empty result. Copies share one load.
#pragma once

#include <memory>

template <class T>
class ResLoader {
public:
    ResLoader() : _state(std::make_shared<State>()) {}

    // The loaded resource; empty until the load delivered one, and for good after a failure.
    const std::shared_ptr<const T>& res() const { return _state->res; }
    // True until the load has finished. (Only "no resource yet" would keep a routine waiting
    // forever on a missing resource.)
    bool keepWaiting() const { return !_state->done; }
    bool isDone() const { return _state->done; }

    // Receives the result of the load (empty when it failed).
    void onLoad(const std::shared_ptr<const T>& t) {
        _state->res = t;
        _state->done = true;
    }

private:
    struct State {
        std::shared_ptr<const T> res;
        bool done = false;
    };
    std::shared_ptr<State> _state;
};
