// Game: puts the engine together for the program (services, the first scene) and runs it.
#pragma once

#include "app/CommandLine.h"

// Runs the game as the command line says; returns the process exit status.
int runGame(const CommandLine& commandLine);
