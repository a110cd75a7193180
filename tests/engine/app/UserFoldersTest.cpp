// The user's data and configuration folders, by the XDG base directory rules.
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/UserFolders.h"
#include "support/EnvironmentOverride.h"

namespace fs = std::filesystem;

namespace {

using testing_support::EnvironmentOverride;

TEST(UserFoldersTest, TheConfigurationFolderFollowsXdgConfigHomeThenHomeAndIsApartFromTheData) {
    const passwd* user = ::getpwuid(::getuid());
    // With HOME unset, the home folder is taken from the user's password entry. It is copied into
    // a path at once, because a later getpwuid call may overwrite the entry.
    const fs::path userHome = user && user->pw_dir ? user->pw_dir : "";
    struct Case {
        const char* name;
        std::optional<std::string> xdgConfigHome;
        std::optional<std::string> home;
        fs::path expected;
    };
    const std::vector<Case> cases = {
        {"xdg absolute", "/xdg/config", "/home/tester", "/xdg/config/voxel-hammer"},
        {"xdg unset", std::nullopt, "/home/tester", "/home/tester/.config/voxel-hammer"},
        {"xdg empty", "", "/home/tester", "/home/tester/.config/voxel-hammer"},
        {"xdg relative", "config", "/home/tester", "/home/tester/.config/voxel-hammer"},
        {"home unset", std::nullopt, std::nullopt, userHome / ".config/voxel-hammer"},
    };
    // Fixed for all rows, so a change of the configuration variables that leaked into the data
    // folder would show.
    EnvironmentOverride dataHome("XDG_DATA_HOME", "/xdg/data");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnvironmentOverride xdg("XDG_CONFIG_HOME", c.xdgConfigHome);
        EnvironmentOverride home("HOME", c.home);
        EXPECT_EQ(engine::UserFolders::config(), c.expected);
        EXPECT_EQ(engine::UserFolders::data(), "/xdg/data/voxel-hammer");
    }
}

} // namespace
