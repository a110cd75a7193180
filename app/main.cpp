// voxel-hammer: parses the command line, picks windowed or headless mode and runs the game.
#include <cstdio>

#include "app/CommandLine.h"
#include "app/ControlsHelp.h"
#include "app/Game.h"

int main(int argc, char** argv) {
    CommandLine cl = CommandLine::parse(argc, argv);
    if (!cl.error.empty()) {
        std::fprintf(stderr, "voxel-hammer: %s\n%s", cl.error.c_str(), CommandLine::usage().c_str());
        return 2;
    }
    if (cl.help) {
        std::fputs(CommandLine::usage().c_str(), stdout);
        std::fputs(CONTROLS_HELP, stdout);
        return 0;
    }
    return runGame(cl);
}
