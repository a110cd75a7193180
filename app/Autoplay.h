// Autoplay: a bot that plays the real game through its screens with taps, as a patient player
// would (--autoplay N): it taps the title, takes the plain reward after a win, gives up after a
// loss, buys the cheapest upgrade it can pay for in gold, and cuts the fullest strip of the
// building at the ground by timing its two taps to the sweeping lines. It prints one line per
// level played and a summary, then quits; headless it runs as fast as the machine allows.
//
// A run that cannot go on (no tap for a minute of game time: a screen that never shows, a swing
// that never ends) prints the state and quits with status 1, so it fails loudly instead of hanging.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <random>
#include <string>

#include <glm/glm.hpp>

#include "core/EventHandler.h"
#include "engine/scene/Component.h"

class UiGameRun;

class Autoplay : public engine::Component {
public:
    // Game seconds without a tap before the run is declared stuck.
    static constexpr float STUCK_SECONDS = 60.0f;
    // Largest miss of an aim, in screen pixels either way.
    static constexpr float AIM_JITTER = 12.0f;

    // Starts the bot on a node that survives scene loads; it plays levels levels.
    static Autoplay* start(int levels, std::ostream& out);

    void onDestroy() override;
    // After the tweens of the frame: the sweeping lines are where the next tap will find them.
    void lateUpdate() override;

private:
    struct Attempt {
        int32_t level = 0;
        int32_t type = 0;
        int32_t swingsGiven = 0;
        int32_t boxesTotal = 0;
        bool started = false;
    };

    // One step of play: a tap when one is due. True when it tapped or has something to wait for.
    bool act();
    bool aim(UiGameRun& run);
    bool tapButton(const std::string& screen, const char* handler);
    bool buyOrPlay();
    bool openKeyCells();
    bool takeSkin();
    void onLevelRestart();
    void readLevelStart();
    void noteResult(bool won);
    void report();

    std::ostream* _out = nullptr;
    int _levels = 0;
    int _played = 0;
    Attempt _attempt;
    bool _restartSeen = false;
    // The result of the level being closed, printed once its reward has been paid: the attempt as
    // it stood when its result showed, since the next one may have been read by then.
    Attempt _result;
    bool _resultNoted = false, _won = false;
    int32_t _swingsUsed = 0, _boxesBroken = 0;
    int64_t _reportFrame = -1;
    float _lastAction = 0;
    // Aiming: the screen point aimed at, and where the moving line was a frame ago.
    bool _hasTarget = false;
    glm::vec2 _target{0.0f};
    // The bot's own draws, so that it leaves the game's random sequence alone.
    std::mt19937 _aimNoise{20261223};
    float _previousLine = -1;
    int _previousStatus = -1;
    int64_t _tapFrame = -1;
    // Totals for the summary.
    std::map<int32_t, int> _attemptsByLevel;
    int _wonFirstTry = 0, _wonCount = 0;
    int64_t _firstFrame = -1;
    double _firstRealSeconds = 0;
    int64_t _swingsUsedTotal = 0, _swingsGivenTotal = 0;
    double _worstFrameSeconds = 0;
    double _lastRealSeconds = -1;
    std::shared_ptr<EventHandler<>> _restartHandler;
    // Misses in the level being played; each raises the next aim by a box.
    int _missesThisLevel = 0;
    std::shared_ptr<EventHandler<>> _missHandler;
};
