// Handle<T>: a weak reference to a node, a component or any other Object. It reads empty
// (get() == nullptr) once the target has been freed, also after its slot went to a new object.
// Keep handles across frames; keep raw pointers only for the duration of a call.
// A handle is the target's generational id (8 bytes, see SlotTable.h): copying one is free, and
// every get() is one look at the table of live objects. T must be complete where get(), -> or *
// are used (the table keeps an Object*); testing and comparing handles works on a declared T.
#pragma once

#include <cstddef>
#include <type_traits>

#include "engine/scene/Object.h"

namespace engine {

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) : _id(target ? target->id() : SlotId{}) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Handle(const Handle<U>& other) : _id(other.id()) {}

    // The target, or nullptr once it has been freed (or when the handle was never set).
    T* get() const { return static_cast<T*>(static_cast<Object*>(liveSlots().resolve(_id))); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return liveSlots().alive(_id); }

    void reset() { _id = {}; }

    // The target's id, kept even after the target died (it then resolves to nothing).
    SlotId id() const { return _id; }

    // Two handles are equal when they point at the same live target, or are both empty.
    friend bool operator==(const Handle& a, const Handle& b) {
        return liveSlots().resolve(a._id) == liveSlots().resolve(b._id);
    }
    friend bool operator==(const Handle& a, const T* b) { return a.get() == b; }

private:
    SlotId _id;
};

} // namespace engine
