// MrNative: the game's contacts with the device and the engine's storage. Typed access to the
// persistent key/value store (the player's progress lives there), the vibration switch and the
// vibration call into the host, and asynchronous loading of packaged resources.
//
// Storage encodings: int, float and string are stored as such; a long (64-bit) as its decimal
// text; a double as decimal text in general format with at most 15 significant digits; a bool as
// the integer 1 or 0, read back true only for exactly 1.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/IAliveSingleton.h"
#include "core/ResLoader.h"
#include "engine/log/Log.h"
#include "engine/res/ResourceSystem.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Handle.h"

class MrNative : public IAliveSingleton<MrNative> {
public:
    // What is happening to the player's saved game.
    enum class SaveState {
        Saving,  // every frame's changes are committed
        Failing, // commits fail (a full disk, another copy of the game holding the file): the
                 // changes are kept in memory and saved once a commit goes through again
        NotKept, // the saved game could not be opened: the run plays on a throwaway store
        Damaged, // the saved game is damaged: left as it is, the run is not kept
    };

    int getStorage(std::string_view key, int value);
    float getStorage(std::string_view key, float value);
    int64_t getStorage(std::string_view key, int64_t value);
    double getStorage(std::string_view key, double value);
    bool getStorage(std::string_view key, bool value);
    std::string getStorage(std::string_view key, const std::string& value);
    // A string literal default reads a string, not a bool.
    std::string getStorage(std::string_view key, const char* value) { return getStorage(key, std::string(value)); }

    void setStorage(std::string_view key, int value);
    void setStorage(std::string_view key, float value);
    void setStorage(std::string_view key, int64_t value);
    void setStorage(std::string_view key, double value);
    void setStorage(std::string_view key, bool value);
    void setStorage(std::string_view key, const std::string& value);
    void setStorage(std::string_view key, const char* value) { setStorage(key, std::string(value)); }

    bool hasStorage(std::string_view key);
    // The state of the saved game now (Saving while the engine has no store at all).
    SaveState saveState() const;
    // Deletes the entry key; an empty key deletes every entry of the store.
    void clearStorage(std::string_view key = {});

    bool isVibrate() const { return _isVibrate; }
    void setVibrate(bool value) { _isVibrate = value; }
    // Vibrates through the host's utility: secs begins with a pause, then alternates vibration
    // and pause lengths in seconds. Nothing happens while vibration is switched off.
    void vibrate(const std::vector<float>& secs);

    // Loads the resource of type T at path (relative to the resources root, no extension) and
    // hands it to callback in a later frame; empty when the load failed, which is logged once per
    // resource (reportInvalidResource).
    template <class T>
    void loadRes(const std::string& path, std::function<void(std::shared_ptr<const T>)> callback);
    // The same, returning a handle a routine can wait on.
    template <class T>
    ResLoader<T> loadRes(const std::string& path);

    // Logs a resource that failed to load: "invalid resource. type:{typeName} path:Resources/{path}",
    // followed by ": " and the loader's reason when there is one. Each (type, path) is logged the
    // first time only, so a missing sound asked for at every hit makes one line.
    void reportInvalidResource(const std::string& typeName, const std::string& path, const std::string& reason);

private:
    template <class T>
    static engine::Routine loadRoutine(engine::Handle<MrNative> self, std::string path,
                                       std::function<void(std::shared_ptr<const T>)> callback);

    bool _isVibrate = true;
    std::set<std::string, std::less<>> _reportedResources; // "type path" of the failures logged
};

template <class T>
void MrNative::loadRes(const std::string& path, std::function<void(std::shared_ptr<const T>)> callback) {
    startRoutine(loadRoutine<T>(engine::Handle<MrNative>(this), path, std::move(callback)));
}

template <class T>
ResLoader<T> MrNative::loadRes(const std::string& path) {
    ResLoader<T> loader;
    loadRes<T>(path, [loader](std::shared_ptr<const T> t) mutable { loader.onLoad(t); });
    return loader;
}

template <class T>
engine::Routine MrNative::loadRoutine(engine::Handle<MrNative> self, std::string path,
                                      std::function<void(std::shared_ptr<const T>)> callback) {
    engine::Resources* resources = engine::ResourceSystem::current();
    std::shared_ptr<const T> result;
    std::string typeName = resources ? resources->typeName<T>() : std::string();
    std::string reason;
    if (resources) {
        auto request = resources->load<T>(path);
        auto finished = [request] { return request->done(); };
        co_await engine::until(finished);
        result = request->result();
        reason = request->error();
    } else {
        // No loader at all: still answer in a later frame, as a failed load would.
        co_await engine::nextFrame();
        reason = "no resource loader is running";
    }
    if (!result && self) self->reportInvalidResource(typeName.empty() ? std::string("?") : typeName, path, reason);
    if (callback) callback(result);
}
