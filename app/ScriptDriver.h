// ScriptDriver: plays the real game from a script of commands (--script FILE), headless or in the
// window, through the same input a player gives: taps land on the screen, presses hit the
// control under a node path the way a finger would (a covered control does not take them). One
// line is printed per command ("ok …", "fail …", or the JSON line of a dump); the first failing
// command ends the run with exit status 1, a script that cannot be read with status 2, and the
// end of the script with status 0.
//
// The commands, one per line ('#' starts a comment), are the table in ScriptDriver.cpp: each
// with its arguments, its checks, its handlers and its help line (--help lists them).
//
// The driver runs in paused frames too (Engine::updateWhilePaused). Its waits and timeouts count
// on its own clock: game time while the game runs, the run's time while it is paused.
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

// s as a JSON string literal, quotes included, for the report lines and the event trace: control
// characters are escaped (\n, \u0001), bytes that are not UTF-8 become U+FFFD.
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

    // What is wrong with a command's name or arguments, or "" (parseScript asks before anything runs).
    static std::string check(const ScriptCommand& c);
    // The commands for --help: one line each, "  NAME ARGS" and then its help from column 22.
    static std::string commandHelp();

    void onDestroy() override;
    void update() override;

    // The state a dump prints, as one JSON object.
    static std::string stateJson();

private:
    enum class Step { Running, Done, Failed };
    using Handler = Step (ScriptDriver::*)(const ScriptCommand&);

    // One row of the command table. A name may have a row per number of arguments (tap).
    struct Command {
        const char* name;
        // As the help writes them: "X Y", "NAME [S]".
        const char* args;
        size_t minArgs, maxArgs;
        // Lines of the help, '\n' between them.
        const char* help;
        // What is wrong with the arguments (their number fits), or "".
        std::string (*checkArgs)(const std::vector<std::string>& args);
        // It gives input to the game, which nothing takes while the game is paused.
        bool needsRunningGame;
        // Starts the command; while it returns Running, poll runs once a frame (nullptr: it
        // ends the frame after, as a tap or key injected for that frame does).
        Handler begin;
        Handler poll;
    };
    static const std::vector<Command>& commands();
    // The row for this name and number of arguments, or nullptr.
    static const Command* find(const ScriptCommand& c);

    Step startCommand(const ScriptCommand& c);
    Step pollCommand(const ScriptCommand& c);
    void finish(const ScriptCommand& c, Step step);

    // The handlers of the table.
    Step beginTapCrosshair(const ScriptCommand& c);
    Step beginTapAt(const ScriptCommand& c);
    Step beginPress(const ScriptCommand& c);
    Step beginWait(const ScriptCommand& c);
    Step beginWaitEvent(const ScriptCommand& c);
    Step beginDump(const ScriptCommand& c);
    Step beginFocus(const ScriptCommand& c);
    Step beginClock(const ScriptCommand& c);
    Step beginKey(const ScriptCommand& c);
    Step beginScreenshot(const ScriptCommand& c);
    Step pollTapCrosshair(const ScriptCommand& c);
    Step pollPress(const ScriptCommand& c);
    Step pollWait(const ScriptCommand& c);
    Step pollFocus(const ScriptCommand& c);
    Step pollWaitEvent(const ScriptCommand& c);
    Step pollScreenshot(const ScriptCommand& c);

    void listenFor(const std::string& name);

    std::vector<ScriptCommand> _commands;
    std::ostream* _out = nullptr;
    size_t _next = 0;
    // The table's row of the running command; nullptr between commands.
    const Command* _running = nullptr;
    // The driver's clock (see above), read once per frame in update(); negative before.
    float _now = -1;
    // When the running command began, and the deadline of its wait, on that clock.
    float _began = 0;
    float _deadline = 0;
    // The frame a focus command asked in; it ends in a later one.
    int64_t _focusFrame = 0;
    std::string _failure;
    // Said after "ok", such as where a tap landed.
    std::string _detail;
    // The line a command reports in place of "ok …" (a dump's JSON); empty for "ok".
    std::string _reportLine;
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
