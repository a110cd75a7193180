/*
 * Turns hand-written JSON into the desktop host's settings. With no file named, loadDefault takes
 * the first default path that has something at it and passes it to load, which reads the text and
 * passes it to parse. There each known key goes through its own reader, which throws BadSettings
 * on a value it rejects. Those exceptions and the JSON library's own end in the one catch in
 * parse, so bad contents reach the caller as default settings plus a log line.
 */
#include "host/HostSettings.h"

#include <cmath>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/app/UserFile.h"
#include "engine/log/Log.h"

namespace {

// A problem that makes the whole file unusable.
struct BadSettings : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The two words are shorthand for the ends of the range, so "always" and 1 give the same rate. A
// number such as 0.25 is kept as it is, while 1.5 or -0.1 throws.
float readFillRate(const nlohmann::json& ads) {
    if (ads.is_string()) {
        const auto& text = ads.get_ref<const std::string&>();
        if (text == "always") return 1.0f;
        if (text == "never") return 0.0f;
        throw BadSettings("\"ads\" is \"" + text + "\"; expected \"always\", \"never\" or a fill rate from 0 to 1");
    }
    if (ads.is_number()) {
        const double rate = ads.get<double>();
        if (std::isfinite(rate) && rate >= 0.0 && rate <= 1.0) return static_cast<float>(rate);
        throw BadSettings("\"ads\" fill rate " + ads.dump() + " is outside 0..1");
    }
    throw BadSettings("\"ads\" must be \"always\", \"never\" or a fill rate from 0 to 1");
}

float readAdSeconds(const nlohmann::json& value) {
    if (value.is_number()) {
        const double seconds = value.get<double>();
        // The range is checked while the value is still a double, so the narrowing to float only
        // sees 0 to 3600. Both ends are accepted; 3600.5 falls through to the throw.
        if (std::isfinite(seconds) && seconds >= 0.0 && seconds <= HostSettings::MAX_AD_SECONDS)
            return static_cast<float>(seconds);
    }
    throw BadSettings("\"adSeconds\" must be a number of seconds from 0 to 3600");
}

std::set<std::string> readPlacements(const nlohmann::json& value) {
    if (!value.is_array()) throw BadSettings("\"enabledPlacements\" must be a list of placement names");
    std::set<std::string> names;
    for (size_t i = 0; i < value.size(); ++i) {
        // One bad entry rejects the whole file: ["A", 5] throws, naming index 1.
        if (!value[i].is_string())
            throw BadSettings("\"enabledPlacements\"[" + std::to_string(i) + "] is not a placement name");
        // A name listed twice is kept once, without a message.
        names.insert(value[i].get<std::string>());
    }
    return names;
}

} // namespace

HostSettings HostSettings::parse(const std::string& text, const std::string& where) {
    HostSettings settings;
    try {
        // Comments are welcome: the file is written by hand, and the README's example has them.
        const nlohmann::json root = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/true,
                                                          /*ignore_comments=*/true);
        // Text such as [] or 3 is valid JSON, so the parser accepts it and it has to be refused
        // here.
        if (!root.is_object()) throw BadSettings("expected an object of settings");
        for (const auto& [key, value] : root.items()) {
            if (key == "ads")
                settings.fillRate = readFillRate(value);
            else if (key == "adSeconds")
                settings.adSeconds = readAdSeconds(value);
            else if (key == "enabledPlacements")
                settings.enabledPlacements = readPlacements(value);
            else
                engine::Log::warning("host settings " + where + ": unknown key \"" + key + "\" skipped");
        }
    } catch (const std::exception& e) {
        engine::Log::error("host settings " + where + ": " + e.what() + "; using the defaults");
        // A fresh object, because settings may be partly filled by now. With {"adSeconds": 5,
        // "ads": "maybe"} the 5 is already stored when "ads" throws, yet the caller gets the
        // default of 2.
        return HostSettings{};
    }
    return settings;
}

HostSettings HostSettings::load(const std::filesystem::path& path, bool mustExist) {
    const engine::UserFileRead file = engine::UserFile::read(path, MAX_FILE_BYTES);
    if (!file.error.empty()) {
        // Silent only for an absent file that nobody insisted on; other read errors are logged
        // even for an optional file.
        if (!file.missing || mustExist)
            engine::Log::error("host settings " + path.string() + ": " + file.error + "; using the defaults");
        return HostSettings{};
    }
    engine::Log::info("host settings from " + path.string());
    return parse(file.text, path.string());
}

std::vector<std::filesystem::path> HostSettings::defaultFiles(const std::filesystem::path& configFolder,
                                                              const std::filesystem::path& dataFolder) {
    std::vector<std::filesystem::path> files;
    // The order of this list is the order of precedence. An empty folder must be dropped, since
    // joining it with the file name would give a relative path, looked up in the working
    // directory.
    for (const auto& folder : {configFolder, dataFolder})
        if (!folder.empty()) files.push_back(folder / FILE_NAME);
    return files;
}

HostSettings HostSettings::loadDefault(const std::filesystem::path& configFolder, const std::filesystem::path& dataFolder) {
    const std::vector<std::filesystem::path> files = defaultFiles(configFolder, dataFolder);
    for (const auto& path : files) {
        // Only a missing file passes to the next place: one that is there but cannot be read is
        // the player's, and quietly reading an older one instead would hide the mistake.
        std::error_code error;
        // symlink_status does not follow links, so a dangling link counts as present. A failed
        // query, such as a denied folder, gives a type other than not_found and also goes on to
        // load, where the error is reported.
        if (std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::not_found) continue;
        return load(path, true);
    }
    std::string where;
    for (const auto& path : files) where += (where.empty() ? "" : " nor ") + path.string();
    engine::Log::info("host settings: none in " + (where.empty() ? std::string("any folder") : where) +
                      "; using the defaults");
    return HostSettings{};
}
