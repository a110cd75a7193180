// AnalyticsLog: what the desktop host records instead of sending it to an analytics service.
// One JSON object a line, appended to a file (usually "<data folder>/analytics.jsonl"):
//   {"t": <UTC seconds since 1970>, "kind": "placement" | "event" | "vibrate", ...}
// Each line is flushed as it is written, so a crashed run keeps everything up to the crash.
// The time comes from engine::UtcClock, so a moved game clock shows in the log.
#pragma once

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

class AnalyticsLog {
public:
    explicit AnalyticsLog(std::filesystem::path file);

    const std::filesystem::path& file() const { return _file; }

    // Appends one line: "t" and "kind" first, then the fields of fields (an object).
    // The file and its folder are made on the first line; a file that cannot be opened is
    // logged once and the lines are dropped.
    void append(const std::string& kind, const nlohmann::ordered_json& fields = nlohmann::ordered_json::object());

private:
    bool open();

    std::filesystem::path _file;
    std::ofstream _out;
    bool _failed = false;
};
