#include "core/VaskSdkUtil.h"

#include "engine/host/HostInterface.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"

namespace {

// Name of the delayed call that reports a failed show request; one per placement.
std::string failureNoticeName(const std::string& placement) { return "Host-ShowAD:" + placement; }

} // namespace

VaskSdkUtil* VaskSdkUtil::GetInstance() {
    if (VaskSdkUtil* existing = instance.get()) return existing;
    engine::World* world = engine::World::current();
    if (!world) return nullptr;
    engine::Node* node = world->createNode(CALLBACK_OBJ);
    VaskSdkUtil* created = node->addComponent<VaskSdkUtil>();
    instance = created;
    return created;
}

void VaskSdkUtil::awake() {
    node()->dontDestroyOnLoad();
    instance = this;
}

void VaskSdkUtil::onDestroy() {
    // Only our own slot: emptying a newer bridge's would let GetInstance make yet another node
    // of the callback name, and answers would go to whichever of them is found first.
    if (instance.get() == this) instance.reset();
}

void VaskSdkUtil::CreateAd(const std::string& adPostionName, std::function<void(bool)> callback) {
    // A new request of the placement supersedes an earlier one, including its pending failure.
    const std::string notice = failureNoticeName(adPostionName);
    cancelInvoke(notice);
    callbackMap[adPostionName] = callback;
    const bool sent = engine::callHost(
        "Host-ShowAD:", [&](engine::HostInterface& host) { host.hostShowAd(adPostionName, CALLBACK_OBJ, CALLBACK_METHOD); });
    // Without this the screen waiting for the answer would stay busy for good. Never inside
    // the call: the caller sets its busy flag after asking.
    if (!sent && callback) invoke(notice, 0.0f, [callback] { callback(false); });
}

void VaskSdkUtil::OnAdCallback(const std::string& positionAdResult) {
    // Split at every '|': the name is the first part, the code the second (or "0" alone).
    const size_t firstBar = positionAdResult.find('|');
    const std::string name = positionAdResult.substr(0, firstBar);
    std::string code = "0";
    if (firstBar != std::string::npos) {
        const size_t secondBar = positionAdResult.find('|', firstBar + 1);
        code = positionAdResult.substr(firstBar + 1,
                                       secondBar == std::string::npos ? std::string::npos : secondBar - firstBar - 1);
    }
    auto it = callbackMap.find(name);
    if (it == callbackMap.end() || !it->second) return;
    // A copy: the handler may ask again for the same placement, replacing the stored one.
    std::function<void(bool)> handler = it->second;
    handler(code == "0");
}

bool VaskSdkUtil::IsEnabledAd(const std::string& adPostionName) {
    bool enabled = false;
    engine::callHost("Host-IsEnabledAd:",
                     [&](engine::HostInterface& host) { enabled = host.hostIsEnabledAd(adPostionName); });
    return enabled;
}

void VaskSdkUtil::LogEvent(const std::string& key, const std::string& value) {
    engine::callHost("Host-LogEvent:", [&](engine::HostInterface& host) { host.hostLogEvent(key, value); });
}

void VaskSdkUtil::LogEvent(const std::string& key, const std::map<std::string, std::string>& dic) {
    engine::callHost("Host-LogEvent:", [&](engine::HostInterface& host) {
        std::unique_ptr<engine::HostMap> map = host.hostLogEventMap();
        if (!map) throw engine::HostError("no event map");
        for (const auto& [k, v] : dic) map->put(k, v);
        host.hostLogEvent(key, *map);
    });
}

bool VaskSdkUtil::receiveMessage(const std::string& method, const std::string& argument) {
    if (method != CALLBACK_METHOD) return false;
    OnAdCallback(argument);
    return true;
}
