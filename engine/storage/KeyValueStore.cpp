#include "engine/storage/KeyValueStore.h"

#include "engine/app/UserFile.h"
#include "engine/app/UserFolders.h"
#include "engine/log/Log.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace {

namespace fs = std::filesystem;

// How long a write waits for another process holding the database (a second copy of the game)
// before it gives up and logs. Short, since it stalls the frame.
constexpr int BUSY_TIMEOUT_MS = 100;

// No CHECK on `kind`: with one, SQLite makes each upsert inside a transaction about 30 times
// slower. Readers treat an unknown kind as a mismatch and return their default.
constexpr const char* SCHEMA =
    "CREATE TABLE IF NOT EXISTS entries("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind INTEGER NOT NULL,"
    " value"
    ") WITHOUT ROWID";

constexpr const char* STATEMENT_SQL[] = {
    "SELECT 1 FROM entries WHERE key = ?1",
    "SELECT kind, value FROM entries WHERE key = ?1",
    // One statement over two lines: the parentheses tell clang the joined literals are meant.
    ("INSERT INTO entries(key, kind, value) VALUES (?1, ?2, ?3)"
     " ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value"),
    "DELETE FROM entries WHERE key = ?1",
    "DELETE FROM entries",
    "BEGIN DEFERRED",
    // IMMEDIATE takes the write lock before the first write, so that the commit cannot fail for
    // want of it.
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
};

bool isDamage(int result) {
    const int primary = result & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Resets a statement when leaving a scope, so that no read keeps a snapshot of the database open.
class ResetOnExit {
public:
    explicit ResetOnExit(sqlite3_stmt* statement) : _statement(statement) {}
    ~ResetOnExit() { sqlite3_reset(_statement); }
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;

private:
    sqlite3_stmt* _statement;
};

// Binds text by pointer and length. A default-constructed string_view has a null data pointer,
// which SQLite would bind as NULL rather than as the empty string.
int bindText(sqlite3_stmt* statement, int index, std::string_view text) {
    return sqlite3_bind_text64(statement, index, text.empty() ? "" : text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

// Creates every missing folder of `folder` with mode 0700 (exactly, whatever the umask). Folders
// that already exist keep their mode: they may be the user's own.
bool createFolder(const fs::path& folder) {
    fs::path current;
    for (const fs::path& part : folder) {
        current /= part;
        if (part.empty()) continue;
        std::error_code error;
        if (fs::is_directory(current, error)) continue;
        if (::mkdir(current.c_str(), 0700) == 0) {
            ::chmod(current.c_str(), 0700);
        } else if (errno != EEXIST) {
            Log::error("key/value store: cannot create folder " + current.string() + ": " + std::strerror(errno));
            return false;
        }
    }
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        Log::error("key/value store: " + folder.string() + " is not a folder");
        return false;
    }
    return true;
}

// Creates the database file readable by the user only, or takes an existing one down to 0600.
// SQLite gives its -wal and -shm files the mode of the database file.
bool createPrivateFile(const fs::path& path) {
    const PrivateFileOpen file = UserFile::openPrivate(path, O_RDWR);
    if (!file.error.empty()) {
        Log::error("key/value store: " + path.string() + " " + file.error);
        return false;
    }
    ::close(file.fd);
    return true;
}

// Runs SQL that needs no parameters; stores the first column of the first row in `firstValue`.
bool execute(sqlite3* db, const fs::path& path, const char* sql, const char* what, std::string* firstValue = nullptr) {
    auto keepFirst = [](void* out, int columns, char** values, char**) {
        auto* text = static_cast<std::string*>(out);
        if (text && text->empty() && columns > 0 && values[0]) *text = values[0];
        return 0;
    };
    char* message = nullptr;
    if (sqlite3_exec(db, sql, keepFirst, firstValue, &message) == SQLITE_OK) return true;
    Log::error("key/value store " + path.string() + ": cannot " + what + ": " + (message ? message : sqlite3_errmsg(db)));
    sqlite3_free(message);
    return false;
}

} // namespace

std::unique_ptr<KeyValueStore> KeyValueStore::open(const fs::path& folder) {
    if (folder.empty()) {
        Log::error("key/value store: no data folder");
        return nullptr;
    }
    if (!createFolder(folder)) return nullptr;
    fs::path path = folder / FILE_NAME;
    if (!createPrivateFile(path)) return nullptr;

    sqlite3* db = nullptr;
    // NOFOLLOW: a link put in place between the check above and this open is refused too.
    int result = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
                                 nullptr);
    if (result != SQLITE_OK) {
        Log::error("key/value store " + path.string() +
                   ": cannot open: " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(result)));
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, BUSY_TIMEOUT_MS);

    std::string journalMode;
    if (!execute(db, path, "PRAGMA journal_mode=WAL", "switch to WAL", &journalMode) ||
        !execute(db, path, "PRAGMA synchronous=NORMAL", "set synchronous=NORMAL") ||
        !execute(db, path, SCHEMA, "create the entries table")) {
        sqlite3_close(db);
        return nullptr;
    }
    // Some file systems cannot hold a WAL; the store still works, with slower commits.
    if (journalMode != "wal")
        Log::warning("key/value store " + path.string() + ": WAL unavailable, journal mode is " + journalMode);

    std::unique_ptr<KeyValueStore> store(new KeyValueStore(db, std::move(path)));
    if (!store->prepareStatements()) return nullptr;
    return store;
}

fs::path KeyValueStore::defaultDataFolder() { return UserFolders::data(); }

KeyValueStore::KeyValueStore(sqlite3* db, fs::path path) : _db(db), _path(std::move(path)) {}

KeyValueStore::~KeyValueStore() {
    flush();
    // Closing the last connection would checkpoint the write-ahead log into the damaged file.
    if (_damaged) sqlite3_db_config(_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    for (sqlite3_stmt*& statement : _statements) {
        sqlite3_finalize(statement);
        statement = nullptr;
    }
    if (sqlite3_close(_db) != SQLITE_OK) logError("cannot close");
}

bool KeyValueStore::prepareStatements() {
    static_assert(std::size(STATEMENT_SQL) == STATEMENT_COUNT);
    for (int i = 0; i < STATEMENT_COUNT; ++i) {
        if (sqlite3_prepare_v3(_db, STATEMENT_SQL[i], -1, SQLITE_PREPARE_PERSISTENT, &_statements[i], nullptr) !=
            SQLITE_OK) {
            logError(std::string("cannot prepare \"") + STATEMENT_SQL[i] + "\"");
            return false;
        }
    }
    return true;
}

bool KeyValueStore::has(std::string_view key) {
    if (const Pending* value = nullptr; findPending(key, value)) return value != nullptr;
    beginRead();
    sqlite3_stmt* statement = withKey(HAS, key);
    ResetOnExit reset(statement);
    int result = sqlite3_step(statement);
    if (result == SQLITE_ROW || result == SQLITE_DONE) {
        _readFailing = false;
        return result == SQLITE_ROW;
    }
    noteDamage(result);
    readFailed("cannot look up \"" + std::string(key) + "\"");
    return false;
}

std::int32_t KeyValueStore::getInt(std::string_view key, std::int32_t defaultValue) {
    if (const Pending* value = nullptr; findPending(key, value)) {
        const auto* written = value ? std::get_if<std::int32_t>(value) : nullptr;
        return written ? *written : defaultValue;
    }
    ResetOnExit reset(_statements[GET]);
    if (!find(key, Kind::Integer)) return defaultValue;
    sqlite3_stmt* statement = _statements[GET];
    sqlite3_int64 value = sqlite3_column_int64(statement, 1);
    if (sqlite3_column_type(statement, 1) != SQLITE_INTEGER || value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
        Log::error("key/value store " + _path.string() + ": entry \"" + std::string(key) +
                   "\" is not a 32-bit integer; using the default");
        return defaultValue;
    }
    return static_cast<std::int32_t>(value);
}

float KeyValueStore::getFloat(std::string_view key, float defaultValue) {
    if (const Pending* value = nullptr; findPending(key, value)) {
        const auto* written = value ? std::get_if<float>(value) : nullptr;
        return written ? *written : defaultValue;
    }
    ResetOnExit reset(_statements[GET]);
    if (!find(key, Kind::Float)) return defaultValue;
    sqlite3_stmt* statement = _statements[GET];
    if (sqlite3_column_type(statement, 1) == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(sqlite3_column_double(statement, 1));
}

std::string KeyValueStore::getString(std::string_view key, std::string_view defaultValue) {
    if (const Pending* value = nullptr; findPending(key, value)) {
        const auto* written = value ? std::get_if<std::string>(value) : nullptr;
        return written ? *written : std::string(defaultValue);
    }
    ResetOnExit reset(_statements[GET]);
    if (!find(key, Kind::String)) return std::string(defaultValue);
    sqlite3_stmt* statement = _statements[GET];
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
    if (!text) return {};
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, 1)));
}

void KeyValueStore::setInt(std::string_view key, std::int32_t value) { setPending(key, value); }

// A NaN is kept as it is; in the file it becomes NULL, which getFloat reads back as NaN.
void KeyValueStore::setFloat(std::string_view key, float value) { setPending(key, value); }

void KeyValueStore::setString(std::string_view key, std::string_view value) { setPending(key, std::string(value)); }

void KeyValueStore::remove(std::string_view key) { setPending(key, std::monostate()); }

void KeyValueStore::removeAll() {
    _pending.clear();
    _pendingRemoveAll = true;
}

void KeyValueStore::setPending(std::string_view key, Pending value) {
    if (auto it = _pending.find(key); it != _pending.end())
        it->second = std::move(value);
    else
        _pending.emplace(std::string(key), std::move(value));
}

bool KeyValueStore::findPending(std::string_view key, const Pending*& value) const {
    value = nullptr;
    if (auto it = _pending.find(key); it != _pending.end()) {
        if (!std::holds_alternative<std::monostate>(it->second)) value = &it->second;
        return true;
    }
    return _pendingRemoveAll;
}

bool KeyValueStore::flush() {
    // The frame's reads end here, so that the next frame sees what other processes committed.
    if (!sqlite3_get_autocommit(_db)) {
        const int result = step(COMMIT);
        if (result != SQLITE_DONE) {
            noteDamage(result);
            if (!_damaged) logError("cannot end the frame's read transaction");
            if (!sqlite3_get_autocommit(_db)) step(ROLLBACK);
        }
    }
    if (_pending.empty() && !_pendingRemoveAll) return false;
    // Whatever a damaged file would take, it could lose again; the run goes on from memory.
    if (_damaged) return false;
    if (!commitPending()) return false;
    _pending.clear();
    _pendingRemoveAll = false;
    _commitFailing = false;
    return true;
}

bool KeyValueStore::commitPending() {
    int result = step(BEGIN_WRITE);
    if (result == SQLITE_DONE && _pendingRemoveAll) result = step(REMOVE_ALL);
    for (auto it = _pending.begin(); result == SQLITE_DONE && it != _pending.end(); ++it) {
        const std::string& key = it->first;
        const Pending& value = it->second;
        Statement statement = std::holds_alternative<std::monostate>(value) ? REMOVE : SET;
        sqlite3_stmt* prepared = withKey(statement, key);
        if (const auto* i = std::get_if<std::int32_t>(&value)) {
            sqlite3_bind_int(prepared, 2, static_cast<int>(Kind::Integer));
            sqlite3_bind_int64(prepared, 3, *i);
        } else if (const auto* f = std::get_if<float>(&value)) {
            sqlite3_bind_int(prepared, 2, static_cast<int>(Kind::Float));
            // SQLite would turn a NaN into NULL anyway; say so explicitly.
            if (std::isnan(*f))
                sqlite3_bind_null(prepared, 3);
            else
                sqlite3_bind_double(prepared, 3, static_cast<double>(*f));
        } else if (const auto* text = std::get_if<std::string>(&value)) {
            sqlite3_bind_int(prepared, 2, static_cast<int>(Kind::String));
            bindText(prepared, 3, *text);
        }
        result = step(statement);
    }
    if (result == SQLITE_DONE) result = step(COMMIT);
    if (result == SQLITE_DONE) return true;

    const std::string reason = sqlite3_errmsg(_db);
    // SQLite may have rolled the transaction back itself (a full disk can do that); if not, the
    // half-written frame must not stay open for the next one to commit.
    if (!sqlite3_get_autocommit(_db)) step(ROLLBACK);
    noteDamage(result);
    if (!_commitFailing && !_damaged)
        Log::error("key/value store " + _path.string() + ": cannot save: " + reason + "; " + std::to_string(uncommitted()) +
                   " changes are kept in memory and saved as soon as the store takes them again");
    _commitFailing = true;
    return false;
}

int KeyValueStore::step(Statement statement) {
    sqlite3_stmt* prepared = _statements[statement];
    ResetOnExit reset(prepared);
    return sqlite3_step(prepared);
}

std::string KeyValueStore::damage() {
    std::string first;
    char* message = nullptr;
    auto keepFirst = [](void* out, int columns, char** values, char**) {
        auto* text = static_cast<std::string*>(out);
        if (text->empty() && columns > 0 && values[0]) *text = values[0];
        return 0;
    };
    // quick_check reads every page; a store of 1,000 entries (44 KiB) takes 0.3 ms.
    const int result = sqlite3_exec(_db, "PRAGMA quick_check(1)", keepFirst, &first, &message);
    std::string problem;
    if (result != SQLITE_OK)
        problem = message ? message : sqlite3_errstr(result);
    else if (first != "ok")
        problem = first.empty() ? "no answer from the check" : first;
    sqlite3_free(message);
    // quick_check puts a heading line before its findings: one line reads better in a log.
    for (char& c : problem)
        if (c == '\n') c = ' ';
    if (!problem.empty()) _damaged = true;
    return problem;
}

int KeyValueStore::executeForTest(const char* sql) { return sqlite3_exec(_db, sql, nullptr, nullptr, nullptr); }

void KeyValueStore::beginRead() {
    if (!sqlite3_get_autocommit(_db)) return;
    run(BEGIN_READ, "cannot begin the frame's read transaction");
}

sqlite3_stmt* KeyValueStore::withKey(Statement statement, std::string_view key) {
    sqlite3_stmt* prepared = _statements[statement];
    bindText(prepared, 1, key);
    return prepared;
}

bool KeyValueStore::run(Statement statement, const char* what, const std::string_view* key) {
    sqlite3_stmt* prepared = _statements[statement];
    ResetOnExit reset(prepared);
    if (sqlite3_step(prepared) == SQLITE_DONE) return true;
    logError(key ? std::string(what) + " \"" + std::string(*key) + "\"" : std::string(what));
    return false;
}

bool KeyValueStore::find(std::string_view key, Kind kind) {
    beginRead();
    sqlite3_stmt* statement = withKey(GET, key);
    int result = sqlite3_step(statement);
    if (result == SQLITE_ROW || result == SQLITE_DONE) _readFailing = false;
    if (result == SQLITE_ROW) return sqlite3_column_int(statement, 0) == static_cast<int>(kind);
    if (result != SQLITE_DONE) {
        noteDamage(result);
        readFailed("cannot read \"" + std::string(key) + "\"");
    }
    return false;
}

void KeyValueStore::readFailed(std::string_view what) {
    // A damaged page fails every read that touches it: one line says it all (the damage's own,
    // when that was the cause).
    const bool quiet = _readFailing || _damaged;
    _readFailing = true;
    if (quiet) return;
    logError(std::string(what) + " (further failing reads are not logged)");
}

void KeyValueStore::noteDamage(int result) {
    if (!isDamage(result) || _damaged) return;
    _damaged = true;
    Log::error("key/value store " + _path.string() +
               ": the file is damaged; it is left as it is, and the changes of this run are kept in memory only");
}

void KeyValueStore::logError(std::string_view what) const {
    Log::error("key/value store " + _path.string() + ": " + std::string(what) + ": " + sqlite3_errmsg(_db));
}

} // namespace engine
