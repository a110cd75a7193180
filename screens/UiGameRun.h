// UiGameRun: the aiming display, shown on the layer Normal while a level is played. A vertical
// line sweeps left and right until the first tap stops it, then a horizontal line sweeps up and
// down until the second tap stops it and launches the hammer at the crossing (the crosshair's
// screen point goes to SceneLevel::breakBuilding). Around the crosshair sit the building's hit
// points (a sprite number that jumps, a bar that slides), the swings left, the keys found on key
// levels, a "miss" marker that fades in where a launch found nothing, and the pause and restart
// buttons. On desktop the space bar taps too, while the screen is shown.
//
// The start screen and the game screen open, pause and resume it through MrUi. Every resume
// (the first opening included) refreshes the numbers and starts a new aim when the level is
// ready; the game's events keep it current while it is open, paused or not.
//
// Template layout the code relies on: anchorVertical is anchored to anchorRoot's left edge and
// stretched over its height, anchorHorizontal to its bottom edge and stretched over its width,
// both with their pivots on the line's centre, so that an anchored x (y) from 0 to w (h) puts the
// line across the whole area. anchorMiss lies outside anchorRoot, which is hidden after a launch.
#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "engine/scene/Handle.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "engine/ui/ComponentRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "ui/BaseUi.h"
#include "ui/ImageText.h"

namespace engine {
class Node;
}

// What the crosshair is doing.
enum class AnchorStatus : int32_t {
    Default = 0,    // no sweep; the crosshair rests hidden in the middle
    Horizontal = 1, // the vertical line sweeps left and right
    Vertical = 2,   // the horizontal line sweeps up and down
};

class UiGameRun : public BaseUi {
public:
    static constexpr const char* SOUND_ANCHOR = "sound/anchor";
    static constexpr const char* SOUND_CLICK = "sound/click_yes";
    // Number format of the building's hit points, with a unit suffix from a thousand up.
    static constexpr const char* HP_FORMAT = "{0:N3}";
    // Key indicators in the row.
    static constexpr int KEY_SLOTS = 3;
    // Seconds the bar takes to slide to a new box count; the miss marker's fade-in.
    static constexpr float BAR_SLIDE_TIME = 0.5f;
    static constexpr float MISS_FADE_TIME = 1.0f;
    // The vertical sweep starts this long after the tap that stopped the horizontal one.
    static constexpr float VERTICAL_DELAY = 0.05f;

    // --- template references ------------------------------------------------------------
    // The aiming area; shown only while a sweep runs.
    engine::Handle<engine::RectTransform> anchorRoot;
    // The horizontal line, moved along y; the vertical line, moved along x.
    engine::Handle<engine::RectTransform> anchorHorizontal;
    engine::Handle<engine::RectTransform> anchorVertical;
    // The crosshair point, kept at the crossing of the lines.
    engine::Handle<engine::Node> anchorTarget;
    engine::Handle<ImageText> txtBuildingHp;
    // 0 to 1: the boxes still standing out of the building's total.
    engine::Handle<engine::Slider> slidBuildingHp;
    engine::Handle<ImageText> txtHammerCount;
    // The "miss" marker; its graphic fades in.
    engine::Handle<engine::Graphic> anchorMiss;

    // --- tuning -------------------------------------------------------------------------
    // Seconds per leg of each sweep; the first move from the middle takes half a leg.
    float anchorSpeedHorizontal = 1.3f;
    float anchorSpeedVertical = 1.5f;
    // Back easing at both ends: the line slows, overshoots the edge a little and comes back.
    engine::Ease anchorEase = engine::Ease::InOutBack;

    // --- state --------------------------------------------------------------------------
    // The running move or sweep of the crosshair; inactive in Default.
    engine::Tween anchorTween;
    // The box count the bar shows; slides down to the standing count after a loss.
    int32_t cachedBoxCount = 0;
    // Container of the key indicators (toggles); shown on key levels only.
    engine::Handle<engine::Node> connKeys;

    template <class T>
    static void describe(engine::TypeBuilder<T>& t) {
        BaseUi::describe(t);
        t.prop("anchorRoot", &UiGameRun::anchorRoot)
            .prop("anchorHorizontal", &UiGameRun::anchorHorizontal)
            .prop("anchorVertical", &UiGameRun::anchorVertical)
            .prop("anchorTarget", &UiGameRun::anchorTarget)
            .prop("txtBuildingHp", &UiGameRun::txtBuildingHp)
            .prop("slidBuildingHp", &UiGameRun::slidBuildingHp)
            .prop("txtHammerCount", &UiGameRun::txtHammerCount)
            .prop("anchorMiss", &UiGameRun::anchorMiss)
            .prop("anchorSpeedHorizontal", &UiGameRun::anchorSpeedHorizontal)
            .prop("anchorSpeedVertical", &UiGameRun::anchorSpeedVertical)
            .prop("connKeys", &UiGameRun::connKeys)
            .handler("event_nextStep", &UiGameRun::event_nextStep)
            .handler("event_pause", &UiGameRun::event_pause)
            .handler("event_backToStart", &UiGameRun::event_backToStart);
    }

    AnchorStatus status() const { return _status; }
    // Stores the status, shows the aiming area exactly outside Default, stops the running move
    // and starts the one of the new status: Default centres both lines, Horizontal and Vertical
    // move their line from where it is to the far edge in half a leg, then sweep it back and forth
    // across the area for as long as the status lasts.
    void setStatus(AnchorStatus value);

    // Puts the crosshair point at the crossing of the two lines (its own z kept).
    void updateTargetPos();

    // The aiming tap: Horizontal → Vertical; Vertical → launch at the crosshair, then Default.
    // Ignored in Default, so taps after a launch cannot launch again.
    void event_nextStep();
    // A new aim: hides the miss marker and starts the horizontal sweep if the level is ready
    // (swings and boxes left, the hammer hanging); otherwise the crosshair stays hidden.
    void hammerStart();
    // A launch found no box: the marker fades in where the crosshair was.
    void hammerMiss();
    // Swings left at once; the hit points at once, the bar sliding after a loss.
    void refreshUi();
    // The key row: shown on key levels, one indicator on per key held.
    void refreshKeyUi();
    // Pause button: this screen pauses, the start screen comes back (opened if it is not).
    void event_pause();
    // Restart button: the level is rebuilt from scratch and the game returns to the start screen.
    void event_backToStart();

    void onUiOpenStart() override;
    void onUiCloseStart() override;
    void onUiResumeStart() override;
    // The space bar, while the screen is shown, no transition runs and no popup covers it.
    void update() override;
    void onDestroy() override;
    // Whether a tap in the middle of the screen would reach this screen (nothing covers it).
    bool takesTapsAtCentre() const;

private:
    void subscribe(bool on);
    // Moves one line from where it is to the far edge in half a leg, then sweeps it between the
    // far edge and 0 forever. vertical: the horizontal line along y, else the vertical along x.
    void startMove(bool vertical, float edge, float leg, float delay);
    void startSweep(bool vertical, float edge, float leg);

    AnchorStatus _status = AnchorStatus::Default;
    bool _subscribed = false;
    engine::Tween _missFade;
    // Where the last launch was aimed (UI world space): the miss marker goes there, also when the
    // level answers after the crosshair has been put back in the middle.
    glm::vec3 _launchPos{0.0f};
    bool _hasLaunchPos = false;
};
