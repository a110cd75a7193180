// Handle<T>: a weak reference to a node, a component or any other Object. It reads empty
// (get() == nullptr) once the target has been freed. Keep handles across frames; keep raw
// pointers only for the duration of a call.
#pragma once

#include <memory>
#include <type_traits>

#include "engine/scene/Object.h"

namespace engine {

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) {
        if (target) {
            _life = target->lifeline();
            _ptr = target;
        }
    }
    template <class U>
    requires std::is_convertible_v<U*, T*> Handle(const Handle<U>& other) : Handle(static_cast<T*>(other.get())) {}

    // The target, or nullptr once it has been freed (or when the handle was never set).
    T* get() const { return (_life && _life->alive) ? _ptr : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

    void reset() {
        _life.reset();
        _ptr = nullptr;
    }

    // Two handles are equal when they point at the same live target, or are both empty.
    friend bool operator==(const Handle& a, const Handle& b) { return a.get() == b.get(); }
    friend bool operator==(const Handle& a, const T* b) { return a.get() == b; }

private:
    std::shared_ptr<const Lifeline> _life;
    T* _ptr = nullptr;
};

} // namespace engine
