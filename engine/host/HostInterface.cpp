/*
 * Finds the running engine's host and turns exceptions from calls to it into a logged error and a
 * false result.
 */
#include "engine/host/HostInterface.h"

#include <exception>

#include "engine/app/Engine.h"
#include "engine/log/Log.h"

namespace engine {

HostInterface* Host::current() {
    Engine* engine = Engine::current();
    return engine ? engine->system<HostInterface>() : nullptr;
}

bool callHost(std::string_view prefix, const std::function<void(HostInterface&)>& call) {
    std::string failure;
    try {
        HostInterface* host = Host::current();
        // Thrown inside the try so that a missing host is logged like a failed call.
        if (!host) throw HostError("no host");
        call(*host);
        return true;
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (...) {
        failure = "unknown failure";
    }
    Log::repeatableError(prefix, std::string(prefix) + failure);
    return false;
}

} // namespace engine
