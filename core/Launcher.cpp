#include "core/Launcher.h"

void Launcher::setStartUp(StartUp steps) { _steps = std::move(steps); }

void Launcher::start() { startRoutine(startUp(this)); }

engine::Routine Launcher::startUp(Launcher* self) {
    // A copy: the steps must not change under a running start-up.
    StartUp steps = _steps;
    if (steps.loadGameData) co_await steps.loadGameData();
    if (steps.openIndex) steps.openIndex();
    if (steps.openToast) steps.openToast();
    self->_done = true;
}
