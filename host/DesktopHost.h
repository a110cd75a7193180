// DesktopHost: the stand-in for the phone application around the game, on the desktop. It
// plays the host's part of the advertising bridge (placements, the "is it switched on" query,
// analytics events) and vibrates, in forms a tester can see and steer:
//
//   - Rewarded placements are the ones named "Click_...Reward" (the only placements the game
//     waits on a result for; every other name is an announcement: a screen opened, a button
//     pressed, a multiplier shown). For one of them an advertisement is available or not as
//     the fill rate of the settings says. Available: it "shows" for adSeconds of game time
//     (isShowingAd(), secondsLeft() for a renderer to draw) and then answers
//     "{placement}|0". Not available, or another advertisement is showing: it answers
//     "{placement}|1" in the next frame. Answers go as engine messages to the callback node and
//     method the request named; a request without them gets no answer.
//   - Every placement shown and every analytics event is appended to the analytics log,
//     "<data folder>/analytics.jsonl", one JSON line each (AnalyticsLog adds "t" and "kind"):
//       placement  {"name": ...}, plus "ad": "shown" | "none" for a rewarded one
//       event      {"key": ..., "value": ...} or {"key": ..., "values": {...}}
//       vibrate    {"pattern": [...]}
//   - hostIsEnabledAd is true for the placements listed in the settings' enabledPlacements.
//   - Vibration rumbles the first game controller when SDL's game controller subsystem is up
//     and one is connected; otherwise it is written to the analytics log.
//
// Settings come from "--host FILE", else "<config folder>/host.json", else for older set-ups
// "<data folder>/host.json" (HostSettings::loadDefault). The same host
// runs windowed and headless: its clock is game time.
//
// The browser page has no host application either, and uses this one as its host: the same
// timed advertisements (drawn by the game's overlay), its settings the defaults (the page has no
// host.json), and the analytics lines written to the browser console rather than to a file.
//
// Install it with DesktopHost::install(engine, ...); without it (--no-host) the engine has no
// host and every host call fails.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/host/HostInterface.h"
#include "host/AnalyticsLog.h"
#include "host/ControllerRumble.h"
#include "host/HostSettings.h"

namespace engine {
class Engine;
}

// An event's parameters on the desktop: entries in the order they were first put.
class DesktopHostMap : public engine::HostMap {
public:
    void put(const std::string& key, const std::string& value) override;
    const std::vector<std::pair<std::string, std::string>>& entries() const { return _entries; }

private:
    std::vector<std::pair<std::string, std::string>> _entries;
};

class DesktopHost : public engine::HostInterface {
public:
    // Reads its settings from hostFile, or when none is given from "<configFolder>/host.json",
    // else "<dataFolder>/host.json" (missing default files are no error; a missing named one is
    // logged). An empty configFolder is not looked in. The analytics log goes to
    // "<dataFolder>/analytics.jsonl".
    explicit DesktopHost(std::filesystem::path dataFolder, std::optional<std::filesystem::path> hostFile = {},
                         const std::filesystem::path& configFolder = {});

    // Makes a DesktopHost and installs it into engine, with the engine messages it answers
    // through when the engine has none yet. A run seeded with --seed draws its fill rate
    // reproducibly. Returns the host (owned by the engine).
    static DesktopHost* install(engine::Engine& engine, const std::filesystem::path& dataFolder,
                                const std::optional<std::filesystem::path>& hostFile = {},
                                const std::filesystem::path& configFolder = {});

    // Whether name is a placement that grants a reward (and so shows an advertisement).
    static bool isRewardedPlacement(const std::string& name);

    const HostSettings& settings() const { return _settings; }
    const std::filesystem::path& analyticsFile() const { return _analytics.file(); }
    // Seeds the fill-rate draws.
    void seed(uint32_t value) { _random.seed(value); }

    // The advertisement "on screen": a renderer draws it while isShowingAd().
    bool isShowingAd() const { return _ad.has_value(); }
    // Game seconds until the showing advertisement ends; 0 when none shows.
    float secondsLeft() const;
    // The placement of the showing advertisement; empty when none shows.
    std::string showingPlacement() const { return _ad ? _ad->placement : std::string(); }

    // --- HostInterface -----------------------------------------------------------------------
    void hostShowAd(const std::string& placement, const std::string& callbackNode,
                    const std::string& callbackMethod) override;
    bool hostIsEnabledAd(const std::string& placement) override;
    void hostLogEvent(const std::string& key, const std::string& value) override;
    // map must be a DesktopHostMap (one from hostLogEventMap).
    void hostLogEvent(const std::string& key, engine::HostMap& map) override;
    std::unique_ptr<engine::HostMap> hostLogEventMap() override;
    void hostVibrate(const std::vector<float>& secs) override;

    // Ends the showing advertisement when its time is up; plays the rumble pattern.
    void afterUpdate(float deltaTime) override;

private:
    struct ShowingAd {
        std::string placement;
        std::string callbackNode;
        std::string callbackMethod;
        // Game time (engine::Time::time()) when it started.
        float startedAt = 0;
    };

    bool adAvailable();
    void answer(const std::string& node, const std::string& method, const std::string& result);

    HostSettings _settings;
    AnalyticsLog _analytics;
    ControllerRumble _rumble;
    std::mt19937 _random;
    std::optional<ShowingAd> _ad;
};
