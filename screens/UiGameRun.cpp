/*
 * Runs the aiming display, where two lines sweep over the play area in turn and two taps fix first
 * x, then y. The second tap hands the crossing point to the level as a screen position and hides
 * the crosshair. Level events from the bus then restart the sweep, show the miss word or refresh
 * the hammer, building and key displays. setStatus is the hub: it owns the change of step and
 * replaces anchorTween, the one tween that moves a line. Tween callbacks hold a Handle to the
 * screen, so one that fires after the screen has gone does nothing.
 */
#include "screens/UiGameRun.h"

#include <SDL_keycode.h>

#include <string>
#include <vector>

#include "core/CommonExtension.h"
#include "core/GameEvent.h"
#include "core/MrAudio.h"
#include "core/MrEvent.h"
#include "core/MrNative.h"
#include "core/VaskSdkUtil.h"
#include "data/LevelMapExtension.h"
#include "data/MrData.h"
#include "engine/app/Engine.h"
#include "engine/app/Input.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiCamera.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTweens.h"
#include "gameplay/SceneLevel.h"
#include "ui/MrUi.h"
#include "ui/UiGameExtension.h"
#include "ui/proxies/UiGameRunProxy.h"
#include "ui/proxies/UiGameStartProxy.h"

namespace {

// The level controller of the loaded level scene, never a new one: without a level there is
// nothing to aim at or count.
SceneLevel* currentLevel() { return SceneLevel::PeekInstance(); }

} // namespace

// --- crosshair -------------------------------------------------------------------------------

void UiGameRun::setStatus(AnchorStatus value) {
    // The status is stored before the null checks below, so taps still step through the states
    // when a line is missing; only the movement is left out.
    _status = value;
    engine::RectTransform* root = anchorRoot.get();
    if (root) root->node()->setActive(value != AnchorStatus::Default);

    // Killed without completing: a finished first move would start its sweep.
    if (anchorTween.isActive()) anchorTween.kill(false);
    // Drops the killed tween, so that Default, which starts no new one, leaves nothing behind for
    // the next isActive check.
    anchorTween = engine::Tween();

    engine::RectTransform* vertical = anchorVertical.get();
    engine::RectTransform* horizontal = anchorHorizontal.get();
    if (!root || !vertical || !horizontal) return;
    const glm::vec2 size = root->size();
    const float w = size.x, h = size.y;

    // A status names the axis being swept, not the line: Horizontal moves anchorVertical along x,
    // Vertical moves anchorHorizontal along y. Default puts the lines at half the root's size, for
    // 800 by 600 at x 400 and y 300, which is where the next first move sets out from.
    switch (value) {
    case AnchorStatus::Default:
        vertical->setAnchoredPosition({w * 0.5f, 0.0f});
        horizontal->setAnchoredPosition({0.0f, h * 0.5f});
        updateTargetPos();
        break;
    case AnchorStatus::Horizontal: startMove(false, w, anchorSpeedHorizontal, 0.0f); break;
    case AnchorStatus::Vertical: startMove(true, h, anchorSpeedVertical, VERTICAL_DELAY); break;
    }
}

// First half-leg of a sweep, from the line's resting place in the middle to the far edge. It
// covers half the distance, so it gets half the time: with a leg of 1 second over a width of 800,
// the line goes from 400 to 800 in 0.5 seconds. Its completion hands over to startSweep. The line
// is not checked here because setStatus has already done so.
void UiGameRun::startMove(bool vertical, float edge, float leg, float delay) {
    engine::RectTransform* line = vertical ? anchorHorizontal.get() : anchorVertical.get();
    engine::Handle<UiGameRun> self(this);
    auto step = [self] {
        if (UiGameRun* s = self.get()) s->updateTargetPos();
    };
    auto ended = [self, vertical, edge, leg] {
        if (UiGameRun* s = self.get()) s->startSweep(vertical, edge, leg);
    };
    engine::Tween move = vertical ? engine::anchoredYTo(line, edge, leg * 0.5f)
                                  : engine::anchoredXTo(line, edge, leg * 0.5f);
    if (delay > 0.0f) move.setDelay(delay);
    anchorTween = move.onUpdate(step).onComplete(ended);
}

// Endless back and forth over the full range: with an edge of 800 the value runs 800 to 0 in one
// leg, then 0 to 800 in the next, until setStatus kills the tween.
void UiGameRun::startSweep(bool vertical, float edge, float leg) {
    engine::RectTransform* line = vertical ? anchorHorizontal.get() : anchorVertical.get();
    if (!line) return;
    engine::Handle<UiGameRun> self(this);
    auto step = [self] {
        if (UiGameRun* s = self.get()) s->updateTargetPos();
    };
    // From the far edge, where the first move ended, to 0; every leg after reverses.
    engine::Handle<engine::RectTransform> h(line);
    // Writes one axis and reads the other back from the line, so the sweep never disturbs the
    // coordinate it does not own.
    auto set = [h, vertical](float v) {
        if (engine::RectTransform* r = h.get()) {
            const glm::vec2 p = r->anchoredPosition();
            r->setAnchoredPosition(vertical ? glm::vec2(p.x, v) : glm::vec2(v, p.y));
        }
    };
    anchorTween = engine::Engine::current()
                      ->tweens()
                      .fromTo<float>(set, edge, 0.0f, leg)
                      .setEase(anchorEase)
                      .setLoops(-1, engine::LoopType::Yoyo)
                      .setTarget(line)
                      .onUpdate(step);
}

// Puts the target on the crossing of the lines: x from the vertical one, y from the horizontal
// one, its own z kept. World positions are used, so the three nodes need not share a parent. It
// runs on each tween step and on the return to Default.
void UiGameRun::updateTargetPos() {
    engine::Node* target = anchorTarget.get();
    engine::RectTransform* vertical = anchorVertical.get();
    engine::RectTransform* horizontal = anchorHorizontal.get();
    if (!target || !vertical || !horizontal) return;
    const glm::vec3 own = target->position();
    target->setPosition({vertical->node()->position().x, horizontal->node()->position().y, own.z});
}

// --- taps ------------------------------------------------------------------------------------

void UiGameRun::event_nextStep() {
    // With nothing being aimed, a tap returns before the sound and the vibration at the end.
    switch (_status) {
    case AnchorStatus::Default: return;
    case AnchorStatus::Horizontal: setStatus(AnchorStatus::Vertical); break;
    case AnchorStatus::Vertical: {
        if (engine::Node* target = anchorTarget.get()) {
            // Kept in world space for hammerMiss, which needs the launch point after the target
            // has moved on.
            _launchPos = target->position();
            _hasLaunchPos = true;
            const engine::UiCamera* camera = MrUi::GetInstance()->uiCamera.get();
            const glm::vec3 screen = camera ? camera->worldToScreenPoint(_launchPos) : _launchPos;
            if (SceneLevel* level = currentLevel()) level->breakBuilding({screen.x, screen.y});
        }
        // Has to follow the launch: Default recentres the lines and the target with them, so
        // reading the position afterwards would give the middle of the display.
        setStatus(AnchorStatus::Default);
        break;
    }
    }
    MrAudio::GetInstance()->playSound(SOUND_ANCHOR);
    MrNative::GetInstance()->vibrate({0.0f, 0.02f});
}

void UiGameRun::update() {
    if (uiState() != UiState::Resume) return;
    // The frame log counts these frames as aiming.
    if (SceneLevel* level = SceneLevel::PeekInstance()) level->noteAimingShown();
    const engine::Input* input = engine::Input::current();
    // The raycast comes last in the condition, so it is made only on a frame in which the space
    // bar was pressed.
    if (input && input->keyPressed(SDLK_SPACE) && takesTapsAtCentre()) event_nextStep();
}

bool UiGameRun::takesTapsAtCentre() const {
    // The space bar stands for a finger on the play area: it must not reach through a popup
    // opened over the aiming display, nor through the mask of a running transition.
    engine::UiSystem* ui = engine::UiSystem::current();
    const engine::RectTransform* rect = node()->getComponent<engine::RectTransform>();
    // Without a UI system or a rect there is nothing to test against, and the key press is let
    // through.
    if (!ui || !rect) return true;
    glm::vec3 corners[4];
    rect->worldCorners(corners);
    // Half the sum of two opposite corners is the centre: (0, 0) and (800, 600) give (400, 300).
    // Only a hit on this screen's node or a descendant counts; hitting nothing refuses the key.
    const engine::Graphic* hit = ui->events().raycast(glm::vec2(corners[0] + corners[2]) * 0.5f);
    return hit && (hit->node() == node() || hit->node()->isChildOf(node()));
}

// Pausing does not save the aim: onUiResumeStart calls hammerStart, so the sweep begins again from
// the middle.
void UiGameRun::event_pause() {
    MrAudio::GetInstance()->playSound(SOUND_CLICK);
    MrUi* ui = MrUi::GetInstance();
    ui->pause<UiGameRunProxy>();
    if (ui->isOpen<UiGameStartProxy>())
        ui->resume<UiGameStartProxy>();
    else
        ui->open<UiGameStartProxy>(UiLayer::Normal);
    GameExtension::CreateAd(VaskSdkUtil::GetInstance(), GameAd::Click_UiGamePause);
}

void UiGameRun::event_backToStart() {
    MrAudio::GetInstance()->playSound(SOUND_CLICK);
    // This class does not listen to the restart itself. UiGame::onResetLevel answers it, pausing
    // this screen and bringing up the start screen.
    MrEvent::GetInstance()->dispatch(GameEvent::LEVEL_RESTART);
    GameExtension::CreateAd(VaskSdkUtil::GetInstance(), GameAd::Click_UiGameRestart);
}

// --- level events ----------------------------------------------------------------------------

void UiGameRun::hammerStart() {
    if (engine::Graphic* miss = anchorMiss.get()) miss->node()->setActive(false);
    // Going through Default first recentres both lines, so each attempt starts alike. If the level
    // is absent or not ready to break, the crosshair simply stays hidden.
    setStatus(AnchorStatus::Default);
    if (SceneLevel* level = currentLevel(); level && level->isReadyToBreak()) setStatus(AnchorStatus::Horizontal);
}

void UiGameRun::hammerMiss() {
    if (engine::Graphic* miss = anchorMiss.get()) {
        engine::Node* target = anchorTarget.get();
        // The launch point is preferred because the target is back in the middle by the time a
        // miss is reported; the target serves only before any launch was recorded.
        if (_hasLaunchPos)
            miss->node()->setPosition(_launchPos);
        else if (target)
            miss->node()->setPosition(target->position());
        // A launch at the screen's edge still shows the whole word.
        UiGameExtension::keepInside(miss->node()->getComponent<engine::RectTransform>(),
                                    node()->getComponent<engine::RectTransform>());
        miss->node()->setActive(true);
        // A fade still running from the previous miss would write the alpha alongside the new one.
        if (_missFade.isActive()) _missFade.kill(false);
        miss->setAlpha(0.0f);
        _missFade = engine::fadeTo(miss, 1.0f, MISS_FADE_TIME);
    }
    GameExtension::CreateAd(VaskSdkUtil::GetInstance(), GameAd::On_UiGameMiss);
}

void UiGameRun::refreshUi() {
    SceneLevel* level = currentLevel();
    if (!level) return;
    if (ImageText* count = txtHammerCount.get()) count->setText(std::to_string(level->currHammerCount));

    const int32_t n = level->currBoxCount();
    const int32_t total = level->totalBoxCount();
    // The hit points shown follow from the boxes still standing: 12 boxes at 5 points each show
    // 60.
    UiGameExtension::setUnitText(txtBuildingHp.get(), level->buildingUnitHp() * n, HP_FORMAT);
    engine::Handle<UiGameRun> self(this);
    // A building without boxes has nothing to show on the bar.
    auto showBar = [self, total] {
        // The bar is drawn from cachedBoxCount, the count currently displayed, and not from the
        // level's count, so it can lag behind while a slide runs.
        UiGameRun* s = self.get();
        if (!s) return;
        if (engine::Slider* bar = s->slidBuildingHp.get())
            bar->setValue(total > 0 ? static_cast<float>(s->cachedBoxCount) / static_cast<float>(total) : 0.0f);
    };
    // Only a loss slides. Falling from 40 to 30 boxes of 40 takes the bar from 1.0 to 0.75 in
    // whole-box steps; an equal or higher count, as with a fresh building, is shown at once.
    if (n < cachedBoxCount) {
        // Earlier slides are left running: each starts from the count shown now, and the newest
        // ends last, on the newest count.
        engine::Engine::current()
            ->tweens()
            .to<int>([self] { return self ? self->cachedBoxCount : 0; },
                     [self](int v) {
                         if (UiGameRun* s = self.get()) s->cachedBoxCount = v;
                     },
                     n, BAR_SLIDE_TIME)
            .setTarget(this)
            .onUpdate(showBar);
    } else {
        cachedBoxCount = n;
        showBar();
    }
}

void UiGameRun::refreshKeyUi() {
    engine::Node* keys = connKeys.get();
    if (!keys) return;
    MrData* data = MrData::GetInstance();
    const ProtoLevel* info = data->levelInfo();
    keys->setActive(info && info->type() == TYPE_KEY);
    engine::RectTransform* row = keys->getComponent<engine::RectTransform>();
    if (!row) return;
    const int32_t held = data->currKey();
    const std::vector<engine::Toggle*> slots = CommonExtension::CloneInner<engine::Toggle>(row, KEY_SLOTS);
    // Fills slots from the left: with 2 keys held, slots 0 and 1 are on and the rest off. Holding
    // more keys than there are slots just lights them all.
    for (size_t i = 0; i < slots.size(); ++i) slots[i]->setIsOn(static_cast<int32_t>(i) < held);
}

// --- lifecycle -------------------------------------------------------------------------------

void UiGameRun::onUiOpenStart() { subscribe(true); }

// Unsubscribing as the close starts keeps level events from restarting the sweep on a screen that
// is leaving.
void UiGameRun::onUiCloseStart() { subscribe(false); }

// The numbers and keys are brought up to date before the aim restarts.
void UiGameRun::onUiResumeStart() {
    refreshUi();
    refreshKeyUi();
    hammerStart();
}

void UiGameRun::onDestroy() {
    // A screen removed without its close (its scene went) takes its handlers along.
    if (MrEvent::PeekInstance()) subscribe(false);
    BaseUi::onDestroy();
}

// Does nothing when the state already matches, so a close followed by onDestroy removes the
// handlers once and a repeated open cannot register them twice.
void UiGameRun::subscribe(bool on) {
    if (on == _subscribed) return;
    MrEvent* bus = on ? MrEvent::GetInstance() : MrEvent::PeekInstance();
    if (!bus) return;
    _subscribed = on;
    // In this order: on "LEVEL_REVIVE" and "HAMMER_MISS_DELAY" the sweep restarts before the
    // numbers refresh.
    struct Entry {
        const char* name;
        void (UiGameRun::*handler)();
    };
    // One table serves both directions, so whatever is registered is also removed. An event may
    // appear twice with different handlers.
    static constexpr Entry ENTRIES[] = {
        {GameEvent::LEVEL_REVIVE, &UiGameRun::hammerStart},        {GameEvent::LEVEL_CONTINUE, &UiGameRun::hammerStart},
        {GameEvent::HAMMER_BALANCE_MISS, &UiGameRun::hammerStart}, {GameEvent::HAMMER_MISS, &UiGameRun::hammerMiss},
        {GameEvent::LEVEL_REVIVE, &UiGameRun::refreshUi},          {GameEvent::HAMMER_STSRT, &UiGameRun::refreshUi},
        {GameEvent::HAMMER_BALANCE_MISS, &UiGameRun::refreshUi},   {GameEvent::HAMMER_END, &UiGameRun::refreshUi},
        {GameEvent::HAMMER_BALANCE, &UiGameRun::refreshUi},        {GameEvent::KEY_CHANGE, &UiGameRun::refreshKeyUi},
    };
    for (const Entry& e : ENTRIES) {
        if (on)
            bus->on(e.name, this, e.handler);
        else
            bus->off(e.name, this, e.handler);
    }
}
