// UserFile: reads a file the player named on the command line (a script, host settings) without
// trusting what the name leads to. Only a regular file is read: a device such as /dev/zero would
// never end, a FIFO would block the start-up until someone writes to it, and a folder has no text.
// A size limit keeps a wrong name (a log, a disk image) from taking all of memory.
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

class UserFile {
public:
    // Reads path when it is (or links to) a regular file of at most maxBytes. Never blocks on a
    // FIFO and never reads from a device.
    static UserFileRead read(const std::filesystem::path& path, uint64_t maxBytes);
};

} // namespace engine
