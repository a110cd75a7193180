/*
 * Builds the data and settings folders from environment variables, with the home folder as
 * fallback. Each lookup reports failure as an empty path, which the next step tests, and no folder
 * is created here.
 */
#include "engine/app/UserFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "engine/app/Platform.h"

namespace fs = std::filesystem;

namespace engine {
namespace {

// Unset, empty and relative values all give an empty path: XDG_DATA_HOME=data is ignored, not
// resolved against the current folder.
fs::path absoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return {};
    fs::path path(value);
    return path.is_absolute() ? path : fs::path();
}

fs::path home() {
    fs::path folder = absoluteFromEnvironment("HOME");
    if (folder.empty()) {
        // Null for a user id without an entry; the record is static storage, so its path is copied
        // out at once.
        const passwd* user = ::getpwuid(::getuid());
        if (user && user->pw_dir && fs::path(user->pw_dir).is_absolute()) folder = user->pw_dir;
    }
    return folder;
}

// $variable/voxel-hammer, else <home>/<fallback>/voxel-hammer.
fs::path gameFolder(const char* variable, const fs::path& fallback) {
    if (fs::path base = absoluteFromEnvironment(variable); !base.empty()) return base / "voxel-hammer";
    fs::path folder = home();
    if (folder.empty()) return {};
    return folder / fallback / "voxel-hammer";
}

} // namespace

// The page keeps both in its one folder that IndexedDB holds.
fs::path UserFolders::data() {
    if constexpr (platform::BROWSER) return platform::WEB_DATA;
    return gameFolder("XDG_DATA_HOME", fs::path(".local") / "share");
}

fs::path UserFolders::config() {
    if constexpr (platform::BROWSER) return platform::WEB_DATA;
    return gameFolder("XDG_CONFIG_HOME", ".config");
}

} // namespace engine
