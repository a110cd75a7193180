// CommandLine: the flags of the voxel-hammer program. README.md lists them for players.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct CommandLine {
    bool help = false;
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
    // Check the shipped content and exit: non-zero when it has errors.
    bool validate = false;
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
    // Show this engine demo scene (Demo.h) instead of the game; empty for the game.
    std::string demo;
    // Set when the command line could not be read; the program prints it with the usage.
    std::string error;

    static CommandLine parse(int argc, char** argv);
    static std::string usage();
};
