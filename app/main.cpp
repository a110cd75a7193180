// voxel-hammer: parses the command line, picks windowed or headless mode and runs the game.
// Standard output carries only what was asked for (--help, --version, the reports of --script,
// --autoplay and --validate); every diagnostic goes to standard error through the log.
#include <cstdio>

#include "app/CommandLine.h"
#include "app/Game.h"
#include "engine/log/Log.h"

int main(int argc, char** argv) {
    CommandLine cl = CommandLine::parse(argc, argv);
    if (!cl.error.empty()) {
        std::fputs(CommandLine::usageError(cl.error).c_str(), stderr);
        return 2;
    }
    if (cl.help) {
        std::fputs(CommandLine::usage().c_str(), stdout);
        return 0;
    }
    if (cl.version) {
        std::fputs(CommandLine::versionLine().c_str(), stdout);
        return 0;
    }
    engine::Log::setProgramName("voxel-hammer");
    engine::Log::setLevel(cl.quiet     ? engine::LogLevel::Error
                          : cl.verbose ? engine::LogLevel::Info
                                       : engine::LogLevel::Warning);
    const int status = runGame(cl);
    // The counts of failures logged once: after the last frame, so they cover the whole run.
    engine::Log::flushRepeats();
    return status;
}
