// The analytics log is private to the user, refuses a link in its place, and keeps at most two
// files of its limit, the newer lines in the file itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include "engine/log/Log.h"
#include "engine/time/UtcClock.h"
#include "host/AnalyticsLog.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Uses lstat, so a link at the path reports its own mode and not its target's. The mask drops the
// file type and keeps the permission and special bits, so the result compares directly with values
// such as 0600. If lstat fails, the zeroed status gives 0, which matches none of the expected
// modes.
unsigned modeOf(const fs::path& path) {
    struct stat status {};
    ::lstat(path.c_str(), &status);
    return status.st_mode & 07777;
}

// A missing file gives an empty list, while a line that is not valid JSON with a number "n" throws
// and fails the test.
std::vector<int> numbersIn(const fs::path& file) {
    std::vector<int> numbers;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) numbers.push_back(nlohmann::json::parse(line)["n"].get<int>());
    return numbers;
}

class AnalyticsLogTest : public ::testing::Test {
protected:
    // A fixed time gives every line the same length.
    AnalyticsLogTest() {
        // The clock source is static and outlives the fixture, so the destructor has to hand back
        // an empty one.
        engine::UtcClock::setSource(
            [] { return engine::UtcClock::UNIX_EPOCH_TICKS + 1700000000LL * engine::UtcClock::TICKS_PER_SECOND; });
    }
    ~AnalyticsLogTest() override { engine::UtcClock::setSource({}); }

    testing_support::TempFolder folder;
    fs::path file = folder.path() / "data" / "analytics.jsonl";
    engine::LogCapture log;
};

TEST_F(AnalyticsLogTest, TheFileIsMadeReadableByTheUserOnlyWhateverTheUmaskOrItsOldMode) {
    // With a zero umask nothing is masked off, so 0600 can only come from the mode the log itself
    // asks for.
    const mode_t oldMask = ::umask(0);
    {
        AnalyticsLog analytics(file);
        analytics.append("event");
    }
    ::umask(oldMask);
    EXPECT_EQ(modeOf(file), 0600u);
    // Widened between the two runs, so the second opening must narrow the mode of a file that
    // already exists.
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    {
        AnalyticsLog analytics(file);
        analytics.append("event");
    }
    EXPECT_EQ(modeOf(file), 0600u);
    std::ifstream in(file);
    int lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    EXPECT_EQ(lines, 2) << "the second run appends";
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(AnalyticsLogTest, AFullFileMovesToTheOldOneAndOnlyOneOldFileIsKept) {
    // Every line {"t":...,"kind":"event","n":NNN} is the same length for three-digit n.
    constexpr uint64_t LIMIT = 1000;
    size_t lineBytes = 0;
    {
        AnalyticsLog analytics(file, LIMIT);
        for (int n = 100; n < 200; ++n) {
            analytics.append("event", {{"n", n}});
            // After the first append the whole file is one line, line end included.
            if (n == 100) lineBytes = fs::file_size(file);
            ASSERT_LE(fs::file_size(file), LIMIT) << n;
        }
    }
    ASSERT_GT(lineBytes, 0u);
    // Whole lines only. With 45-byte lines, 1000 / 45 gives 22 per file: 100 lines fill four files
    // and leave 12, so the current file holds 188 to 199 and the old one 166 to 187.
    const size_t perFile = LIMIT / lineBytes;
    const std::vector<int> current = numbersIn(file), previous = numbersIn((fs::path(file) += ".1"));
    ASSERT_FALSE(current.empty());
    ASSERT_EQ(previous.size(), perFile);
    EXPECT_EQ(current.back(), 199);
    EXPECT_EQ(previous.back() + 1, current.front()) << "the old file holds the lines just before the new one";
    EXPECT_FALSE(fs::exists(folder.path() / "data" / "analytics.jsonl.2"));
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(modeOf((fs::path(file) += ".1")), 0600u);
    // A later run goes on from the size already in the file.
    const size_t before = current.size();
    {
        AnalyticsLog analytics(file, LIMIT);
        analytics.append("event", {{"n", 200}});
    }
    const std::vector<int> after = numbersIn(file);
    // Which branch runs depends on the line length: with room left the line joins the others, and
    // with a full file it starts a fresh one.
    if (before < perFile) {
        EXPECT_EQ(after.size(), before + 1);
    } else {
        EXPECT_EQ(after, std::vector<int>{200});
    }
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(AnalyticsLogTest, ALinkInPlaceOfTheFileIsRefusedAndItsTargetLeftAlone) {
    const fs::path target = folder.write("elsewhere", "keep\n");
    // A known mode and a known size of 5 bytes make any chmod or write through the link visible
    // below.
    ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
    fs::create_directories(file.parent_path());
    fs::create_symlink(target, file);
    AnalyticsLog analytics(file);
    analytics.append("event");
    analytics.append("event");
    ASSERT_EQ(log.lines().size(), 1u) << "logged once";
    EXPECT_NE(log.lines()[0].find(file.string()), std::string::npos) << log.lines()[0];
    EXPECT_EQ(modeOf(target), 0644u);
    EXPECT_EQ(fs::file_size(target), 5u);
}

} // namespace
