// ResourceWorkers: the small thread pool behind Resources that reads and decodes files off the
// main thread. With no threads (the browser page) the tasks wait in the queue until the main
// thread runs them with runQueued(). Internal to engine/res.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class ResourceWorkers {
public:
    // threadCount 0 starts no thread: runQueued() then does the work.
    explicit ResourceWorkers(int threadCount);
    // Drops the tasks not yet started and waits for the running ones to return.
    ~ResourceWorkers();
    ResourceWorkers(const ResourceWorkers&) = delete;
    ResourceWorkers& operator=(const ResourceWorkers&) = delete;

    // Queues a task; tasks start in submission order. Callable from any thread.
    void submit(std::function<void()> task);
    // Without threads: runs the tasks queued so far on the calling thread, in submission order
    // (what they queue meanwhile waits for the next call). With threads it does nothing.
    void runQueued();

private:
    void run();

    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::function<void()>> _queue;
    bool _stopping = false;
    std::vector<std::thread> _threads;
};

} // namespace engine
