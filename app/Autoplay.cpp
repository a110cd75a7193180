#include "app/Autoplay.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <ostream>
#include <random>
#include <vector>

#include "app/ScriptDriver.h"
#include "app/UiTargets.h"
#include "core/GameEvent.h"
#include "core/MrEvent.h"
#include "data/MrData.h"
#include "engine/app/Engine.h"
#include "engine/app/Input.h"
#include "engine/app/Screen.h"
#include "engine/render/Camera.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "gameplay/BuildingBox.h"
#include "gameplay/HammerHead.h"
#include "gameplay/SceneLevel.h"
#include "screens/HammerUpgradeItem.h"
#include "screens/RandomSlotCell.h"
#include "screens/UiGameRun.h"
#include "screens/UiGameStart.h"
#include "screens/UiResultKey.h"
#include "ui/proxies/UiGameRunProxy.h"
#include "ui/proxies/UiGameStartProxy.h"
#include "ui/proxies/UiIndexProxy.h"
#include "ui/proxies/UiOfflineProxy.h"
#include "ui/proxies/UiResultDiamondProxy.h"
#include "ui/proxies/UiResultFailProxy.h"
#include "ui/proxies/UiResultKeyProxy.h"
#include "ui/proxies/UiResultSkinProxy.h"
#include "ui/proxies/UiResultSuccProxy.h"

namespace {

double realSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

const char* levelTypeName(int32_t type) {
    switch (type) {
    case 1: return "default";
    case 2: return "key";
    case 3: return "diamond";
    default: return "unknown";
    }
}

template <class H>
engine::Node* nodeOf(const H& handle) {
    auto* p = handle.get();
    if (!p) return nullptr;
    if constexpr (std::is_same_v<std::remove_cv_t<std::remove_pointer_t<decltype(p)>>, engine::Node>)
        return p;
    else
        return p->node();
}

// The box to strike: the head sweeps a strip as wide as itself through the building, so take the
// strip holding the most standing boxes and, in it, the lowest box nearest the camera: cut at the
// ground, what stands above it loses its hold and comes down.
BuildingBox* strikeTarget(const SceneLevel& level) {
    const HammerHead* head = level.hammerHead.get();
    const int width = std::max(1, static_cast<int>(std::lround(head ? head->node()->localScale().x : 1.0f)));
    std::map<int, int> perX;
    level.cachedBoxMap.forEach([&](const glm::vec3& key, BuildingBox*) { ++perX[static_cast<int>(key.x)]; });
    int bestX = 0, bestCount = -1;
    for (const auto& [x, count] : perX) {
        int strip = 0;
        for (int i = 0; i < width; ++i)
            if (auto it = perX.find(x + i); it != perX.end()) strip += it->second;
        if (strip > bestCount) {
            bestCount = strip;
            bestX = x;
        }
    }
    BuildingBox* chosen = nullptr;
    glm::vec3 chosenKey(0.0f);
    level.cachedBoxMap.forEach([&](const glm::vec3& key, BuildingBox* box) {
        if (key.x < bestX || key.x >= bestX + width) return;
        if (!chosen || key.y < chosenKey.y || (key.y == chosenKey.y && key.z < chosenKey.z)) {
            chosen = box;
            chosenKey = key;
        }
    });
    return chosen;
}

} // namespace

Autoplay* Autoplay::start(int levels, std::ostream& out) {
    engine::Node* node = engine::World::current()->createNode("Autoplay");
    node->dontDestroyOnLoad();
    Autoplay* bot = node->addComponent<Autoplay>();
    bot->_levels = levels;
    bot->_out = &out;
    bot->_restartHandler = std::make_shared<EventHandler<>>(bot, 0, [bot] { bot->onLevelRestart(); });
    MrEvent::GetInstance()->on(GameEvent::LEVEL_RESTART, *bot->_restartHandler);
    bot->_missHandler = std::make_shared<EventHandler<>>(bot, 1, [bot] { ++bot->_missesThisLevel; });
    MrEvent::GetInstance()->on(GameEvent::HAMMER_MISS, *bot->_missHandler);
    return bot;
}

void Autoplay::onDestroy() {
    if (MrEvent* bus = MrEvent::PeekInstance(); bus && _restartHandler) bus->off(GameEvent::LEVEL_RESTART, *_restartHandler);
    if (MrEvent* bus = MrEvent::PeekInstance(); bus && _missHandler) bus->off(GameEvent::HAMMER_MISS, *_missHandler);
}

void Autoplay::onLevelRestart() {
    // The level scene builds on the same event, after this handler: read the level next frame.
    _restartSeen = true;
    _hasTarget = false;
    _missesThisLevel = 0;
}

void Autoplay::readLevelStart() {
    SceneLevel* level = SceneLevel::PeekInstance();
    MrData* data = MrData::PeekInstance();
    if (!level || !data || !level->isModelShown()) return;
    _restartSeen = false;
    const ProtoLevel* info = data->levelInfo();
    _attempt = Attempt{info ? info->level() : 0, info ? info->type() : 0, level->currHammerCount, level->totalBoxCount(),
                       true};
}

void Autoplay::noteResult(bool won) {
    if (_resultNoted || !_attempt.started) return;
    SceneLevel* level = SceneLevel::PeekInstance();
    _result = _attempt;
    // Over: a result screen still shown after the report is not a second result of it.
    _attempt.started = false;
    _resultNoted = true;
    _won = won;
    _swingsUsed = _result.swingsGiven - (level ? level->currHammerCount : 0);
    _boxesBroken = _result.boxesTotal - (level ? level->currBoxCount() : 0);
}

void Autoplay::report() {
    _reportFrame = -1;
    _resultNoted = false;
    ++_played;
    const int tries = ++_attemptsByLevel[_result.level];
    if (_won) {
        ++_wonCount;
        if (tries == 1) ++_wonFirstTry;
    }
    _swingsUsedTotal += _swingsUsed;
    _swingsGivenTotal += _result.swingsGiven;
    MrData* data = MrData::GetInstance();
    char line[200];
    std::snprintf(line, sizeof line, "level %d (%s): %s, swings %d of %d, boxes %d of %d, gold %lld", _result.level,
                  levelTypeName(_result.type), _won ? "won" : "lost", _swingsUsed, _result.swingsGiven, _boxesBroken,
                  _result.boxesTotal, static_cast<long long>(data->currGold()));
    // The grades the next try plays with are bought after this line: these are the ones it played with.
    *_out << line << ", grades " << data->currHammerPowerGrade() << "/" << data->currHammerSizeGrade() << "/"
          << data->currHammerGoldGrade() << "\n";
    _out->flush();
    if (_played < _levels) return;

    const int64_t frames = engine::Time::frameCount() - _firstFrame;
    const double seconds = std::max(1e-9, realSeconds() - _firstRealSeconds);
    std::snprintf(line, sizeof line,
                  "autoplay: %d levels, %d won (%d on the first try), swings %lld of %lld; %lld frames, %.0f frames/s, "
                  "worst frame %.1f ms",
                  _played, _wonCount, _wonFirstTry, static_cast<long long>(_swingsUsedTotal),
                  static_cast<long long>(_swingsGivenTotal), static_cast<long long>(frames), frames / seconds,
                  _worstFrameSeconds * 1000.0);
    *_out << line << "\n";
    _out->flush();
    engine::Engine::current()->quit(0);
}

void Autoplay::lateUpdate() {
    const double now = realSeconds();
    if (_firstFrame < 0) {
        _firstFrame = engine::Time::frameCount();
        _firstRealSeconds = now;
    } else {
        _worstFrameSeconds = std::max(_worstFrameSeconds, now - _lastRealSeconds);
    }
    _lastRealSeconds = now;

    if (_restartSeen) readLevelStart();
    if (_reportFrame >= 0 && engine::Time::frameCount() >= _reportFrame) report();
    if (_played >= _levels) return;

    const int64_t tapsBefore = _tapFrame;
    act();
    // Every level asks for a tap within a minute of game time (a swing, the screens' moves and
    // the camera take seconds): a longer wait means the game hangs.
    if (_tapFrame != tapsBefore) {
        _lastAction = engine::Time::time();
    } else if (engine::Time::time() - _lastAction > STUCK_SECONDS) {
        *_out << "autoplay: stuck, no tap for " << STUCK_SECONDS << " s of game time: " << ScriptDriver::stateJson() << "\n";
        if (const SceneLevel* level = SceneLevel::PeekInstance())
            if (const HammerHead* head = level->hammerHead.get()) {
                // A swing that never ends is the usual reason: where the hammer is and what it does.
                const glm::vec3 at = head->node()->position();
                const glm::vec3 v = head->rigidbody() ? head->rigidbody()->velocity() : glm::vec3(0.0f);
                char line[320];
                std::snprintf(line, sizeof line,
                              "autoplay: hammer status %d, kinematic %d, at (%.2f, %.2f, %.2f), velocity (%.3f, %.3f, "
                              "%.3f), power %.3f, tracked boxes %zu",
                              static_cast<int>(head->getStatus()), head->rigidbody() && head->rigidbody()->isKinematic(),
                              at.x, at.y, at.z, v.x, v.y, v.z, head->getHitPower(), head->getBreakBoxes().size());
                *_out << line << "\n";
            }
        _out->flush();
        _played = _levels;
        engine::Engine::current()->quit(1);
    }
}

bool Autoplay::act() {
    const int64_t frame = engine::Time::frameCount();
    // A tap lands in the next frame; let the game answer it before looking again.
    if (_tapFrame >= 0 && frame - _tapFrame < 2) return true;
    MrUi* ui = MrUi::PeekInstance();
    if (!ui) return false;
    if (ui->maskCounnter() > 0) return true; // a screen is moving in or out

    // A skin won on the key reward screen opens over it (or under the result screen that follows
    // it): take the skin when it can be tapped, else go on with the screen over it.
    if (ui_targets::shownView<UiResultSkinProxy, BaseUi>() && takeSkin()) return true;
    if (ui_targets::shownView<UiResultKeyProxy, BaseUi>()) return openKeyCells();
    if (ui_targets::shownView<UiResultSuccProxy, BaseUi>() || ui_targets::shownView<UiResultDiamondProxy, BaseUi>()) {
        noteResult(true);
        const bool tapped = tapButton(
            ui_targets::shownView<UiResultSuccProxy, BaseUi>() ? "UiResultSucc" : "UiResultDiamond", "event_confirm");
        // Only a result not yet reported is reported: a tap again on a screen slow to close is not
        // a second level played.
        if (tapped && _resultNoted) _reportFrame = frame + 3;
        return tapped;
    }
    if (ui_targets::shownView<UiResultFailProxy, BaseUi>()) {
        noteResult(false);
        const bool tapped = tapButton("UiResultFail", "event_confirm");
        if (tapped && _resultNoted) _reportFrame = frame + 3;
        return tapped;
    }
    // The offline reward opens over the game after a while away: taken plain (the bot watches no
    // advertisement). Left open, it would take the aiming taps below as taps on its own buttons.
    if (ui_targets::shownView<UiOfflineProxy, BaseUi>()) return tapButton("UiOffline", "event_confirm");
    if (ui_targets::shownView<UiGameStartProxy, UiGameStart>()) return buyOrPlay();
    if (UiGameRun* run = ui_targets::shownView<UiGameRunProxy, UiGameRun>()) return aim(*run);
    if (ui_targets::shownView<UiIndexProxy, BaseUi>()) return tapButton("UiIndex", "openGame");
    // Between screens (a level being built, a result screen on its way): nothing to do yet.
    return _restartSeen || (SceneLevel::PeekInstance() && !SceneLevel::PeekInstance()->isModelShown());
}

bool Autoplay::tapButton(const std::string& screen, const char* handler) {
    engine::Node* button = ui_targets::buttonFor(ui_targets::screenRoot(screen), handler);
    if (!button || !ui_targets::whyNotTappable(button).empty()) return false;
    ui_targets::tap(*button);
    _tapFrame = engine::Time::frameCount();
    return true;
}

bool Autoplay::buyOrPlay() {
    UiGameStart* start = ui_targets::shownView<UiGameStartProxy, UiGameStart>();
    MrData* data = MrData::GetInstance();
    // The cheapest grade the gold pays for, bought with gold (the bot watches no advertisement).
    HammerUpgradeItem* best = nullptr;
    int64_t bestCost = 0;
    const std::pair<HammerUpgradeItem*, HammerTrack> items[] = {
        {start->itemHit.get(), HammerTrack::Power},
        {start->itemSize.get(), HammerTrack::Size},
        {start->itemGold.get(), HammerTrack::Gold},
    };
    for (const auto& [item, track] : items) {
        if (!item || item->isReward || data->isMaxHammerGrade(track)) continue;
        const int64_t cost = data->hammerUpgradeCost(track);
        if (cost <= data->currGold() && (!best || cost < bestCost)) {
            best = item;
            bestCost = cost;
        }
    }
    if (best) {
        engine::Node* button = nodeOf(best->btnGrade);
        if (button && ui_targets::whyNotTappable(button).empty()) {
            ui_targets::tap(*button);
            _tapFrame = engine::Time::frameCount();
            return true;
        }
    }
    return tapButton("UiGameStart", "event_runGame");
}

bool Autoplay::openKeyCells() {
    UiResultKey* screen = ui_targets::shownView<UiResultKeyProxy, UiResultKey>();
    if (!screen) return false;
    if (screen->isAniming) return true;
    if (MrData::GetInstance()->currKey() > 0)
        for (const auto& cell : screen->keyRewardCells)
            if (engine::Node* n = nodeOf(cell); n && ui_targets::whyNotTappable(n).empty()) {
                ui_targets::tap(*n);
                _tapFrame = engine::Time::frameCount();
                return true;
            }
    return tapButton("UiResultKey", "event_confirm") || tapButton("UiResultKey", "event_close");
}

bool Autoplay::takeSkin() {
    // A player who has just won a skin tries it on.
    return tapButton("UiResultSkin", "event_confirm") || tapButton("UiResultSkin", "event_close");
}

bool Autoplay::aim(UiGameRun& run) {
    SceneLevel* level = SceneLevel::PeekInstance();
    const int status = static_cast<int>(run.status());
    if (status != _previousStatus) _previousLine = NAN;
    _previousStatus = status;
    if (run.status() == AnchorStatus::Default || !level) {
        _hasTarget = false;
        // A swing or the camera is moving; the next aim starts by itself.
        return true;
    }
    if (level->isLookAniming || !level->isModelShown()) {
        // The camera is still on its way to the overview: aim once the picture stands still.
        _hasTarget = false;
        return true;
    }
    if (!_hasTarget) {
        BuildingBox* chosen = strikeTarget(*level);
        if (!chosen || !level->mainCamera) return true;
        glm::vec3 s = level->mainCamera->worldToScreenPoint(chosen->node()->position());
        // After a miss, aim higher up the same strip by a box per miss: the lines stop on the
        // same few points every sweep, and one of those below a box at the ground misses it
        // every time.
        if (_missesThisLevel > 0) {
            const glm::vec3 up = level->mainCamera->worldToScreenPoint(chosen->node()->position() + glm::vec3(0, 1, 0));
            s += (up - s) * static_cast<float>(_missesThisLevel);
        }
        // A hand is never exact: a few pixels either way, so that a retried level plays out
        // differently, as it would for a player.
        std::uniform_real_distribution<float> jitter(-AIM_JITTER, AIM_JITTER);
        _target = {s.x + jitter(_aimNoise), s.y + jitter(_aimNoise)};
        _hasTarget = true;
    }
    engine::Node* line = run.status() == AnchorStatus::Horizontal ? nodeOf(run.anchorVertical)
                                                                  : nodeOf(run.anchorHorizontal);
    if (!line) return false;
    const float at = run.status() == AnchorStatus::Horizontal ? line->position().x : line->position().y;
    const float goal = run.status() == AnchorStatus::Horizontal ? _target.x : _target.y;
    const float step = std::isnan(_previousLine) ? 0.0f : at - _previousLine;
    _previousLine = at;
    const float off = at - goal;
    // Tap now when the line is within half a frame's travel of the goal (the frame nearest to it
    // as the line passes) and the next frame would take it further away: the tap lands before the
    // line moves again. Within a whole frame's travel a box at the ground, a little smaller than
    // that on the screen, was missed below again and again. The lines sweep the whole screen, so
    // every goal on it is passed that closely.
    if (step != 0.0f && std::abs(off) <= std::abs(step) * 0.5f + 0.5f && std::abs(off) <= std::abs(off + step)) {
        glm::vec2 where = _target;
        // Over the top bar the tap would land on the buttons there: tap lower down.
        if (where.y > engine::Screen::height() * 0.8f || where.y < 0 || where.x < 0 || where.x > engine::Screen::width())
            where = {engine::Screen::width() * 0.5f, engine::Screen::height() * 0.4f};
        engine::Input::current()->injectTap(where.x, where.y);
        _tapFrame = engine::Time::frameCount();
        _previousLine = NAN;
    }
    return true;
}
