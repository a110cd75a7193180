#include "engine/log/Log.h"

#include <cstdio>
#include <map>

namespace engine {
namespace {

struct LogState {
    Log::Sink sink;
    LogLevel level = LogLevel::Warning;
    std::string programName;
    // Per kind of repeatable error: the last message written and how often it came again since.
    struct Repeat {
        std::string message;
        long long count = 0;
    };
    // Ordered, so the counts at exit come out the same way every run.
    std::map<std::string, Repeat, std::less<>> repeats;
};

LogState& state() {
    // Never destroyed: destructors of other statics may still log at exit.
    static LogState* s = new LogState;
    return *s;
}

void writeRepeatCount(const LogState::Repeat& repeat) {
    if (repeat.count == 0) return;
    Log::error(repeat.message + " (repeated " + std::to_string(repeat.count) + (repeat.count == 1 ? " time)" : " times)"));
}

} // namespace

std::string_view Log::levelName(LogLevel level) {
    switch (level) {
    case LogLevel::Error: return "error";
    case LogLevel::Warning: return "warning";
    case LogLevel::Info: return "info";
    }
    return "error";
}

std::string Log::format(LogLevel level, std::string_view message) {
    std::string line;
    if (!state().programName.empty()) line = state().programName + ": ";
    line += levelName(level);
    line += ": ";
    line += message;
    return line;
}

void Log::write(LogLevel level, std::string_view message) {
    LogState& s = state();
    if (level > s.level) return;
    if (s.sink) {
        s.sink(level, message);
        return;
    }
    const std::string line = format(level, message);
    std::fprintf(stderr, "%s\n", line.c_str());
}

void Log::error(std::string_view message) { write(LogLevel::Error, message); }
void Log::warning(std::string_view message) { write(LogLevel::Warning, message); }
void Log::info(std::string_view message) { write(LogLevel::Info, message); }

void Log::repeatableError(std::string_view kind, std::string_view message) {
    auto& repeats = state().repeats;
    auto it = repeats.find(kind);
    if (it == repeats.end()) {
        repeats.emplace(std::string(kind), LogState::Repeat{std::string(message), 0});
        error(message);
        return;
    }
    if (it->second.message == message) {
        ++it->second.count;
        return;
    }
    // Moved out first: writing may reach a sink that logs again.
    LogState::Repeat previous = std::move(it->second);
    it->second = LogState::Repeat{std::string(message), 0};
    writeRepeatCount(previous);
    error(message);
}

void Log::flushRepeats() {
    auto repeats = std::move(state().repeats);
    state().repeats.clear();
    for (const auto& [kind, repeat] : repeats) writeRepeatCount(repeat);
}

void Log::setLevel(LogLevel level) { state().level = level; }
LogLevel Log::level() { return state().level; }
void Log::setProgramName(std::string name) { state().programName = std::move(name); }

Log::Sink Log::setSink(Sink sink) {
    Sink previous = std::move(state().sink);
    state().sink = std::move(sink);
    return previous;
}

LogCapture::LogCapture() {
    // Counts from before belong to the previous sink.
    Log::flushRepeats();
    _previous = Log::setSink([this](LogLevel level, std::string_view line) {
        _lines.emplace_back(line);
        _entries.push_back({level, std::string(line)});
    });
}

LogCapture::~LogCapture() {
    // Repeats counted during the capture are the capture's: they are not written elsewhere.
    Log::flushRepeats();
    Log::setSink(std::move(_previous));
}

bool LogCapture::contains(std::string_view text) const {
    for (const auto& line : _lines)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

} // namespace engine
