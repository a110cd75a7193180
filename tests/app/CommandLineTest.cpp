// The command line: what it accepts in both forms, what it refuses and how it says so.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <regex>
#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace {

// Lays the words out as main receives them: "voxel-hammer" takes argv[0], so the options under
// test begin at index 1. The parser gets the exact count of words through argc.
CommandLine parse(std::initializer_list<std::string> args) {
    std::vector<std::string> words = {"voxel-hammer"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The loop takes each word by reference because the pointers must lead into words itself;
    // pointers into loop copies would dangle. For the same reason words must not grow once argv is
    // filled.
    for (std::string& word : words) argv.push_back(word.data());
    return CommandLine::parse(static_cast<int>(argv.size()), argv.data());
}

// Each row is parsed twice, for example as "--frames" "7" and as "--frames=7". Both forms must
// leave the error empty and store the same value.
TEST(CommandLineTest, EveryOptionWithAValueTakesItAfterASpaceOrAnEqualsSign) {
    struct Case {
        std::string option;
        std::string value;
        // A function per row lets the table cover fields of different types, and check width and
        // height together for the sizes.
        std::function<bool(const CommandLine&)> read;
    };
    // Some values sit at an edge. 4294967295 is the largest 32-bit unsigned number, so a signed
    // 32-bit read would lose it. "a=b.script" holds an equals sign itself, so
    // "--script=a=b.script" must be split at the first one only.
    const std::vector<Case> cases = {
        {"--frames", "7", [](const CommandLine& cl) { return cl.frames == 7; }},
        {"--seed", "4294967295", [](const CommandLine& cl) { return cl.seed == 4294967295u; }},
        {"--window", "360x640", [](const CommandLine& cl) { return cl.windowWidth == 360 && cl.windowHeight == 640; }},
        {"--screen", "720x1280", [](const CommandLine& cl) { return cl.screenWidth == 720 && cl.screenHeight == 1280; }},
        {"--data-dir", "/tmp/d", [](const CommandLine& cl) { return cl.dataDir == "/tmp/d"; }},
        {"--resources", "res", [](const CommandLine& cl) { return cl.resourcesDir == "res"; }},
        {"--host", "h.json", [](const CommandLine& cl) { return cl.hostFile == "h.json"; }},
        {"--level", "3", [](const CommandLine& cl) { return cl.level == 3; }},
        {"--trace", "t.jsonl", [](const CommandLine& cl) { return cl.traceFile == "t.jsonl"; }},
        {"--script", "a=b.script", [](const CommandLine& cl) { return cl.scriptFile == "a=b.script"; }},
        {"--autoplay", "2", [](const CommandLine& cl) { return cl.autoplay == 2; }},
        {"--frame-log", "f.tsv", [](const CommandLine& cl) { return cl.frameLogFile == "f.tsv"; }},
        {"--demo", "physics", [](const CommandLine& cl) { return cl.demo == "physics"; }},
        {"--lang", "zh", [](const CommandLine& cl) { return cl.language == "zh"; }},
        {"--lang", "pt-BR", [](const CommandLine& cl) { return cl.language == "pt-BR"; }},
    };
    for (const Case& c : cases) {
        for (const CommandLine& cl : {parse({c.option, c.value}), parse({c.option + "=" + c.value})}) {
            EXPECT_EQ(cl.error, "") << c.option;
            EXPECT_TRUE(c.read(cl)) << c.option << " " << c.value;
        }
    }
    // These two are tested as a pair because --after is refused without --screenshot, as the error
    // table further down expects.
    const CommandLine shot = parse({"--screenshot=a.png", "--after=1.5"});
    EXPECT_EQ(shot.error, "");
    EXPECT_EQ(shot.screenshotPath, "a.png");
    // 1.5 has an exact binary form, so comparing floats for equality holds here.
    EXPECT_EQ(shot.screenshotAfter, 1.5f);
}

// --quiet and --help stay out of the long list so that their flags can be seen to remain false.
// --quiet could not join it anyway, since it is refused together with --verbose.
TEST(CommandLineTest, SwitchesSetTheirFlag) {
    const CommandLine cl = parse(
        {"--version", "--verbose", "--headless", "--fullscreen", "--no-host", "--validate", "--frame-summary"});
    EXPECT_EQ(cl.error, "");
    EXPECT_TRUE(cl.version && cl.verbose && cl.headless && cl.fullscreen && cl.noHost && cl.validate && cl.frameSummary);
    EXPECT_FALSE(cl.quiet || cl.help);
    EXPECT_TRUE(parse({"-h"}).help);
    EXPECT_TRUE(parse({"--quiet"}).quiet);
}

TEST(CommandLineTest, ACommandLineItCannotReadSaysWhatIsWrongInOneLine) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // Neighbouring rows mark limits: 4294967296 is one more than the largest seed, and level 0 is
    // one less than the first level. "--frames" has no value at all while "--frames=" has an empty
    // one, and the two get different messages.
    const std::vector<Case> cases = {
        {{"--bogus"}, "unknown option \"--bogus\""},
        {{"--bogus=1"}, "unknown option \"--bogus=1\""},
        {{"-x"}, "unknown option \"-x\""},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--frames"}, "--frames needs a value"},
        {{"--frames="}, "--frames needs a whole number of frames, not \"\""},
        {{"--seed", "x"}, "--seed needs a number from 0 to 4294967295, not \"x\""},
        {{"--seed=4294967296"}, "--seed needs a number from 0 to 4294967295, not \"4294967296\""},
        {{"--window=540"}, "--window needs WIDTHxHEIGHT, such as 540x960, not \"540\""},
        {{"--data-dir="}, "--data-dir needs a folder name"},
        {{"--host", ""}, "--host needs a file name"},
        {{"--level=0"}, "--level needs a level number from 1, not \"0\""},
        {{"--demo=none"}, "--demo needs one of physics, not \"none\""},
        {{"--lang="}, "--lang needs a language code such as en or zh, not \"\""},
        {{"--lang", "../../etc/x"}, "--lang needs a language code such as en or zh, not \"../../etc/x\""},
        {{"--quiet", "--verbose"}, "--quiet and --verbose contradict each other: choose one"},
        {{"--script=a", "--autoplay=1"}, "--script and --autoplay both drive the game: choose one"},
        {{"--after=1"}, "--after goes with --screenshot FILE"},
    };
    for (const Case& c : cases) {
        // The words are put together here again because the helper takes an initializer_list,
        // which cannot be made from a vector.
        std::vector<std::string> words = {"voxel-hammer"};
        words.insert(words.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        const CommandLine cl = CommandLine::parse(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(cl.error, c.error) << testing::PrintToString(c.args);
        // The message itself holds no line break; usageError adds the program's name, the hint and
        // the newlines around it.
        EXPECT_EQ(cl.error.find('\n'), std::string::npos);
    }
    EXPECT_EQ(CommandLine::usageError("unknown option \"--bogus\""),
              "voxel-hammer: unknown option \"--bogus\"\ntry \"voxel-hammer --help\" for the options\n");
}

TEST(CommandLineTest, TheHelpStartsWithTheUsageAndListsTheControlsFilesEnvironmentAndStatuses) {
    const std::string help = CommandLine::usage();
    // Searching backwards from position 0 can match only at the very start, so the result is 0 or
    // npos.
    EXPECT_EQ(help.rfind("Usage: voxel-hammer [options]\n", 0), 0u) << "help2man reads the first line";
    // A leading newline in a search text pins it to the start of a line; names without one, such
    // as "store.db", may stand anywhere.
    for (const char* text :
         {"\n  --version ", "\n  --verbose ", "\n  --quiet ", "\n  --host FILE ", "\nControls:\n", "Space", "\nFiles:\n",
          "store.db", "host.json", "analytics.jsonl", "\nEnvironment:\n", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "TMPDIR",
          "SDL_VIDEODRIVER", "\nExit status:\n", "\nScript commands (--script FILE", "\n  waitEvent NAME [S]  "})
        EXPECT_NE(help.find(text), std::string::npos) << text;
    // Every line fits a terminal of 100 columns, so the option table stays a table.
    size_t start = 0;
    while (start < help.size()) {
        const size_t end = help.find('\n', start);
        // end is the index of the newline, so the difference is the line's length without it,
        // counted in bytes.
        EXPECT_LE(end - start, 100u) << help.substr(start, end - start);
        start = end + 1;
    }
}

TEST(CommandLineTest, TheVersionNamesTheProgramAndItsVersion) {
    // The version is the project's, from the build.
    EXPECT_TRUE(std::regex_match(CommandLine::versionLine(), std::regex("voxel-hammer [0-9]+\\.[0-9]+(\\.[0-9]+)*\n")))
        << CommandLine::versionLine();
}

} // namespace
