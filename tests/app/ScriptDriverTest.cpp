// The script language as the driver reads it: every command of its table with the arguments it
// takes, the refusals with their line and reason before anything runs, and the JSON strings of
// the report lines and the event trace.
#include "app/ScriptDriver.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// parseScript reads a stream, so the text is wrapped in one. The result carries both the commands
// and the error, which stays empty for a good script.
ScriptParse parse(const std::string& text) {
    std::istringstream in(text);
    return parseScript(in);
}

TEST(ScriptDriverTest, EveryCommandIsReadWithTheArgumentsItTakes) {
    const ScriptParse script = parse(
        "# a comment line\n"
        "tap\n"
        "tap 540 -20.5   # a comment after a command\r\n"
        "press UiGameStart/btnRun\n"
        "wait 0\n"
        "waitEvent LEVEL_RESTART\n"
        "waitEvent HAMMER_END 3600\n"
        "dump\n"
        "focus lost\n"
        "focus gained\n"
        "key f11\n"
        "clock +3155760000\n"
        "screenshot shot.png\n");
    // These two stop the test on failure, since the lines below index into the commands. The
    // thirteen lines give twelve commands because the comment line yields none.
    ASSERT_EQ(script.error, "");
    ASSERT_EQ(script.commands.size(), 12u);
    EXPECT_EQ(script.commands[1].line, 3);
    // The trailing comment, the spaces before it and the carriage return are all gone from the
    // text.
    EXPECT_EQ(script.commands[1].text, "tap 540 -20.5");
    EXPECT_EQ(script.commands[1].args, (std::vector<std::string>{"540", "-20.5"}));
    EXPECT_EQ(script.commands.back().name, "screenshot");
}

TEST(ScriptDriverTest, AScriptThatBreaksARuleIsRefusedWithItsLineAndWhy) {
    const struct {
        const char* script;
        const char* error;
    } cases[] = {
        {"dump\njump 3\n", "line 2: unknown command \"jump\""},
        {"tap 3\n", "line 1: wrong number of arguments for tap"},
        {"tap 1 2 3\n", "line 1: wrong number of arguments for tap"},
        {"dump now\n", "line 1: wrong number of arguments for dump"},
        {"press\n", "line 1: wrong number of arguments for press"},
        {"tap x 5\n", "line 1: tap takes pixel coordinates X Y, each from -100000 to 100000"},
        {"tap 5 100001\n", "line 1: tap takes pixel coordinates X Y, each from -100000 to 100000"},
        {"wait -1\n", "line 1: wait takes seconds, from 0 to 3600"},
        {"wait nan\n", "line 1: wait takes seconds, from 0 to 3600"},
        {"waitEvent X 3601\n", "line 1: waitEvent takes a timeout in seconds, from 0 to 3600"},
        {"focus away\n", "line 1: focus takes lost or gained"},
        {"key home\n", "line 1: key takes escape, back, enter, space, up, down, left, right, f11 or pause"},
        {"clock 5\n", "line 1: clock takes +SECONDS, from 0 to 3155760000 (100 years)"},
        {"clock +3155760001\n", "line 1: clock takes +SECONDS, from 0 to 3155760000 (100 years)"},
    };
    for (const auto& c : cases) EXPECT_EQ(parse(c.script).error, c.error) << c.script;
}

TEST(ScriptDriverTest, JsonStringsEscapeQuotesAndControlCharactersAndReplaceBrokenUtf8) {
    EXPECT_EQ(jsonString("LEVEL_RESTART"), "\"LEVEL_RESTART\"");
    EXPECT_EQ(jsonString("a\"b\\c"), R"("a\"b\\c")");
    EXPECT_EQ(jsonString("line\nnext\t\x01"), R"("line\nnext\t\u0001")") << "escaped, not dropped";
    EXPECT_EQ(jsonString("当前无广告"), "\"当前无广告\"");
    EXPECT_EQ(jsonString("bad\xff"), "\"bad\xEF\xBF\xBD\"") << "U+FFFD for a byte that is not UTF-8";
}

} // namespace
