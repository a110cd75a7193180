#include "engine/app/UserFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/res/ResourceLimits.h"

namespace engine {
namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : _fd(fd) {}
    ~FileDescriptor() {
        if (_fd >= 0) ::close(_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return _fd; }
    int release() {
        const int fd = _fd;
        _fd = -1;
        return fd;
    }

private:
    int _fd;
};

// Reads the open file's status into status; empty when it is a regular file, else why not.
std::string regularFileStatus(int fd, struct stat& status) {
    if (::fstat(fd, &status) != 0) return std::string("cannot be read: ") + std::strerror(errno);
    if (!S_ISREG(status.st_mode)) return "is not a regular file";
    return {};
}

} // namespace

PrivateFileOpen UserFile::openPrivate(const std::filesystem::path& path, int accessFlags) {
    PrivateFileOpen result;
    FileDescriptor fd(::open(path.c_str(), accessFlags | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600));
    if (fd.get() < 0) {
        result.error = errno == ELOOP ? std::string("is a symbolic link")
                                      : std::string("cannot be opened: ") + std::strerror(errno);
        return result;
    }
    struct stat status {};
    if (result.error = regularFileStatus(fd.get(), status); !result.error.empty()) return result;
    if ((status.st_mode & 0077) != 0 && ::fchmod(fd.get(), 0600) != 0) {
        result.error = std::string("cannot be made private: ") + std::strerror(errno);
        return result;
    }
    result.size = static_cast<uint64_t>(status.st_size);
    result.fd = fd.release();
    return result;
}

UserFileRead UserFile::read(const std::filesystem::path& path, uint64_t maxBytes) {
    UserFileRead result;
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer. It has no effect
    // on the reads of a regular file, the only kind read below.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0) {
        // ENOTDIR: a file stands where the path needs a folder, so nothing is there either.
        result.missing = errno == ENOENT || errno == ENOTDIR;
        result.error = result.missing ? "no such file" : std::string("cannot be opened: ") + std::strerror(errno);
        return result;
    }
    struct stat status {};
    if (result.error = regularFileStatus(fd.get(), status); !result.error.empty()) return result;
    if (static_cast<uint64_t>(status.st_size) > maxBytes) {
        result.error = "is larger than " + ResourceLimits::bytesText(maxBytes);
        return result;
    }
    // Read to the end rather than st_size bytes: the file may change while it is read, and it
    // must still not grow past the limit.
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            result.error = std::string("cannot be read: ") + std::strerror(errno);
            return result;
        }
        if (got == 0) break;
        if (text.size() + static_cast<uint64_t>(got) > maxBytes) {
            result.error = "is larger than " + ResourceLimits::bytesText(maxBytes);
            return result;
        }
        text.append(buffer, static_cast<size_t>(got));
    }
    result.text = std::move(text);
    return result;
}

} // namespace engine
