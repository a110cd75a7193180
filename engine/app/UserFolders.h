// UserFolders: where a user's files for the game live, by the XDG base directory rules: the data
// (saved game, analytics log) under $XDG_DATA_HOME and the settings under $XDG_CONFIG_HOME. A
// variable counts only when it holds an absolute path, as the rules say; otherwise the home
// folder's default is used ($HOME, or the password database when HOME is unset or relative).
#pragma once

#include <filesystem>

namespace engine {

class UserFolders {
public:
    // $XDG_DATA_HOME/voxel-hammer, else ~/.local/share/voxel-hammer. Empty without a home folder.
    static std::filesystem::path data();
    // $XDG_CONFIG_HOME/voxel-hammer, else ~/.config/voxel-hammer. Empty without a home folder.
    static std::filesystem::path config();
};

} // namespace engine
