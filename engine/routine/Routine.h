// Routine: a C++20 coroutine that a component runs over frames. Write it as a function
// returning engine::Routine and start it with Component::startRoutine; inside it, wait with
//   co_await nextFrame();            the next frame
//   co_await seconds(s);             s seconds of game time (at least one frame, even for 0)
//   co_await until(condition);       the first frame in which condition() holds (see until)
//   co_await loader;                 anything with keepWaiting(): the first frame it is false
//   co_await handle;                 another started routine, until it ends
//   co_await otherRoutine();         runs a nested routine on the same owner and waits for it
// A routine ends when it returns, when stopped through its handle, or when its owning
// component is destroyed or its node deactivated; its locals are destroyed then.
// Pitfall: parameters are copied into the routine, but references and pointers passed in
// must outlive it; capture-by-reference lambdas as routines dangle: use plain functions.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>

#include "engine/scene/SlotTable.h"

#if __has_include(<coroutine>)
#include <coroutine>
namespace engine::coro {
using std::coroutine_handle;
using std::suspend_always;
} // namespace engine::coro
#else
// The browser build's libc++ (emscripten 3.1.6) has the coroutine library only as the older
// std::experimental one, which its clang takes for C++20 coroutines as well.
#include <experimental/coroutine>
namespace engine::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
} // namespace engine::coro
#endif

namespace engine {

class Component;
struct RoutineState;

// What a suspended routine waits for.
struct RoutineWait {
    enum class Kind : uint8_t { None, Frame, Seconds, Condition, Routine };
    Kind kind = Kind::None;
    // The frame in which the wait began; every wait lasts until a later frame.
    int64_t frame = 0;
    float until = 0;
    std::function<bool()> condition;
    SlotId other; // the routine waited for
};

class Routine {
public:
    struct promise_type {
        RoutineState* state = nullptr;
        Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        // Every co_await inside a routine goes through here, so that handles, nested routines
        // and anything with keepWaiting() can be awaited without an operator in their namespace.
        template <class T>
        auto await_transform(T&& value);
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : _h(h) {}
    Routine(Routine&& other) noexcept : _h(other._h) { other._h = nullptr; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();

    bool valid() const { return static_cast<bool>(_h); }
    // Gives up ownership of the coroutine frame to the scheduler.
    Handle release() {
        Handle h = _h;
        _h = nullptr;
        return h;
    }

private:
    Handle _h;
};

// A weak handle to a started routine: reads done once it ended for any reason. It is the
// routine's generational id (8 bytes, SlotTable.h), given back when the scheduler drops it.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(SlotId id) : _id(id) {}

    // True once the routine returned, was stopped or lost its owner (or never started).
    bool isDone() const;
    // Ends the routine now (or, if it is the one running, as soon as it next waits).
    void stop();
    // Equal when both refer to the same routine the scheduler still keeps, or to none.
    bool operator==(const RoutineHandle& other) const { return state() == other.state(); }

    SlotId id() const { return _id; }
    // The routine's state while the scheduler keeps it (done ones until the end of the frame).
    RoutineState* state() const { return static_cast<RoutineState*>(liveSlots().resolve(_id)); }

private:
    SlotId _id;
};

namespace detail {
// Records a wait on the routine behind h; shared by the awaitables below.
void setWait(Routine::Handle h, RoutineWait wait);
int64_t currentFrame();
float currentTime();
} // namespace detail

struct NextFrameAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::setWait(h, {RoutineWait::Kind::Frame, detail::currentFrame(), 0, {}, {}});
    }
    void await_resume() const noexcept {}
};

struct SecondsAwaiter {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::setWait(h, {RoutineWait::Kind::Seconds, detail::currentFrame(), detail::currentTime() + seconds, {}, {}});
    }
    void await_resume() const noexcept {}
};

struct ConditionAwaiter {
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        detail::setWait(h, {RoutineWait::Kind::Condition, detail::currentFrame(), 0, std::move(condition), {}});
    }
    void await_resume() const noexcept {}
};

struct RoutineHandleAwaiter {
    RoutineHandle handle;
    bool await_ready() const { return handle.isDone(); }
    void await_suspend(Routine::Handle h) const {
        detail::setWait(h, {RoutineWait::Kind::Routine, detail::currentFrame(), 0, {}, handle.id()});
    }
    void await_resume() const noexcept {}
};

struct NestedRoutineAwaiter {
    Routine routine;
    RoutineHandle child;
    bool await_ready() const noexcept { return false; }
    // Starts the nested routine on the caller's owner; continues at once if it finished.
    bool await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

inline NextFrameAwaiter nextFrame() { return {}; }
inline SecondsAwaiter seconds(float s) { return {s}; }
// Pitfall: g++ 12 destroys a capturing lambda written inside a co_await expression twice
// (co_await until([p] { ... }) frees p early). Name the lambda first, then await it:
//   auto loaded = [request] { return request->done(); };
//   co_await until(loaded);
// Passing a closure temporary here is refused at compile time.
template <class F>
ConditionAwaiter until(F&& condition) {
    static_assert(std::is_lvalue_reference_v<F> || std::is_same_v<std::remove_cvref_t<F>, std::function<bool()>>,
                  "name the lambda before co_await until(...): g++ 12 destroys a lambda temporary in a co_await twice");
    return {std::function<bool()>(std::forward<F>(condition))};
}

template <class T>
concept KeepWaiting = requires(const T& t) {
    { t.keepWaiting() } -> std::convertible_to<bool>;
};

template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

template <class T>
auto Routine::promise_type::await_transform(T&& value) {
    using V = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<V, RoutineHandle>) {
        return RoutineHandleAwaiter{value};
    } else if constexpr (std::is_same_v<V, Routine>) {
        static_assert(std::is_rvalue_reference_v<T&&>, "co_await a routine by value: co_await child()");
        return NestedRoutineAwaiter{std::move(value), {}};
    } else if constexpr (IsSharedPtr<V>::value) {
        static_assert(KeepWaiting<typename V::element_type>, "co_await a shared_ptr needs keepWaiting()");
        return ConditionAwaiter{[waitable = value] { return !waitable->keepWaiting(); }};
    } else if constexpr (KeepWaiting<V> && !std::is_same_v<V, ConditionAwaiter>) {
        // Copied into the wait: a loader handle shares its state, so the copy sees the load end.
        return ConditionAwaiter{[waitable = V(value)] { return !waitable.keepWaiting(); }};
    } else {
        return std::forward<T>(value);
    }
}

} // namespace engine
