// BackKey: what Escape (and a phone's back key) does, the way a player expects it of a game:
//   1. a popup is up (a shown screen with a close button a tap would reach): it closes, as its
//      close button does;
//   2. else a level is being played (the aiming display's pause button can be tapped): the level
//      pauses, as that button does (the start screen comes up);
//   3. else a hint (GameTexts::QUIT_ESCAPE) asks to press the key again, and a second press while the hint shows quits
//      (a tap in between takes the question back).
// The Pause key (a controller's Start) only pauses a level. Nothing happens while a screen
// transition runs (the same key pressed twice in a row acts on
// the screen that comes up, not on the one that is leaving). Closing the window still quits at
// once: progress is saved as the player goes.
//
// The actions are taps on the controls themselves, so the game's own handlers run (sounds, host
// placements) exactly as for a finger.
#pragma once

#include <string>

#include "engine/scene/Component.h"

class BackKey : public engine::Component {
public:
    // Seconds of game time in which a second press quits, and for which the hint shows.
    static constexpr float QUIT_CONFIRM_SECONDS = 2.0f;

    enum class Outcome {
        None,       // a transition runs: nothing done
        ClosePopup, // the top popup's close button was tapped
        Pause,      // the level's pause button was tapped
        AskToQuit,  // the hint is up
        Quit,       // the second press: the engine quits
    };

    // Creates the component on a node that survives scene loads.
    static BackKey* install();

    void update() override;
    // One press of the back key (backKey: the phone's back key rather than Escape, for the hint).
    Outcome press(bool backKey = false);
    Outcome lastOutcome() const { return _last; }
    // The Pause key (a controller's Start): pauses a level being played, as its pause button
    // does; false, doing nothing, anywhere else.
    bool pauseLevel();

private:
    // Game time until which a second press quits; negative when no hint is up.
    float _quitUntil = -1.0f;
    Outcome _last = Outcome::None;
};
