// CommandLine: the flags of the voxel-hammer program. README.md lists them for players.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

struct CommandLine {
    bool help = false;
    bool headless = false;
    // Frames to run before exiting; -1 runs until the window closes.
    int64_t frames = -1;
    std::optional<uint32_t> seed;
    int windowWidth = 540;
    int windowHeight = 960;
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
    // Solve this level (LevelSolver.h) and exit; 0 for none. With the grades of the power, size
    // and gold upgrades to play it with, and the aim points to try per swing.
    int solve = 0;
    std::array<int32_t, 3> solveGrades{0, 0, 0};
    int solveTries = 24;
    // Show this engine demo scene (Demo.h) instead of the game; empty for the game.
    std::string demo;
    // Set when the command line could not be read; the program prints it with the usage.
    std::string error;

    static CommandLine parse(int argc, char** argv);
    static std::string usage();
};
