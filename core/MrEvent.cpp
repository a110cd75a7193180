#include "core/MrEvent.h"
#include "core/SingletonInstance.h"

template MrEvent* ISingleton<MrEvent>::CreateInstance();

void MrEvent::on(std::string_view key, const EventHandler<>& cb) {
    if (auto* list = entry<>(key)) add(*list, cb);
}

void MrEvent::off(std::string_view key, const EventHandler<>& cb) {
    if (auto* list = find<>(key)) list->removeLast(cb);
}

void MrEvent::dispatch(std::string_view key) {
    if (_dispatchObserver) _dispatchObserver(std::string(key));
    if (auto* list = find<>(key)) list->call();
    recordKey(key);
}

void MrEvent::recordKey(std::string_view key) {
    // A run of one key (every box of a collapse) leaves a history full of it as it is.
    const bool same = !cachedKeyList.empty() && cachedKeyList.back() == key;
    _sameKeyRun = same ? _sameKeyRun + 1 : 1;
    if (same && _sameKeyRun > CACHED_KEY_LIMIT) return;
    if (cachedKeyList.size() >= CACHED_KEY_LIMIT) {
        // The dropped key's storage takes the new one: a dispatch allocates nothing here.
        std::string reused = std::move(cachedKeyList.front());
        cachedKeyList.pop_front();
        reused.assign(key);
        cachedKeyList.push_back(std::move(reused));
    } else {
        cachedKeyList.emplace_back(key);
    }
}

size_t MrEvent::listenerCount(std::string_view channel) const {
    auto it = cbMap.find(channel);
    if (it == cbMap.end()) return 0;
    return it->second->size();
}
