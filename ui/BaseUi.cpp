/*
 * Plays a screen's open and close clips for its proxy and reports back when they end. The proxy
 * hands in a callback, which is kept while a clip plays and run by the clip's end call, or run at
 * once when no clip starts. Requests such as close() go the other way, to the proxy, and do
 * nothing once it is gone.
 */
#include "ui/BaseUi.h"

#include <utility>

#include "engine/scene/Node.h"

void BaseUi::awake() {
    proxy = node()->getComponentInParent<BaseUiProxy>();
    anim = getComponent<engine::Animation>();
}

void BaseUi::close() {
    if (BaseUiProxy* p = proxy.get()) p->close();
}

void BaseUi::pause() {
    if (BaseUiProxy* p = proxy.get()) p->pause();
}

void BaseUi::resume() {
    if (BaseUiProxy* p = proxy.get()) p->resume();
}

UiState BaseUi::uiState() const {
    const BaseUiProxy* p = proxy.get();
    return p ? p->uiState() : UiState::Default;
}

bool BaseUi::isClosing() const {
    const BaseUiProxy* p = proxy.get();
    return p && p->isClosing;
}

void BaseUi::resumeForProxy(std::function<void()> callback) {
    cachedResumeCallback = std::move(callback);
    onUiResumeStart();
    if (engine::Animation* a = anim.get(); a && a->play(ANIM_OPEN)) return;
    // No clip: the transition ends within this call. The callback is no longer kept, so nothing
    // can end this resume a second time.
    std::function<void()> done = std::exchange(cachedResumeCallback, nullptr);
    onUiResumeFinish();
    if (done) done();
}

void BaseUi::anim_openAnimFinish() {
    // The slot is emptied before anything runs, so a transition started from the handler or the
    // callback can keep its own callback there.
    std::function<void()> done = std::exchange(cachedResumeCallback, nullptr);
    if (!done) return;
    onUiResumeFinish();
    done();
}

void BaseUi::pauseForProxy(std::function<void()> callback) {
    cachedPauseCallback = std::move(callback);
    onUiPauseStart();
    if (engine::Animation* a = anim.get(); a && a->play(ANIM_CLOSE)) return;
    std::function<void()> done = std::exchange(cachedPauseCallback, nullptr);
    // On a plain pause this reaches the proxy's pauseDone, which deactivates the view's node, so
    // onUiPauseFinish runs on a view already hidden.
    if (done) done();
    onUiPauseFinish();
}

void BaseUi::anim_closeAnimFinish() {
    std::function<void()> done = std::exchange(cachedPauseCallback, nullptr);
    if (!done) return;
    done();
    onUiPauseFinish();
}

void BaseUi::openForProxy(bool isStartOrFinish) {
    if (isStartOrFinish)
        onUiOpenStart();
    else
        onUiOpenFinish();
}

void BaseUi::closeForProxy(bool isStartOrFinish) {
    if (isStartOrFinish)
        onUiCloseStart();
    else
        onUiCloseFinish();
}
