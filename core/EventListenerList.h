// EventListenerList<Args...>: the ordered multicast list behind one channel of the event bus.
// A dispatch calls the list as it stood when the dispatch began: it holds on to the current
// vector, and a change made meanwhile (a handler registering or removing another) copies the
// vector first, so the running dispatch never sees it. With no change during dispatch, calling
// costs no copy at all.
#pragma once

#include <cstddef>
#include <memory>
#include <typeinfo>
#include <vector>

#include "core/EventHandler.h"

// What the bus's map holds: lists of different handler types behind one base.
class EventListenerListBase {
public:
    explicit EventListenerListBase(const std::type_info& type) : _type(type) {}
    virtual ~EventListenerListBase() = default;
    // The concrete list type, checked before the bus casts down.
    const std::type_info& type() const { return _type; }
    // Handlers in the list, the do-nothing one included.
    virtual size_t size() const = 0;

private:
    const std::type_info& _type;
};

template <class... Args>
class EventListenerList final : public EventListenerListBase {
public:
    using Handler = EventHandler<Args...>;

    // Starts with the channel's do-nothing handler.
    EventListenerList()
        : EventListenerListBase(typeid(EventListenerList)),
          _handlers(std::make_shared<std::vector<Handler>>(1, Handler::doNothing())) {}

    // Appends; the same handler twice is called twice.
    void add(const Handler& handler) {
        auto& list = writable();
        pruneDead(list);
        list.push_back(handler);
    }

    // Removes the last occurrence of a handler equal to handler; nothing if there is none.
    void removeLast(const Handler& handler) {
        const auto& current = *_handlers;
        for (size_t i = current.size(); i-- > 0;) {
            if (current[i] == handler && current[i].ownerAlive()) {
                auto& list = writable();
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                pruneDead(list);
                return;
            }
        }
    }

    // Calls every handler in order of registration, skipping those whose owner was freed.
    void call(Args... args) {
        std::shared_ptr<const std::vector<Handler>> snapshot = _handlers;
        for (const Handler& h : *snapshot)
            if (h.ownerAlive()) h(static_cast<Args>(args)...);
    }

    size_t size() const override { return _handlers->size(); }

private:
    std::vector<Handler>& writable() {
        // A dispatch in progress shares the vector: give it its own copy to keep.
        if (_handlers.use_count() > 1) _handlers = std::make_shared<std::vector<Handler>>(*_handlers);
        return *_handlers;
    }

    // Handlers of freed owners can never be called or removed again; dropping them keeps the
    // list from growing and keeps an owner reborn at the same address from matching them.
    static void pruneDead(std::vector<Handler>& list) {
        std::erase_if(list, [](const Handler& h) { return !h.ownerAlive(); });
    }

    std::shared_ptr<std::vector<Handler>> _handlers;
};
