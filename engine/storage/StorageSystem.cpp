#include "engine/storage/StorageSystem.h"

#include <stdlib.h>

#include <string>

#include "engine/app/Engine.h"
#include "engine/log/Log.h"

namespace engine {

StorageSystem::StorageSystem(const std::filesystem::path& folder) {
    _store = KeyValueStore::open(folder);
    if (_store) {
        // Damage deeper in the file than SQLite reads to open it would otherwise show only as
        // reads failing one by one, each value falling back to its default: a new game, quietly.
        const std::string damage = _store->damage();
        if (damage.empty()) return;
        const std::string file = _store->path().string();
        _store.reset();
        _damaged = true;
        Log::error("storage: the saved game \"" + file + "\" is damaged (" + damage +
                   "); it is left as it is, and progress of this run will not be kept");
    } else {
        Log::error("storage: cannot open the saved game in \"" + folder.string() +
                   "\"; progress of this run will not be kept (use --data-dir to choose another folder)");
    }
    _persistent = false;
    std::string pattern = (std::filesystem::temp_directory_path() / "voxel-hammer-XXXXXX").string();
    if (mkdtemp(pattern.data())) {
        _throwawayFolder = pattern;
        _store = KeyValueStore::open(_throwawayFolder);
    }
    if (!_store) {
        Log::error("storage: no temporary folder either; the game cannot run");
        std::abort();
    }
}

StorageSystem::~StorageSystem() {
    _store.reset();
    if (!_throwawayFolder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(_throwawayFolder, ignored);
    }
}

KeyValueStore* StorageSystem::current() {
    Engine* engine = Engine::current();
    StorageSystem* system = engine ? engine->system<StorageSystem>() : nullptr;
    return system ? &system->store() : nullptr;
}

} // namespace engine
