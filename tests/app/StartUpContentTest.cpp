// Start-up of the real program, headless, on a copy of the shipped content whose configuration a
// test changes: a level the game cannot play is said once and skipped, and content with no
// playable level stops the program with a message and a failing status instead of a blank screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Game.h"
#include "data/LevelMapExtension.h"
#include "engine/log/Log.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

class StartUpContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* binary = std::getenv("VH_BINARY_DIR");
        ASSERT_NE(binary, nullptr);
        const fs::path shipped = fs::path(binary) / "resources";
        ASSERT_TRUE(fs::is_directory(shipped)) << shipped;
        resources = folder.path() / "resources";
        fs::copy(shipped, resources, fs::copy_options::recursive);
        std::ifstream in(resources / "data/proto/LevelMap.bytes", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_TRUE(parseLevelMap({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, map));
    }

    // Writes the configuration and runs the program headless on it, with a fresh saved game,
    // playing script; the program's status, what it printed and what it logged land in the fields.
    int run(const std::string& script, int64_t frames) {
        std::string bytes;
        map.SerializeToString(&bytes);
        std::ofstream(resources / "data/proto/LevelMap.bytes", std::ios::binary) << bytes;
        const fs::path scriptFile = folder.write("play.script", script);
        CommandLine cl;
        cl.headless = true;
        cl.seed = 1;
        cl.frames = frames;
        cl.noHost = true;
        cl.resourcesDir = resources.string();
        cl.dataDir = (folder.path() / "data").string();
        if (!script.empty()) cl.scriptFile = scriptFile.string();

        engine::LogCapture log;
        std::ostringstream out;
        std::streambuf* previous = std::cout.rdbuf(out.rdbuf());
        ::testing::internal::CaptureStderr();
        const int status = runGame(cl);
        printedErrors = ::testing::internal::GetCapturedStderr();
        std::cout.rdbuf(previous);
        printed = out.str();
        logged = log.lines();
        return status;
    }

    int count(const std::string& line) const { return static_cast<int>(std::count(logged.begin(), logged.end(), line)); }

    testing_support::TempFolder folder;
    fs::path resources;
    LevelMap map;
    std::string printed;
    std::string printedErrors;
    std::vector<std::string> logged;
};

TEST_F(StartUpContentTest, ALevelWithAMissingModelIsSkippedWithOneMessage) {
    const std::vector<const ProtoLevel*> levels = sortedLevels(map);
    ASSERT_GE(levels.size(), 2u);
    const int32_t first = levels[0]->level();
    const int32_t second = levels[1]->level();
    const_cast<ProtoLevel*>(levels[0])->set_modelname("nowhere");

    const int status = run("press UiIndex/tapArea\nwaitEvent LEVEL_RESTART\ndump\n", -1);
    EXPECT_EQ(status, 0) << printed << printedErrors;
    EXPECT_EQ(count("invalid model \"nowhere\""), 1) << ::testing::PrintToString(logged);
    // A new player starts on the first level that can be played.
    EXPECT_NE(printed.find("\"level\":" + std::to_string(second) + ","), std::string::npos) << printed;
    EXPECT_EQ(printed.find("\"level\":" + std::to_string(first) + ","), std::string::npos) << printed;
}

TEST_F(StartUpContentTest, NoPlayableLevelStopsTheProgramWithAMessage) {
    for (ProtoLevel& level : *map.mutable_levels()) level.set_hammercount(0);
    const int status = run("", 600);
    EXPECT_NE(status, 0);
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged.back().rfind("the game data could not be loaded: ", 0), 0u) << logged.back();
    EXPECT_NE(logged.back().find("none of the " + std::to_string(map.levels_size()) + " levels"), std::string::npos)
        << logged.back();
    // Each level is said once, then why the game stops.
    EXPECT_EQ(static_cast<int>(logged.size()), map.levels_size() + 1) << ::testing::PrintToString(logged);
    EXPECT_EQ(printed, "") << "standard output is for what was asked for";
}

TEST_F(StartUpContentTest, AnEmptyLevelListStopsTheProgramWithAMessage) {
    map.clear_levels();
    const int status = run("", 600);
    EXPECT_NE(status, 0);
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged.back().rfind("the game data could not be loaded: ", 0), 0u) << logged.back();
    EXPECT_NE(logged.back().find("has no levels"), std::string::npos) << logged.back();
}

} // namespace
