#include "app/CommandLine.h"

#include "app/Demo.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

namespace {

template <class T>
bool parseNumber(std::string_view text, T& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

std::string demoList() {
    std::string list;
    for (const std::string& name : demoNames()) list += (list.empty() ? "" : ", ") + name;
    return list;
}

} // namespace

std::string CommandLine::usage() {
    return "usage: voxel-hammer [options]\n"
           "  --help              show this help and exit\n"
           "  --headless          run without window, OpenGL or audio device, on a fixed frame time\n"
           "  --frames N          run N frames, then exit\n"
           "  --seed N            fix the random source, so a run repeats exactly\n"
           "  --window WxH        window size in pixels (default 540x960)\n"
           "  --fullscreen        fill the screen\n"
           "  --screen WxH        screen size in pixels without a window, for --headless (default 1080x1920)\n"
           "  --screenshot FILE   write a PNG of the window to FILE, then quit (not with --headless)\n"
           "  --after SECONDS     take the --screenshot after that much game time (default 0: the first frame)\n"
           "  --data-dir DIR      keep the saved game in DIR (default ~/.local/share/voxel-hammer)\n"
           "  --resources DIR     load the game's resources from DIR (default: beside the program)\n"
           "  --host FILE         desktop host settings (advertisements, placements) from FILE\n"
           "  --no-host           run without a host: every advertisement fails, every query is false\n"
           "  --sandbox           show a level without the screens: click to strike, R restart, N/P next/previous\n"
           "  --level N           the level the sandbox starts at, from 1 (default: the saved level)\n"
           "  --trace FILE        write one JSON line per event dispatch (frame, game time, channel key) to FILE\n"
"  --script FILE       play from a script of commands (tap, press, wait, waitEvent, dump, focus, clock,\n"
           "                      screenshot), one report line each; exits 1 when a command fails\n"
           "  --autoplay N        a bot plays N levels through the screens, one report line per level\n"
           "  --validate          check every level, model, table and path of the content, then exit\n"
           "  --par FILE          with --validate: warn about levels whose par in FILE exceeds their swings\n"
           "  --solve LEVEL       find the aim points that clear LEVEL in the fewest swings, print them, exit\n"
           "  --grades P,S,G      the power, size and gold grades --solve plays with (default 0,0,0)\n"
           "  --tries N           aim points --solve tries per swing (default 24)\n"
           "  --demo NAME         show an engine demo scene instead of the game: " + demoList() + "\n";
}

CommandLine CommandLine::parse(int argc, char** argv) {
    CommandLine cl;
    auto value = [&](int& i, const char* flag) -> std::string_view {
        if (i + 1 >= argc) {
            cl.error = std::string(flag) + " needs a value";
            return {};
        }
        return argv[++i];
    };
    bool afterGiven = false, gradesGiven = false, triesGiven = false;
    for (int i = 1; i < argc && cl.error.empty(); ++i) {
        std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            cl.help = true;
        } else if (arg == "--headless") {
            cl.headless = true;
        } else if (arg == "--fullscreen") {
            cl.fullscreen = true;
        } else if (arg == "--no-host") {
            cl.noHost = true;
        } else if (arg == "--sandbox") {
            cl.sandbox = true;
        } else if (arg == "--level") {
            auto v = value(i, "--level");
            if (cl.error.empty() && (!parseNumber(v, cl.level) || cl.level < 1))
                cl.error = "--level needs a level number from 1, not \"" + std::string(v) + "\"";
        } else if (arg == "--trace") {
            cl.traceFile = value(i, "--trace");
        } else if (arg == "--script") {
            cl.scriptFile = value(i, "--script");
            if (cl.error.empty() && cl.scriptFile.empty()) cl.error = "--script needs a file name";
        } else if (arg == "--autoplay") {
            auto v = value(i, "--autoplay");
            if (cl.error.empty() && (!parseNumber(v, cl.autoplay) || cl.autoplay < 1))
                cl.error = "--autoplay needs a number of levels from 1, not \"" + std::string(v) + "\"";
        } else if (arg == "--validate") {
            cl.validate = true;
        } else if (arg == "--frames") {
            auto v = value(i, "--frames");
            if (cl.error.empty() && (!parseNumber(v, cl.frames) || cl.frames < 0))
                cl.error = "--frames needs a whole number of frames, not \"" + std::string(v) + "\"";
        } else if (arg == "--seed") {
            auto v = value(i, "--seed");
            uint32_t seed = 0;
            if (cl.error.empty() && !parseNumber(v, seed))
                cl.error = "--seed needs a number from 0 to 4294967295, not \"" + std::string(v) + "\"";
            else
                cl.seed = seed;
        } else if (arg == "--window" || arg == "--screen") {
            const std::string flag(arg);
            auto v = value(i, flag.c_str());
            int& w = arg == "--window" ? cl.windowWidth : cl.screenWidth;
            int& h = arg == "--window" ? cl.windowHeight : cl.screenHeight;
            auto x = v.find('x');
            if (cl.error.empty() && (x == std::string_view::npos || !parseNumber(v.substr(0, x), w) ||
                                     !parseNumber(v.substr(x + 1), h) || w <= 0 || h <= 0))
                cl.error = flag + " needs WIDTHxHEIGHT, such as 540x960, not \"" + std::string(v) + "\"";
        } else if (arg == "--screenshot") {
            cl.screenshotPath = value(i, "--screenshot");
            if (cl.error.empty() && cl.screenshotPath.empty()) cl.error = "--screenshot needs a file name";
        } else if (arg == "--after") {
            auto v = value(i, "--after");
            afterGiven = true;
            if (cl.error.empty() && (!parseNumber(v, cl.screenshotAfter) || !(cl.screenshotAfter >= 0.0f)))
                cl.error = "--after needs a number of seconds, 0 or more, not \"" + std::string(v) + "\"";
        } else if (arg == "--data-dir" || arg == "--resources" || arg == "--host") {
            // An empty value would silently mean the default, which is not what was asked for.
            const std::string flag(arg);
            std::string& target = arg == "--data-dir" ? cl.dataDir : arg == "--resources" ? cl.resourcesDir : cl.hostFile;
            target = value(i, flag.c_str());
            if (cl.error.empty() && target.empty())
                cl.error = flag + (arg == "--host" ? " needs a file name" : " needs a folder name");
        } else if (arg == "--par") {
            cl.parFile = value(i, "--par");
            if (cl.error.empty() && cl.parFile.empty()) cl.error = "--par needs a file name";
        } else if (arg == "--solve") {
            auto v = value(i, "--solve");
            if (cl.error.empty() && (!parseNumber(v, cl.solve) || cl.solve < 1))
                cl.error = "--solve needs a level number from 1, not \"" + std::string(v) + "\"";
        } else if (arg == "--grades") {
            auto v = value(i, "--grades");
            gradesGiven = true;
            const size_t a = v.find(','), b = a == std::string_view::npos ? a : v.find(',', a + 1);
            if (cl.error.empty() &&
                (b == std::string_view::npos || !parseNumber(v.substr(0, a), cl.solveGrades[0]) ||
                 !parseNumber(v.substr(a + 1, b - a - 1), cl.solveGrades[1]) || !parseNumber(v.substr(b + 1), cl.solveGrades[2]) ||
                 cl.solveGrades[0] < 0 || cl.solveGrades[1] < 0 || cl.solveGrades[2] < 0))
                cl.error = "--grades needs three grades from 0 as P,S,G, such as 2,1,0, not \"" + std::string(v) + "\"";
        } else if (arg == "--tries") {
            auto v = value(i, "--tries");
            triesGiven = true;
            if (cl.error.empty() && (!parseNumber(v, cl.solveTries) || cl.solveTries < 1 || cl.solveTries > 1000))
                cl.error = "--tries needs a number of aim points from 1 to 1000, not \"" + std::string(v) + "\"";
        } else if (arg == "--demo") {
            cl.demo = value(i, "--demo");
            const auto& names = demoNames();
            if (cl.error.empty() && std::find(names.begin(), names.end(), cl.demo) == names.end())
                cl.error = "--demo needs one of " + demoList() + ", not \"" + cl.demo + "\"";
        } else {
            cl.error = "unknown option \"" + std::string(arg) + "\"";
        }
    }
    if (cl.error.empty() && !cl.scriptFile.empty() && cl.autoplay > 0)
        cl.error = "--script and --autoplay both drive the game: choose one";
    if (cl.error.empty() && cl.sandbox && (!cl.scriptFile.empty() || cl.autoplay > 0))
        cl.error = "the sandbox has no screens to script or autoplay";
    if (cl.error.empty() && cl.solve > 0 && (!cl.scriptFile.empty() || cl.autoplay > 0 || cl.sandbox || cl.validate))
        cl.error = "--solve plays the level by itself: leave out --script, --autoplay, --sandbox and --validate";
    if (cl.error.empty() && !cl.parFile.empty() && !cl.validate) cl.error = "--par goes with --validate";
    if (cl.error.empty() && (gradesGiven || triesGiven) && cl.solve == 0)
        cl.error = std::string(gradesGiven ? "--grades" : "--tries") + " goes with --solve LEVEL";
    if (cl.error.empty() && afterGiven && cl.screenshotPath.empty()) cl.error = "--after goes with --screenshot FILE";
    if (cl.error.empty() && cl.headless && !cl.screenshotPath.empty())
        cl.error = "--screenshot needs a window: leave out --headless (xvfb-run or SDL_VIDEODRIVER=offscreen work)";
    return cl;
}
