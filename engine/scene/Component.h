// Component: a piece of behaviour attached to a Node. Every game behaviour is a component.
//
// Lifecycle, in the order the engine calls it (World enforces it):
//   awake        once, when the component is added (or cloned), before anything else
//   onEnable     whenever it becomes enabled while its node is active in the hierarchy
//   start        once, at the start of the first frame's update phase after it was added
//   fixedUpdate  every physics step (0.02 s), while active and enabled
//   update       every frame, while active and enabled
//   lateUpdate   every frame after all updates, routines and tweens
//   onDisable    when it stops being enabled-and-active (also before onDestroy)
//   onDestroy    once, at the end of the frame in which destroy() was asked for
//
// The hooks are public virtuals: the engine checks at addComponent which of them a class
// overrides, so a component that does not update costs nothing per frame. Overrides must
// be public too.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/routine/Routine.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Object.h"

namespace engine {

class Node;
class Collider;
class CloneMap;

class Component : public Object {
public:
    Component() = default;
    // A copy belongs to no node yet; the clone of a node attaches it.
    Component(const Component& other);
    ~Component() override;

    // The node this component is attached to; never null while the component is alive.
    Node* node() const { return _node; }

    bool enabled() const { return _enabled; }
    // Enabling or disabling calls onEnable/onDisable when the node is active in the hierarchy.
    void setEnabled(bool enabled);
    // Enabled, and its node active in the hierarchy: only then does it get updates.
    bool isActiveAndEnabled() const;

    virtual void awake() {}
    virtual void start() {}
    virtual void update() {}
    virtual void fixedUpdate() {}
    virtual void lateUpdate() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    virtual void onApplicationFocus(bool) {}
    // An engine message addressed to this component's node by name (the host's callbacks
    // arrive this way). Return true when the method is one this component answers.
    virtual bool receiveMessage(const std::string& /*method*/, const std::string& /*argument*/) { return false; }
    // After a node tree was cloned: re-point handles that referred inside the original tree.
    virtual void onCloned(const CloneMap&) {}

    // Starts a routine owned by this component and runs it up to its first wait. It ends when
    // it returns, when stopped, or when this component is destroyed or its node deactivated.
    // Returns an empty handle (and logs) when the node is inactive.
    RoutineHandle startRoutine(Routine routine);
    // Stops every routine this component started.
    void stopAllRoutines();

    // Calls fn after delay seconds of game time (always in a later frame, even for 0), under a
    // name by which it can be cancelled. Belongs to this component like a routine.
    void invoke(const std::string& name, float delay, std::function<void()> fn);
    // Cancels every pending delayed call of that name.
    void cancelInvoke(const std::string& name);
    // Cancels every pending delayed call.
    void cancelInvoke();
    bool isInvoking(const std::string& name) const;

    // Asks for this component to be removed and freed at the end of the frame.
    void destroy();

    // Readable name of the concrete class ("BuildingBox"), without namespace.
    std::string typeName() const;

    // The node's first live component of type T (Node::getComponent). Node comes in as a
    // template parameter so that this header needs no Node.h; a file that calls this includes
    // Node.h (without it the call does not compile).
    template <class T, class N = Node>
    T* getComponent() const {
        return _node ? static_cast<N*>(_node)->template getComponent<T>() : nullptr;
    }

private:
    friend class Node;
    friend class World;

    // Set at addComponent; clones through the concrete class's copy constructor.
    using Cloner = std::unique_ptr<Component> (*)(const Component&);

    Node* _node = nullptr;
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    // Left the start queue because it was not active and enabled; goes back when it becomes so.
    bool _waitingStart = false;
    // Place in the order components were added, which is the order they start in.
    uint64_t _startOrder = 0;
    // Whether onEnable ran without a matching onDisable yet.
    bool _enabledCalled = false;
    Cloner _cloner = nullptr;
    unsigned _hooks = 0;
    bool _destroyCalled = false;
    std::multimap<std::string, RoutineHandle> _invokes;
};

} // namespace engine
