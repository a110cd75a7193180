// UiEvent: what a control announces (a click, a new toggle state, a slider value, a drag). It
// calls two kinds of receiver, in this order: the calls a template set (handler names, found on
// the nearest view above the control when the event fires, see ComponentRegistry), then the
// listeners code added. A copy of a control (a cloned cell) keeps both.
//
//   button->onClick.addListener([this] { openCell(i); });
//
// UiEvent<> carries nothing; UiEvent<bool>, UiEvent<int>, UiEvent<float>, UiEvent<glm::vec2> carry a value,
// which handlers taking that type receive.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/ComponentRegistry.h"

namespace engine {

class Component;

// A call set by a template: the handler's name, and the node handed to handlers that take a node
// or a component (a path relative to the control's node; "" is the control's node).
struct UiCall {
    std::string handler;
    std::string argument;
};

namespace detail {
void invokeCall(const Component* owner, const UiCall& call, const HandlerValue& value);
} // namespace detail

template <class... Args>
class UiEvent {
    static_assert(sizeof...(Args) <= 1, "an event carries at most one value");

public:
    using Listener = std::function<void(Args...)>;

    // Set by templates; may be edited by code too.
    std::vector<UiCall> calls;

    void addListener(Listener listener) {
        if (listener) _listeners.push_back(std::move(listener));
    }
    void removeAllListeners() { _listeners.clear(); }
    size_t listenerCount() const { return _listeners.size(); }

    // Fires the event from owner, the control (handlers are looked up from its node). Listeners
    // added or removed by a receiver take effect from the next invoke.
    void invoke(const Component* owner, Args... args) const {
        const HandlerValue value{args...};
        for (const UiCall& call : std::vector<UiCall>(calls)) detail::invokeCall(owner, call, value);
        const std::vector<Listener> listeners = _listeners;
        for (const Listener& l : listeners) l(args...);
    }

private:
    std::vector<Listener> _listeners;
};

} // namespace engine
