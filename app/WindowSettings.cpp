/*
 * Turns window settings into JSON text and back, and keeps that text in one file of a folder.
 * Loading sends the file's text through parse, and a failed read or parse ends in one warning and
 * the defaults. Saving writes format's text beside the target, then renames it into place.
 */
#include "app/WindowSettings.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/app/UserFile.h"
#include "engine/log/Log.h"

namespace fs = std::filesystem;

namespace {

// A settings file is a few dozen bytes; anything much larger is not one.
constexpr uint64_t MAX_FILE_BYTES = 4096;

// An absent key succeeds and leaves out untouched, so the caller's 0 survives.
bool readSide(const nlohmann::json& j, const char* key, int& out, std::string& error) {
    if (!j.contains(key)) return true;
    const nlohmann::json& v = j[key];
    // Compared as long long before narrowing, so 4294967396 is refused instead of wrapping to 100.
    if (!v.is_number_integer() || v.get<long long>() < WindowSettings::MIN_SIDE ||
        v.get<long long>() > WindowSettings::MAX_SIDE) {
        error = std::string("\"") + key + "\" is not a number of pixels from " + std::to_string(WindowSettings::MIN_SIDE) +
                " to " + std::to_string(WindowSettings::MAX_SIDE);
        return false;
    }
    out = v.get<int>();
    return true;
}

} // namespace

std::optional<WindowSettings> WindowSettings::parse(const std::string& text, std::string& error) {
    // With exceptions off, malformed text comes back as a discarded value.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "is not a JSON object";
        return std::nullopt;
    }
    WindowSettings s;
    if (!readSide(j, "width", s.width, error) || !readSide(j, "height", s.height, error)) return std::nullopt;
    // A side that was given is at least MIN_SIDE, so 0 means an absent key: {"width": 513} gives
    // 513 by 0 and is refused.
    if ((s.width > 0) != (s.height > 0)) {
        error = "has a width without a height, or a height without a width";
        return std::nullopt;
    }
    if (j.contains("fullscreen")) {
        if (!j["fullscreen"].is_boolean()) {
            error = "\"fullscreen\" is not true or false";
            return std::nullopt;
        }
        s.fullscreen = j["fullscreen"].get<bool>();
    }
    return s;
}

std::string WindowSettings::format() const {
    nlohmann::ordered_json j;
    // Left out when there is no size, since parse refuses a 0.
    if (hasSize()) {
        j["width"] = width;
        j["height"] = height;
    }
    j["fullscreen"] = fullscreen;
    return j.dump() + "\n";
}

WindowSettings WindowSettings::load(const fs::path& folder) {
    if (folder.empty()) return {};
    const fs::path file = folder / FILE_NAME;
    const engine::UserFileRead read = engine::UserFile::read(file, MAX_FILE_BYTES);
    if (read.missing) return {};
    // A read error skips parse; otherwise parse puts its reason in the same string.
    std::string error = read.error;
    if (error.empty())
        if (std::optional<WindowSettings> s = parse(read.text, error)) return *s;
    engine::Log::warning("window settings " + file.string() + " " + error + "; using the defaults");
    return {};
}

bool WindowSettings::save(const fs::path& folder) const {
    if (folder.empty()) return false;
    const fs::path file = folder / FILE_NAME;
    const fs::path temporary = folder / (std::string(FILE_NAME) + ".new");
    std::error_code ec;
    fs::create_directories(folder, ec);
    bool ok = !ec;
    if (ok) {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << format();
        // Flushed so that a full disk shows in the stream's state before the old file is replaced.
        out.flush();
        ok = static_cast<bool>(out);
    }
    if (ok) {
        fs::rename(temporary, file, ec);
        ok = !ec;
    }
    if (!ok) {
        // A stream failure leaves ec clear, hence the fallback text; the message is built before
        // remove reuses ec.
        engine::Log::warning("cannot write the window settings " + file.string() + ": " +
                             (ec ? ec.message() : std::string("write failed")));
        fs::remove(temporary, ec);
    }
    return ok;
}
