// HostInterface: the application the game runs inside (on a phone, the app around the engine;
// on the desktop, host/DesktopHost). It owns advertisements, analytics and vibration; the game
// reaches it only through the bridge in core/ and the vibration call of the native services.
//
// A host is an EngineSystem: installing one is engine.addSystem(std::make_unique<MyHost>()), and
// Host::current() finds it in the running engine. An engine without one has no host, and every
// host call fails. Calls are synchronous and main-thread only; answers that come later (the
// result of a rewarded placement) arrive as engine messages (EngineMessages).
//
// A failing host call throws (HostError, or any std::exception), as a failing call into a foreign
// application would. Game code never calls a host directly: callHost guards the call and logs
// the failure behind the caller's prefix, so that no exception reaches the frame loop.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/EngineSystem.h"

namespace engine {

// The failure of a host call; what() is the description the caller logs.
class HostError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An event's parameters, in the form the host wants them (made by hostLogEventMap).
class HostMap {
public:
    virtual ~HostMap() = default;
    // Adds an entry; a later put of the same key replaces its value.
    virtual void put(const std::string& key, const std::string& value) = 0;
};

class HostInterface : public EngineSystem {
public:
    // Shows (or only counts) the placement. For a placement that grants a reward, the host
    // later sends one message to callbackNode / callbackMethod with "{placement}|{code}",
    // code 0 for success; never inside this call.
    virtual void hostShowAd(const std::string& placement, const std::string& callbackNode,
                            const std::string& callbackMethod) = 0;
    // Whether the host switched the placement on.
    virtual bool hostIsEnabledAd(const std::string& placement) = 0;
    virtual void hostLogEvent(const std::string& key, const std::string& value) = 0;
    // map must come from this host's hostLogEventMap.
    virtual void hostLogEvent(const std::string& key, HostMap& map) = 0;
    // A new, empty parameter map for hostLogEvent; never null.
    virtual std::unique_ptr<HostMap> hostLogEventMap() = 0;
    // Vibrates the device: secs begins with a pause, then alternates vibration and pause
    // lengths, in seconds ({0, 0.02} is one short buzz).
    virtual void hostVibrate(const std::vector<float>& secs) = 0;
};

class Host {
public:
    // The host installed in the running engine, or nullptr (no engine, or none installed).
    // Read afresh at every call; do not keep it across frames.
    static HostInterface* current();
};

// Runs call on the current host. A failure (no host, or the call threw) is logged as an error
// made of prefix and the failure's description ("Host-ShowAD:no host"). The same failure of a
// prefix again is only counted (Log::repeatableError): without a host every screen asks a few
// times a visit, and a log line per call would bury everything else. Returns true when the call
// went through.
bool callHost(std::string_view prefix, const std::function<void(HostInterface&)>& call);

} // namespace engine
