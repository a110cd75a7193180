// HostSettings: how the desktop host behaves, read from a JSON file so that a tester (or a bot)
// can choose whether advertisements are available:
//   { "ads": "always" | "never" | <fill rate 0..1>,
//     "adSeconds": <game seconds one advertisement lasts, 0..3600>,
//     "enabledPlacements": ["Switch_HammerUpgradePowerRewardDelay_Extra_30", ...] }
// Every key is optional, and // and /* */ comments are allowed. A file that cannot be read as such is reported with its path and the
// defaults are used as a whole, so a typo never leaves half a configuration in force.
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

struct HostSettings {
    // The longest advertisement the host plays, in game seconds: a longer one would look like a
    // game that hangs (and a float cannot hold 1e300).
    static constexpr double MAX_AD_SECONDS = 3600.0;
    static constexpr const char* FILE_NAME = "host.json";
    // The largest settings file read; the settings are a few lines.
    static constexpr uint64_t MAX_FILE_BYTES = 1024 * 1024;

    // Chance that an advertisement is available when one is asked for: 1 "always", 0 "never".
    float fillRate = 1.0f;
    // Game seconds from the request of a rewarded placement to its success answer.
    float adSeconds = 2.0f;
    // Placements the host answers true for when asked whether they are switched on.
    std::set<std::string> enabledPlacements;

    // Reads path. A missing file gives the defaults, and is logged only when mustExist (the
    // player named the file). Only a regular file of at most MAX_FILE_BYTES is read: a device or
    // FIFO named by mistake is logged and gives the defaults. Unknown keys are logged and skipped.
    static HostSettings load(const std::filesystem::path& path, bool mustExist);
    // The files read when none is named, in order: "<configFolder>/host.json", then
    // "<dataFolder>/host.json", where the settings were kept before they moved to the
    // configuration folder. An empty folder is left out.
    static std::vector<std::filesystem::path> defaultFiles(const std::filesystem::path& configFolder,
                                                           const std::filesystem::path& dataFolder);
    // Reads the first of defaultFiles that exists (one that exists but cannot be read is logged
    // and gives the defaults, without looking further); none gives the defaults.
    static HostSettings loadDefault(const std::filesystem::path& configFolder, const std::filesystem::path& dataFolder);
    // Reads settings from JSON text; where names the source in the errors logged.
    static HostSettings parse(const std::string& text, const std::string& where);
};
