// Log: the one error sink of the game and the engine. Errors go to stderr unless a test
// captures them. The game logs only its fixed texts; the engine may log its own start-up problems.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Log {
public:
    using Sink = std::function<void(std::string_view)>;

    static void error(std::string_view message);
    static void info(std::string_view message);

    // Replaces the error sink; an empty sink restores stderr. Returns the previous sink.
    static Sink setErrorSink(Sink sink);
    // Silences info lines (headless tests keep the output clean).
    static void setInfoEnabled(bool enabled);
};

// Captures every error logged while it lives; restores the previous sink on destruction.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return _lines; }
    bool contains(std::string_view text) const;
    void clear() { _lines.clear(); }

private:
    std::vector<std::string> _lines;
    Log::Sink _previous;
};

} // namespace engine
