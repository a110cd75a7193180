// StorageSystem: puts the key/value store into the frame. It opens the store in the data
// folder and commits the writes of each frame at the frame's end, so a crash or kill loses at
// most the frame that was running.
#pragma once

#include <filesystem>
#include <memory>

#include "engine/app/EngineSystem.h"
#include "engine/app/Platform.h"
#include "engine/storage/KeyValueStore.h"

namespace engine {

class StorageSystem : public EngineSystem {
public:
    // Opens the store in folder. When that fails (a read-only home, a broken file, no home at
    // all) or the file turns out damaged, the game still runs on a throwaway store in a temporary
    // folder and says so once; a damaged file is left as it is. When the throwaway store fails
    // too, the error is logged and opened() is false: the program must stop before the first frame.
    explicit StorageSystem(const std::filesystem::path& folder);
    ~StorageSystem() override;

    // The store of the running engine, or nullptr when it has no StorageSystem (or no store).
    static KeyValueStore* current();

    // False when neither the data folder nor a temporary folder could hold a store.
    bool opened() const { return _store != nullptr; }
    // Only when opened().
    KeyValueStore& store() { return *_store; }
    // False when the game runs on the throwaway store.
    bool persistent() const { return _persistent; }
    // True when the throwaway store stands in for a saved game found damaged.
    bool damaged() const { return _damaged; }

    // In the browser a frame that committed also has the page write its save back to IndexedDB.
    void endFrame() override {
        if (_store && _store->flush() && _persistent) platform::persistUserData();
    }

private:
    std::unique_ptr<KeyValueStore> _store;
    std::filesystem::path _throwawayFolder;
    bool _persistent = true;
    bool _damaged = false;
};

} // namespace engine
