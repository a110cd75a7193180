/*
 * Runs a screen from loading its template to removing its node. open() loads the template,
 * placeTemplate puts the view under the proxy's node, and from there each transition sets the
 * state, fires its start hooks and hands the view a callback. That callback, one of the four Done
 * methods, sets the resting state and fires the finish hooks. A close() made in mid-transition is
 * only recorded in isClosing and carried out by the Done method that follows.
 */
#include "ui/BaseUiProxy.h"

#include <utility>

#include "core/MrEvent.h"
#include "core/MrNative.h"
#include "core/ScreenEvent.h"
#include "engine/log/Log.h"
#include "engine/scene/Node.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Template.h"
#include "ui/BaseUi.h"

namespace {

void announce(const char* event, BaseUiProxy& proxy) { MrEvent::GetInstance()->dispatch<BaseUiProxy>(event, proxy); }

} // namespace

void UiProxyHook::operator()(BaseUiProxy& proxy) const {
    // Iterates over a copy because a handler may add another to the same hook, and growing the
    // vector would invalidate the loop's iterators.
    const std::vector<Handler> handlers = _handlers;
    for (const Handler& h : handlers) h(proxy);
}

BaseUiProxy::BaseUiProxy() {
    // The view is reached through the proxy the hook is fired with, so the handlers hold nothing.
    cbUiOpenStart.add([](BaseUiProxy& p) {
        if (BaseUi* view = p.baseUi.get()) view->onUiOpenStart();
        announce(ScreenEvent::EVENT_UI_OPEN_START, p);
    });
    cbUiOpenFinish.add([](BaseUiProxy& p) {
        if (BaseUi* view = p.baseUi.get()) view->onUiOpenFinish();
        announce(ScreenEvent::EVENT_UI_OPEN_FINISH, p);
    });
    cbUiCloseStart.add([](BaseUiProxy& p) {
        if (BaseUi* view = p.baseUi.get()) view->onUiCloseStart();
        announce(ScreenEvent::EVENT_UI_CLOSE_START, p);
    });
    cbUiCloseFinish.add([](BaseUiProxy& p) {
        if (BaseUi* view = p.baseUi.get()) view->onUiCloseFinish();
        announce(ScreenEvent::EVENT_UI_CLOSE_FINISH, p);
    });
    // These four only announce: the view gets its resume and pause calls from its own
    // resumeForProxy and pauseForProxy, and telling it here would call its handlers twice. As a
    // result the bus hears of a start before the view does, and of a resume's finish after it.
    cbUiResumeStart.add([](BaseUiProxy& p) { announce(ScreenEvent::EVENT_UI_RESUME_START, p); });
    cbUiResumeFinish.add([](BaseUiProxy& p) { announce(ScreenEvent::EVENT_UI_RESUME_FINISH, p); });
    cbUiPauseStart.add([](BaseUiProxy& p) { announce(ScreenEvent::EVENT_UI_PAUSE_START, p); });
    cbUiPauseFinish.add([](BaseUiProxy& p) { announce(ScreenEvent::EVENT_UI_PAUSE_FINISH, p); });
}

// --- requests ------------------------------------------------------------------------------

BaseUiProxy* BaseUiProxy::open(std::function<void()> cbClose) {
    // A repeated open() replaces the callback but starts no second load while one runs or a view
    // is in place. After a failed load it tries again.
    cachedCloseCallback = std::move(cbClose);
    if (_loading || _uiState != UiState::Default || baseUi) return this;
    _loading = true;
    engine::Handle<BaseUiProxy> self(this);
    MrNative::GetInstance()->loadRes<engine::Template>(getUiPath(), [self](std::shared_ptr<const engine::Template> loaded) {
        if (BaseUiProxy* p = self.get()) p->placeTemplate(loaded);
    });
    return this;
}

void BaseUiProxy::close() {
    if (isClosing) return;
    // Set before the callback runs, so a callback that calls close() again returns at once.
    isClosing = true;
    if (cachedCloseCallback) std::exchange(cachedCloseCallback, nullptr)();
    switch (_uiState) {
    case UiState::Default: destroy(); break;
    case UiState::Resume: closeAnimStart(); break;
    case UiState::Pause:
        // A hidden screen closes without animation and without showing itself again.
        cbUiCloseStart(*this);
        closeAnimFinish();
        break;
    case UiState::ResumeStart:
    case UiState::PauseStart:
        // The end of the running transition goes on into closing.
        break;
    }
}

void BaseUiProxy::pause() {
    if (_uiState != UiState::Resume) return;
    // The state moves before the hook fires, so a handler calling pause() again is ignored, and a
    // close() from there is left to pauseDone.
    _uiState = UiState::PauseStart;
    cbUiPauseStart(*this);
    viewPause(&BaseUiProxy::pauseDone);
}

void BaseUiProxy::resume() {
    if (_uiState != UiState::Pause) return;
    _uiState = UiState::ResumeStart;
    // pauseDone hid this node; it is shown again before the start hook and the clip run.
    if (BaseUi* view = baseUi.get()) view->node()->setActive(true);
    cbUiResumeStart(*this);
    viewResume(&BaseUiProxy::resumeDone);
}

// --- steps ---------------------------------------------------------------------------------

void BaseUiProxy::placeTemplate(const std::shared_ptr<const engine::Template>& loaded) {
    // Cleared on every outcome, or a failed load would block a later open().
    _loading = false;
    // Closed (and so removed) while loading, or placed already: nothing to show.
    if (isClosing || isDestroying() || node()->isDestroying() || _uiState != UiState::Default || baseUi) return;
    // A failed load was logged by the loader; the screen stays in Default until closed.
    if (!loaded) return;
    engine::Node* root = loaded->instantiate(node());
    if (!root) return;
    BaseUi* view = root->getComponent<BaseUi>();
    if (!view) {
        // Not a screen's template: as unusable as one that failed to load.
        MrNative::GetInstance()->reportInvalidResource("Template", getUiPath(), "its root node has no screen view (BaseUi)");
        root->destroy();
        return;
    }
    root->setLocalPosition(glm::vec3(0.0f));
    root->setLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    if (auto* rect = root->getComponent<engine::RectTransform>()) {
        rect->setOffsetMin(glm::vec2(0.0f));
        rect->setOffsetMax(glm::vec2(0.0f));
    }
    // Must come before openAnimStart: the hooks and viewResume reach the view through this handle,
    // and without it the view would miss onUiOpenStart and its clip.
    baseUi = view;
    openAnimStart();
}

void BaseUiProxy::openAnimStart() {
    _uiState = UiState::ResumeStart;
    cbUiOpenStart(*this);
    cbUiResumeStart(*this);
    viewResume(&BaseUiProxy::openDone);
}

void BaseUiProxy::openDone() {
    _uiState = UiState::Resume;
    cbUiResumeFinish(*this);
    cbUiOpenFinish(*this);
    if (isClosing) closeAnimStart();
}

void BaseUiProxy::pauseDone() {
    _uiState = UiState::Pause;
    cbUiPauseFinish(*this);
    if (BaseUi* view = baseUi.get()) view->node()->setActive(false);
    // The view is already hidden, so closing takes the same short way as close() on a paused
    // screen, without playing the clip again.
    if (isClosing) {
        cbUiCloseStart(*this);
        closeAnimFinish();
    }
}

void BaseUiProxy::resumeDone() {
    _uiState = UiState::Resume;
    cbUiResumeFinish(*this);
    if (isClosing) closeAnimStart();
}

void BaseUiProxy::closeAnimStart() {
    // Closing shares PauseStart with pausing; what sets them apart is the method passed to
    // viewPause, closeDone here and pauseDone in pause().
    _uiState = UiState::PauseStart;
    cbUiCloseStart(*this);
    cbUiPauseStart(*this);
    viewPause(&BaseUiProxy::closeDone);
}

void BaseUiProxy::closeDone() {
    _uiState = UiState::Pause;
    cbUiPauseFinish(*this);
    closeAnimFinish();
}

void BaseUiProxy::closeAnimFinish() {
    cbUiCloseFinish(*this);
    destroy();
}

void BaseUiProxy::destroy() { node()->destroy(); }

// done selects how the transition ends, openDone or resumeDone. The callback holds a handle rather
// than this, since a clip may outlast the proxy. viewPause works the same way.
void BaseUiProxy::viewResume(void (BaseUiProxy::*done)()) {
    engine::Handle<BaseUiProxy> self(this);
    auto callback = [self, done] {
        if (BaseUiProxy* p = self.get()) (p->*done)();
    };
    if (BaseUi* view = baseUi.get())
        view->resumeForProxy(callback);
    else
        callback();
}

void BaseUiProxy::viewPause(void (BaseUiProxy::*done)()) {
    engine::Handle<BaseUiProxy> self(this);
    auto callback = [self, done] {
        if (BaseUiProxy* p = self.get()) (p->*done)();
    };
    if (BaseUi* view = baseUi.get())
        view->pauseForProxy(callback);
    else
        callback();
}

void BaseUiProxy::lateUpdate() {
    BaseUi* view = baseUi.get();
    if (!view) return;
    engine::Animation* a = view->anim.get();
    // A clip that made its end call has already emptied the kept callback, so the waiting test
    // fails and nothing runs twice. If it stopped without that call, the state is still
    // ResumeStart with a callback waiting, and the end call is made here. A missing player counts
    // as not playing.
    if (_uiState == UiState::ResumeStart && view->waitingForOpenClip() && !(a && a->isPlaying(BaseUi::ANIM_OPEN)))
        view->anim_openAnimFinish();
    else if (_uiState == UiState::PauseStart && view->waitingForCloseClip() && !(a && a->isPlaying(BaseUi::ANIM_CLOSE)))
        view->anim_closeAnimFinish();
}
