// Log: the one diagnostic sink of the game and the engine. Every line goes to standard error
// (standard output is kept for what a command is asked to print), with its level, unless a test
// captures them. Errors are always written; warnings by default; info lines only when asked for
// (--verbose). The game logs only its fixed texts; the engine may log its own start-up problems.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// From the most severe to the least; a level shows the ones up to it.
enum class LogLevel { Error, Warning, Info };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void error(std::string_view message);
    static void warning(std::string_view message);
    static void info(std::string_view message);
    static void write(LogLevel level, std::string_view message);

    // An error that may come back every frame (a host that is not there): the first message
    // of a kind is written, identical repeats are only counted. The count is written as
    // "<message> (repeated N times)" when a different message of the same kind comes, and for
    // every kind at flushRepeats().
    static void repeatableError(std::string_view kind, std::string_view message);
    // Writes the pending repeat counts and forgets them (at exit).
    static void flushRepeats();

    // The least severe level written: Error (--quiet), Warning (the default) or Info (--verbose).
    static void setLevel(LogLevel level);
    static LogLevel level();
    // Written before the level on standard error ("voxel-hammer: warning: ..."); empty for none.
    static void setProgramName(std::string name);
    // The line standard error shows for a message, without the newline.
    static std::string format(LogLevel level, std::string_view message);
    static std::string_view levelName(LogLevel level);

    // Replaces where lines at or above the level go; an empty sink restores standard error.
    // Returns the previous sink.
    static Sink setSink(Sink sink);
};

// Captures every line logged while it lives (errors and warnings at the default level) and
// starts with no pending repeats, so a test sees the first of each repeatable error again.
// Restores the previous sink on destruction.
class LogCapture {
public:
    struct Entry {
        LogLevel level;
        std::string message;
        bool operator==(const Entry&) const = default;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The messages, without their levels.
    const std::vector<std::string>& lines() const { return _lines; }
    const std::vector<Entry>& entries() const { return _entries; }
    bool contains(std::string_view text) const;
    void clear() {
        _lines.clear();
        _entries.clear();
    }

private:
    std::vector<std::string> _lines;
    std::vector<Entry> _entries;
    Log::Sink _previous;
};

} // namespace engine
