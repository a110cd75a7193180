// UiIndex: the title screen, the first screen start-up opens (layer Normal). When its opening has
// finished it starts loading the level scene "level" behind it, and a tap anywhere on it
// (the template binds the whole screen to openGame) hands over to the game screen UiGame on the
// layer NormalAlert, which itself waits for the level scene. Behind the logo the level scene
// shows the current level's building with the hammer hanging above it, still.
#pragma once

#include "engine/routine/Routine.h"
#include "engine/ui/ComponentRegistry.h"
#include "ui/BaseUi.h"

class UiIndex : public BaseUi {
public:
    // The scene the game is played in.
    static constexpr const char* LEVEL_SCENE = "level";

    template <class T>
    static void describe(engine::TypeBuilder<T>& t) {
        BaseUi::describe(t);
        t.handler("openGame", &UiIndex::openGame);
    }

    // Loads the level scene (replacing the current one) unless it is loaded already, and shows
    // the title's building in it once it is there.
    void onUiOpenFinish() override;
    // Closes this screen and opens UiGameProxy on NormalAlert. Only a shown index hands over: a
    // press while it is still opening, or once it has started closing, does nothing, so the game
    // screen is never opened twice.
    void openGame();

private:
    // Waits (a frame at a time) for the level scene and the game data, then builds the picture.
    engine::Routine showTitleScene();
};
