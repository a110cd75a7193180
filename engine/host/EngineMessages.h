// EngineMessages: messages addressed to a top-level node by name and a method name, with one
// string argument. This is how the host answers the game (the result of a rewarded placement
// goes to the node "VaskSdkUtil", method "OnAdCallback"). Each message reaches every component
// of that node through Component::receiveMessage, on the main thread.
//
// Timing: a message is never delivered inside post(). One posted during frame N is delivered at
// the start of frame N+1 (step 1 of the frame order); one posted between frames, from another
// thread, or after this system's end-of-frame step, waits one frame more. Messages are delivered
// in the order they were posted. A message that no component answers is logged with its node and
// method.
//
// Install once per engine: engine.addSystem(std::make_unique<engine::EngineMessages>()).
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "engine/app/EngineSystem.h"

namespace engine {

class EngineMessages : public EngineSystem {
public:
    // The message system of the running engine, or nullptr. Main thread only: another thread
    // must be handed the pointer.
    static EngineMessages* current();

    // Queues a message; safe from any thread.
    void post(std::string nodeName, std::string method, std::string argument);
    // Messages queued and not yet delivered.
    size_t pending() const;

    void beginFrame() override;
    void endFrame() override;

private:
    struct Message {
        std::string nodeName;
        std::string method;
        std::string argument;
        // Value of _framesEnded when it was posted; deliverable once _framesEnded has moved on.
        uint64_t postedAt = 0;
    };

    void deliver(const Message& message);

    mutable std::mutex _mutex;
    std::deque<Message> _queue;
    uint64_t _framesEnded = 0;
};

} // namespace engine
