#include "core/MrEvent.h"

void MrEvent::on(std::string_view key, const EventHandler<>& cb) {
    if (auto* list = entry<>(key)) add(*list, cb);
}

void MrEvent::off(std::string_view key, const EventHandler<>& cb) {
    if (auto* list = find<>(key)) list->removeLast(cb);
}

void MrEvent::dispatch(std::string_view key) {
    if (auto* list = find<>(key)) list->call();
    cacheDispatchKey(std::string(key));
}

void MrEvent::cacheDispatchKey(std::string value) {
    if (_dispatchObserver) _dispatchObserver(value);
    if (cachedKeyList.size() >= CACHED_KEY_LIMIT) cachedKeyList.pop_front();
    cachedKeyList.push_back(std::move(value));
}

size_t MrEvent::listenerCount(std::string_view channel) const {
    auto it = cbMap.find(channel);
    if (it == cbMap.end()) return 0;
    return it->second->size();
}
