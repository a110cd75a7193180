// Launcher: the start-up component of the first scene. At the first frame it starts the game
// data's loading routine, waits until it has finished, then opens the index screen and, in the
// same frame, the toast screen. The layers that own those (data, screens) sit above core, so
// the program hands their steps in through setStartUp() when it puts the game together.
#pragma once

#include <functional>

#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"

class Launcher : public engine::Component {
public:
    struct StartUp {
        // Starts the game data's loading routine and returns its handle to wait on.
        std::function<engine::RoutineHandle()> loadGameData;
        // Opens the index screen (layer Normal).
        std::function<void()> openIndex;
        // Opens the toast screen (layer SystemAlert); it stays open for the whole run.
        std::function<void()> openToast;
    };

    // The steps every Launcher runs from now on.
    static void setStartUp(StartUp steps);

    void start() override;

    // Whether the start-up routine has finished (the first screens were opened).
    bool done() const { return _done; }

private:
    static engine::Routine startUp(Launcher* self);
    static inline StartUp _steps;
    bool _done = false;
};
