// Sandbox: the level designers' mode (--sandbox [--level N]). It shows a level in the window
// without the screens: a click strikes the building at the clicked point, R restarts the level,
// N or Right goes to the next level and P or Left to the previous one, and the window title
// shows the level, the swings left and the boxes standing.
#pragma once

// Sets up the start-up steps for the sandbox; levelNumber counts from 1 (0: the saved level).
void setUpSandbox(int levelNumber);
