/*
 * Turns each append into one line of JSON and writes it straight to a descriptor that is opened on
 * first need and then kept. append makes sure the file is open, calls rotate when the line would
 * not fit, and then writes. These steps share _fd and _size, and _size has to follow the file's
 * real length for the limit to work. Failures end in fail, after which open refuses for the rest
 * of the object's life.
 */
#include "host/AnalyticsLog.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

#include "engine/app/UserFile.h"
#include "engine/log/Log.h"
#include "engine/time/UtcClock.h"

AnalyticsLog::AnalyticsLog(std::filesystem::path file, uint64_t maxBytes) : _file(std::move(file)), _maxBytes(maxBytes) {}

AnalyticsLog::~AnalyticsLog() { close(); }

std::filesystem::path AnalyticsLog::previousFile() const {
    std::filesystem::path previous = _file;
    previous += ".1";
    return previous;
}

void AnalyticsLog::fail(const std::string& why) {
    close();
    _failed = true;
    engine::Log::error("analytics log " + _file.string() + ": " + why + "; lines are dropped");
}

// Resetting _fd to -1 makes a second call harmless, as when the destructor runs after fail has
// already closed the file.
void AnalyticsLog::close() {
    if (_fd >= 0) ::close(_fd);
    _fd = -1;
}

bool AnalyticsLog::open() {
    if (_fd >= 0) return true;
    if (_failed) return false;
    // The error code is not read: if the folder could not be made, opening the file fails next and
    // reports it.
    std::error_code ec;
    if (_file.has_parent_path()) std::filesystem::create_directories(_file.parent_path(), ec);
    const engine::PrivateFileOpen file = engine::UserFile::openPrivate(_file, O_WRONLY | O_APPEND);
    if (!file.error.empty()) {
        fail(file.error);
        return false;
    }
    _fd = file.fd;
    _size = file.size;
    return true;
}

// With _maxBytes 100 and _size 90, a 20-byte line brings append here, while a 10-byte line reaches
// exactly 100 and stays.
bool AnalyticsLog::rotate() {
    close();
    if (::rename(_file.c_str(), previousFile().c_str()) != 0) {
        fail(std::string("cannot be moved to ") + previousFile().string() + ": " + std::strerror(errno));
        return false;
    }
    return open();
}

void AnalyticsLog::append(const std::string& kind) { append(kind, nlohmann::ordered_json::object()); }

void AnalyticsLog::append(const std::string& kind, const nlohmann::ordered_json& fields) {
    if (!toConsole() && !open()) return;
    using engine::UtcClock;
    nlohmann::ordered_json line;
    line["t"] = static_cast<double>(UtcClock::nowTicks() - UtcClock::UNIX_EPOCH_TICKS) /
                static_cast<double>(UtcClock::TICKS_PER_SECOND);
    line["kind"] = kind;
    for (const auto& [key, value] : fields.items()) line[key] = value;
    const std::string text = line.dump() + '\n';
    if (toConsole()) {
#ifdef __EMSCRIPTEN__
        emscripten_log(EM_LOG_CONSOLE, "analytics %s", line.dump().c_str());
#endif
        return;
    }
    // A line longer than the whole limit still goes into a file of its own.
    if (_size > 0 && _size + text.size() > _maxBytes && !rotate()) return;
    size_t written = 0;
    // write may take only part of the text, so each pass resumes after the bytes already written;
    // an interrupted call is simply repeated.
    while (written < text.size()) {
        const ssize_t n = ::write(_fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            fail(std::string("cannot be written: ") + std::strerror(errno));
            return;
        }
        written += static_cast<size_t>(n);
    }
    _size += written;
}
