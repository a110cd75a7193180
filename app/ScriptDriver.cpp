/*
 * Turns script text into checked commands and plays them one after another against the running
 * game. A table of commands drives both halves: parsing uses it to refuse a bad script before a
 * driver exists, and the driver takes the begin and poll handlers from it. Each frame the driver
 * advances its clock, begins or polls the current command, and on an end prints the result and
 * moves on. Handlers pass their outcome through shared members, most of them cleared when a
 * command starts. Event waits read a numbered log that bus listeners fill from the start of the
 * run.
 */
#include "app/ScriptDriver.h"

#include "app/UiTargets.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <istream>
#include <ostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/MrEvent.h"
#include "data/LevelMap.pb.h"
#include "data/MrData.h"
#include "engine/app/Engine.h"
#include "engine/app/Input.h"
#include "engine/app/Screen.h"
#include "engine/text/NumberChars.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "engine/time/Time.h"
#include "engine/time/UtcClock.h"
#include "gameplay/SceneLevel.h"
#include "screens/UiGameRun.h"
#include "ui/BaseUi.h"
#include "ui/MrUi.h"
#include "ui/proxies/UiGameRunProxy.h"

namespace {

// The whole text has to be a number: "12x" stops before its end and is refused, and so are
// infinities and NaN.
bool parseNumber(const std::string& text, double& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = engine::fromChars(text.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

// Reports no failure, so it is meant for arguments that check has already accepted.
double number(const std::string& text) {
    double v = 0;
    parseNumber(text, v);
    return v;
}

bool inRange(double v, double low, double high) { return v >= low && v <= high; }

// The keys a script can press, by the names it gives them.
struct KeyName {
    const char* name;
    int key;
};
constexpr KeyName KEYS[] = {
    {"escape", SDLK_ESCAPE}, {"back", SDLK_AC_BACK}, {"enter", SDLK_RETURN}, {"space", SDLK_SPACE}, {"up", SDLK_UP},
    {"down", SDLK_DOWN},     {"left", SDLK_LEFT},    {"right", SDLK_RIGHT},  {"f11", SDLK_F11},     {"pause", SDLK_PAUSE},
};

// 0 stands for an unknown name, which checkKey relies on.
int keyCode(const std::string& name) {
    for (const KeyName& k : KEYS)
        if (name == k.name) return k.key;
    return 0;
}

// The checks of the arguments. Every number is checked against its range before anything runs:
// the driver turns them into float deadlines and int64 clock ticks, which a huge value would
// overflow.
using Args = std::vector<std::string>;

std::string checkTapAt(const Args& a) {
    constexpr double TAP = ScriptDriver::MAX_TAP_PIXELS;
    double x = 0, y = 0;
    return parseNumber(a[0], x) && parseNumber(a[1], y) && inRange(x, -TAP, TAP) && inRange(y, -TAP, TAP)
               ? std::string()
               : "tap takes pixel coordinates X Y, each from -100000 to 100000";
}

// The limit is written out in this message and in the help row too, so a change of
// MAX_WAIT_SECONDS has to reach all of them.
std::string checkWait(const Args& a) {
    double v = 0;
    return parseNumber(a[0], v) && inRange(v, 0, ScriptDriver::MAX_WAIT_SECONDS) ? std::string()
                                                                                 : "wait takes seconds, from 0 to 3600";
}

// With one argument there is no timeout to check; the size test comes first because a[1] does not
// exist then.
std::string checkWaitEvent(const Args& a) {
    double v = 0;
    return a.size() < 2 || (parseNumber(a[1], v) && inRange(v, 0, ScriptDriver::MAX_WAIT_SECONDS))
               ? std::string()
               : "waitEvent takes a timeout in seconds, from 0 to 3600";
}

std::string checkFocus(const Args& a) {
    return a[0] == "lost" || a[0] == "gained" ? std::string() : "focus takes lost or gained";
}

// The message lists the names of KEYS by hand, so a new key has to be added in both places and in
// the help.
std::string checkKey(const Args& a) {
    return keyCode(a[0]) != 0 ? std::string() : "key takes escape, back, enter, space, up, down, left, right, f11 or pause";
}

// The sign is required: "+60" gives 60, while "60" and a lone "+" are refused. "+-5" parses as -5
// and then fails the range. The size test guards the reads after it.
std::string checkClock(const Args& a) {
    double v = 0;
    return a[0].size() > 1 && a[0][0] == '+' && parseNumber(a[0].substr(1), v) &&
                   inRange(v, 0, ScriptDriver::MAX_CLOCK_SECONDS)
               ? std::string()
               : "clock takes +SECONDS, from 0 to 3155760000 (100 years)";
}

// The column the help of a command starts at.
constexpr size_t HELP_COLUMN = 22;

// A dump's number of seconds or hit points, to the thousandth.
double thousandths(double v) { return std::round(v * 1000.0) / 1000.0; }

// The indent of -1 keeps the text on one line, as a dump's report needs. The replace handler
// matters because the library's default one throws on a string that is not valid UTF-8.
std::string dumpJson(const nlohmann::ordered_json& j) {
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

} // namespace

std::string jsonString(const std::string& s) { return dumpJson(s); }

// The script language: one row per command (and per form of tap), in the order --help lists them.
const std::vector<ScriptDriver::Command>& ScriptDriver::commands() {
    // Built on the first call and constant from then on. find returns pointers to its rows and
    // _running holds one across frames, so the rows must not move.
    static const std::vector<Command> table = {
        {"tap", "", 0, 0, "tap at the aiming crosshair (waits until it sweeps)", nullptr, true,
         &ScriptDriver::beginTapCrosshair, &ScriptDriver::pollTapCrosshair},
        {"tap", "X Y", 2, 2, "tap at pixels X Y of the screen, origin top-left as in a screenshot", checkTapAt, true,
         &ScriptDriver::beginTapAt, nullptr},
        {"press", "PATH", 1, 1,
         "tap a control by its node path, e.g. UiGameStart/btnRun (waits up to\n"
         "15 s until its screen is shown and nothing covers it)",
         nullptr, true, &ScriptDriver::beginPress, &ScriptDriver::pollPress},
        {"wait", "SECONDS", 1, 1, "let game time pass (0 to 3600)", checkWait, false, &ScriptDriver::beginWait,
         &ScriptDriver::pollWait},
        {"waitEvent", "NAME [S]", 1, 2,
         "wait until the event bus dispatches NAME (default 30 s, at most 3600);\n"
         "a dispatch during the previous command counts",
         checkWaitEvent, false, &ScriptDriver::beginWaitEvent, &ScriptDriver::pollWaitEvent},
        {"dump", "", 0, 0,
         "one JSON line: level, type, swings, boxes, hit points, gold, diamonds,\n"
         "keys, grades and the open screens with their states",
         nullptr, false, &ScriptDriver::beginDump, nullptr},
        {"focus", "lost|gained", 1, 1,
         "the game loses or regains focus: it pauses and resumes as when the\n"
         "window does; while paused, wait counts the run's time and tap, press\n"
         "and key fail",
         checkFocus, false, &ScriptDriver::beginFocus, &ScriptDriver::pollFocus},
        {"key", "NAME", 1, 1, "press a key: escape, back, enter, space, up, down, left, right, f11,\npause", checkKey, true,
         &ScriptDriver::beginKey, nullptr},
        {"clock", "+SECONDS", 1, 1,
         "move the clock forward (offline time; 0 to 3155760000, 100 years; the\n"
         "clock stops at the end of year 9999)",
         checkClock, false, &ScriptDriver::beginClock, nullptr},
        {"screenshot", "FILE", 1, 1, "write the next frame as PNG (skipped headless)", nullptr, false,
         &ScriptDriver::beginScreenshot, &ScriptDriver::pollScreenshot},
    };
    return table;
}

const ScriptDriver::Command* ScriptDriver::find(const ScriptCommand& c) {
    // The first fitting row wins, so rows that share a name must not overlap in their argument
    // counts. "tap" with no argument finds the crosshair row, with two the pixel row, and with one
    // neither.
    for (const Command& command : commands())
        if (c.name == command.name && c.args.size() >= command.minArgs && c.args.size() <= command.maxArgs) return &command;
    return nullptr;
}

std::string ScriptDriver::check(const ScriptCommand& c) {
    // The argument checks read a[0] and a[1] without testing that they are there; they may because
    // find has matched the count first.
    if (const Command* command = find(c)) return command->checkArgs ? command->checkArgs(c.args) : std::string();
    // Reached when no row fits, so a name found here can only have the wrong number of arguments,
    // as in "tap 5".
    for (const Command& command : commands())
        if (c.name == command.name) return "wrong number of arguments for " + c.name;
    return "unknown command \"" + c.name + "\"";
}

std::string ScriptDriver::commandHelp() {
    std::string text;
    for (const Command& command : commands()) {
        std::string left = "  " + std::string(command.name);
        if (*command.args) left += " " + std::string(command.args);
        // Pads to the help column but leaves at least two spaces: a left part of 19 characters
        // grows to 22, one of 21 would grow to 23 and push its first help line out by one.
        left.resize(std::max(left.size() + 2, HELP_COLUMN), ' ');
        const std::string_view help = command.help;
        for (size_t start = 0; start <= help.size();) {
            // After the last '\n' find gives npos, which min turns into the end of the text; start
            // then lands one past the size and the loop ends.
            const size_t end = std::min(help.find('\n', start), help.size());
            text += (start == 0 ? left : std::string(HELP_COLUMN, ' ')) + std::string(help.substr(start, end - start)) +
                    "\n";
            start = end + 1;
        }
    }
    return text;
}

ScriptParse parseScript(std::istream& in) {
    ScriptParse result;
    std::string text;
    // Blank and comment lines are counted too, so that the number in a report matches the line in
    // an editor.
    for (int line = 1; std::getline(in, text); ++line) {
        // getline leaves the '\r' of a Windows line ending in the text.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        // A '#' cuts the line wherever it stands, even inside a word, and there is no quoting: an
        // argument such as a file name can hold neither '#' nor a space.
        const size_t hash = text.find('#');
        std::istringstream words(hash == std::string::npos ? text : text.substr(0, hash));
        ScriptCommand c;
        if (!(words >> c.name)) continue;
        c.line = line;
        for (std::string w; words >> w;) c.args.push_back(w);
        // Put together again from the words, so "wait   5 # pause" is reported as "wait 5".
        c.text = c.name;
        for (const std::string& a : c.args) c.text += " " + a;
        // Stops at the first problem. The commands read before it stay in the result, so the
        // caller has to look at error before using them.
        if (std::string problem = ScriptDriver::check(c); !problem.empty()) {
            result.error = "line " + std::to_string(line) + ": " + problem;
            return result;
        }
        result.commands.push_back(std::move(c));
    }
    return result;
}

ScriptDriver* ScriptDriver::start(std::vector<ScriptCommand> commands, std::ostream& out) {
    engine::Node* node = engine::World::current()->createNode("ScriptDriver");
    node->dontDestroyOnLoad();
    ScriptDriver* driver = node->addComponent<ScriptDriver>();
    // Without this a "focus lost" would stop the driver along with the game, and the script could
    // never reach its "focus gained".
    engine::Engine::current()->updateWhilePaused(driver);
    driver->_commands = std::move(commands);
    // Only the address is kept, so the stream has to outlive the driver.
    driver->_out = &out;
    // Listen before anything runs, so that no dispatch a waitEvent names can slip by.
    for (const ScriptCommand& c : driver->_commands)
        if (c.name == "waitEvent") driver->listenFor(c.args[0]);
    return driver;
}

// The handlers capture this, so they have to leave the bus before the driver is gone.
void ScriptDriver::onDestroy() {
    if (MrEvent* bus = MrEvent::PeekInstance())
        for (auto& [name, handler] : _listeners) bus->off(name, *handler);
}

// One listener for each name, however many waitEvents use it; a second one would log the same
// dispatch twice under two numbers, and the copy could satisfy a later wait.
void ScriptDriver::listenFor(const std::string& name) {
    for (const auto& l : _listeners)
        if (l.first == name) return;
    auto handler = std::make_shared<EventHandler<>>(this, static_cast<int>(_listeners.size()), [this, name] {
        // Numbers start at 1, so the marks, which start at 0, lie before the first dispatch.
        _heard.push_back({++_seq, name});
    });
    MrEvent::GetInstance()->on(name, *handler);
    _listeners.emplace_back(name, std::move(handler));
}

void ScriptDriver::update() {
    // Starts at game time, so that while the game runs the two agree to the last bit.
    _now = _now < 0 ? engine::Time::time() : _now + engine::Time::runDeltaTime();
    // Several commands may finish in one frame (dump, clock), but one that waits, taps or turns the focus
    // gives the game its frames.
    while (_next < _commands.size()) {
        const ScriptCommand& c = _commands[_next];
        // A null _running means that the command has not begun yet. finish sets it back to null,
        // so the next turn of the loop begins the following command, possibly in the same frame.
        const Step step = _running ? pollCommand(c) : startCommand(c);
        if (step == Step::Running) return;
        finish(c, step);
        // finish has already moved _next to the end, so nothing more is started if further frames
        // come before the engine quits.
        if (step == Step::Failed) return;
    }
}

ScriptDriver::Step ScriptDriver::startCommand(const ScriptCommand& c) {
    _running = find(c);
    _began = _now;
    // Shifts the marks by one command, which lets a waitEvent see what happened during the command
    // before it. Say 4 dispatches are logged when a press begins and number 5 comes during it:
    // when the waitEvent begins, the marks become 4 and 5, and pollWaitEvent takes numbers above
    // 4, so 5 counts and 1 to 4 do not.
    _previousStartSeq = _currentStartSeq;
    _currentStartSeq = _seq;
    _failure.clear();
    _detail.clear();
    _reportLine.clear();
    _injected = false;
    // parseScript let only commands of the table through.
    if (!_running) return _failure = "unknown command", Step::Failed;
    // Nothing of the game runs while it is in the background: a tap would wait for its return.
    if (_running->needsRunningGame && engine::Engine::current()->paused())
        return _failure = "the game is paused (focus lost)", Step::Failed;
    // begin may already return Done or Failed, and then poll is not called for this command.
    return (this->*_running->begin)(c);
}

ScriptDriver::Step ScriptDriver::pollCommand(const ScriptCommand& c) {
    // Tested before poll is called, because pollPress and pollTapCrosshair would otherwise inject
    // a second tap.
    if (_injected || !_running->poll) return Step::Done; // the tap or key landed in this frame
    return (this->*_running->poll)(c);
}

void ScriptDriver::finish(const ScriptCommand& c, Step step) {
    // update goes by this to begin the next command instead of polling the finished one.
    _running = nullptr;
    ++_next;
    // A report line takes the place of the "ok" line, so a dump prints bare JSON that a reader can
    // parse as it is.
    if (step == Step::Done && !_reportLine.empty())
        *_out << _reportLine << "\n";
    else if (step == Step::Done)
        *_out << "ok " << c.text << (_detail.empty() ? "" : " (" + _detail + ")") << "\n";
    else
        *_out << "fail line " << c.line << ": " << c.text << ": " << _failure << "\n";
    // Flushed per command, so that a program reading the output sees each result as it happens,
    // and the lines remain if the process dies later.
    _out->flush();
    engine::Engine* e = engine::Engine::current();
    if (step == Step::Failed) {
        e->quit(1);
        // Drops the rest of the script. The test for the end of the script is an else branch, so a
        // failure in the last command keeps exit status 1.
        _next = _commands.size();
    } else if (_next == _commands.size()) {
        e->quit(0);
    }
}

// --- the handlers ---------------------------------------------------------------------------

ScriptDriver::Step ScriptDriver::beginTapCrosshair(const ScriptCommand& c) {
    _deadline = _now + TARGET_TIMEOUT;
    // Polled at once, so a crosshair that is already sweeping is tapped in this same frame.
    return pollTapCrosshair(c);
}

// Input counts y from the bottom, so the script's Y is flipped: on a screen 1920 pixels high, Y
// 100 becomes 1820.
ScriptDriver::Step ScriptDriver::beginTapAt(const ScriptCommand& c) {
    engine::Input* input = engine::Input::current();
    // The comma operator stores the failure text first and then yields Failed as the result.
    if (!input) return _failure = "no input", Step::Failed;
    // Scripts are written against screenshots: top-left origin, y down.
    input->injectTap(static_cast<float>(number(c.args[0])),
                     static_cast<float>(engine::Screen::height() - number(c.args[1])));
    // The command stays Running for this frame, and pollCommand ends it in the next one, when the
    // game has had the tap.
    _injected = true;
    return Step::Running;
}

ScriptDriver::Step ScriptDriver::beginPress(const ScriptCommand& c) {
    _deadline = _now + TARGET_TIMEOUT;
    return pollPress(c);
}

// Returns Running even for "wait 0", so a wait gives the game at least one frame.
ScriptDriver::Step ScriptDriver::beginWait(const ScriptCommand& c) {
    _deadline = _now + static_cast<float>(number(c.args[0]));
    return Step::Running;
}

ScriptDriver::Step ScriptDriver::beginWaitEvent(const ScriptCommand& c) {
    _deadline = _now + (c.args.size() > 1 ? static_cast<float>(number(c.args[1])) : DEFAULT_EVENT_TIMEOUT);
    // Polled at once, since the event may already be in the log from the command before.
    return pollWaitEvent(c);
}

ScriptDriver::Step ScriptDriver::beginDump(const ScriptCommand&) {
    _reportLine = stateJson();
    return Step::Done;
}

ScriptDriver::Step ScriptDriver::beginFocus(const ScriptCommand& c) {
    // As a window's focus change: the frame this runs in goes on as it began, and the next one is
    // the first paused (or running) one. The command ends there, so that what follows (a
    // screenshot) happens in that frame and not in the last one of before.
    engine::Engine::current()->setFocusNextFrame(c.args[0] == "gained");
    _focusFrame = engine::Time::frameCount();
    return Step::Running;
}

ScriptDriver::Step ScriptDriver::pollFocus(const ScriptCommand&) {
    return engine::Time::frameCount() > _focusFrame ? Step::Done : Step::Running;
}

ScriptDriver::Step ScriptDriver::beginClock(const ScriptCommand& c) {
    // Skips the '+' that checkClock has made sure of.
    engine::UtcClock::advance(number(c.args[0].substr(1)));
    return Step::Done;
}

ScriptDriver::Step ScriptDriver::beginKey(const ScriptCommand& c) {
    engine::Input* input = engine::Input::current();
    if (!input) return _failure = "no input", Step::Failed;
    // Down and up land in the same frame: one press, as a quick tap of the key.
    input->injectKey(keyCode(c.args[0]), true);
    input->injectKey(keyCode(c.args[0]), false);
    _injected = true;
    return Step::Running;
}

ScriptDriver::Step ScriptDriver::beginScreenshot(const ScriptCommand& c) {
    engine::Renderer* renderer = engine::Renderer::current();
    // Drawing nothing is no failure here, so one script can run both headless and in a window.
    if (engine::Engine::current()->headless() || !renderer) {
        *_out << "skip " << c.text << " (headless: nothing is drawn)\n";
        return Step::Done;
    }
    // Cleared before the request, so that even an answer given during the call would not be
    // overwritten.
    _shotDone = _shotOk = false;
    // The callback reaches the driver through this and only sets flags; pollScreenshot turns them
    // into the command's result in a later frame, so the driver has to be alive when it runs.
    renderer->saveScreenshot(c.args[0], [this](bool ok) {
        _shotDone = true;
        _shotOk = ok;
    });
    return Step::Running;
}

ScriptDriver::Step ScriptDriver::pollWait(const ScriptCommand&) { return _now >= _deadline ? Step::Done : Step::Running; }

// There is no deadline here: the command lasts until the callback has reported.
ScriptDriver::Step ScriptDriver::pollScreenshot(const ScriptCommand&) {
    if (!_shotDone) return Step::Running;
    if (!_shotOk) _failure = "the screenshot could not be written";
    return _shotOk ? Step::Done : Step::Failed;
}

ScriptDriver::Step ScriptDriver::pollWaitEvent(const ScriptCommand& c) {
    const std::string& name = c.args[0];
    // _consumedSeq stops two waitEvents in a row from sharing one dispatch. If the first begins at
    // 4 and takes number 5, the second has _previousStartSeq 4 as well and would find 5 again; the
    // larger mark, 5, makes it wait for a newer one. The mark covers all names: once 5 is taken,
    // an earlier number no longer counts under another name either.
    const uint64_t from = std::max(_previousStartSeq, _consumedSeq);
    // The log is in order of dispatch, so the oldest match is taken and newer ones stay for later
    // waits.
    for (const Heard& h : _heard)
        if (h.seq > from && h.name == name) {
            _consumedSeq = h.seq;
            return Step::Done;
        }
    // Tested after the log, so an event that arrives in the very frame of the deadline still
    // counts.
    if (_now >= _deadline) {
        char text[96];
        // Shows the time that really passed since the command began, which can be up to a frame
        // more than the timeout asked for.
        std::snprintf(text, sizeof text, "timed out after %.1f s", _now - _began);
        _failure = text;
        return Step::Failed;
    }
    return Step::Running;
}

ScriptDriver::Step ScriptDriver::pollTapCrosshair(const ScriptCommand&) {
    MrUi* ui = MrUi::PeekInstance();
    UiGameRun* run = ui_targets::shownView<UiGameRunProxy, UiGameRun>();
    const bool sweeping = run && run->status() != AnchorStatus::Default && ui->maskCounnter() == 0;
    // The aiming display has to be shown, its status has to have left Default and the mask count
    // has to be 0. Until all three hold, the command tries again each frame up to the deadline.
    if (!sweeping) {
        if (_now < _deadline) return Step::Running;
        _failure = run ? "the crosshair is not sweeping" : "the aiming display is not shown";
        return Step::Failed;
    }
    engine::Node* target = run->anchorTarget.get();
    // Fails at once instead of waiting, unlike the conditions above.
    if (!target) return _failure = "the aiming display has no crosshair", Step::Failed;
    // Without a UI camera the node's position is taken as screen pixels directly.
    glm::vec3 screen = ui->uiCamera ? ui->uiCamera->worldToScreenPoint(target->position()) : target->position();
    // The crosshair overshoots the edges at the turns of its sweep; any tap on the play area
    // stops it, so keep the tap on the screen.
    screen.x = std::clamp(screen.x, 1.0f, engine::Screen::width() - 1.0f);
    screen.y = std::clamp(screen.y, 1.0f, engine::Screen::height() - 1.0f);
    engine::Input::current()->injectTap(screen.x, screen.y);
    // Reported with y from the top again, so the numbers can be reused in a "tap X Y": on a screen
    // 1920 high, an injected y of 1320 is shown as 600.
    char at[64];
    std::snprintf(at, sizeof at, "at %.0f %.0f", screen.x, engine::Screen::height() - screen.y);
    _detail = at;
    _injected = true;
    return Step::Running;
}

ScriptDriver::Step ScriptDriver::pollPress(const ScriptCommand& c) {
    const std::string& path = c.args[0];
    // Only the first slash splits the path: "UiGameStart/btnRun" looks for btnRun under the root
    // of UiGameStart, and further slashes go on to find. Without a slash the whole path names the
    // screen and its root is the control.
    const size_t slash = path.find('/');
    engine::Node* root = ui_targets::screenRoot(path.substr(0, slash));
    engine::Node* control = root && slash != std::string::npos ? root->find(path.substr(slash + 1)) : root;
    // Worked out anew each frame, since the screen may still open or a cover go away. An empty
    // reason means that the control can be tapped now.
    std::string why = !root      ? "no open screen " + path.substr(0, slash)
                      : !control ? std::string("no node at that path")
                                 : ui_targets::whyNotTappable(control);
    if (why.empty()) {
        ui_targets::tap(*control);
        _injected = true;
        return Step::Running;
    }
    if (_now < _deadline) return Step::Running;
    // The reason from this last try, so the report tells what stood in the way when time ran out.
    _failure = why;
    return Step::Failed;
}

// Keys come out in the order they are set here, because ordered_json keeps it. Those of the game
// data and of the level are left out while their source is absent, so a reader of the line has to
// expect them missing.
std::string ScriptDriver::stateJson() {
    nlohmann::ordered_json j;
    j["frame"] = engine::Time::frameCount();
    j["time"] = thousandths(engine::Time::time());
    if (MrData* data = MrData::PeekInstance(); data && data->isDataLoaded) {
        // May be null although the data is loaded; level and type are then 0 and the model is
        // empty.
        const ProtoLevel* info = data->levelInfo();
        j["levelIndex"] = data->currLevelIndex();
        j["level"] = info ? info->level() : 0;
        j["type"] = info ? info->type() : 0;
        j["model"] = info ? info->modelname() : "";
        j["gold"] = data->currGold();
        j["diamonds"] = data->currDiamond();
        j["keys"] = data->currKey();
        j["revives"] = data->currLevelCount;
        j["grades"] = {{"power", data->currHammerPowerGrade()},
                       {"size", data->currHammerSizeGrade()},
                       {"gold", data->currHammerGoldGrade()}};
    }
    if (SceneLevel* level = SceneLevel::PeekInstance()) {
        j["swingsLeft"] = level->currHammerCount;
        j["boxesStanding"] = level->currBoxCount();
        j["boxesTotal"] = level->totalBoxCount();
        // Hit points of one box times the boxes standing: 2.5 each with 40 standing gives 100.
        j["hitPoints"] = thousandths(level->buildingUnitHp() * level->currBoxCount());
    }
    // Made as an array from the start, so that with no screen open the dump shows [] and not null.
    // Handles whose proxy is gone give null below and are passed over.
    nlohmann::ordered_json screens = nlohmann::ordered_json::array();
    if (MrUi* ui = MrUi::PeekInstance())
        for (const auto& [type, list] : ui->cachedUiProxyMap)
            for (const auto& h : list)
                if (BaseUiProxy* p = h.get())
                    screens.push_back({{"name", p->node()->name()},
                                       {"layer", ui_targets::layerName(p->uiLayer)},
                                       {"state", ui_targets::stateName(p->uiState())}});
    j["screens"] = std::move(screens);
    return dumpJson(j);
}
