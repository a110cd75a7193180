// MrEvent: the game's one publish/subscribe bus. Gameplay, data and screens announce what
// happened by name (GameEvent, ScreenEvent); whoever cares registers a handler under the name.
// An event either carries nothing (the untyped channel, keyed by the name alone) or one value
// of a fixed type (a typed channel, keyed "{name}-{type name}", e.g. "BOX_BROKEN-BuildingBox";
// the type name comes from EventTypeName<T>). The two kinds of channel, and typed channels of
// different types, never see each other's dispatches.
//
// Handlers run synchronously inside dispatch, in the order they were registered, on the main
// thread. A dispatch calls the handlers that were registered when it began: one added by a
// handler runs from the next dispatch on, and one removed by a handler still runs this time.
// Every owner removes what it registered before it goes away (screens when they start to close,
// the level scene and the hammer at their destruction); a freed owner's handlers are skipped.
//
// Persistent singleton: reach it through MrEvent::GetInstance().
#pragma once

#include <functional>

#include <cassert>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "core/EventHandler.h"
#include "core/EventListenerList.h"
#include "core/EventTypeName.h"
#include "core/IAliveSingleton.h"

class MrEvent : public IAliveSingleton<MrEvent> {
public:
    // Keys of the most recent dispatches kept in the history.
    static constexpr size_t CACHED_KEY_LIMIT = 11;

    MrEvent() = default;
    // The bus is never cloned with a node: handlers belong to the one bus they were given to.
    MrEvent(const MrEvent&) = delete;

    // --- untyped channel ---------------------------------------------------------------
    void on(std::string_view key, const EventHandler<>& cb);
    // Removes the last registration equal to cb; nothing when there is none.
    void off(std::string_view key, const EventHandler<>& cb);
    void dispatch(std::string_view key);

    // on(key, this, &UiGame::onRestart) with a member taking nothing.
    template <class O, class C>
    void on(std::string_view key, O* owner, void (C::*fn)()) {
        on(key, EventHandler<>(owner, fn));
    }
    template <class O, class C>
    void off(std::string_view key, O* owner, void (C::*fn)()) {
        off(key, EventHandler<>(owner, fn));
    }

    // --- typed channels ----------------------------------------------------------------
    // A handler of a channel of T takes a T& (or const T&).
    template <class T>
    void on(std::string_view key, const EventHandler<T&>& cb) {
        if (auto* list = entry<T&>(channelKey<T>(key))) add(*list, cb);
    }
    template <class T>
    void off(std::string_view key, const EventHandler<T&>& cb) {
        if (auto* list = find<T&>(channelKey<T>(key))) list->removeLast(cb);
    }

    // on(key, this, &SceneLevel::onBoxBroken) with a member taking a BuildingBox&: the channel
    // type is the member's parameter type, or T when given (on<BaseUiProxy>(...)).
    template <class T = void, class O, class C, class P>
    void on(std::string_view key, O* owner, void (C::*fn)(P)) {
        using V = ChannelOf<T, P>;
        on<V>(key, EventHandler<V&>(owner, fn));
    }
    template <class T = void, class O, class C, class P>
    void off(std::string_view key, O* owner, void (C::*fn)(P)) {
        using V = ChannelOf<T, P>;
        off<V>(key, EventHandler<V&>(owner, fn));
    }

    // Calls the handlers of the channel of T under key with value. Name T when value is of a
    // derived class: dispatch<BaseUiProxy>(key, *this).
    template <class T>
    void dispatch(std::string_view key, T& value) {
        // Boxes break by the thousand in one collapse: a channel's key and list are looked up
        // once per name and type, not built and searched again for every dispatch.
        if (const TypedChannel* channel = typedChannel<T>(key)) {
            if (_dispatchObserver) _dispatchObserver(channel->key);
            if (channel->list) static_cast<EventListenerList<T&>*>(channel->list)->call(value);
            recordKey(channel->key);
            return;
        }
        const std::string channel = channelKey<T>(key);
        if (_dispatchObserver) _dispatchObserver(channel);
        if (auto* list = find<T&>(channel)) list->call(value);
        recordKey(channel);
    }
    // For a value made on the spot: dispatch<std::any>(GameEvent::TOAST_MSG, std::string(text)).
    template <class T>
    requires(!std::is_reference_v<T>) void dispatch(std::string_view key, T&& value) {
        T& named = value;
        dispatch<T>(key, named);
    }

    // Appends a channel key to the history, dropping the oldest beyond CACHED_KEY_LIMIT.
    void cacheDispatchKey(std::string value) { recordKey(value); }

    // Told the channel key of every dispatch before its handlers run, so that dispatches made
    // inside handlers come after the one that caused them (the --trace writer). Empty by default.
    static void setDispatchObserver(std::function<void(const std::string&)> observer) {
        _dispatchObserver = std::move(observer);
    }

    // The history, oldest first. For diagnostics and tests; the game does not read it.
    const std::deque<std::string>& cachedKeys() const { return cachedKeyList; }
    // Handlers in the list of a channel key (its do-nothing handler included); 0 when the
    // channel was never registered to.
    size_t listenerCount(std::string_view channel) const;

    // The key of the channel of T under name: "{0}-{1}".
    template <class T>
    static std::string channelKey(std::string_view name) {
        std::string key;
        std::string_view type = EventTypeName<T>::value;
        key.reserve(name.size() + 1 + type.size());
        key.append(name).append("-").append(type);
        return key;
    }

private:
    template <class T, class P>
    using ChannelOf = std::conditional_t<std::is_void_v<T>, std::remove_cvref_t<P>, T>;

    // A typed channel as dispatch needs it: its key, and its list once it has one (nullptr while
    // nobody registered, or when the key holds a list of another value type).
    struct TypedChannel {
        const std::type_info* type;
        const std::type_info* listType;
        std::string name;
        std::string key;
        EventListenerListBase* list;
    };
    // Typed channel names are few (a dozen); past this many, dispatch looks a channel up afresh.
    static constexpr size_t TYPED_CHANNEL_CACHE_LIMIT = 64;

    // The remembered channel of T under name (remembered now if it is new); nullptr when the
    // memory is full.
    template <class T>
    const TypedChannel* typedChannel(std::string_view name) {
        const std::type_info& type = typeid(T);
        // The same channel many times in a row is the common case.
        if (_lastTyped < _typedChannels.size()) {
            const TypedChannel& last = _typedChannels[_lastTyped];
            if (*last.type == type && last.name == name) return &last;
        }
        for (size_t i = 0; i < _typedChannels.size(); ++i) {
            const TypedChannel& c = _typedChannels[i];
            if (*c.type == type && c.name == name) {
                _lastTyped = i;
                return &c;
            }
        }
        if (_typedChannels.size() >= TYPED_CHANNEL_CACHE_LIMIT) return nullptr;
        std::string key = channelKey<T>(name);
        EventListenerListBase* list = find<T&>(key);
        _typedChannels.push_back({&type, &typeid(EventListenerList<T&>), std::string(name), std::move(key), list});
        _lastTyped = _typedChannels.size() - 1;
        return &_typedChannels.back();
    }

    // The history and the observer; reuses the storage of the key it drops.
    void recordKey(std::string_view key);

    // The list of a channel, or nullptr when there is none or it holds another handler type
    // (an untyped name that happens to look like a typed key).
    template <class... Args>
    EventListenerList<Args...>* find(std::string_view channel) const {
        auto it = cbMap.find(channel);
        if (it == cbMap.end()) return nullptr;
        return castList<Args...>(*it->second);
    }
    // The list of a channel, made with its do-nothing handler when missing.
    template <class... Args>
    EventListenerList<Args...>* entry(std::string_view channel) {
        auto it = cbMap.find(channel);
        if (it == cbMap.end()) {
            it = cbMap.emplace(std::string(channel), std::make_unique<EventListenerList<Args...>>()).first;
            // A typed channel dispatched before anyone registered to it has its list now.
            for (TypedChannel& c : _typedChannels)
                if (c.key == channel && *c.listType == it->second->type()) c.list = it->second.get();
        }
        return castList<Args...>(*it->second);
    }
    template <class... Args>
    static EventListenerList<Args...>* castList(EventListenerListBase& base) {
        if (base.type() != typeid(EventListenerList<Args...>)) {
            assert(!"event channel key used with two value types");
            return nullptr;
        }
        return static_cast<EventListenerList<Args...>*>(&base);
    }
    template <class... Args>
    static void add(EventListenerList<Args...>& list, const EventHandler<Args...>& cb) {
        assert(cb.valid() && "event handler with a null owner or function");
        if (cb.valid()) list.add(cb);
    }

    // Channel key -> its listeners. Entries are never removed, so a list outlives any dispatch
    // that is calling it.
    std::map<std::string, std::unique_ptr<EventListenerListBase>, std::less<>> cbMap;
    // Keys of the most recent dispatches, oldest first; how many of the last ones were the same.
    std::deque<std::string> cachedKeyList;
    size_t _sameKeyRun = 0;
    // Typed channels dispatched so far (a deque: a handler's own dispatch may add one while an
    // outer dispatch still holds its entry), and the one used last.
    std::deque<TypedChannel> _typedChannels;
    size_t _lastTyped = 0;
    static inline std::function<void(const std::string&)> _dispatchObserver;
};
