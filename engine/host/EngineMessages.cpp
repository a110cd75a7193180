/*
 * Queues messages from any thread and hands them to a node's components at the start of a later
 * frame. _framesEnded, guarded with the queue by one mutex, stamps each message and decides when
 * it is due. endFrame() advances it, so without that call nothing would be delivered.
 */
#include "engine/host/EngineMessages.h"

#include <vector>

#include "engine/app/Engine.h"
#include "engine/log/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"

namespace engine {

EngineMessages* EngineMessages::current() {
    Engine* engine = Engine::current();
    return engine ? engine->system<EngineMessages>() : nullptr;
}

void EngineMessages::post(std::string nodeName, std::string method, std::string argument) {
    std::lock_guard lock(_mutex);
    _queue.push_back({std::move(nodeName), std::move(method), std::move(argument), _framesEnded});
}

size_t EngineMessages::pending() const {
    std::lock_guard lock(_mutex);
    return _queue.size();
}

void EngineMessages::endFrame() {
    std::lock_guard lock(_mutex);
    ++_framesEnded;
}

void EngineMessages::beginFrame() {
    // Take the due messages out first: receivers may post again, and those wait for a later frame.
    std::vector<Message> due;
    {
        std::lock_guard lock(_mutex);
        // A message stamped 4 is due once endFrame() has made the counter 5; one posted after that
        // is stamped 5 and fails 5 < 5. Stamps never fall along the queue, so the first one not
        // due ends the search.
        while (!_queue.empty() && _queue.front().postedAt < _framesEnded) {
            due.push_back(std::move(_queue.front()));
            _queue.pop_front();
        }
    }
    // Runs after the lock is released, because a receiver that calls post() would otherwise lock a
    // mutex its own thread holds.
    for (const Message& message : due) deliver(message);
}

void EngineMessages::deliver(const Message& message) {
    World* world = World::current();
    Node* node = world ? world->findRoot(message.nodeName) : nullptr;
    if (!node || node->isDestroying()) {
        Log::error("engine message \"" + message.method + "\": no node \"" + message.nodeName + "\"");
        return;
    }
    // Receivers may add or destroy components (or the node) while the message goes round.
    std::vector<Handle<Component>> receivers;
    receivers.reserve(node->componentCount());
    for (size_t i = 0; i < node->componentCount(); ++i) receivers.emplace_back(node->component(i));
    bool answered = false;
    for (auto& receiver : receivers) {
        Component* c = receiver.get();
        // Handles are resolved only now, so a component destroyed by an earlier receiver is
        // skipped.
        if (!c || c->isDestroying()) continue;
        if (c->receiveMessage(message.method, message.argument)) answered = true;
    }
    if (!answered)
        Log::error("engine message \"" + message.method + "\" to node \"" + message.nodeName +
                   "\": no component answers it");
}

} // namespace engine
