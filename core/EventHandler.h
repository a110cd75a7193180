// EventHandler<Args...>: one handler of the event bus, the pair (owner object, function).
// EventHandler<> takes nothing (the untyped channel); EventHandler<T&> takes the value of a
// typed channel. Two handlers are equal when both the owner and the function are, so an owner
// removes what it registered by building the same pair again:
//
//   bus->on(GameEvent::LEVEL_RESTART, this, &UiGame::onRestart);
//   bus->off(GameEvent::LEVEL_RESTART, this, &UiGame::onRestart);
//
// A lambda has no identity of its own: give it an owner and an id of your choosing, and pass
// the same pair to remove it. When the owner is an engine::Object the handler keeps its id
// and is skipped once the owner is freed, so an owner that went away without
// removing its handlers is never called on freed memory.
#pragma once

#include <array>
#include <cassert>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "engine/scene/Object.h"

template <class... Args>
class EventHandler {
public:
    // A member function of owner (declared in owner's class or one of its bases).
    template <class O, class C, class... Params>
    requires std::is_base_of_v<C, O> &&(sizeof...(Params) == sizeof...(Args)) &&
        (std::is_convertible_v<Args, Params> && ...) EventHandler(O* owner, void (C::*fn)(Params...)) {
        using Member = void (C::*)(Params...);
        static_assert(sizeof(Member) <= FN_BYTES, "member function pointer larger than expected");
        _fnType = &typeid(Member);
        std::memcpy(_fn.data(), &fn, sizeof fn);
        setOwner(owner);
        if (owner && fn) {
            _target = static_cast<C*>(owner);
            _invoke = &invokeMember<C, Member>;
        }
    }

    // A free (or static) function, without owner.
    template <class... Params>
    requires(sizeof...(Params) == sizeof...(Args)) &&
        (std::is_convertible_v<Args, Params> && ...) explicit EventHandler(void (*fn)(Params...)) {
        using Function = void (*)(Params...);
        static_assert(sizeof(Function) <= FN_BYTES);
        _fnType = &typeid(Function);
        std::memcpy(_fn.data(), &fn, sizeof fn);
        if (fn) _invoke = &invokeFunction<Function>;
    }

    // Any callable, known by (owner, id).
    template <class O, class F>
    requires std::is_invocable_v<F&, Args...> EventHandler(O* owner, int id, F&& fn) : _callable(std::forward<F>(fn)) {
        _fnType = &typeid(CallableTag);
        std::memcpy(_fn.data(), &id, sizeof id);
        setOwner(owner);
        if (_callable) _invoke = &invokeCallable;
    }

    // The handler every channel starts with; nobody can build one equal to it, so it is never
    // removed and a listener list is never empty.
    static const EventHandler& doNothing() {
        static const EventHandler handler{NoopTag{}};
        return handler;
    }

    // False for a handler built from a null owner or function; the bus ignores those.
    bool valid() const { return _invoke != nullptr; }
    // False once an engine::Object owner has been freed.
    bool ownerAlive() const { return engine::liveSlots().alive(_ownerId); }

    void operator()(Args... args) const { _invoke(*this, static_cast<Args>(args)...); }

    friend bool operator==(const EventHandler& a, const EventHandler& b) {
        return a._owner == b._owner && *a._fnType == *b._fnType && a._fn == b._fn;
    }

private:
    static constexpr size_t FN_BYTES = 2 * sizeof(void*);
    struct CallableTag {};
    struct NoopTag {};

    explicit EventHandler(NoopTag) {
        _fnType = &typeid(NoopTag);
        _invoke = [](const EventHandler&, Args...) {};
    }

    template <class O>
    void setOwner(O* owner) {
        // The most derived address, so the same object seen through different bases is one owner.
        if constexpr (std::is_polymorphic_v<O>)
            _owner = dynamic_cast<const void*>(owner);
        else
            _owner = static_cast<const void*>(owner);
        if constexpr (std::is_base_of_v<engine::Object, O>)
            if (owner) _ownerId = owner->id();
    }

    template <class C, class Member>
    static void invokeMember(const EventHandler& h, Args... args) {
        Member fn;
        std::memcpy(&fn, h._fn.data(), sizeof fn);
        (static_cast<C*>(h._target)->*fn)(static_cast<Args>(args)...);
    }

    template <class Function>
    static void invokeFunction(const EventHandler& h, Args... args) {
        Function fn;
        std::memcpy(&fn, h._fn.data(), sizeof fn);
        fn(static_cast<Args>(args)...);
    }

    static void invokeCallable(const EventHandler& h, Args... args) { h._callable(static_cast<Args>(args)...); }

    // Identity: owner address, function type and the function's bytes (or the id).
    const void* _owner = nullptr;
    const std::type_info* _fnType = nullptr;
    std::array<unsigned char, FN_BYTES> _fn{};
    // Calling: the owner as the class that declares the function, and a typed trampoline.
    void* _target = nullptr;
    void (*_invoke)(const EventHandler&, Args...) = nullptr;
    std::function<void(Args...)> _callable;
    // The owner's id when it is an engine::Object; one that is always alive otherwise.
    engine::SlotId _ownerId = engine::SlotId::ALWAYS;
};
