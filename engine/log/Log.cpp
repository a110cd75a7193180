/*
 * Routes error lines to a replaceable sink or stderr, and info lines to stdout while enabled. Both
 * settings are function-local statics, built on first use, so logging works even during static
 * initialization.
 */
#include "engine/log/Log.h"

#include <cstdio>

namespace engine {
namespace {
Log::Sink& errorSink() {
    static Log::Sink sink;
    return sink;
}
bool& infoEnabled() {
    static bool enabled = true;
    return enabled;
}
} // namespace

void Log::error(std::string_view message) {
    if (errorSink()) {
        errorSink()(message);
        return;
    }
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
}

void Log::info(std::string_view message) {
    if (!infoEnabled()) return;
    std::fprintf(stdout, "%.*s\n", static_cast<int>(message.size()), message.data());
    std::fflush(stdout);
}

Log::Sink Log::setErrorSink(Sink sink) {
    Sink previous = std::move(errorSink());
    errorSink() = std::move(sink);
    return previous;
}

void Log::setInfoEnabled(bool enabled) { infoEnabled() = enabled; }

LogCapture::LogCapture() {
    _previous = Log::setErrorSink([this](std::string_view line) { _lines.emplace_back(line); });
}

// Nested captures must end in reverse order of creation, since each puts back the sink it found;
// the installed sink holds this, so it must not outlive the object.
LogCapture::~LogCapture() { Log::setErrorSink(std::move(_previous)); }

bool LogCapture::contains(std::string_view text) const {
    for (const auto& line : _lines)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

} // namespace engine
