// AnalyticsLog: what the desktop host records instead of sending it to an analytics service.
// One JSON object a line, appended to a file (usually "<data folder>/analytics.jsonl"):
//   {"t": <UTC seconds since 1970>, "kind": "placement" | "event" | "vibrate", ...}
// Each line is written as it comes, so a crashed run keeps everything up to the crash.
// The time comes from engine::UtcClock, so a moved game clock shows in the log.
//
// The file is the player's own record: it is readable by the user only (0600), and a symlink in
// its place is refused rather than followed. It does not grow without end: a line that would take
// it past maxBytes first moves it to "<file>.1" (replacing the older one there), so at most two
// files of maxBytes each are kept.
//
// In the browser page an AnalyticsLog made without a file writes its lines to the browser's
// console instead ("analytics {...}"), where a tester of the page looks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include <nlohmann/json_fwd.hpp>

class AnalyticsLog {
public:
    static constexpr uint64_t MAX_BYTES = 4 * 1024 * 1024;

    explicit AnalyticsLog(std::filesystem::path file, uint64_t maxBytes = MAX_BYTES);
    ~AnalyticsLog();
    AnalyticsLog(const AnalyticsLog&) = delete;
    AnalyticsLog& operator=(const AnalyticsLog&) = delete;

    const std::filesystem::path& file() const { return _file; }
    // The lines go to the browser console: the page's log has no file.
    bool toConsole() const { return _file.empty(); }
    // Where the previous file goes when the log moves on: "<file>.1".
    std::filesystem::path previousFile() const;

    // Appends one line: "t" and "kind" first, then the fields of fields (an object).
    // The file and its folder are made on the first line; a file that cannot be opened or
    // written is logged once and the lines are dropped.
    void append(const std::string& kind, const nlohmann::ordered_json& fields);
    // A line of "t" and "kind" only.
    void append(const std::string& kind);

private:
    bool open();
    void close();
    // Moves the full file to previousFile() and opens a new one.
    bool rotate();
    void fail(const std::string& why);

    std::filesystem::path _file;
    uint64_t _maxBytes;
    int _fd = -1;
    // Bytes in the open file.
    uint64_t _size = 0;
    bool _failed = false;
};
