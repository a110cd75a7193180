#include "engine/res/ResourceWorkers.h"

#include <SDL.h>

#include <algorithm>

namespace engine {

ResourceWorkers::ResourceWorkers(int threadCount) {
    const int count = std::max(threadCount, 0);
    _threads.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) _threads.emplace_back([this] { run(); });
}

ResourceWorkers::~ResourceWorkers() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
        dropped.swap(_queue);
    }
    _wake.notify_all();
    for (auto& thread : _threads) thread.join();
    // The dropped tasks are destroyed here, outside the lock and after the threads are gone.
}

void ResourceWorkers::submit(std::function<void()> task) {
    {
        std::lock_guard lock(_mutex);
        if (_stopping) return;
        _queue.push_back(std::move(task));
    }
    _wake.notify_one();
}

void ResourceWorkers::runQueued() {
    if (!_threads.empty()) return;
    std::deque<std::function<void()>> tasks;
    {
        std::lock_guard lock(_mutex);
        tasks.swap(_queue);
    }
    for (auto& task : tasks) task();
}

void ResourceWorkers::run() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [this] { return _stopping || !_queue.empty(); });
            if (_stopping) break;
            task = std::move(_queue.front());
            _queue.pop_front();
        }
        task();
    }
    // Decoders use SDL, which keeps per-thread data (its error text) that only SDL's own threads free.
    SDL_TLSCleanup();
}

} // namespace engine
