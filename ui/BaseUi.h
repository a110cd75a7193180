// BaseUi: the half of a screen that its template carries at its root: the view. It plays the
// screen's open and close clips ("ui_open", "ui_close", ending in calls to anim_openAnimFinish and
// anim_closeAnimFinish) and receives the eight notifications of its proxy's transitions as
// overridable handlers, in which the concrete screens do their work: they register their
// event-bus handlers in onUiOpenStart and remove them in onUiCloseStart.
//
// Order at the end of a transition: a resume ends with the view's onUiResumeFinish first and then
// the proxy; a pause ends with the proxy first and the view's onUiPauseFinish last (after a close,
// when the proxy has already asked for its removal). A view without an Animation, or whose
// Animation lacks the clip, passes each transition within the call that starts it.
//
// Concrete views derive from it, describe themselves for templates starting with
// BaseUi::describe(t) (the clips' end calls are found through it), and are registered by name in
// the ComponentRegistry. A view overriding awake() calls BaseUi::awake() first.
#pragma once

#include <functional>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/ui/Animation.h"
#include "engine/ui/ComponentRegistry.h"
#include "ui/BaseUiProxy.h"

class BaseUi : public engine::Component {
public:
    static constexpr const char* ANIM_OPEN = "ui_open";
    static constexpr const char* ANIM_CLOSE = "ui_close";

    // The nearest proxy on the view's node or above it, found at creation.
    engine::Handle<BaseUiProxy> proxy;
    // The node's animation player, found at creation; may be absent.
    engine::Handle<engine::Animation> anim;
    // Kept while the open or close clip plays; empty otherwise.
    std::function<void()> cachedResumeCallback;
    std::function<void()> cachedPauseCallback;

    BaseUi() = default;
    // A view belongs to the one screen its proxy runs; it is not copied with a node.
    BaseUi(const BaseUi&) = delete;

    template <class T>
    static void describe(engine::TypeBuilder<T>& t) {
        t.handler("anim_openAnimFinish", &BaseUi::anim_openAnimFinish)
            .handler("anim_closeAnimFinish", &BaseUi::anim_closeAnimFinish);
    }

    void awake() override;

    virtual void onUiOpenStart() {}
    virtual void onUiOpenFinish() {}
    virtual void onUiCloseStart() {}
    virtual void onUiCloseFinish() {}
    virtual void onUiResumeStart() {}
    virtual void onUiResumeFinish() {}
    virtual void onUiPauseStart() {}
    virtual void onUiPauseFinish() {}

    // Forward to the proxy; a screen closes itself with close().
    void close();
    void pause();
    void resume();
    // Default when the proxy is gone.
    UiState uiState() const;
    // Whether the screen's closing was asked for (its close clip may still run): a screen that
    // pays must pay nothing any more.
    bool isClosing() const;

    // Keeps callback, calls onUiResumeStart and starts "ui_open"; without the clip, calls
    // onUiResumeFinish and then callback at once.
    void resumeForProxy(std::function<void()> callback);
    // The end of "ui_open": onUiResumeFinish, then the kept callback. Ignored when no open is
    // waiting for its end, so a clip that fires its end call twice cannot finish a transition twice.
    void anim_openAnimFinish();
    // Keeps callback, calls onUiPauseStart and starts "ui_close"; without the clip, calls
    // callback and then onUiPauseFinish at once.
    void pauseForProxy(std::function<void()> callback);
    // The end of "ui_close": the kept callback, then onUiPauseFinish. Ignored when no pause waits.
    void anim_closeAnimFinish();
    // onUiOpenStart when true, onUiOpenFinish when false; closeForProxy likewise for closing.
    void openForProxy(bool isStartOrFinish);
    void closeForProxy(bool isStartOrFinish);

    // Whether a clip was started for a resume or pause that is still waiting for its end call.
    bool waitingForOpenClip() const { return static_cast<bool>(cachedResumeCallback); }
    bool waitingForCloseClip() const { return static_cast<bool>(cachedPauseCallback); }
};
