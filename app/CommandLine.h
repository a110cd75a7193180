// CommandLine: the options of the voxel-hammer program, read as "--opt value" or "--opt=value".
// One table in CommandLine.cpp gives each option's name, value, help line and how it is read, so
// --help cannot leave one out. README.md and the manual page (help2man's reading of --help, with
// dist/voxel-hammer.h2m) list them for players.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

struct CommandLine {
    bool help = false;
    bool version = false;
    // How much the log writes to standard error: errors only (--quiet), warnings too (the
    // default) or information lines as well (--verbose).
    bool quiet = false;
    bool verbose = false;
    bool headless = false;
    // Frames to run before exiting; -1 runs until the window closes.
    int64_t frames = -1;
    std::optional<uint32_t> seed;
    // 0 when --window is not given: the remembered size, else one that fits the display.
    int windowWidth = 0;
    int windowHeight = 0;
    bool fullscreen = false;
    // The screen cameras project onto without a window (headless).
    int screenWidth = 1080;
    int screenHeight = 1920;
    // Write a PNG of the window after screenshotAfter seconds of game time, then quit.
    std::string screenshotPath;
    float screenshotAfter = 0.0f;
    // Empty: the default (user data folder; resources beside the executable).
    std::string dataDir;
    std::string resourcesDir;
    std::string hostFile;
    bool noHost = false;
    // The language of the texts ("zh"); empty for the system's preferred one.
    std::string language;
    // Check the shipped content and exit: non-zero when it has errors.
    bool validate = false;
    // With --validate: the par table of the difficulty report to hold the levels to (ParCheck.h).
    std::string parFile;
    // Level designers' mode: the level without the screens, click to strike (Sandbox.h).
    bool sandbox = false;
    // The level the sandbox starts at, counting from 1; 0 for the saved level.
    int level = 0;
    // Write one JSON line per event-bus dispatch to this file; empty for none.
    std::string traceFile;
    // Play the game from this script of commands (ScriptDriver.h); empty for none.
    std::string scriptFile;
    // Levels the autoplay bot plays (Autoplay.h); 0 for none.
    int autoplay = 0;
    // Write one line of frame times per frame to this file (engine/app/FrameLog.h); empty for none.
    std::string frameLogFile;
    // Print the frame-time summary (median, p95 and worst of each phase) to stderr at exit.
    bool frameSummary = false;
    // Solve this level (LevelSolver.h) and exit; 0 for none. With the grades of the power, size
    // and gold upgrades to play it with, and the aim points to try per swing.
    int solve = 0;
    std::array<int32_t, 3> solveGrades{0, 0, 0};
    int solveTries = 24;
    // Show this engine demo scene (Demo.h) instead of the game; empty for the game.
    std::string demo;
    // Set when the command line could not be read: what is wrong, in one line.
    std::string error;

    static CommandLine parse(int argc, char** argv);
    // The --help text: "Usage:" first (help2man reads it), the options, then the controls, files,
    // environment variables and exit statuses.
    static std::string usage();
    // The --version output: the program's name and version.
    static std::string versionLine();
    // What a command line that cannot be read prints on standard error: the error and where to
    // look, two lines.
    static std::string usageError(const std::string& error);
};
