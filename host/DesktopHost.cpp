/*
 * Plays the part of a phone's advertising, analytics and vibration services for the game.
 * hostShowAd either answers a rewarded request at once with "|1" or keeps it in _ad, and
 * afterUpdate answers "|0" once adSeconds have passed. Both replies go through answer to the
 * engine's message system, which install makes sure exists. afterUpdate also moves the rumble's
 * clock, so it has to keep being called for buzzes to start and stop on time.
 */
#include "host/DesktopHost.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/app/Engine.h"
#include "engine/app/Platform.h"
#include "engine/host/EngineMessages.h"
#include "engine/log/Log.h"
#include "engine/time/Time.h"

// A repeated key gets its new value in its old place, so entries keep the order in which their
// keys first came.
void DesktopHostMap::put(const std::string& key, const std::string& value) {
    auto it = std::find_if(_entries.begin(), _entries.end(), [&](const auto& e) { return e.first == key; });
    if (it != _entries.end())
        it->second = value;
    else
        _entries.emplace_back(key, value);
}

// A given hostFile is loaded instead of the default settings. In the browser the empty path
// switches the analytics log to the console.
DesktopHost::DesktopHost(std::filesystem::path dataFolder, std::optional<std::filesystem::path> hostFile,
                         const std::filesystem::path& configFolder)
    : _settings(hostFile ? HostSettings::load(*hostFile, true) : HostSettings::loadDefault(configFolder, dataFolder)),
      _analytics(engine::platform::BROWSER ? std::filesystem::path() : dataFolder / "analytics.jsonl"),
      _random(std::random_device{}()) {}

DesktopHost* DesktopHost::install(engine::Engine& engine, const std::filesystem::path& dataFolder,
                                  const std::optional<std::filesystem::path>& hostFile,
                                  const std::filesystem::path& configFolder) {
    if (!engine.system<engine::EngineMessages>()) engine.addSystem(std::make_unique<engine::EngineMessages>());
    auto host = std::make_unique<DesktopHost>(dataFolder, hostFile, configFolder);
    if (engine.config().seed) host->seed(*engine.config().seed);
    return engine.addSystem(std::move(host));
}

// "Click_DoubleReward" counts as rewarded, "Click_Double" and "DoubleReward" do not; the match is
// case-sensitive.
bool DesktopHost::isRewardedPlacement(const std::string& name) {
    const std::string_view n = name;
    return n.starts_with("Click_") && n.ends_with("Reward");
}

// With adSeconds 5 and a start at 10, time 12 leaves 3. The clamp covers the moment when time has
// run out but afterUpdate has not yet cleared _ad.
float DesktopHost::secondsLeft() const {
    if (!_ad) return 0.0f;
    return std::max(0.0f, _settings.adSeconds - (engine::Time::time() - _ad->startedAt));
}

// A rate of 0.25 accepts draws below 0.25, about one request in four. Rates at or beyond either
// end decide without using up a random number.
bool DesktopHost::adAvailable() {
    if (_settings.fillRate >= 1.0f) return true;
    if (_settings.fillRate <= 0.0f) return false;
    return std::uniform_real_distribution<float>(0.0f, 1.0f)(_random) < _settings.fillRate;
}

void DesktopHost::answer(const std::string& node, const std::string& method, const std::string& result) {
    if (node.empty() || method.empty()) return;
    engine::EngineMessages* messages = engine::EngineMessages::current();
    if (!messages) {
        engine::Log::error("desktop host: the engine has no message system; answer \"" + result + "\" lost");
        return;
    }
    messages->post(node, method, result);
}

void DesktopHost::hostShowAd(const std::string& placement, const std::string& callbackNode,
                             const std::string& callbackMethod) {
    nlohmann::ordered_json fields{{"name", placement}};
    // Placements that are not rewarded are logged without an "ad" field, and their callback gets
    // no answer.
    if (!isRewardedPlacement(placement)) {
        _analytics.append("placement", fields);
        return;
    }
    // One advertisement at a time, as on a phone.
    const bool shown = !_ad && adAvailable();
    fields["ad"] = shown ? "shown" : "none";
    _analytics.append("placement", fields);
    if (shown)
        _ad = ShowingAd{placement, callbackNode, callbackMethod, engine::Time::time()};
    else
        answer(callbackNode, callbackMethod, placement + "|1");
}

bool DesktopHost::hostIsEnabledAd(const std::string& placement) { return _settings.enabledPlacements.count(placement) > 0; }

void DesktopHost::hostLogEvent(const std::string& key, const std::string& value) {
    _analytics.append("event", {{"key", key}, {"value", value}});
}

void DesktopHost::hostLogEvent(const std::string& key, engine::HostMap& map) {
    // Only DesktopHostMap has entries() to read, so the map must come from hostLogEventMap.
    auto* ours = dynamic_cast<DesktopHostMap*>(&map);
    if (!ours) throw engine::HostError("the event map was not made by this host");
    nlohmann::ordered_json values = nlohmann::ordered_json::object();
    for (const auto& [k, v] : ours->entries()) values[k] = v;
    _analytics.append("event", {{"key", key}, {"values", values}});
}

std::unique_ptr<engine::HostMap> DesktopHost::hostLogEventMap() { return std::make_unique<DesktopHostMap>(); }

void DesktopHost::hostVibrate(const std::vector<float>& secs) {
    // Connecting is tried on every call, so a controller plugged in later is picked up; the
    // pattern is logged only when none is found.
    if (_rumble.connect()) {
        _rumble.play(secs);
        return;
    }
    _analytics.append("vibrate", {{"pattern", secs}});
}

void DesktopHost::afterUpdate(float deltaTime) {
    _rumble.advance(deltaTime);
    if (_ad && engine::Time::time() - _ad->startedAt >= _settings.adSeconds) {
        // The request is moved out and _ad cleared before answering, so that whoever handles the
        // answer finds the place free for another advertisement.
        ShowingAd done = std::move(*_ad);
        _ad.reset();
        answer(done.callbackNode, done.callbackMethod, done.placement + "|0");
    }
}
