// The log's levels, where its lines go and how they read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log/Log.h"

namespace {

using engine::Log;
using engine::LogCapture;
using engine::LogLevel;

// Restores the level and the program name a test changes.
class LogTest : public testing::Test {
protected:
    // Level and program name are static state shared by the whole process. Resetting them here
    // works even when an assertion ends a test early, and the next test can then count on Warning
    // and an empty name.
    ~LogTest() override {
        Log::setLevel(LogLevel::Warning);
        Log::setProgramName("");
    }

    // Goes from most to least severe, the order in which the expected entries are listed.
    static void logOneOfEach() {
        Log::error("e");
        Log::warning("w");
        Log::info("i");
    }
};

TEST_F(LogTest, ALevelShowsTheLinesUpToItAndWarningsByDefault) {
    // Holds in any test order only because the fixture's destructor puts Warning back.
    EXPECT_EQ(Log::level(), LogLevel::Warning);
    using Entry = LogCapture::Entry;
    struct Case {
        const char* name;
        LogLevel level;
        std::vector<Entry> shown;
    };
    const std::vector<Case> cases = {
        {"--quiet", LogLevel::Error, {{LogLevel::Error, "e"}}},
        {"default", LogLevel::Warning, {{LogLevel::Error, "e"}, {LogLevel::Warning, "w"}}},
        {"--verbose", LogLevel::Info, {{LogLevel::Error, "e"}, {LogLevel::Warning, "w"}, {LogLevel::Info, "i"}}},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so entries from the previous level don't carry over.
        LogCapture capture;
        Log::setLevel(c.level);
        logOneOfEach();
        EXPECT_EQ(capture.entries(), c.shown) << c.name;
    }
}

TEST_F(LogTest, EveryLineGoesToStandardErrorWithItsLevelAndNoneToStandardOutput) {
    Log::setLevel(LogLevel::Info);
    Log::setProgramName("voxel-hammer");
    // Uses gtest's stream capture because a LogCapture would keep the lines from reaching standard
    // error. Both streams are captured before logging, so a line sent to the wrong one shows up in
    // its string.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    logOneOfEach();
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "voxel-hammer: error: e\nvoxel-hammer: warning: w\nvoxel-hammer: info: i\n");
}

TEST_F(LogTest, WithoutAProgramNameALineStartsWithItsLevel) {
    // format returns the text without a line end; the newline appears only in what is written to
    // standard error.
    EXPECT_EQ(Log::format(LogLevel::Warning, "window: no icon"), "warning: window: no icon");
    Log::setProgramName("voxel-hammer");
    EXPECT_EQ(Log::format(LogLevel::Error, "Host-ShowAD:no host"), "voxel-hammer: error: Host-ShowAD:no host");
}

TEST_F(LogTest, ACaptureKeepsTheMessagesAsLoggedAndRestoresStandardErrorAfterwards) {
    {
        // The inner scope ends the capture before standard error is read below; with it still
        // alive, "after" would land in the capture.
        LogCapture capture;
        Log::error("invalid model \"hut\"");
        EXPECT_EQ(capture.lines(), std::vector<std::string>{"invalid model \"hut\""});
    }
    testing::internal::CaptureStderr();
    Log::error("after");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "error: after\n");
}

TEST_F(LogTest, RepeatsCountedDuringACaptureStayInIt) {
    {
        // The second call is a repeat, so its count is still pending when the capture is
        // destroyed. The flush afterwards must find nothing left to write, or one test's repeats
        // would leak into later output.
        LogCapture capture;
        Log::repeatableError("Host-ShowAD:", "Host-ShowAD:no host");
        Log::repeatableError("Host-ShowAD:", "Host-ShowAD:no host");
    }
    testing::internal::CaptureStderr();
    Log::flushRepeats();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(LogTest, RepeatableErrorsAreErrorsAndQuietKeepsThem) {
    LogCapture capture;
    // The strictest of the levels tested here. Both the first line and the count line written by
    // the flush must still pass it, so both carry LogLevel::Error.
    Log::setLevel(LogLevel::Error);
    Log::repeatableError("Host-ShowAD:", "Host-ShowAD:no host");
    Log::repeatableError("Host-ShowAD:", "Host-ShowAD:no host");
    Log::flushRepeats();
    EXPECT_EQ(capture.entries(),
              (std::vector<LogCapture::Entry>{{LogLevel::Error, "Host-ShowAD:no host"},
                                              {LogLevel::Error, "Host-ShowAD:no host (repeated 1 time)"}}));
}

} // namespace
