// KeyValueStore: the game's persistent key/value store, one SQLite database per player.
// Each entry is keyed by a string and holds exactly one kind of value: a 32-bit integer, a 32-bit
// float or a string. The game's native-services layer builds its typed encodings (64-bit integers,
// doubles, bools) on top of these three kinds.
//
// Durability is per frame: writes are kept in memory, and flush(), which the frame loop calls once
// at the end of every frame, commits all of them in one transaction. Reads see the writes not yet
// committed. A crash or kill -9 therefore loses at most the frame in progress. A commit that fails
// (a full disk, another process holding the write lock) is rolled back whole and the writes stay
// in memory: reads still see them, and every later flush tries again until one commits, so what a
// failing frame wrote is neither lost while the program runs nor half saved. The first failure of
// a run of failures is logged once; commitFailing() tells the game, so that it can tell the player.
// The frame's reads share one read transaction, ended by flush(): a read outside a transaction
// pays for SQLite's file locks each time, about 6 times the read itself. The database runs in WAL
// mode with synchronous=NORMAL: every commit survives the process dying; after a power loss the
// newest commits may roll back, but the file stays consistent.
//
// A damaged file is never written to: damage() checks the whole file when the store opens, and
// damage a read runs into later stops all commits (the writes stay in memory for the rest of the
// run) and is logged once.
//
// Schema (one table, no other tables):
//   entries(key   TEXT PRIMARY KEY NOT NULL,
//           kind  INTEGER NOT NULL,      -- 1 integer, 2 float, 3 string (Kind below)
//           value)                       -- no declared type: INTEGER, REAL or TEXT as written;
//                                        -- a float NaN is stored as NULL (SQLite has no NaN)
//   WITHOUT ROWID, since every lookup is by key.
//
// Errors never throw: a failed SQLite call is logged through Log::error with what failed, and a
// read then returns its default (a run of failing reads is logged once). One thread only (the
// main thread).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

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
    // the next flush() that commits.
    void setInt(std::string_view key, std::int32_t value);
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string_view value);

    // Deletes the entry `key` (an empty key is a key like any other); absent keys are ignored.
    void remove(std::string_view key);
    // Deletes every entry.
    void removeAll();

    // Commits the writes not yet committed, if any, all or none of them; those of a failed commit
    // are tried again at the next flush. Called by the frame loop once at the end of every frame;
    // cheap when nothing was written. True when it committed writes to the file.
    bool flush();

    // Checks the whole file for damage SQLite can see (its quick_check): empty when the file is
    // sound, else the first problem found. A damaged store writes nothing more to its file, and
    // closing it leaves the file (and its write-ahead log) as they are.
    std::string damage();
    // Whether the last flush that had writes to commit failed: they are still only in memory.
    bool commitFailing() const { return _commitFailing; }
    // Whether damage was found (by damage() or by a read); nothing is committed any more.
    bool damaged() const { return _damaged; }
    // Writes waiting for a commit.
    size_t uncommitted() const { return _pending.size() + (_pendingRemoveAll ? 1 : 0); }

    // Full path of the database file.
    const std::filesystem::path& path() const { return _path; }

    // For tests: SQL run on the store's own connection (a PRAGMA that limits the file's size, say),
    // with the result of sqlite3_exec.
    int executeForTest(const char* sql);

private:
    // The statements, prepared once at open and reused.
    enum Statement { HAS, GET, SET, REMOVE, REMOVE_ALL, BEGIN_READ, BEGIN_WRITE, COMMIT, ROLLBACK, STATEMENT_COUNT };
    // A write waiting for its commit: the value written, or monostate for a removed entry.
    using Pending = std::variant<std::monostate, std::int32_t, float, std::string>;

    KeyValueStore(sqlite3* db, std::filesystem::path path);
    bool prepareStatements();
    // Opens the frame's read transaction at its first read, unless one is open.
    void beginRead();
    // Binds `key` as the first parameter of the statement and returns it.
    sqlite3_stmt* withKey(Statement statement, std::string_view key);
    // Steps `statement` to completion (it returns no rows) and resets it; on failure logs `what`
    // followed by the key, when given.
    bool run(Statement statement, const char* what, const std::string_view* key = nullptr);
    // Steps `statement` to completion and resets it; the SQLite result code.
    int step(Statement statement);
    // Positions GET on the entry `key` when it exists with `kind`; the caller resets GET.
    bool find(std::string_view key, Kind kind);
    // The uncommitted write of `key`, when there is one: the pointer is set (null for a removed
    // entry, and for every entry not written since a removeAll()) and true returned; false when
    // only the file knows.
    bool findPending(std::string_view key, const Pending*& value) const;
    void setPending(std::string_view key, Pending value);
    // One transaction with every uncommitted write; false (rolled back) when any step failed.
    bool commitPending();
    // A read that failed: logged unless the reads before it failed too.
    void readFailed(std::string_view what);
    // Remembers damage reported by SQLite in `result`; logs it the first time.
    void noteDamage(int result);
    void logError(std::string_view what) const;

    sqlite3* _db = nullptr;
    std::filesystem::path _path;
    sqlite3_stmt* _statements[STATEMENT_COUNT] = {};
    // Writes since the last commit, by key (std::less<> finds string_views without a copy).
    std::map<std::string, Pending, std::less<>> _pending;
    // removeAll() since the last commit: entries not in _pending read as absent.
    bool _pendingRemoveAll = false;
    bool _commitFailing = false;
    bool _readFailing = false;
    bool _damaged = false;
};

} // namespace engine
