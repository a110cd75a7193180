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

#include "core/MrEvent.h"
#include "data/MrData.h"
#include "engine/app/Engine.h"
#include "engine/app/Input.h"
#include "engine/app/Screen.h"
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

bool parseNumber(const std::string& text, double& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

// What each command takes: the least and the most arguments.
struct Shape {
    const char* name;
    size_t minArgs, maxArgs;
};
constexpr Shape SHAPES[] = {
    {"tap", 0, 2},   {"press", 1, 1}, {"wait", 1, 1},  {"waitEvent", 1, 2},      {"dump", 0, 0},
    {"focus", 1, 1}, {"clock", 1, 1}, {"screenshot", 1, 1}, {"key", 1, 1},
};

// The keys a script can press, by the names it gives them.
struct KeyName {
    const char* name;
    int key;
};
constexpr KeyName KEYS[] = {
    {"escape", SDLK_ESCAPE}, {"back", SDLK_AC_BACK}, {"enter", SDLK_RETURN}, {"space", SDLK_SPACE},
    {"up", SDLK_UP},         {"down", SDLK_DOWN},    {"left", SDLK_LEFT},    {"right", SDLK_RIGHT},
    {"f11", SDLK_F11},       {"pause", SDLK_PAUSE},
};

int keyCode(const std::string& name) {
    for (const KeyName& k : KEYS)
        if (name == k.name) return k.key;
    return 0;
}

bool inRange(double v, double low, double high) { return v >= low && v <= high; }

std::string checkArgs(const ScriptCommand& c) {
    const Shape* shape = nullptr;
    for (const Shape& s : SHAPES)
        if (c.name == s.name) shape = &s;
    if (!shape) return "unknown command \"" + c.name + "\"";
    if (c.args.size() < shape->minArgs || c.args.size() > shape->maxArgs || (c.name == "tap" && c.args.size() == 1))
        return "wrong number of arguments for " + c.name;
    // Every number is checked against its range here, before anything runs: the driver turns them
    // into float deadlines and int64 clock ticks, which a huge value would overflow.
    constexpr double TAP = ScriptDriver::MAX_TAP_PIXELS, WAIT = ScriptDriver::MAX_WAIT_SECONDS,
                     CLOCK = ScriptDriver::MAX_CLOCK_SECONDS;
    double x = 0, y = 0, v = 0;
    if (c.name == "tap" && c.args.size() == 2 &&
        !(parseNumber(c.args[0], x) && parseNumber(c.args[1], y) && inRange(x, -TAP, TAP) && inRange(y, -TAP, TAP)))
        return "tap takes pixel coordinates X Y, each from -100000 to 100000";
    if (c.name == "wait" && !(parseNumber(c.args[0], v) && inRange(v, 0, WAIT)))
        return "wait takes seconds, from 0 to 3600";
    if (c.name == "waitEvent" && c.args.size() == 2 && !(parseNumber(c.args[1], v) && inRange(v, 0, WAIT)))
        return "waitEvent takes a timeout in seconds, from 0 to 3600";
    if (c.name == "focus" && c.args[0] != "lost" && c.args[0] != "gained") return "focus takes lost or gained";
    if (c.name == "key" && keyCode(c.args[0]) == 0)
        return "key takes escape, back, enter, space, up, down, left, right, f11 or pause";
    if (c.name == "clock" && !(c.args[0].size() > 1 && c.args[0][0] == '+' && parseNumber(c.args[0].substr(1), v) &&
                               inRange(v, 0, CLOCK)))
        return "clock takes +SECONDS, from 0 to 3155760000 (100 years)";
    return {};
}

double number(const std::string& text) {
    double v = 0;
    parseNumber(text, v);
    return v;
}

} // namespace

std::string jsonString(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) >= 0x20) out += c;
    }
    return out + "\"";
}

ScriptParse parseScript(std::istream& in) {
    ScriptParse result;
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        if (!text.empty() && text.back() == '\r') text.pop_back();
        const size_t hash = text.find('#');
        std::istringstream words(hash == std::string::npos ? text : text.substr(0, hash));
        ScriptCommand c;
        if (!(words >> c.name)) continue;
        c.line = line;
        for (std::string w; words >> w;) c.args.push_back(w);
        c.text = c.name;
        for (const std::string& a : c.args) c.text += " " + a;
        if (std::string problem = checkArgs(c); !problem.empty()) {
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
    engine::Engine::current()->updateWhilePaused(driver);
    driver->_commands = std::move(commands);
    driver->_out = &out;
    // Listen before anything runs, so that no dispatch a waitEvent names can slip by.
    for (const ScriptCommand& c : driver->_commands)
        if (c.name == "waitEvent") driver->listenFor(c.args[0]);
    return driver;
}

void ScriptDriver::onDestroy() {
    if (MrEvent* bus = MrEvent::PeekInstance())
        for (auto& [name, handler] : _listeners) bus->off(name, *handler);
}

void ScriptDriver::listenFor(const std::string& name) {
    for (const auto& l : _listeners)
        if (l.first == name) return;
    auto handler = std::make_shared<EventHandler<>>(this, static_cast<int>(_listeners.size()),
                                                    [this, name] { _heard.push_back({++_seq, name}); });
    MrEvent::GetInstance()->on(name, *handler);
    _listeners.emplace_back(name, std::move(handler));
}

void ScriptDriver::update() {
    // Starts at game time, so that while the game runs the two agree to the last bit.
    _now = _now < 0 ? engine::Time::time() : _now + engine::Time::runDeltaTime();
    // Several commands may finish in one frame (dump, clock, focus), but one that waits or taps
    // gives the game its frames.
    while (_next < _commands.size()) {
        const ScriptCommand& c = _commands[_next];
        Step step;
        if (!_running) {
            _running = true;
            _began = _now;
            _previousStartSeq = _currentStartSeq;
            _currentStartSeq = _seq;
            _failure.clear();
            _detail.clear();
            _injected = false;
            step = startCommand(c);
        } else {
            step = pollCommand(c);
        }
        if (step == Step::Running) return;
        finish(c, step, _detail);
        if (step == Step::Failed) return;
    }
}

void ScriptDriver::finish(const ScriptCommand& c, Step step, const std::string& detail) {
    _running = false;
    ++_next;
    if (c.name == "dump" && step == Step::Done) {
        *_out << stateJson() << "\n";
    } else if (step == Step::Done) {
        *_out << "ok " << c.text << (detail.empty() ? "" : " (" + detail + ")") << "\n";
    } else {
        *_out << "fail line " << c.line << ": " << c.text << ": " << _failure << "\n";
    }
    _out->flush();
    engine::Engine* e = engine::Engine::current();
    if (step == Step::Failed) {
        e->quit(1);
        _next = _commands.size();
    } else if (_next == _commands.size()) {
        e->quit(0);
    }
}

ScriptDriver::Step ScriptDriver::startCommand(const ScriptCommand& c) {
    const float now = _now;
    engine::Input* input = engine::Input::current();
    // Nothing of the game runs while it is in the background: a tap would wait for its return.
    if ((c.name == "tap" || c.name == "press" || c.name == "key") && engine::Engine::current()->paused())
        return _failure = "the game is paused (focus lost)", Step::Failed;
    if (c.name == "tap" && c.args.size() == 2) {
        if (!input) return _failure = "no input", Step::Failed;
        // Scripts are written against screenshots: top-left origin, y down.
        input->injectTap(static_cast<float>(number(c.args[0])),
                         static_cast<float>(engine::Screen::height() - number(c.args[1])));
        _injected = true;
        return Step::Running;
    }
    if (c.name == "key") {
        if (!input) return _failure = "no input", Step::Failed;
        // Down and up land in the same frame: one press, as a quick tap of the key.
        input->injectKey(keyCode(c.args[0]), true);
        input->injectKey(keyCode(c.args[0]), false);
        _injected = true;
        return Step::Running;
    }
    if (c.name == "tap" || c.name == "press") {
        _deadline = now + TARGET_TIMEOUT;
        return pollCommand(c);
    }
    if (c.name == "wait") {
        _deadline = now + static_cast<float>(number(c.args[0]));
        return Step::Running;
    }
    if (c.name == "waitEvent") {
        _deadline = now + (c.args.size() > 1 ? static_cast<float>(number(c.args[1])) : DEFAULT_EVENT_TIMEOUT);
        return pollWaitEvent(c.args[0]);
    }
    if (c.name == "dump") return Step::Done;
    if (c.name == "focus") {
        engine::Engine::current()->setFocus(c.args[0] == "gained");
        return Step::Done;
    }
    if (c.name == "clock") {
        engine::UtcClock::advance(number(c.args[0].substr(1)));
        return Step::Done;
    }
    if (c.name == "screenshot") {
        engine::Renderer* renderer = engine::Renderer::current();
        if (engine::Engine::current()->headless() || !renderer) {
            *_out << "skip " << c.text << " (headless: nothing is drawn)\n";
            return Step::Done;
        }
        _shotDone = _shotOk = false;
        renderer->saveScreenshot(c.args[0], [this](bool ok) {
            _shotDone = true;
            _shotOk = ok;
        });
        return Step::Running;
    }
    return _failure = "unknown command", Step::Failed;
}

ScriptDriver::Step ScriptDriver::pollCommand(const ScriptCommand& c) {
    const float now = _now;
    if (_injected) return Step::Done; // the tap landed in this frame
    if (c.name == "tap") return pollTapCrosshair();
    if (c.name == "press") return pollPress(c.args[0]);
    if (c.name == "wait") return now >= _deadline ? Step::Done : Step::Running;
    if (c.name == "waitEvent") return pollWaitEvent(c.args[0]);
    if (c.name == "screenshot") {
        if (!_shotDone) return Step::Running;
        if (!_shotOk) _failure = "the screenshot could not be written";
        return _shotOk ? Step::Done : Step::Failed;
    }
    return Step::Done;
}

ScriptDriver::Step ScriptDriver::pollWaitEvent(const std::string& name) {
    const uint64_t from = std::max(_previousStartSeq, _consumedSeq);
    for (const Heard& h : _heard)
        if (h.seq > from && h.name == name) {
            _consumedSeq = h.seq;
            return Step::Done;
        }
    if (_now >= _deadline) {
        char text[96];
        std::snprintf(text, sizeof text, "timed out after %.1f s", _now - _began);
        _failure = text;
        return Step::Failed;
    }
    return Step::Running;
}

ScriptDriver::Step ScriptDriver::pollTapCrosshair() {
    MrUi* ui = MrUi::PeekInstance();
    UiGameRun* run = ui_targets::shownView<UiGameRunProxy, UiGameRun>();
    const bool sweeping = run && run->status() != AnchorStatus::Default && ui->maskCounnter() == 0;
    if (!sweeping) {
        if (_now < _deadline) return Step::Running;
        _failure = run ? "the crosshair is not sweeping" : "the aiming display is not shown";
        return Step::Failed;
    }
    engine::Node* target = run->anchorTarget.get();
    if (!target) return _failure = "the aiming display has no crosshair", Step::Failed;
    glm::vec3 screen = ui->uiCamera ? ui->uiCamera->worldToScreenPoint(target->position()) : target->position();
    // The crosshair overshoots the edges at the turns of its sweep; any tap on the play area
    // stops it, so keep the tap on the screen.
    screen.x = std::clamp(screen.x, 1.0f, engine::Screen::width() - 1.0f);
    screen.y = std::clamp(screen.y, 1.0f, engine::Screen::height() - 1.0f);
    engine::Input::current()->injectTap(screen.x, screen.y);
    char at[64];
    std::snprintf(at, sizeof at, "at %.0f %.0f", screen.x, engine::Screen::height() - screen.y);
    _detail = at;
    _injected = true;
    return Step::Running;
}

ScriptDriver::Step ScriptDriver::pollPress(const std::string& path) {
    const size_t slash = path.find('/');
    engine::Node* root = ui_targets::screenRoot(path.substr(0, slash));
    engine::Node* control = root && slash != std::string::npos ? root->find(path.substr(slash + 1)) : root;
    std::string why = !root      ? "no open screen " + path.substr(0, slash)
                      : !control ? std::string("no node at that path")
                                 : ui_targets::whyNotTappable(control);
    if (why.empty()) {
        ui_targets::tap(*control);
        _injected = true;
        return Step::Running;
    }
    if (_now < _deadline) return Step::Running;
    _failure = why;
    return Step::Failed;
}

std::string ScriptDriver::stateJson() {
    std::ostringstream j;
    j << "{\"frame\":" << engine::Time::frameCount();
    char t[32];
    std::snprintf(t, sizeof t, "%.3f", engine::Time::time());
    j << ",\"time\":" << t;
    if (MrData* data = MrData::PeekInstance(); data && data->isDataLoaded) {
        const ProtoLevel* info = data->levelInfo();
        j << ",\"levelIndex\":" << data->currLevelIndex() << ",\"level\":" << (info ? info->level() : 0)
          << ",\"type\":" << (info ? info->type() : 0) << ",\"model\":" << jsonString(info ? info->modelname() : "")
          << ",\"gold\":" << data->currGold() << ",\"diamonds\":" << data->currDiamond()
          << ",\"keys\":" << data->currKey() << ",\"revives\":" << data->currLevelCount
          << ",\"grades\":{\"power\":" << data->currHammerPowerGrade() << ",\"size\":" << data->currHammerSizeGrade()
          << ",\"gold\":" << data->currHammerGoldGrade() << "}";
    }
    if (SceneLevel* level = SceneLevel::PeekInstance()) {
        char hp[48];
        std::snprintf(hp, sizeof hp, "%.3f", level->buildingUnitHp() * level->currBoxCount());
        j << ",\"swingsLeft\":" << level->currHammerCount << ",\"boxesStanding\":" << level->currBoxCount()
          << ",\"boxesTotal\":" << level->totalBoxCount() << ",\"hitPoints\":" << hp;
    }
    j << ",\"screens\":[";
    bool first = true;
    if (MrUi* ui = MrUi::PeekInstance())
        for (const auto& [type, list] : ui->cachedUiProxyMap)
            for (const auto& h : list)
                if (BaseUiProxy* p = h.get()) {
                    j << (first ? "" : ",") << "{\"name\":" << jsonString(p->node()->name())
                      << ",\"layer\":\"" << ui_targets::layerName(p->uiLayer) << "\",\"state\":\"" << ui_targets::stateName(p->uiState())
                      << "\"}";
                    first = false;
                }
    j << "]}";
    return j.str();
}
