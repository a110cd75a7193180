// KeyValueStore: the game's persistent key/value store, one SQLite database per player.
// Each entry is keyed by a string and holds exactly one kind of value: a 32-bit integer, a 32-bit
// float or a string. The game's native-services layer builds its typed encodings (64-bit integers,
// doubles, bools) on top of these three kinds.
//
// Durability is per frame: the first write of a frame opens a transaction, and flush(), which the
// frame loop calls once at the end of every frame, commits it. Reads see the frame's own
// uncommitted writes. A crash or kill -9 therefore loses at most the frame in progress.
// Reads before the frame's first write share one read transaction, also ended by flush(): a read
// outside a transaction pays for SQLite's file locks each time, about 6 times the read itself. The
// database runs in WAL mode with synchronous=NORMAL: every commit survives the process dying; after
// a power loss the newest commits may roll back, but the file stays consistent.
//
// Schema (one table, no other tables):
//   entries(key   TEXT PRIMARY KEY NOT NULL,
//           kind  INTEGER NOT NULL,      -- 1 integer, 2 float, 3 string (Kind below)
//           value)                       -- no declared type: INTEGER, REAL or TEXT as written;
//                                        -- a float NaN is stored as NULL (SQLite has no NaN)
//   WITHOUT ROWID, since every lookup is by key.
//
// Errors never throw: a failed SQLite call is logged through Log::error with what failed, a read
// then returns its default and a write is dropped. One thread only (the main thread).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class KeyValueStore {
public:
    // The kind of an entry, as stored in the `kind` column.
    enum class Kind : int { Integer = 1, Float = 2, String = 3 };

    // Name of the database file inside the data folder.
    static constexpr const char* FILE_NAME = "store.db";

    // Opens (or creates) the store in `folder`/store.db. Missing folders are created with mode
    // 0700, the database file is made readable by the user only (0600). Returns null, after
    // logging why, when the folder or the database cannot be used.
    static std::unique_ptr<KeyValueStore> open(const std::filesystem::path& folder);

    // $XDG_DATA_HOME/voxel-hammer when XDG_DATA_HOME is set and absolute, else
    // ~/.local/share/voxel-hammer ($HOME, or the password database when HOME is unset or
    // relative). Empty when no home folder can be found.
    static std::filesystem::path defaultDataFolder();

    // Commits the frame's writes.
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // Whether an entry `key` exists, of any kind.
    bool has(std::string_view key);
    // The entry's value, or `defaultValue` when the key is absent or holds another kind.
    std::int32_t getInt(std::string_view key, std::int32_t defaultValue);
    float getFloat(std::string_view key, float defaultValue);
    std::string getString(std::string_view key, std::string_view defaultValue);

    // Writes the entry, replacing whatever the key held before (of any kind). Becomes durable at
    // the next flush().
    void setInt(std::string_view key, std::int32_t value);
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string_view value);

    // Deletes the entry `key` (an empty key is a key like any other); absent keys are ignored.
    void remove(std::string_view key);
    // Deletes every entry.
    void removeAll();

    // Commits the writes made since the last flush, if any. Called by the frame loop once at the
    // end of every frame; cheap when nothing was written.
    void flush();

    // Full path of the database file.
    const std::filesystem::path& path() const { return _path; }

private:
    // The statements, prepared once at open and reused.
    enum Statement { HAS, GET, SET, REMOVE, REMOVE_ALL, BEGIN_READ, BEGIN_WRITE, COMMIT, STATEMENT_COUNT };

    KeyValueStore(sqlite3* db, std::filesystem::path path);
    bool prepareStatements();
    // Opens the frame's transaction at its first read, unless one is open.
    void beginRead();
    // Opens the frame's write transaction before its first write, ending a read transaction.
    void beginWrite();
    // Binds `key` as the first parameter of the statement and returns it.
    sqlite3_stmt* withKey(Statement statement, std::string_view key);
    // Steps `statement` to completion (it returns no rows) and resets it; on failure logs `what`
    // followed by the key, when given.
    bool run(Statement statement, const char* what, const std::string_view* key = nullptr);
    // Positions GET on the entry `key` when it exists with `kind`; the caller resets GET.
    bool find(std::string_view key, Kind kind);
    void logError(std::string_view what) const;

    sqlite3* _db = nullptr;
    std::filesystem::path _path;
    sqlite3_stmt* _statements[STATEMENT_COUNT] = {};
    // Whether the open transaction holds the write lock (BEGIN_WRITE); meaningless when none is open.
    bool _writing = false;
};

} // namespace engine
