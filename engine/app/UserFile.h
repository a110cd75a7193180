// UserFile: reads a file the player named on the command line (a script, host settings) without
// trusting what the name leads to. Only a regular file is read: a device such as /dev/zero would
// never end, a FIFO would block the start-up until someone writes to it, and a folder has no text.
// A size limit keeps a wrong name (a log, a disk image) from taking all of memory.
// It also creates the files the game keeps for the player alone (the store, the analytics log).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace engine {

struct UserFileRead {
    // The whole file; empty unless error is.
    std::string text;
    // Empty when the file was read; else why not, as a phrase to follow its name ("no such file",
    // "is not a regular file", "is larger than 1 MiB").
    std::string error;
    // Set with error when nothing exists at the path (callers with a default may stay quiet).
    bool missing = false;
};

struct PrivateFileOpen {
    // The open file, owned by the caller (close it); -1 unless error is empty.
    int fd = -1;
    // Its size when opened, in bytes.
    uint64_t size = 0;
    // Empty when the file is open; else why not, as a phrase to follow its name
    // ("is a symbolic link", "is not a regular file", "cannot be made private: ...").
    std::string error;
};

class UserFile {
public:
    // Opens or creates path readable by the user only (mode 0600), taking a file an earlier run
    // made under a loose umask down to 0600. accessFlags: O_RDWR or O_WRONLY | O_APPEND, ...
    // A symbolic link in the file's place is refused, not followed: the game would otherwise make
    // private, and write into, whatever file the link points at. Never blocks on a FIFO (it is
    // refused as not a regular file).
    static PrivateFileOpen openPrivate(const std::filesystem::path& path, int accessFlags);

    // Reads path when it is (or links to) a regular file of at most maxBytes. Never blocks on a
    // FIFO and never reads from a device.
    static UserFileRead read(const std::filesystem::path& path, uint64_t maxBytes);
};

} // namespace engine
