// ISingleton<T>: base of a manager component that exists once and is reached from anywhere
// through T::GetInstance(). This flavour is bound to its scene: it goes when the scene that
// holds it is replaced (the level controller). T is the concrete component class.
//
// The slot follows the newest instance: every T registers itself when it is created, without
// checking for an earlier one (which stays, neither destroyed nor disabled), and empties the
// slot at its destruction only if the slot still points at it. A class that overrides awake()
// or onDestroy() calls the base version first.
#pragma once

#include "core/TypeName.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

template <class T>
class ISingleton : public engine::Component {
public:
    // The registered T. When there is none, or it has been freed, a new top-level node named
    // after the class ("MrEvent") is made in the current scene with a T on it. Never null while
    // an engine runs. A T asked to be destroyed stays the instance until it is freed at the
    // end of the frame, as any object stays usable until then.
    static T* GetInstance() {
        if (T* existing = _instance.get()) return existing;
        return CreateInstance();
    }

    // The registered T, or nullptr; never creates one. For teardown paths (an owner removing
    // its handlers from the bus in onDestroy while the program shuts down) that must not bring
    // back a manager that has already gone.
    static T* PeekInstance() { return _instance.get(); }

    void awake() override { _instance = static_cast<T*>(this); }

    void onDestroy() override {
        if (_instance.get() == static_cast<T*>(this)) _instance.reset();
    }

protected:
    // Plain static slot: all game code runs on the main thread.
    static inline engine::Handle<T> _instance;

private:
    // Makes the instance GetInstance returns when there is none. Defined in
    // core/SingletonInstance.h, which only the class's own .cpp includes, to instantiate it
    // there ("template MrEvent* ISingleton<MrEvent>::CreateInstance();"): the many files that
    // call GetInstance need not see the scene graph.
    static T* CreateInstance();
};
