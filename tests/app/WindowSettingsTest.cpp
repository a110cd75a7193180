// The remembered window: what the settings file holds survives a round trip, and a damaged file
// gives the defaults with the reason said.
#include "app/WindowSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/app/UserFolders.h"
#include "support/TempFolder.h"

namespace {

// The three saves go to one folder, so the first has to create it and the later two have to
// replace an existing file. The size 0 by 0 lies below the 90 pixels that load accepts as a width,
// yet it must come back equal too.
TEST(WindowSettingsTest, WhatIsSavedIsLoadedAgain) {
    testing_support::TempFolder folder;
    const std::filesystem::path config = folder.path() / "config" / "voxel-hammer";
    for (const WindowSettings& s :
         {WindowSettings{513, 912, false}, WindowSettings{450, 800, true}, WindowSettings{0, 0, true}}) {
        ASSERT_TRUE(s.save(config)) << "the folder is made when missing";
        EXPECT_EQ(WindowSettings::load(config), s) << s.format();
        EXPECT_FALSE(std::filesystem::exists(config / (std::string(WindowSettings::FILE_NAME) + ".new")))
            << "the temporary file is renamed over the settings";
    }
}

// A missing file is the normal first start, so unlike a damaged one it must print nothing. The
// capture has to begin before load for the check to mean anything.
TEST(WindowSettingsTest, NoFileIsTheDefaultsWithoutAWord) {
    testing_support::TempFolder folder;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(WindowSettings::load(folder.path()), WindowSettings{});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// One bad value discards the whole file: with width 540 and height 5 the good width is dropped as
// well, and load returns plain defaults.
TEST(WindowSettingsTest, ADamagedFileIsTheDefaultsAndIsSaid) {
    struct Case {
        const char* text;
        const char* said;
    };
    const Case cases[] = {
        {"", "is not a JSON object"},
        {"{\"width\": 540, \"height\":", "is not a JSON object"},
        {"[540, 960]", "is not a JSON object"},
        {"{\"width\": \"540\", \"height\": 960}", "\"width\" is not a number of pixels from 90 to 16384"},
        {"{\"width\": 540, \"height\": 99999999999}", "\"height\" is not a number of pixels"},
        {"{\"width\": 540, \"height\": 5}", "\"height\" is not a number of pixels"},
        {"{\"width\": 540.5, \"height\": 960}", "\"width\" is not a number of pixels"},
        {"{\"width\": 540}", "has a width without a height"},
        {"{\"fullscreen\": 1}", "\"fullscreen\" is not true or false"},
    };
    testing_support::TempFolder folder;
    for (const Case& c : cases) {
        folder.write(WindowSettings::FILE_NAME, c.text);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(WindowSettings::load(folder.path()), WindowSettings{}) << c.text;
        // Taking the text also ends the capture. It has to happen in each round, because
        // GoogleTest aborts when a second capture of stderr starts while one is active.
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.said), std::string::npos) << c.text << ": " << said;
        EXPECT_NE(said.find("using the defaults"), std::string::npos) << said;
    }
    // Keys it does not know are left for later versions.
    folder.write(WindowSettings::FILE_NAME, "{\"width\": 540, \"height\": 960, \"display\": 2}");
    // The unknown key neither causes a refusal nor costs the size its effect, and the absent
    // fullscreen reads as false.
    EXPECT_EQ(WindowSettings::load(folder.path()), (WindowSettings{540, 960, false}));
}

TEST(WindowSettingsTest, TheConfigFolderFollowsXdgConfigHomeElseHome) {
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    const char* oldHome = std::getenv("HOME");
    // The values are copied because a later setenv may invalidate what getenv returned. The old
    // pointers are used afterwards only to tell whether a variable was set, which the copies
    // cannot show.
    const std::string keepConfig = oldConfig ? oldConfig : "", keepHome = oldHome ? oldHome : "";
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(engine::UserFolders::config(), std::filesystem::path("/cfg/voxel-hammer"));
    setenv("XDG_CONFIG_HOME", "relative", 1); // not absolute: ignored, as the XDG rules say
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(engine::UserFolders::config(), std::filesystem::path("/home/player/.config/voxel-hammer"));
    // A variable that was not set is removed again rather than set to an empty string, so later
    // tests in this process find the environment as it was.
    if (oldConfig)
        setenv("XDG_CONFIG_HOME", keepConfig.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    if (oldHome)
        setenv("HOME", keepHome.c_str(), 1);
    else
        unsetenv("HOME");
}

} // namespace
