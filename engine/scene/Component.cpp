/*
 * Links a component to its world: changes of the enabled flag, routines and delayed calls are
 * passed on to World, while the component keeps flags and handles. A delayed call is itself a
 * routine, noted in _invokes under its name, so cancelling it means stopping its handle, and
 * stopping the component's routines ends its delayed calls as well.
 */
#include "engine/scene/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "engine/log/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"

namespace engine {

Component::Component(const Component& other) : Object(other), _enabled(other._enabled), _cloner(other._cloner) {}

Component::~Component() = default;

void Component::setEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    // isActiveAndEnabled() also checks _node, so this line can stand before the null test below.
    if (enabled && _waitingStart && isActiveAndEnabled()) _node->_world.queueStart(this);
    if (!_node || !_awoken) return;
    if (enabled && _node->activeInHierarchy())
        World::current()->enableComponent(this);
    else if (!enabled)
        World::current()->disableComponent(this);
}

bool Component::isActiveAndEnabled() const { return _enabled && _node && _node->activeInHierarchy() && !isDestroying(); }

RoutineHandle Component::startRoutine(Routine routine) {
    if (!_node || !_node->activeInHierarchy() || isDestroying()) {
        Log::error("routine not started: node \"" + (_node ? _node->path() : std::string("?")) + "\" is inactive");
        return {};
    }
    return World::current()->routines().start(*this, std::move(routine));
}

void Component::stopAllRoutines() {
    if (World* world = World::current()) world->routines().stopAll(this);
    _invokes.clear();
}

namespace {
Routine delayedCall(float delay, std::function<void()> fn) {
    co_await seconds(delay);
    if (fn) fn();
}
} // namespace

void Component::invoke(const std::string& name, float delay, std::function<void()> fn) {
    // Forget finished calls so the map does not grow with every invoke.
    std::erase_if(_invokes, [](const auto& entry) { return entry.second.isDone(); });
    RoutineHandle handle = startRoutine(delayedCall(delay, std::move(fn)));
    // The call waits at least one frame, so a handle that is done here means startRoutine refused
    // it, and there is nothing to cancel later.
    if (!handle.isDone()) _invokes.emplace(name, handle);
}

void Component::cancelInvoke(const std::string& name) {
    auto [first, last] = _invokes.equal_range(name);
    for (auto it = first; it != last; ++it) it->second.stop();
    _invokes.erase(first, last);
}

void Component::cancelInvoke() {
    for (auto& [name, handle] : _invokes) handle.stop();
    _invokes.clear();
}

bool Component::isInvoking(const std::string& name) const {
    auto [first, last] = _invokes.equal_range(name);
    for (auto it = first; it != last; ++it)
        if (!it->second.isDone()) return true;
    return false;
}

void Component::destroy() {
    if (World* world = World::current()) world->destroy(this);
}

std::string Component::typeName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    // With a null buffer, __cxa_demangle allocates the result with malloc, hence the std::free
    // below; freeing null after a failure does nothing. On failure the mangled name is used.
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled) ? demangled : mangled;
    std::free(demangled);
    // Cut the namespace at the last "::" outside template arguments: Pool<engine::Node> stays whole.
    int depth = 0;
    size_t cut = 0;
    for (size_t i = 0; i + 1 < name.size(); ++i) {
        char ch = name[i];
        // For "engine::Pool<engine::Node>" the first "::" is at index 6, so cut becomes 8; the
        // second lies at depth 1 and is skipped, leaving "Pool<engine::Node>".
        if (ch == '<' || ch == '(')
            ++depth;
        else if (ch == '>' || ch == ')')
            --depth;
        else if (depth == 0 && ch == ':' && name[i + 1] == ':')
            cut = i + 2;
    }
    return name.substr(cut);
}

} // namespace engine
