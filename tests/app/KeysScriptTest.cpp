// The keys in the real program, headless on the shipped content. Escape and the back key: the top
// popup closes, else a level pauses, else the game asks before it quits, and quits on a second
// press while the question stands. The menus: Enter or Space activates, the arrows move the focus,
// the Pause key (a controller's Start) pauses a level.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

#include "app/CommandLine.h"
#include "app/Game.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// From the title into the first level, whose aiming display then shows.
constexpr const char* INTO_LEVEL = "press UiIndex/tapArea\nwaitEvent LEVEL_RESTART\nwait 1\n";

// One row of a suite. The script is a std::string because some rows join INTO_LEVEL to more text,
// while the other fields point at literals that outlive the tests.
struct Case {
    const char* what;
    std::string script;
    // Text the last line printed must hold, and must not.
    const char* lastHas;
    const char* lastLacks;
};

// GoogleTest finds this overload by argument-dependent lookup, so a failing case is shown by its
// sentence and not as the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class KeysScriptTest : public ::testing::TestWithParam<Case> {
protected:
    // Runs the program on the shipped resources with a fresh saved game; returns its status.
    int run(const std::string& script) {
        const char* binary = std::getenv("VH_BINARY_DIR");
        EXPECT_NE(binary, nullptr);
        CommandLine cl;
        cl.headless = true;
        cl.seed = 1;
        cl.noHost = true;
        cl.resourcesDir = (fs::path(binary) / "resources").string();
        // GoogleTest builds a new fixture for each case, and with it a new folder, so no case
        // starts from what another one saved.
        cl.dataDir = (folder.path() / "data").string();
        cl.scriptFile = folder.write("play.script", script).string();
        std::ostringstream out;
        // The program's report lines go to standard output, so its buffer is swapped for the run.
        // The old buffer has to be put back before out is destroyed, or std::cout would be left
        // writing into a dead object.
        std::streambuf* previous = std::cout.rdbuf(out.rdbuf());
        const int status = runGame(cl);
        std::cout.rdbuf(previous);
        printed = out.str();
        return status;
    }
    // Needs run() first, which fills printed. Trailing newlines are skipped, then the text after
    // the newline before them is taken: for "a\nbc\n" end is 3 and start is 1, so two characters
    // from index 2 give "bc". With no earlier newline the line starts at 0, and empty output gives
    // an empty line.
    std::string lastLine() const {
        const size_t end = printed.find_last_not_of('\n');
        const size_t start = printed.rfind('\n', end);
        return printed.substr(start == std::string::npos ? 0 : start + 1,
                              end - (start == std::string::npos ? 0 : start + 1) + 1);
    }

    testing_support::TempFolder folder;
    std::string printed;
};

TEST_P(KeysScriptTest, TheKeyDoesWhatTheScreenShownAsksFor) {
    const Case& c = GetParam();
    // Quitting by key also has to return 0, so the status cannot tell a quit from a script played
    // to its end. The last line does that.
    EXPECT_EQ(run(c.script), 0) << printed;
    const std::string last = lastLine();
    EXPECT_NE(last.find(c.lastHas), std::string::npos) << c.what << "\n" << printed;
    // An empty text is found in every line, so a row that forbids nothing has to skip this check
    // or it would fail.
    if (*c.lastLacks) {
        EXPECT_EQ(last.find(c.lastLacks), std::string::npos) << c.what << "\n" << printed;
    }
}

// Escape in the level pauses it and brings up the start screen, whose settings button is then
// pressed. That leaves a popup above the start screen for the next Escape to close.
const std::string SETTINGS_OPEN = std::string(INTO_LEVEL) +
                                  "key escape\nwait 1\npress UiGameStart/topBar/btnSetting\nwait 1\n";

// Each script ends in dump, so a program still running prints its screens last. Where the second
// press quits, dump is not reached and the last line is the answer to that key, such as "ok key
// escape". In the lapse row 3 seconds pass between the presses, so the second one only asks again.
// In the tap row the tap comes 0.2 seconds after the question, and the next Escape pauses the
// level instead of quitting.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, KeysScriptTest,
    testing::Values(
        Case{"a popup is up: it closes, the screen below stays", SETTINGS_OPEN + "key escape\nwait 1\ndump\n",
             "{\"name\":\"UiGameStartProxy\",\"layer\":\"Normal\",\"state\":\"Resume\"}", "UiSettingProxy"},
        Case{"a level is played: it pauses, and the start screen comes up",
             std::string(INTO_LEVEL) + "key escape\nwait 1\ndump\n",
             "{\"name\":\"UiGameRunProxy\",\"layer\":\"Normal\",\"state\":\"Pause\"},{\"name\":\"UiGameStartProxy\","
             "\"layer\":\"Normal\",\"state\":\"Resume\"}",
             ""},
        Case{"on the title: the first press only asks", "wait 1\nkey escape\nwait 1.5\ndump\n", "\"screens\"", ""},
        Case{"a second press while the question stands quits at once",
             "wait 1\nkey escape\nwait 1\nkey escape\nwait 5\ndump\n", "ok key escape", ""},
        Case{"the phone's back key does the same", "wait 1\nkey back\nwait 1\nkey back\nwait 5\ndump\n", "ok key back", ""},
        Case{"the question lapses: a press after it asks again", "wait 1\nkey escape\nwait 3\nkey escape\nwait 1\ndump\n",
             "\"screens\"", ""},
        Case{"a tap takes the question back",
             std::string("wait 1\nkey escape\nwait 0.2\n") + INTO_LEVEL + "key escape\nwait 1\ndump\n",
             "{\"name\":\"UiGameRunProxy\",\"layer\":\"Normal\",\"state\":\"Pause\"}", ""}),
    [](const testing::TestParamInfo<Case>& info) { return "case" + std::to_string(info.index); });

// In the focus rows the first down only puts the focus on the settings, and Enter there opens
// them. In the longer one right finds nothing and leaves the focus alone, then the second down
// reaches the skins, so UiSkinProxy must show and UiSettingProxy must not. Cases are named by
// index because GoogleTest does not allow the spaces and punctuation of the sentences in test
// names; the suite prefixes keep the two sets of numbers apart.
INSTANTIATE_TEST_SUITE_P(
    MenuKeys, KeysScriptTest,
    testing::Values(
        Case{"Enter on the title starts the game", "wait 1\nkey enter\nwaitEvent LEVEL_RESTART 10\nwait 1\ndump\n",
             "{\"name\":\"UiGameRunProxy\",\"layer\":\"Normal\",\"state\":\"Resume\"}", "UiIndexProxy"},
        Case{"Space (a controller's A) does the same", "wait 1\nkey space\nwaitEvent LEVEL_RESTART 10\nwait 1\ndump\n",
             "{\"name\":\"UiGameRunProxy\",\"layer\":\"Normal\",\"state\":\"Resume\"}", "UiIndexProxy"},
        Case{"an arrow focuses the top control of the start screen, the settings; Enter opens them",
             std::string(INTO_LEVEL) + "key escape\nwait 1.5\nkey down\nwait 0.2\nkey enter\nwait 1\ndump\n",
             "{\"name\":\"UiSettingProxy\",\"layer\":\"Normal\",\"state\":\"Resume\"}", ""},
        Case{"the focus moves: right of the settings there is nothing, below them the skins",
             std::string(INTO_LEVEL) + "key escape\nwait 1.5\nkey down\nwait 0.1\nkey right\nwait 0.1\nkey down\nwait 0.1\n"
                                       "key enter\nwait 1\ndump\n",
             "{\"name\":\"UiSkinProxy\"", "UiSettingProxy"},
        Case{"the Pause key (a controller's Start) pauses a level", std::string(INTO_LEVEL) + "key pause\nwait 1\ndump\n",
             "{\"name\":\"UiGameRunProxy\",\"layer\":\"Normal\",\"state\":\"Pause\"}", ""},
        Case{"and does nothing on the title", "wait 1\nkey pause\nwait 1\ndump\n",
             "{\"name\":\"UiIndexProxy\",\"layer\":\"Normal\",\"state\":\"Resume\"}", ""}),
    [](const testing::TestParamInfo<Case>& info) { return "case" + std::to_string(info.index); });

} // namespace
