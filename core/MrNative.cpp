/*
 * Reads and writes typed values in the engine's key/value store, reports the state of the saved
 * game, logs failed resource loads and passes vibration to the host. The storage methods fetch the
 * store anew through one helper; without a store, reads give the caller's default and writes do
 * nothing. Types kept as text are parsed strictly on reading, so a key must be read with the type
 * it was written with.
 */
#include "core/MrNative.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "core/SingletonInstance.h"
#include "engine/app/Engine.h"
#include "engine/host/HostInterface.h"
#include "engine/storage/StorageSystem.h"

template MrNative* ISingleton<MrNative>::CreateInstance();

namespace {

// May return nullptr, so callers test the result. The static flag limits the error to one line per
// run, however many reads and writes follow.
engine::KeyValueStore* store() {
    engine::KeyValueStore* s = engine::StorageSystem::current();
    if (!s) {
        static bool reported = false;
        if (!reported) engine::Log::error("storage: no key/value store in this engine; nothing is kept");
        reported = true;
    }
    return s;
}

// Rounds to 15 significant digits, so 0.1 + 0.2 is stored as "0.3". The longest result, with sign,
// point and a three-digit exponent, is 22 characters and fits the buffer.
std::string formatDouble(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

// A stored long or double that does not parse is a fault of the stored data: the default is
// read instead, and the fault is logged once per read, rather than crashing the game.
void reportUnparsable(std::string_view key, const std::string& text, const char* kind) {
    engine::Log::error("storage: entry \"" + std::string(key) + "\" holds \"" + text + "\", not a " + kind +
                       "; the default is used");
}

} // namespace

int MrNative::getStorage(std::string_view key, int value) {
    auto* s = store();
    return s ? s->getInt(key, value) : value;
}

float MrNative::getStorage(std::string_view key, float value) {
    auto* s = store();
    return s ? s->getFloat(key, value) : value;
}

std::string MrNative::getStorage(std::string_view key, const std::string& value) {
    auto* s = store();
    return s ? s->getString(key, value) : value;
}

int64_t MrNative::getStorage(std::string_view key, int64_t value) {
    auto* s = store();
    if (!s) return value;
    // The default is passed as text too, so a missing key parses back to exactly that default.
    std::string text = s->getString(key, std::to_string(value));
    int64_t parsed = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // The whole text must be a number in range: "12x" stops before the end, while an empty text or
    // one beyond 64 bits sets ec. Each of these gives the default.
    if (ec != std::errc() || end != text.data() + text.size()) {
        reportUnparsable(key, text, "64-bit integer");
        return value;
    }
    return parsed;
}

double MrNative::getStorage(std::string_view key, double value) {
    auto* s = store();
    if (!s) return value;
    // For a missing key the default itself goes through the text form, so it comes back rounded to
    // 15 digits.
    std::string text = s->getString(key, formatDouble(value));
    // strtod reads the general format (and inf/nan) the way it was written, in the C locale.
    errno = 0;
    char* end = nullptr;
    double parsed = std::strtod(text.c_str(), &end);
    // The empty test is needed because strtod consumes nothing there, leaving end equal to the end
    // of the text, and the entry would pass as 0.
    if (text.empty() || end != text.c_str() + text.size()) {
        reportUnparsable(key, text, "number");
        return value;
    }
    return parsed;
}

bool MrNative::getStorage(std::string_view key, bool value) {
    auto* s = store();
    if (!s) return value;
    return s->getInt(key, value ? 1 : 0) == 1;
}

void MrNative::setStorage(std::string_view key, int value) {
    if (auto* s = store()) s->setInt(key, value);
}

void MrNative::setStorage(std::string_view key, float value) {
    if (auto* s = store()) s->setFloat(key, value);
}

void MrNative::setStorage(std::string_view key, const std::string& value) {
    if (auto* s = store()) s->setString(key, value);
}

void MrNative::setStorage(std::string_view key, int64_t value) {
    if (auto* s = store()) s->setString(key, std::to_string(value));
}

void MrNative::setStorage(std::string_view key, double value) {
    if (auto* s = store()) s->setString(key, formatDouble(value));
}

void MrNative::setStorage(std::string_view key, bool value) {
    if (auto* s = store()) s->setInt(key, value ? 1 : 0);
}

bool MrNative::hasStorage(std::string_view key) {
    auto* s = store();
    return s && s->has(key);
}

// The order of the tests decides what is reported: a damaged store that is also not persistent
// counts as Damaged, and failing commits are looked at only for a persistent, undamaged one.
MrNative::SaveState MrNative::saveState() const {
    engine::Engine* engine = engine::Engine::current();
    engine::StorageSystem* system = engine ? engine->system<engine::StorageSystem>() : nullptr;
    if (!system) return SaveState::Saving;
    if (system->damaged() || system->store().damaged()) return SaveState::Damaged;
    if (!system->persistent()) return SaveState::NotKept;
    return system->store().commitFailing() ? SaveState::Failing : SaveState::Saving;
}

// A caller that computes its key must make sure it is not empty, since that selects the whole
// store.
void MrNative::clearStorage(std::string_view key) {
    auto* s = store();
    if (!s) return;
    if (key.empty())
        s->removeAll();
    else
        s->remove(key);
}

void MrNative::reportInvalidResource(const std::string& typeName, const std::string& path, const std::string& reason) {
    // The reason is not part of the remembered text, so a later failure of the same type and path
    // stays unlogged even when its reason differs.
    if (!_reportedResources.insert(typeName + " " + path).second) return;
    std::string line = "invalid resource. type:" + typeName + " path:Resources/" + path;
    if (!reason.empty()) line += ": " + reason;
    engine::Log::error(line);
}

void MrNative::vibrate(const std::vector<float>& secs) {
    // The switch starts on and lives in memory only; this class does not save it.
    if (!_isVibrate) return;
    engine::callHost("Host-Vibrate:", [&](engine::HostInterface& host) { host.hostVibrate(secs); });
}
