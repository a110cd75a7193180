/*
 * Reads the program's arguments into a CommandLine and builds the help, version and error texts.
 * One table of options drives both reading and help: each entry carries its name, its help and a
 * function that stores the value and returns an error text, empty when all is well. parse() splits
 * each argument, finds its entry and runs that function, stopping at the first error; checks
 * across options follow once everything has been read. Errors are not thrown but left in the error
 * field for the caller to look at.
 */
#include "app/CommandLine.h"

#include "app/ControlsHelp.h"

#include "app/Demo.h"
#include "app/ScriptDriver.h"
#include "engine/text/Catalogue.h"
#include "engine/text/NumberChars.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <string_view>
#include <vector>

#ifndef VH_VERSION
// Has to be a string literal, also when the build defines it: versionLine() relies on the compiler
// joining it with the literals on either side.
#define VH_VERSION "unknown"
#endif

namespace {

// The whole text has to be used up: for "12x" the end stops at the x, so the result is false. out
// may have been changed by then, which does no harm as the callers turn false into an error that
// ends the parsing.
template <class T>
bool parseNumber(std::string_view text, T& out) {
    auto [end, ec] = engine::fromChars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

std::string demoList() {
    std::string list;
    for (const std::string& name : demoNames()) list += (list.empty() ? "" : ", ") + name;
    return list;
}

// What the options read into, with what the checks across options need to know.
struct Reading {
    // A reference, so the readers write straight into the object parse() returns; a Reading must
    // not outlive it.
    CommandLine& cl;
    // These flags tell an option given with its default value from one left out: "--after 0"
    // leaves screenshotAfter looking the same as no --after at all.
    bool afterGiven = false;
    bool gradesGiven = false;
    bool triesGiven = false;
};

// name and valueName are views, so they must point at text that lives as long as the table, as
// string literals do. help owns its text because the entry for --demo is put together at run time.
struct Option {
    std::string_view name;
    // The value's name in the help ("N", "FILE"); empty for a switch, which takes none.
    std::string_view valueName;
    // One line per '\n', indented under the first.
    std::string help;
    // Stores the value (empty for a switch); returns what is wrong with it, or "".
    std::function<std::string(Reading&, std::string_view)> read;
};

std::string quoted(std::string_view value) { return "\"" + std::string(value) + "\""; }

// A switch that sets flag.
Option flag(std::string_view name, std::string help, bool CommandLine::*field) {
    return {name, {}, std::move(help), [field](Reading& r, std::string_view) {
                r.cl.*field = true;
                return std::string();
            }};
}

// A file or folder name: an empty one would silently mean the default, which is not what was asked for.
Option path(std::string_view name, std::string_view valueName, std::string help, std::string CommandLine::*field) {
    // Worked out here and captured as a copy, since valueName itself is not passed on to the
    // reader. An empty name can arrive as "--host=" or as an empty argument; whether the file
    // exists is not looked at here.
    const std::string kind = valueName == "DIR" ? "a folder name" : "a file name";
    return {name, valueName, std::move(help), [field, name, kind](Reading& r, std::string_view v) {
                r.cl.*field = v;
                return v.empty() ? std::string(name) + " needs " + kind : std::string();
            }};
}

// A size WIDTHxHEIGHT into two fields.
Option size(std::string_view name, std::string help, int CommandLine::*width, int CommandLine::*height) {
    return {name, "WxH", std::move(help), [=](Reading& r, std::string_view v) {
                int& w = r.cl.*width;
                int& h = r.cl.*height;
                // Splits at the first x: 540x960 gives 540 and 960, while 540x960x2 fails because
                // "960x2" is not a number. The npos test is needed: without an x, npos + 1 wraps
                // to 0, both parts become the whole text, and a plain 540 would pass as 540x540.
                const auto x = v.find('x');
                if (x == std::string_view::npos || !parseNumber(v.substr(0, x), w) || !parseNumber(v.substr(x + 1), h) ||
                    w <= 0 || h <= 0)
                    return std::string(name) + " needs WIDTHxHEIGHT, such as 540x960, not " + quoted(v);
                return std::string();
            }};
}

// Every option, in the order --help lists them. An option is one entry here.
const std::vector<Option>& options() {
    // Built once, on the first call, and unchanged after that, so the pointers findOption() hands
    // out stay valid until the program ends.
    static const std::vector<Option> table = {
        flag("--help", "show this help and exit", &CommandLine::help),
        flag("--version", "print the program's name and version and exit", &CommandLine::version),
        flag("--verbose", "also log information lines (folders and files used, fallbacks taken)", &CommandLine::verbose),
        flag("--quiet", "log errors only, no warnings", &CommandLine::quiet),
        flag("--headless", "run without window, OpenGL or audio device, on a fixed frame time", &CommandLine::headless),
        {"--frames", "N", "run N frames, then exit",
         [](Reading& r, std::string_view v) {
             return parseNumber(v, r.cl.frames) && r.cl.frames >= 0
                        ? std::string()
                        : "--frames needs a whole number of frames, not " + quoted(v);
         }},
        {"--seed", "N", "fix the random source, so a run repeats exactly",
         [](Reading& r, std::string_view v) {
             // Read into a local first, so that the seed field is set only from a number that
             // parsed. The 32-bit type sets the range the message names.
             uint32_t seed = 0;
             if (!parseNumber(v, seed)) return "--seed needs a number from 0 to 4294967295, not " + quoted(v);
             r.cl.seed = seed;
             return std::string();
         }},
        size("--window", "window size in pixels (default: as last left, else fitting the screen)", &CommandLine::windowWidth,
             &CommandLine::windowHeight),
        flag("--fullscreen", "fill the screen", &CommandLine::fullscreen),
        size("--screen", "screen size in pixels without a window, for --headless (default 1080x1920)",
             &CommandLine::screenWidth, &CommandLine::screenHeight),
        path("--screenshot", "FILE", "write a PNG of the window to FILE, then quit (not with --headless)",
             &CommandLine::screenshotPath),
        {"--after", "SECONDS", "take the --screenshot after that much game time (default 0: the first frame)",
         [](Reading& r, std::string_view v) {
             r.afterGiven = true;
             return parseNumber(v, r.cl.screenshotAfter) && r.cl.screenshotAfter >= 0.0f
                        ? std::string()
                        : "--after needs a number of seconds, 0 or more, not " + quoted(v);
         }},
        path("--data-dir", "DIR",
             "keep the saved game in DIR (default $XDG_DATA_HOME/voxel-hammer,\n"
             "else ~/.local/share/voxel-hammer)",
             &CommandLine::dataDir),
        path("--resources", "DIR",
             "load the game's resources from DIR (default: resources/ beside the program,\n"
             "else ../share/voxel-hammer from it)",
             &CommandLine::resourcesDir),
        path("--host", "FILE",
             "desktop host settings (advertisements, placements) from FILE (default:\n"
             "$XDG_CONFIG_HOME/voxel-hammer/host.json, else host.json in the data folder)",
             &CommandLine::hostFile),
        {"--lang", "CODE",
         "the language of the texts: en (English) or zh (Chinese) (default: the\n"
         "system's preferred language, from LANGUAGE, LC_ALL, LC_MESSAGES or LANG,\n"
         "else English)",
         [](Reading& r, std::string_view v) {
             r.cl.language = v;
             return engine::Catalogue::isLanguageCode(v) ? std::string()
                                                         : "--lang needs a language code such as en or zh, not " + quoted(v);
         }},
        flag("--no-host", "run without a host: every advertisement fails, every query is false", &CommandLine::noHost),
        flag("--sandbox", "show a level without the screens: click to strike (see Controls)", &CommandLine::sandbox),
        {"--level", "N", "the level the sandbox starts at, from 1 (default: the saved level)",
         [](Reading& r, std::string_view v) {
             return parseNumber(v, r.cl.level) && r.cl.level >= 1 ? std::string()
                                                                  : "--level needs a level number from 1, not " + quoted(v);
         }},
        {"--trace", "FILE", "write one JSON line per event dispatch (frame, game time, channel key) to FILE",
         [](Reading& r, std::string_view v) {
             r.cl.traceFile = v;
             return std::string();
         }},
        path("--script", "FILE",
             "play from a script of commands (tap, press, wait, waitEvent, dump, focus,\n"
             "clock, key, screenshot), one report line each; exits 1 when a command fails",
             &CommandLine::scriptFile),
        {"--autoplay", "N", "a bot plays N levels through the screens, one report line per level",
         [](Reading& r, std::string_view v) {
             // At least 1, because 0 stands for "no bot" in checkCombination(). --solve follows
             // the same rule.
             return parseNumber(v, r.cl.autoplay) && r.cl.autoplay >= 1
                        ? std::string()
                        : "--autoplay needs a number of levels from 1, not " + quoted(v);
         }},
        flag("--validate", "load every resource the game can ask for and check what it names, then exit",
             &CommandLine::validate),
        path("--par", "FILE", "with --validate: warn about levels whose par in FILE exceeds their swings",
             &CommandLine::parFile),
        {"--solve", "LEVEL", "find the aim points that clear LEVEL in the fewest swings, print them, exit",
         [](Reading& r, std::string_view v) {
             return parseNumber(v, r.cl.solve) && r.cl.solve >= 1 ? std::string()
                                                                  : "--solve needs a level number from 1, not " + quoted(v);
         }},
        {"--grades", "P,S,G", "the power, size and gold grades --solve plays with (default 0,0,0)",
         [](Reading& r, std::string_view v) {
             r.gradesGiven = true;
             auto& g = r.cl.solveGrades;
             // When the first comma is missing, b takes over its npos, so the one test on b covers
             // either comma missing. For 2,1,0 the commas are at 1 and 3 and the parts are "2",
             // "1" and "0". A fourth number is refused, as the last part would then be "0,5",
             // which does not parse.
             const auto a = v.find(','), b = a == std::string_view::npos ? a : v.find(',', a + 1);
             if (b == std::string_view::npos || !parseNumber(v.substr(0, a), g[0]) ||
                 !parseNumber(v.substr(a + 1, b - a - 1), g[1]) || !parseNumber(v.substr(b + 1), g[2]) || g[0] < 0 ||
                 g[1] < 0 || g[2] < 0)
                 return "--grades needs three grades from 0 as P,S,G, such as 2,1,0, not " + quoted(v);
             return std::string();
         }},
        {"--tries", "N", "aim points --solve tries per swing (default 24)",
         [](Reading& r, std::string_view v) {
             // Noted before the value is checked, but that makes no difference: after a bad value
             // parse() skips the checks across options.
             r.triesGiven = true;
             return parseNumber(v, r.cl.solveTries) && r.cl.solveTries >= 1 && r.cl.solveTries <= 1000
                        ? std::string()
                        : "--tries needs a number of aim points from 1 to 1000, not " + quoted(v);
         }},
        path("--frame-log", "FILE",
             "write a line of frame times per frame to FILE (frame, game time, wall ms,\n"
             "then input+update, physics, render, swap and idle ms, fixed steps, drawn)",
             &CommandLine::frameLogFile),
        flag("--frame-summary", "print median, p95 and worst frame times of each phase to stderr at exit",
             &CommandLine::frameSummary),
        {"--demo", "NAME", "show an engine demo scene instead of the game: " + demoList(),
         [](Reading& r, std::string_view v) {
             r.cl.demo = v;
             // The names come from the same list as the help and the error text, so a new demo is
             // accepted and listed without a change here.
             const auto& names = demoNames();
             return std::find(names.begin(), names.end(), r.cl.demo) != names.end()
                        ? std::string()
                        : "--demo needs one of " + demoList() + ", not " + quoted(v);
         }},
    };
    return table;
}

// Names must match exactly, with no shortened forms. Null means there is no such option, and
// readOption() turns that into an error.
const Option* findOption(std::string_view name) {
    for (const Option& option : options())
        if (option.name == name) return &option;
    return nullptr;
}

// Checks that concern more than one option, once all are read.
std::string checkCombination(const Reading& r) {
    // The first conflict found is the one reported, so the order of these tests decides which
    // message a line with several conflicts gets.
    const CommandLine& cl = r.cl;
    if (cl.quiet && cl.verbose) return "--quiet and --verbose contradict each other: choose one";
    if (!cl.scriptFile.empty() && cl.autoplay > 0) return "--script and --autoplay both drive the game: choose one";
    if (cl.sandbox && (!cl.scriptFile.empty() || cl.autoplay > 0)) return "the sandbox has no screens to script or autoplay";
    if (r.afterGiven && cl.screenshotPath.empty()) return "--after goes with --screenshot FILE";
    if (cl.headless && !cl.screenshotPath.empty())
        return "--screenshot needs a window: leave out --headless (xvfb-run or SDL_VIDEODRIVER=offscreen work)";
    if (cl.solve > 0 && (!cl.scriptFile.empty() || cl.autoplay > 0 || cl.sandbox || cl.validate))
        return "--solve plays the level by itself: leave out --script, --autoplay, --sandbox and --validate";
    if (!cl.parFile.empty() && !cl.validate) return "--par goes with --validate";
    // Refused even when the values equal the defaults, since the flags record that the option was
    // given. With both given, the message names --grades.
    if ((r.gradesGiven || r.triesGiven) && cl.solve == 0)
        return std::string(r.gradesGiven ? "--grades" : "--tries") + " goes with --solve LEVEL";
    return {};
}

// The column the option help starts at.
constexpr size_t HELP_COLUMN = 22;

} // namespace

std::string CommandLine::usage() {
    std::string text =
        "Usage: voxel-hammer [options]\n"
        "Options take their value as --opt VALUE or --opt=VALUE.\n";
    for (const Option& option : options()) {
        std::string left = "  " + std::string(option.name);
        if (!option.valueName.empty()) left += " " + std::string(option.valueName);
        // Pads the name to the help column, but keeps at least two spaces after a long one. "
        // --frames N" is 12 characters and grows to 22; a left part of 21 would grow to 23,
        // pushing its first help line one column beyond the lines under it.
        left.resize(std::max(left.size() + 2, HELP_COLUMN), ' ');
        size_t start = 0;
        // <= rather than < lets an option with an empty help still print its name. For "a\nb" the
        // lines start at 0 and 2; the last one ends at the size, 3, so start becomes 4 and the
        // loop ends.
        while (start <= option.help.size()) {
            const size_t end = std::min(option.help.find('\n', start), option.help.size());
            text += (start == 0 ? left : std::string(HELP_COLUMN, ' ')) + option.help.substr(start, end - start) + "\n";
            start = end + 1;
        }
    }
    text +=
        "\n"
        "Script commands (--script FILE, one per line, '#' starts a comment):\n";
    text += ScriptDriver::commandHelp();
    text += CONTROLS_HELP;
    text +=
        "\n"
        "Exit status:\n"
        "  0   the game ended normally\n"
        "  1   it could not run (no display, no usable data folder, content that does not load),\n"
        "      a --script command failed, the --autoplay bot got stuck or --validate found errors\n"
        "  2   a command line or script it cannot read\n"
        "\n"
        "Files:\n"
        "  $XDG_DATA_HOME/voxel-hammer/\n"
        "                      the data folder (default ~/.local/share/voxel-hammer/, or\n"
        "                      --data-dir): store.db, the saved game; analytics.jsonl, what\n"
        "                      the desktop host received\n"
        "  $XDG_CONFIG_HOME/voxel-hammer/host.json\n"
        "                      the desktop host's settings (default ~/.config/voxel-hammer/\n"
        "                      host.json), JSON with // and /* */ comments; read from the data\n"
        "                      folder when it is not here; --host FILE overrides both\n"
        "\n"
        "Environment:\n"
        "  XDG_DATA_HOME, XDG_CONFIG_HOME, HOME\n"
        "                      where the data and configuration folders are\n"
        "  TMPDIR              where a throwaway store goes when the data folder cannot be used\n"
        "  LANGUAGE, LC_ALL, LC_MESSAGES, LANG\n"
        "                      the preferred languages, when --lang does not say\n"
        "  SDL_VIDEODRIVER, SDL_AUDIODRIVER\n"
        "                      SDL's video and audio drivers (offscreen, dummy, ...); its other\n"
        "                      variables, such as SDL_GAMECONTROLLERCONFIG, apply as well\n";
    return text;
}

std::string CommandLine::versionLine() { return "voxel-hammer " VH_VERSION "\n"; }

// Expects the bare message, as the readers return it, and adds the program's name and the line
// ends itself.
std::string CommandLine::usageError(const std::string& error) {
    return "voxel-hammer: " + error + "\ntry \"voxel-hammer --help\" for the options\n";
}

namespace {

// One argument split at its '=': "--opt=value" names the option and carries its value, anything
// else is only a name ("-h" stands for "--help").
struct Argument {
    std::string_view name;
    // Tells "--opt=" (a value, but empty) from "--opt" (no value yet). Both views point into argv,
    // so nothing is copied.
    std::optional<std::string_view> value;
};

Argument splitArgument(std::string_view arg) {
    if (arg == "-h") return {"--help", {}};
    // Cuts at the first '=', so a value may hold more of them: "--host=a=b" names --host with the
    // value "a=b". Without the leading dashes the argument stays whole and is then looked up as a
    // name.
    if (const size_t equals = arg.find('='); arg.starts_with("--") && equals != std::string_view::npos)
        return {arg.substr(0, equals), arg.substr(equals + 1)};
    return {arg, {}};
}

// Reads the option at argv[i], taking the next argument as its value when it needs one and has
// none after '=' (i then points at the value). What is wrong, or "".
std::string readOption(Reading& reading, int argc, char** argv, int& i) {
    const std::string_view arg = argv[i];
    auto [name, value] = splitArgument(arg);
    const Option* option = findOption(name);
    if (!option) return "unknown option " + quoted(arg);
    // Even "--quiet=" is refused, because the test is whether a value is there and not whether it
    // has any text.
    if (option->valueName.empty()) return value ? std::string(name) + " takes no value" : option->read(reading, {});
    if (!value) {
        if (i + 1 >= argc) return std::string(name) + " needs a value";
        // The next argument is taken as it stands, even if it begins with dashes: "--frames -5"
        // passes "-5" to the reader, which refuses it. Moving i along keeps parse() from reading
        // the value again as an option.
        value = argv[++i];
    }
    return option->read(reading, *value);
}

} // namespace

// Starts at 1 because argv[0] is the program's name. Options are stored as they come, so a
// repeated one overwrites the earlier value. After an error the fields read so far keep their
// values, so a caller has to look at error before using them.
CommandLine CommandLine::parse(int argc, char** argv) {
    CommandLine cl;
    Reading reading{cl};
    for (int i = 1; i < argc && cl.error.empty(); ++i) cl.error = readOption(reading, argc, argv, i);
    // Waits until all options are in, so their order does not matter: --par may come before
    // --validate. It is skipped after an error, which would otherwise be overwritten.
    if (cl.error.empty()) cl.error = checkCombination(reading);
    return cl;
}
