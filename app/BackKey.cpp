/*
 * Turns the Escape, phone back and Pause keys into taps on buttons already on the screen, or into
 * a quit. update() polls the input and hands an Escape or back press to press(), which tries a
 * quit, a popup's close button, the pause button and then the quit question, in that order. The
 * question is held as a deadline in game time, which a pointer press or a later key press clears.
 */
#include "app/BackKey.h"

#include <SDL.h>

#include <any>

#include "app/UiTargets.h"
#include "core/GameEvent.h"
#include "core/MrEvent.h"
#include "engine/app/Engine.h"
#include "engine/app/Input.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "engine/text/Catalogue.h"
#include "engine/time/Time.h"
#include "screens/UiGameRun.h"
#include "screens/UiToast.h"
#include "ui/GameTexts.h"
#include "ui/MrUi.h"
#include "ui/proxies/UiGameRunProxy.h"

namespace {

// The handlers a popup's close buttons are bound to in the templates.
constexpr const char* CLOSE_HANDLERS[] = {"event_close", "event_closeDebug"};

// The close button of a shown screen that a tap would reach now: only the top popup's is not
// covered.
engine::Node* reachableCloseButton(MrUi& ui) {
    for (const auto& [type, list] : ui.cachedUiProxyMap)
        for (const auto& h : list) {
            // A proxy counts as shown when it is in the Resume state and has a view; that test has
            // to come before baseUi->node() is read. The first button that passes is returned.
            BaseUiProxy* proxy = h.get();
            if (!proxy || proxy->uiState() != UiState::Resume || !proxy->baseUi) continue;
            for (const char* handler : CLOSE_HANDLERS)
                if (engine::Node* button = ui_targets::buttonFor(proxy->baseUi->node(), handler))
                    if (ui_targets::whyNotTappable(button).empty()) return button;
        }
    return nullptr;
}

} // namespace

BackKey* BackKey::install() {
    engine::Node* node = engine::World::current()->createNode("BackKey");
    node->dontDestroyOnLoad();
    return node->addComponent<BackKey>();
}

void BackKey::update() {
    engine::Input* input = engine::Input::current();
    if (!input) return;
    // Playing on meanwhile takes the question back: the next press acts on what is shown then.
    if (input->pointerDown()) _quitUntil = -1.0f;
    if (input->keyPressed(SDLK_ESCAPE))
        press(false);
    else if (input->keyPressed(SDLK_AC_BACK))
        press(true);
    else if (input->keyPressed(SDLK_PAUSE))
        pauseLevel();
}

bool BackKey::pauseLevel() {
    MrUi* ui = MrUi::PeekInstance();
    if (!ui || ui->maskCounnter() > 0) return false;
    UiGameRun* run = ui_targets::shownView<UiGameRunProxy, UiGameRun>();
    engine::Node* pause = run ? ui_targets::buttonFor(run->node(), "event_pause") : nullptr;
    if (!pause || !ui_targets::whyNotTappable(pause).empty()) return false;
    ui_targets::tap(*pause);
    return true;
}

BackKey::Outcome BackKey::press(bool backKey) {
    const float now = engine::Time::time();
    // Tested before the transition check, so an open question is answered even while a screen
    // moves. A press at 10.0 s that asks sets the deadline to 12.0: one at 11.5 quits, one at 12.5
    // clears it and starts over with the popup check.
    if (_quitUntil >= 0 && now <= _quitUntil) {
        if (engine::Engine* e = engine::Engine::current()) e->quit(0);
        return _last = Outcome::Quit;
    }
    _quitUntil = -1.0f;
    MrUi* ui = MrUi::PeekInstance();
    if (ui && ui->maskCounnter() > 0) return _last = Outcome::None;
    if (ui) {
        if (engine::Node* close = reachableCloseButton(*ui)) {
            ui_targets::tap(*close);
            return _last = Outcome::ClosePopup;
        }
        if (pauseLevel()) return _last = Outcome::Pause;
    }
    _quitUntil = now + QUIT_CONFIRM_SECONDS;
    std::any hint = UiToast::Notice{engine::Catalogue::tr(backKey ? GameTexts::QUIT_BACK : GameTexts::QUIT_ESCAPE),
                                    QUIT_CONFIRM_SECONDS};
    MrEvent::GetInstance()->dispatch<std::any>(GameEvent::TOAST_MSG, hint);
    return _last = Outcome::AskToQuit;
}
