#include "engine/storage/StorageSystem.h"

#include <stdlib.h>

#include <string>

#include "engine/app/Engine.h"
#include "engine/log/Log.h"

namespace engine {

StorageSystem::StorageSystem(const std::filesystem::path& folder) {
    _store = KeyValueStore::open(folder);
    std::string where;
    if (_store) {
        // Damage deeper in the file than SQLite reads to open it would otherwise show only as
        // reads failing one by one, each value falling back to its default: a new game, quietly.
        const std::string damage = _store->damage();
        if (damage.empty()) return;
        const std::string file = _store->path().string();
        _store.reset();
        _damaged = true;
        where = "the saved game \"" + file + "\" is damaged (" + damage + "); it is left as it is";
    } else {
        where = folder.empty() ? "no folder for the saved game (set HOME or use --data-dir DIR)"
                               : "cannot open the saved game in \"" + folder.string() + "\"";
    }
    _persistent = false;
    // The throwaway folder goes where TMPDIR says, else /tmp; a TMPDIR that names no folder must
    // not end the game (the throwing temp_directory_path would).
    std::error_code ec;
    std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    if (ec || temp.empty()) temp = "/tmp";
    std::string pattern = (temp / "voxel-hammer-XXXXXX").string();
    if (mkdtemp(pattern.data())) {
        _throwawayFolder = pattern;
        _store = KeyValueStore::open(_throwawayFolder);
    }
    if (_store)
        Log::error("storage: " + where + "; progress of this run will not be kept" +
                   (_damaged ? "" : " (use --data-dir to choose another folder)"));
    else
        Log::error("storage: " + where + ", nor a throwaway one in " + temp.string() +
                   "; the game cannot run (use --data-dir to choose a folder it can write to)");
}

StorageSystem::~StorageSystem() {
    // Closes the database before its folder is deleted, since closing still commits to the file.
    _store.reset();
    if (!_throwawayFolder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(_throwawayFolder, ignored);
    }
}

KeyValueStore* StorageSystem::current() {
    Engine* engine = Engine::current();
    StorageSystem* system = engine ? engine->system<StorageSystem>() : nullptr;
    return system ? system->_store.get() : nullptr;
}

} // namespace engine
