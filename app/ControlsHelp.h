// ControlsHelp: the controls as --help lists them after the options (README.md's Controls
// section says the same at more length).
#pragma once

inline constexpr const char* CONTROLS_HELP =
    "\n"
    "Controls:\n"
    "  tap, left click     start from the title; stop a sweeping line (Space too, while aiming)\n"
    "  Escape, Back        close the popup on top, else pause the level, else ask; twice quits\n"
    "  arrows, Enter       move the focus on a menu (a frame marks it) and activate it (Space too)\n"
    "  F11, Alt+Enter      switch between fullscreen and the window\n"
    "  gamepad             A taps or activates, B goes back, Start pauses, d-pad/stick move focus\n"
    "  switching away      pauses the game until its window has the focus again\n"
    "  closing the window  quits at once (progress is saved as you play)\n"
    "The window's size and fullscreen are kept in $XDG_CONFIG_HOME/voxel-hammer/window.json\n"
    "(else ~/.config/voxel-hammer/window.json).\n";
