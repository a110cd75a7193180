// RecordingHost: a host application for tests of the layers that talk to a host without
// linking the desktop one. It writes down every call, answers queries from a set the test
// fills, and fails every call (with a HostError) while `failing` is set. It never answers a
// placement by itself: the test sends the answer as the host would, as an engine message.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/host/HostInterface.h"

namespace testing_support {

class RecordingHost : public engine::HostInterface {
public:
    struct ShowAd {
        std::string placement;
        std::string callbackNode;
        std::string callbackMethod;
    };

    class Map : public engine::HostMap {
    public:
        void put(const std::string& key, const std::string& value) override { puts.emplace_back(key, value); }
        std::vector<std::pair<std::string, std::string>> puts;
    };

    void hostShowAd(const std::string& placement, const std::string& callbackNode,
                    const std::string& callbackMethod) override {
        check();
        shown.push_back({placement, callbackNode, callbackMethod});
    }
    bool hostIsEnabledAd(const std::string& placement) override {
        check();
        return enabled.count(placement) > 0;
    }
    void hostLogEvent(const std::string& key, const std::string& value) override {
        check();
        events.push_back({key, {{"", value}}});
    }
    void hostLogEvent(const std::string& key, engine::HostMap& map) override {
        check();
        events.push_back({key, dynamic_cast<Map&>(map).puts});
    }
    std::unique_ptr<engine::HostMap> hostLogEventMap() override {
        check();
        return std::make_unique<Map>();
    }
    void hostVibrate(const std::vector<float>& secs) override {
        check();
        vibrations.push_back(secs);
    }

    struct Event {
        std::string key;
        // A string value is one entry with an empty key.
        std::vector<std::pair<std::string, std::string>> values;
    };

    bool failing = false;
    std::set<std::string> enabled;
    std::vector<ShowAd> shown;
    std::vector<Event> events;
    std::vector<std::vector<float>> vibrations;

private:
    void check() const {
        if (failing) throw engine::HostError("host failed");
    }
};

} // namespace testing_support
