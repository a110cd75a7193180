// ScriptDriver: plays the real game from a script of commands (--script FILE), headless or in the
// window, through the same input a player gives: taps land on the screen, presses hit the
// control under a node path the way a finger would (a covered control does not take them). One
// line is printed per command ("ok …", "fail …", or the JSON line of a dump); the first failing
// command ends the run with exit status 1, a script that cannot be read with status 2, and the
// end of the script with status 0.
//
// Commands, one per line ('#' starts a comment):
//   tap                  tap at the aiming crosshair (waits until it sweeps)
//   tap X Y              tap at screen pixels X Y, origin top-left as in a screenshot
//   press PATH           tap the control at a node path, e.g. UiGameStart/btnRun (waits until
//                        its screen is shown and nothing covers it)
//   wait SECONDS         let game time pass (up to MAX_WAIT_SECONDS); while the game is paused
//                        (after `focus lost`), the run's time, as game time stands still
//   waitEvent NAME [S]   until the event bus dispatches NAME (default 30 s of game time, at most
//                        MAX_WAIT_SECONDS); a dispatch during the previous command counts, so
//                        `press` then `waitEvent` cannot miss an event the press caused at once
//   dump                 one JSON line of the game's state
//   focus lost|gained    the app loses or regains focus: the game pauses and resumes as it does
//                        when the window loses focus; tap and press fail while it is paused
//
// The driver runs in paused frames too (Engine::updateWhilePaused). Its waits and timeouts count
// on its own clock: game time while the game runs, the run's time while it is paused.
//   clock +SECONDS       moves the UTC clock forward (offline time, up to MAX_CLOCK_SECONDS)
//   key NAME             presses and releases a key: escape, back, enter, space, up, down, left,
//                        right, f11, pause (lands in the next frame, as a tap does)
//   screenshot FILE      writes the next drawn frame as PNG (skipped headless: nothing is drawn)
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "core/EventHandler.h"
#include "engine/scene/Component.h"

struct ScriptCommand {
    int line = 0;
    // As written, for the report.
    std::string text;
    std::string name;
    std::vector<std::string> args;
};

struct ScriptParse {
    std::vector<ScriptCommand> commands;
    // Empty when the whole script is understood; else the first problem, with its line.
    std::string error;
};

// Reads a script; checks every command's name and arguments before anything runs.
ScriptParse parseScript(std::istream& in);

// s as a JSON string literal, quotes included (control characters dropped), for the report lines
// and the event trace.
std::string jsonString(const std::string& s);

class ScriptDriver : public engine::Component {
public:
    // Waits of `press` and `tap` for their target, in game seconds.
    static constexpr float TARGET_TIMEOUT = 15.0f;
    static constexpr float DEFAULT_EVENT_TIMEOUT = 30.0f;
    // The longest wait and waitEvent timeout a script may ask for, in game seconds: an hour of
    // game time is already longer than any level, and a float deadline beyond it would lose the
    // frame time it is counted in.
    static constexpr double MAX_WAIT_SECONDS = 3600.0;
    // The farthest one clock command moves, in seconds (100 years of offline time).
    static constexpr double MAX_CLOCK_SECONDS = 100.0 * 365.25 * 24 * 3600;
    // The largest script read, in bytes.
    static constexpr uint64_t MAX_SCRIPT_BYTES = 16 * 1024 * 1024;
    // The largest tap coordinate either way, in pixels (taps off the screen are allowed).
    static constexpr double MAX_TAP_PIXELS = 100000.0;

    // Creates the driver on a node that survives scene loads. out receives the report lines.
    static ScriptDriver* start(std::vector<ScriptCommand> commands, std::ostream& out);

    void onDestroy() override;
    void update() override;

    // The state a dump prints, as one JSON object.
    static std::string stateJson();

private:
    enum class Step { Running, Done, Failed };

    Step startCommand(const ScriptCommand& c);
    Step pollCommand(const ScriptCommand& c);
    void finish(const ScriptCommand& c, Step step, const std::string& detail = {});

    Step pollTapCrosshair();
    Step pollPress(const std::string& path);
    Step pollWaitEvent(const std::string& name);

    void listenFor(const std::string& name);

    std::vector<ScriptCommand> _commands;
    std::ostream* _out = nullptr;
    size_t _next = 0;
    bool _running = false;
    // The driver's clock (see above), read once per frame in update(); negative before.
    float _now = -1;
    // When the running command began, and the deadline of its wait, on that clock.
    float _began = 0;
    float _deadline = 0;
    std::string _failure;
    // Said after "ok", such as where a tap landed.
    std::string _detail;
    bool _shotDone = false, _shotOk = false;
    // Set once a press or tap has been injected; the command ends the frame after.
    bool _injected = false;

    // Every dispatch of the names the script waits for, numbered in order.
    struct Heard {
        uint64_t seq;
        std::string name;
    };
    std::vector<Heard> _heard;
    uint64_t _seq = 0;
    // The first dispatch a waitEvent may take: none before the previous command began, none
    // taken by an earlier waitEvent.
    uint64_t _previousStartSeq = 0, _currentStartSeq = 0, _consumedSeq = 0;
    std::vector<std::pair<std::string, std::shared_ptr<EventHandler<>>>> _listeners;
};
