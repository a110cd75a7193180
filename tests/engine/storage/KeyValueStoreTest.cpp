/*
 * Runs the key/value store against real files: typed reads and writes, what a frame holds in
 * memory until it is flushed, what survives a close or a kill, and how failures to open or commit
 * are reported. Fixture tests often write, then close and reopen the store, so that the second
 * read comes from disk. Where another party is needed, a test opens a second store on the same
 * folder or forks a child. The tests outside the fixture open stores themselves, because the
 * folder, file mode or environment must be prepared first. Failures show as a null store, a
 * commitFailing flag and captured log lines.
 */
#include "engine/storage/KeyValueStore.h"

#include "engine/log/Log.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/EnvironmentOverride.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;
using engine::KeyValueStore;

namespace {

using testing_support::EnvironmentOverride;
using testing_support::TempFolder;

// Keeps the permission bits plus set-user-ID, set-group-ID and sticky, and drops the file type. If
// stat fails the result has all bits set, which matches no expected mode, so a missing file fails
// the comparison.
mode_t modeOf(const fs::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return static_cast<mode_t>(-1);
    return status.st_mode & 07777;
}

// GoogleTest builds a new fixture object for each test, so each one starts with its own folder
// object and a store opened in SetUp.
class KeyValueStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        _store = KeyValueStore::open(folder());
        ASSERT_NE(_store, nullptr);
    }
    // Closes the store (which commits) and opens it again from the file.
    void reopen() {
        // The old store must be closed first. A plain assignment would open the new one while the
        // old still held its unflushed writes, and only then destroy the old.
        _store.reset();
        _store = KeyValueStore::open(folder());
        ASSERT_NE(_store, nullptr);
    }
    const fs::path& folder() const { return _temp.path(); }
    KeyValueStore& store() { return *_store; }

    // Declared before the store and therefore destroyed after it, so the store's closing commit
    // runs while the folder object is still alive.
    TempFolder _temp;
    std::unique_ptr<KeyValueStore> _store;
};

} // namespace

TEST_F(KeyValueStoreTest, ReadsOfAbsentKeysOrOfAnotherKindReturnTheDefault) {
    struct Case {
        const char* name;
        std::function<void(KeyValueStore&)> write;
        std::optional<std::int32_t> asInt; // nullopt: reads as the default
        std::optional<float> asFloat;
        std::optional<std::string> asString;
    };
    const std::vector<Case> cases = {
        {"absent", [](KeyValueStore&) {}, {}, {}, {}},
        {"integer", [](KeyValueStore& s) { s.setInt("k", 7); }, 7, {}, {}},
        {"float", [](KeyValueStore& s) { s.setFloat("k", 7.5f); }, {}, 7.5f, {}},
        {"string", [](KeyValueStore& s) { s.setString("k", "7"); }, {}, {}, "7"},
        // A write replaces the entry whatever kind it held.
        {"string over integer",
         [](KeyValueStore& s) {
             s.setInt("k", 7);
             s.setString("k", "seven");
         },
         {},
         {},
         "seven"},
        {"integer over float",
         [](KeyValueStore& s) {
             s.setFloat("k", 1.0f);
             s.setInt("k", 1);
         },
         1,
         {},
         {}},
        {"float over string",
         [](KeyValueStore& s) {
             s.setString("k", "x");
             // Zero is a stored value like others: the entry must count as present and must not
             // read as the default.
             s.setFloat("k", 0.0f);
         },
         {},
         0.0f,
         {}},
        {"removed",
         [](KeyValueStore& s) {
             s.setInt("k", 7);
             s.remove("k");
         },
         {},
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share the key "k", so what the previous case left has to go first.
        store().removeAll();
        c.write(store());
        for (int pass = 0; pass < 2; ++pass) { // within the frame, then from the file
            SCOPED_TRACE(pass == 0 ? "same frame" : "after reopen");
            // has() ignores the kind. After setInt it is true, although getFloat and getString
            // still give their defaults.
            bool present = c.asInt || c.asFloat || c.asString;
            EXPECT_EQ(store().has("k"), present);
            // The three defaults differ from the values the cases store, so a default returned by
            // mistake cannot pass for a stored value.
            EXPECT_EQ(store().getInt("k", -123), c.asInt.value_or(-123));
            EXPECT_EQ(store().getFloat("k", -4.25f), c.asFloat.value_or(-4.25f));
            EXPECT_EQ(store().getString("k", "default"), c.asString.value_or("default"));
            reopen();
        }
    }
}

TEST_F(KeyValueStoreTest, IntegersRoundTripExactlyIncludingTheExtremes) {
    // (1 << 24) + 1 is 16777217, the first positive integer a float cannot hold. A store that
    // passed integers through float would return 16777216.
    const std::vector<std::int32_t> values = {0,
                                              1,
                                              2,
                                              -1,
                                              1 << 24,
                                              (1 << 24) + 1,
                                              std::numeric_limits<std::int32_t>::min(),
                                              std::numeric_limits<std::int32_t>::max()};
    for (std::size_t i = 0; i < values.size(); ++i) store().setInt("int." + std::to_string(i), values[i]);
    reopen();
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(store().getInt("int." + std::to_string(i), 99), values[i]) << "value " << values[i];
}

TEST_F(KeyValueStoreTest, FloatsRoundTripBitForBit) {
    const std::vector<float> values = {0.0f,
                                       -0.0f,
                                       0.1f,
                                       -3.14159274f,
                                       1.0e-7f,
                                       std::numeric_limits<float>::denorm_min(),
                                       std::numeric_limits<float>::min(),
                                       std::numeric_limits<float>::max(),
                                       std::numeric_limits<float>::lowest(),
                                       std::numeric_limits<float>::infinity(),
                                       -std::numeric_limits<float>::infinity()};
    // Infinities, the smallest denormal and both ends of the finite range go in along with
    // ordinary values, so a detour through short decimal text would show.
    for (std::size_t i = 0; i < values.size(); ++i) store().setFloat("float." + std::to_string(i), values[i]);
    store().setFloat("nan", std::numeric_limits<float>::quiet_NaN());
    reopen();
    for (std::size_t i = 0; i < values.size(); ++i) {
        float back = store().getFloat("float." + std::to_string(i), 99.0f);
        // Compared as bits because -0.0f == 0.0f is true: a lost sign would pass an ordinary
        // comparison, while 0x80000000 and 0 differ.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(back), std::bit_cast<std::uint32_t>(values[i])) << "value " << values[i];
    }
    // NaN equals nothing, itself included, and its exact bits are not demanded; it only has to
    // come back as some NaN and not as the default 0.
    EXPECT_TRUE(std::isnan(store().getFloat("nan", 0.0f)));
}

TEST_F(KeyValueStoreTest, AnyTextServesAsKeyAndValue) {
    // Each text is written as a key holding itself, so keys that only differ late must stay apart
    // and SQL-looking text must stay data.
    const std::vector<std::string> texts = {
        "",
        "MrData.gold",
        "it's",
        "\"double\" and 'single'",
        "'); DROP TABLE entries; --",
        "?1 %s \\ \n\t",
        "当前无广告",
        "hammer \xF0\x9F\x94\xA8",
        std::string("nul\0inside", 10),
        std::string("nul"),
        std::string(100000, 'x'),
    };
    // The explicit length of 10 keeps the zero byte inside "nul\0inside". A store that cut keys at
    // that byte would merge it with "nul", and the later write would replace the earlier one.
    for (const std::string& text : texts) store().setString(text, text);
    reopen();
    for (const std::string& text : texts) {
        // Only the first 40 bytes go into the trace, so a failure on the text of 100000 characters
        // stays readable.
        SCOPED_TRACE(text.substr(0, 40));
        EXPECT_TRUE(store().has(text));
        EXPECT_EQ(store().getString(text, "default"), text);
    }
    // A default-constructed view is the empty key, not a missing one.
    store().setString(std::string_view(), "by empty view");
    EXPECT_EQ(store().getString("", "default"), "by empty view");
    // The key "x" was not written, only the long run of x's, so this reads the default: an empty
    // view comes back as an empty string.
    EXPECT_EQ(store().getString("x", std::string_view()), "");
}

TEST_F(KeyValueStoreTest, RemoveDeletesOneEntryAndRemoveAllEveryEntry) {
    store().setInt("", 1);
    store().setInt("a", 1);
    store().setFloat("b", 2.0f);
    store().setString("c", "3");
    // Committed first, so that the removals below have to delete entries from the file and not
    // merely drop pending writes.
    store().flush();

    // The empty key is an ordinary key: removing it leaves the others.
    store().remove("");
    store().remove("b");
    // Removing an absent key must do nothing to the other entries.
    store().remove("never written");
    reopen();
    EXPECT_FALSE(store().has(""));
    EXPECT_EQ(store().getInt("a", 0), 1);
    EXPECT_FALSE(store().has("b"));
    EXPECT_EQ(store().getString("c", ""), "3");

    store().removeAll();
    // Checked before and after the reopen: first the pending removal must hide the entry that is
    // still in the file, then the file itself must be empty.
    EXPECT_FALSE(store().has("a"));
    reopen();
    EXPECT_FALSE(store().has("a"));
    EXPECT_FALSE(store().has("c"));

    // A store that was emptied must still take and keep new writes.
    store().setInt("a", 5);
    reopen();
    EXPECT_EQ(store().getInt("a", 0), 5);
}

TEST_F(KeyValueStoreTest, WritesAreVisibleToOthersOnlyAfterTheFrameIsFlushed) {
    store().setInt("level", 1);
    store().flush();
    auto other = KeyValueStore::open(folder());
    ASSERT_NE(other, nullptr);

    // Several changes to one key within a frame collapse to the last: "name" is set, removed and
    // set again, and reads "y".
    store().setInt("level", 2);
    store().setString("name", "x");
    store().remove("name");
    store().setString("name", "y");
    // The writer reads its own frame; another connection still sees the last flushed state.
    EXPECT_EQ(store().getInt("level", 0), 2);
    EXPECT_EQ(store().getString("name", ""), "y");
    EXPECT_EQ(other->getInt("level", 0), 1);
    EXPECT_FALSE(other->has("name"));

    store().flush();
    // A frame reads one snapshot; the other store sees the commit from its next frame on.
    EXPECT_EQ(other->getInt("level", 0), 1);
    // The other store has nothing to write. Its flush is needed to end its frame, and with it the
    // snapshot its reads have been using.
    other->flush();
    EXPECT_EQ(other->getInt("level", 0), 2);
    EXPECT_EQ(other->getString("name", ""), "y");
}

TEST_F(KeyValueStoreTest, ClosingCommitsTheUnflushedFrame) {
    store().setInt("a", 1);
    store().setString("b", "two");
    // There is no flush before this; destroying the store must do the commit.
    _store.reset();
    auto reopened = KeyValueStore::open(folder());
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->getInt("a", 0), 1);
    EXPECT_EQ(reopened->getString("b", ""), "two");
}

TEST_F(KeyValueStoreTest, AKilledProcessLosesOnlyItsUnflushedFrame) {
    constexpr int FRAMES = 40;
    constexpr int ENTRIES_PER_FRAME = 25;
    // Enough unflushed data that a store handing writes to SQLite as they come would spill them
    // out of its page cache into the WAL before the kill.
    constexpr int UNFLUSHED_BEFORE_SIGNAL = 4000;
    // Closed before the fork because an open SQLite connection must not be carried into a child
    // process.
    _store.reset();

    // One byte on ready tells the parent that enough unflushed data is in place. Nothing is
    // written to hold; it only keeps the child waiting until it is killed or the parent's end
    // closes.
    int ready[2];
    int hold[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(hold), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        ::close(hold[1]);
        auto store = KeyValueStore::open(folder());
        // The child leaves through _exit with a code per failure: 2 open, 5 and 6 flushed data not
        // read back, 3 pipe write, 4 not killed. _exit skips destructors, so no closing commit can
        // save the unflushed frame.
        if (!store) ::_exit(2);
        for (int frame = 0; frame < FRAMES; ++frame) {
            // Frames start with reads, as the game's do, before their first write.
            if (store->getString("last", "none") != (frame == 0 ? "none" : "frame " + std::to_string(frame - 1))) ::_exit(5);
            // The value tells its place: frame 3, entry 7 holds 3007. With 25 entries a frame, no
            // two entries share a value.
            for (int entry = 0; entry < ENTRIES_PER_FRAME; ++entry)
                store->setInt("frame" + std::to_string(frame) + "." + std::to_string(entry), frame * 1000 + entry);
            store->setString("last", "frame " + std::to_string(frame));
            store->flush();
        }
        // The next frame overwrites flushed entries and adds new ones, and is never flushed.
        if (!store->has("frame0.0")) ::_exit(6);
        store->setString("last", "unflushed");
        store->remove("frame0.0");
        const std::string payload(1024, 'u');
        // The byte goes out at i = 4000, after about 4 MB of payload, while the loop runs on
        // towards 16000. The kill may therefore land in the middle of writing.
        for (int i = 0; i < 4 * UNFLUSHED_BEFORE_SIGNAL; ++i) {
            store->setString("unflushed." + std::to_string(i), payload);
            if (i == UNFLUSHED_BEFORE_SIGNAL && ::write(ready[1], "k", 1) != 1) ::_exit(3);
        }
        // Still inside the frame; wait to be killed (or for the parent to go away).
        char byte;
        [[maybe_unused]] ssize_t ignored = ::read(hold[0], &byte, 1);
        ::_exit(4);
    }
    ::close(ready[1]);
    ::close(hold[0]);
    char byte = 0;
    // The parent has closed its own write end, so if the child dies early this read returns 0
    // instead of waiting forever.
    ssize_t got = ::read(ready[0], &byte, 1);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(ready[0]);
    ::close(hold[1]);
    ASSERT_EQ(got, 1) << "the child stopped before its unflushed frame, status " << status;
    // Death by SIGKILL is the point of the test: any other end would mean the child failed a step
    // of its own.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

    auto store = KeyValueStore::open(folder());
    ASSERT_NE(store, nullptr);
    // Counts mismatches over the 1000 entries, to report one number. The default -1 is below each
    // expected value, so an absent entry counts too, as would "frame0.0" if its unflushed removal
    // had reached the file.
    int missing = 0;
    for (int frame = 0; frame < FRAMES; ++frame)
        for (int entry = 0; entry < ENTRIES_PER_FRAME; ++entry)
            if (store->getInt("frame" + std::to_string(frame) + "." + std::to_string(entry), -1) != frame * 1000 + entry)
                ++missing;
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(store->getString("last", ""), "frame " + std::to_string(FRAMES - 1));
    // Looks at the first unflushed entry and at the one written just before the signal, to catch
    // an early spill as well as a late one.
    EXPECT_FALSE(store->has("unflushed.0"));
    EXPECT_FALSE(store->has("unflushed." + std::to_string(UNFLUSHED_BEFORE_SIGNAL)));
}

TEST(KeyValueStoreFiles, AreReadableByTheUserOnlyWhateverTheUmask) {
    TempFolder temp;
    // With a mask of 0 nothing is filtered out, so the modes checked below are the ones the store
    // asked for. The old mask returns right after open and before the first assertion, so a fatal
    // failure cannot leave it changed for later tests.
    mode_t oldMask = ::umask(0);
    const fs::path existing = temp.path() / "existing";
    ::mkdir(existing.c_str(), 0755);
    const fs::path folder = existing / "created" / "nested";
    {
        auto store = KeyValueStore::open(folder);
        ::umask(oldMask);
        ASSERT_NE(store, nullptr);
        store->setInt("a", 1);
        store->flush();
        EXPECT_EQ(store->path(), folder / "store.db");
        EXPECT_EQ(modeOf(folder / "store.db"), 0600u);
        // SQLite's side files inherit the database file's mode.
        for (const char* suffix : {"-wal", "-shm"}) {
            fs::path side = folder / (std::string("store.db") + suffix);
            // A side file need not exist at this moment, so its absence is no failure; only its
            // mode is checked when it is there.
            if (fs::exists(side)) {
                EXPECT_EQ(modeOf(side), 0600u) << side;
            }
        }
    }
    // Open had to create two levels, and the upper one must be as private as the folder that holds
    // the database.
    EXPECT_EQ(modeOf(existing / "created"), 0700u);
    EXPECT_EQ(modeOf(folder), 0700u);
    // A folder that was already there is the user's: its mode is left alone.
    EXPECT_EQ(modeOf(existing), 0755u);
}

TEST(KeyValueStoreFiles, AnExistingDatabaseFileIsMadePrivate) {
    TempFolder temp;
    { auto created = KeyValueStore::open(temp.path()); }
    const fs::path file = temp.path() / "store.db";
    // Opens the mode up by hand, so the 0600 seen later can only come from the second open and not
    // from the file's creation.
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    auto store = KeyValueStore::open(temp.path());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(modeOf(file), 0600u);
}

TEST(KeyValueStoreFiles, OpenReportsUnusableFoldersAndFilesWithoutThrowing) {
    TempFolder temp;
    const fs::path plainFile = temp.path() / "plain";
    std::ofstream(plainFile) << "not a folder";
    const fs::path garbage = temp.path() / "garbage";
    fs::create_directory(garbage);
    // 8192 bytes of one letter lack the header that starts an SQLite database, so the file exists
    // and can be read but is no database.
    std::ofstream(garbage / "store.db") << std::string(8192, 'g');

    struct Case {
        const char* name;
        fs::path folder;
    };
    for (const Case& c : {Case{"empty path", {}}, Case{"folder is a file", plainFile},
                          Case{"below a file", plainFile / "sub"}, Case{"not a database", garbage}}) {
        SCOPED_TRACE(c.name);
        engine::LogCapture log;
        // Each case must end in a null store and a log line; an exception leaving open would fail
        // the test.
        EXPECT_EQ(KeyValueStore::open(c.folder), nullptr);
        EXPECT_TRUE(log.contains("key/value store")) << (log.lines().empty() ? "" : log.lines().front());
    }
}

TEST(KeyValueStoreFiles, ALinkOrSpecialFileInPlaceOfTheDatabaseIsRefusedAndLeftAlone) {
    TempFolder temp;
    const fs::path elsewhere = temp.path() / "elsewhere";
    std::ofstream(elsewhere) << "someone else's file";
    // Set explicitly so that a store which made its file private through the link would be
    // noticed, as 0600 in place of 0644.
    ASSERT_EQ(::chmod(elsewhere.c_str(), 0644), 0);
    struct Case {
        const char* name;
        std::function<void(const fs::path& db)> make;
    };
    const Case cases[] = {
        {"a link to another file", [&](const fs::path& db) { fs::create_symlink(elsewhere, db); }},
        {"a link to nothing", [&](const fs::path& db) { fs::create_symlink(temp.path() / "created-through-link", db); }},
        {"a FIFO", [](const fs::path& db) { ASSERT_EQ(::mkfifo(db.c_str(), 0600), 0); }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a folder of its own, store0 to store2, so the object made for one is not
        // in the way of the next.
        const fs::path folder = temp.path() / ("store" + std::to_string(n++));
        fs::create_directory(folder);
        c.make(folder / KeyValueStore::FILE_NAME);
        engine::LogCapture log;
        // For the FIFO, returning at all matters: an ordinary blocking open for reading alone
        // waits until a writer appears, which would hang the test.
        EXPECT_EQ(KeyValueStore::open(folder), nullptr);
        EXPECT_TRUE(log.contains("key/value store")) << (log.lines().empty() ? "" : log.lines().front());
    }
    EXPECT_EQ(modeOf(elsewhere), 0644u);
    std::ifstream in(elsewhere);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "someone else's file");
    // Creating a file through a dangling link creates the link's target, so this file would exist
    // if open had followed the link.
    EXPECT_FALSE(fs::exists(temp.path() / "created-through-link"));
}

TEST(KeyValueStoreFiles, ACommitBlockedByAnotherProcessIsKeptAndSavedOnceTheLockIsFree) {
    TempFolder temp;
    auto store = KeyValueStore::open(temp.path());
    auto holder = KeyValueStore::open(temp.path());
    ASSERT_NE(store, nullptr);
    ASSERT_NE(holder, nullptr);
    store->setInt("k", 1);
    store->flush();

    // BEGIN IMMEDIATE takes SQLite's write lock without changing anything, so reads still work
    // while the other store's commits are turned away. The 0 is SQLite's success code.
    ASSERT_EQ(holder->executeForTest("BEGIN IMMEDIATE"), 0); // another process in mid-commit
    {
        engine::LogCapture log;
        store->setInt("k", 2);
        for (int frame = 0; frame < 3; ++frame) store->flush();
        EXPECT_EQ(log.lines().size(), 1u) << "one line for a run of failed commits";
        EXPECT_TRUE(log.contains("cannot save")) << (log.lines().empty() ? "no error" : log.lines().front());
    }
    // The failed write is kept, not dropped: the flag stays set and reads answer from the waiting
    // data until a commit succeeds.
    EXPECT_TRUE(store->commitFailing());
    EXPECT_EQ(store->getInt("k", -1), 2) << "the writer still reads what it wrote";
    ASSERT_EQ(holder->executeForTest("ROLLBACK"), 0);
    // The failed commits left 1 in the file. This read also starts a snapshot for holder, which
    // the flush below ends; without that flush the final read would still give 1.
    EXPECT_EQ(holder->getInt("k", -1), 1);
    holder->flush();

    engine::LogCapture log;
    // No new write precedes this flush, so the 2 that reaches the file is the one kept from the
    // failed frames.
    store->flush();
    EXPECT_FALSE(store->commitFailing());
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(holder->getInt("k", -1), 2);
}

TEST_F(KeyValueStoreTest, WritesThatDoNotFitOnTheDiskStayInMemoryAndAreSavedWholeWhenThereIsRoom) {
    store().setInt("gold", 1);
    store().flush();
    // The file may not grow by a page: as a full disk, for SQLite.
    ASSERT_EQ(store().executeForTest("PRAGMA max_page_count = 1"), 0);
    // SQLite does not cap a database below its present size, so a limit of 1 freezes it where it
    // is. A value of 64 KB needs new pages, while the new "gold" could replace the old in place.
    const std::string big(64 * 1024, 'b');
    {
        engine::LogCapture log;
        store().setInt("gold", 2);
        store().setString("big", big);
        store().remove("gone");
        // Thirty failing frames in a row must give a single log line, and each must leave the
        // pending value readable.
        for (int frame = 0; frame < 30; ++frame) {
            store().flush();
            EXPECT_EQ(store().getInt("gold", -1), 2);
        }
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains("cannot save")) << (log.lines().empty() ? "no error" : log.lines().front());
        EXPECT_TRUE(store().commitFailing());
        // Three changes wait: two writes and the removal of "gone", which counts although that key
        // was not written before. Repeated flushes do not add to the number.
        EXPECT_EQ(store().uncommitted(), 3u);
    }
    EXPECT_EQ(store().getString("big", ""), big);
    // A later frame's writes join the ones waiting.
    store().setInt("level", 4);
    // The cap still holds, so this commit fails as well and "level" has to wait with the rest.
    store().flush();

    // Nothing of the failed frames reached the file, not even the entry that did fit.
    auto other = KeyValueStore::open(folder());
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->getInt("gold", -1), 1);
    EXPECT_FALSE(other->has("level"));
    // Ends the snapshot begun by the reads above, so that the reads at the end can see the later
    // commit.
    other->flush();

    ASSERT_EQ(store().executeForTest("PRAGMA max_page_count = 1000000"), 0);
    engine::LogCapture log;
    // With room again, one flush writes the whole backlog, "gold", "big", "level" and the removal,
    // and brings the count of waiting changes to 0.
    store().flush();
    EXPECT_FALSE(store().commitFailing());
    EXPECT_EQ(store().uncommitted(), 0u);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(other->getInt("gold", -1), 2);
    EXPECT_EQ(other->getInt("level", -1), 4);
    EXPECT_EQ(other->getString("big", ""), big);
}

TEST(KeyValueStoreDefaultFolder, FollowsXdgDataHomeThenHome) {
    const passwd* user = ::getpwuid(::getuid());
    // The expected base when HOME is unset is the home folder in the user database; a missing
    // entry gives an empty path instead of a null dereference.
    const fs::path userHome = user && user->pw_dir ? user->pw_dir : "";
    struct Case {
        const char* name;
        std::optional<std::string> xdgDataHome;
        std::optional<std::string> home;
        fs::path expected;
    };
    // XDG_DATA_HOME counts only as an absolute path and is used directly; unset, empty or
    // relative, it gives way to .local/share under HOME. So "data" leads to
    // /home/tester/.local/share/voxel-hammer, not to a folder below the current one.
    const std::vector<Case> cases = {
        {"xdg absolute", "/xdg/data", "/home/tester", "/xdg/data/voxel-hammer"},
        {"xdg unset", std::nullopt, "/home/tester", "/home/tester/.local/share/voxel-hammer"},
        {"xdg empty", "", "/home/tester", "/home/tester/.local/share/voxel-hammer"},
        {"xdg relative", "data", "/home/tester", "/home/tester/.local/share/voxel-hammer"},
        {"home unset", std::nullopt, std::nullopt, userHome / ".local/share/voxel-hammer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnvironmentOverride xdg("XDG_DATA_HOME", c.xdgDataHome);
        EnvironmentOverride home("HOME", c.home);
        EXPECT_EQ(KeyValueStore::defaultDataFolder(), c.expected);
    }
}
