/*
 * Builds each record as one JSON line, opening the file on the first append and reusing the stream
 * afterwards.
 */
#include "host/AnalyticsLog.h"

#include "engine/log/Log.h"
#include "engine/time/UtcClock.h"

AnalyticsLog::AnalyticsLog(std::filesystem::path file) : _file(std::move(file)) {}

bool AnalyticsLog::open() {
    if (_out.is_open()) return true;
    if (_failed) return false;
    std::error_code ec;
    // A folder error lands in ec instead of throwing; the open below decides the outcome.
    if (_file.has_parent_path()) std::filesystem::create_directories(_file.parent_path(), ec);
    _out.open(_file, std::ios::out | std::ios::app | std::ios::binary);
    if (!_out.is_open()) {
        _failed = true;
        engine::Log::error("analytics log " + _file.string() + ": cannot be opened for appending; lines are dropped");
        return false;
    }
    return true;
}

void AnalyticsLog::append(const std::string& kind, const nlohmann::ordered_json& fields) {
    if (!open()) return;
    using engine::UtcClock;
    nlohmann::ordered_json line;
    // Dividing as doubles keeps the fraction: ticks worth 1.5 seconds give 1.5, not 1.
    line["t"] = static_cast<double>(UtcClock::nowTicks() - UtcClock::UNIX_EPOCH_TICKS) /
                static_cast<double>(UtcClock::TICKS_PER_SECOND);
    line["kind"] = kind;
    // A field named t or kind replaces the value set above but keeps its place.
    for (const auto& [key, value] : fields.items()) line[key] = value;
    _out << line.dump() << '\n';
    _out.flush();
}
