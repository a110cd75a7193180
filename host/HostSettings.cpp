/*
 * Turns a JSON file into a HostSettings value, falling back to defaults instead of throwing on bad
 * content. load gets the text and hands it to parse, which passes each known key to its own
 * reader. The readers throw BadSettings on a wrong type or range, and the one catch in parse
 * handles these together with the JSON library's own errors.
 */
#include "host/HostSettings.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/log/Log.h"

namespace {

// A problem that makes the whole file unusable.
struct BadSettings : std::runtime_error {
    using std::runtime_error::runtime_error;
};

float readFillRate(const nlohmann::json& ads) {
    if (ads.is_string()) {
        const auto& text = ads.get_ref<const std::string&>();
        if (text == "always") return 1.0f;
        if (text == "never") return 0.0f;
        throw BadSettings("\"ads\" is \"" + text + "\"; expected \"always\", \"never\" or a fill rate from 0 to 1");
    }
    if (ads.is_number()) {
        const double rate = ads.get<double>();
        if (rate >= 0.0 && rate <= 1.0) return static_cast<float>(rate);
        throw BadSettings("\"ads\" fill rate " + ads.dump() + " is outside 0..1");
    }
    throw BadSettings("\"ads\" must be \"always\", \"never\" or a fill rate from 0 to 1");
}

float readAdSeconds(const nlohmann::json& value) {
    if (value.is_number()) {
        const double seconds = value.get<double>();
        if (std::isfinite(seconds) && seconds >= 0.0) return static_cast<float>(seconds);
    }
    throw BadSettings("\"adSeconds\" must be a number of seconds, 0 or more");
}

// One entry that is not a string rejects the list and with it the whole file. Names listed twice
// collapse into one.
std::set<std::string> readPlacements(const nlohmann::json& value) {
    if (!value.is_array()) throw BadSettings("\"enabledPlacements\" must be a list of placement names");
    std::set<std::string> names;
    for (size_t i = 0; i < value.size(); ++i) {
        if (!value[i].is_string())
            throw BadSettings("\"enabledPlacements\"[" + std::to_string(i) + "] is not a placement name");
        names.insert(value[i].get<std::string>());
    }
    return names;
}

} // namespace

HostSettings HostSettings::parse(const std::string& text, const std::string& where) {
    HostSettings settings;
    try {
        const nlohmann::json root = nlohmann::json::parse(text);
        if (!root.is_object()) throw BadSettings("expected an object of settings");
        // Keys that are absent are simply not visited and keep the initial values of the struct.
        for (const auto& [key, value] : root.items()) {
            if (key == "ads")
                settings.fillRate = readFillRate(value);
            else if (key == "adSeconds")
                settings.adSeconds = readAdSeconds(value);
            else if (key == "enabledPlacements")
                settings.enabledPlacements = readPlacements(value);
            else
                engine::Log::error("host settings " + where + ": unknown key \"" + key + "\" skipped");
        }
    } catch (const std::exception& e) {
        engine::Log::error("host settings " + where + ": " + e.what() + "; using the defaults");
        // A new object, because settings may be partly filled: with "ads" as "never" and a number
        // for "enabledPlacements", fillRate is already 0 when the error comes, yet the caller gets
        // 1.
        return HostSettings{};
    }
    return settings;
}

HostSettings HostSettings::load(const std::filesystem::path& path, bool mustExist) {
    // With an error code exists() does not throw; a path that cannot be checked counts as missing.
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        if (mustExist) engine::Log::error("host settings " + path.string() + ": no such file; using the defaults");
        return HostSettings{};
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // The test is on in, which fails if the file did not open. An empty file leaves in good and is
    // rejected by parse as invalid JSON.
    if (!in) {
        engine::Log::error("host settings " + path.string() + ": cannot be read; using the defaults");
        return HostSettings{};
    }
    return parse(text.str(), path.string());
}
