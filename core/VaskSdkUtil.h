// VaskSdkUtil: the bridge to the host's advertisements and analytics. The game names every
// advertising occasion and tracked moment as a placement and asks the host to show it; for a
// rewarded placement it leaves a result handler, which the host's later answer (an engine
// message to this component's node, method "OnAdCallback") calls with true or false. It also
// asks the host whether a placement is switched on and passes analytics events.
//
// One bridge lives for the whole program on a top-level node named CALLBACK_OBJ that survives
// scene loads; GetInstance() makes it on first use. Every host call is guarded: a failure is
// logged behind "Host-ShowAD:", "Host-IsEnabledAd:" or "Host-LogEvent:" and the call returns
// as if the host had said no. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

class VaskSdkUtil : public engine::Component {
public:
    // The node that receives the host's callbacks; the host addresses it by this exact name.
    static constexpr const char* CALLBACK_OBJ = "VaskSdkUtil";
    // The method the host's answers name.
    static constexpr const char* CALLBACK_METHOD = "OnAdCallback";

    // The single bridge; reads empty once it has been freed.
    static inline engine::Handle<VaskSdkUtil> instance;

    // Placement name to result handler, kept until the next CreateAd of that name replaces it.
    // A handler may be empty. One entry per placement name ever requested.
    std::map<std::string, std::function<void(bool)>> callbackMap;

    // The bridge; made (node CALLBACK_OBJ, persistent) when there is none. Null only when no
    // engine runs.
    static VaskSdkUtil* GetInstance();

    void awake() override;
    void onDestroy() override;

    // Asks the host to show the placement. callback (may be empty) replaces any handler stored
    // under that name and is called by the host's answer, in a later frame. When the host call
    // itself fails, a non-empty callback is called with false in the next frame, so that the
    // waiting screen can tell the player there is no advertisement.
    void CreateAd(const std::string& adPostionName, std::function<void(bool)> callback = {});
    // The host's answer "{placement}" or "{placement}|{code}|...": the stored handler of that
    // placement hears true when the code is exactly "0" (or missing), false otherwise. An
    // answer for a name without a handler is ignored.
    void OnAdCallback(const std::string& positionAdResult);
    // Whether the host switched the placement on; false when the host call fails.
    bool IsEnabledAd(const std::string& adPostionName);
    void LogEvent(const std::string& key, const std::string& value);
    // Passes the entries of dic (in the map's order) as the event's parameters.
    void LogEvent(const std::string& key, const std::map<std::string, std::string>& dic);

    // "OnAdCallback" from the host.
    bool receiveMessage(const std::string& method, const std::string& argument) override;
};
