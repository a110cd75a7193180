// WindowSettings: the window as the player left it, remembered from run to run in a small file,
// window.json in the configuration folder ($XDG_CONFIG_HOME/voxel-hammer, else
// ~/.config/voxel-hammer): its windowed size and whether it was fullscreen.
//
//   {"width": 513, "height": 912, "fullscreen": false}
//
// The file is written whole or not at all (a temporary file beside it, then renamed over it), so
// a run killed while writing leaves the last good one. A missing file means the defaults without
// a word; a damaged one (not JSON, a value of the wrong type, a size outside MIN..MAX) is said
// once on stderr and the defaults are used.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

struct WindowSettings {
    static constexpr int MIN_SIDE = 90;
    static constexpr int MAX_SIDE = 16384;
    static constexpr const char* FILE_NAME = "window.json";

    // 0 by 0: no size remembered (the window fits the display).
    int width = 0;
    int height = 0;
    bool fullscreen = false;

    bool hasSize() const { return width > 0 && height > 0; }
    bool operator==(const WindowSettings&) const = default;

    // The settings a text holds; nullopt, with the reason in error, when it is damaged.
    static std::optional<WindowSettings> parse(const std::string& text, std::string& error);
    std::string format() const;

    // The settings in folder, or the defaults (a damaged file is said on stderr).
    static WindowSettings load(const std::filesystem::path& folder);
    // Writes the settings into folder (made when missing). False, said on stderr, when it cannot.
    bool save(const std::filesystem::path& folder) const;
};
