// BaseUiProxy: the half of a screen that MrUi creates and drives. It loads the screen's template
// ("ui/{ViewName}"), places it under its own node, and runs the screen's state machine: opening,
// pausing, resuming and closing, each a transition with a start and a finish. At the start and the
// finish of each transition it fires one of eight hooks; by default they tell the view
// (BaseUi::onUiOpenStart ...) and announce the moment on the event bus ("EVENT_UI_OPEN_START" ...,
// the typed channel of BaseUiProxy with this proxy as the value); MrUi appends its mask counting.
//
// A concrete screen's proxy only names its template:
//   class UiSkinProxy : public BaseUiProxy {
//   public:
//       std::string getUiPath() const override { return "ui/UiSkin"; }
//   };
//
// Requests by state (once close() was called, every further close() is ignored and the end of a
// running transition goes on into closing):
//   state         pause()       resume()      close()
//   Default       ignored       ignored       removed at once, no hooks
//   ResumeStart   ignored       ignored       closing starts when the open or resume ends
//   Resume        pause         ignored       close animation
//   PauseStart    ignored       ignored       closing goes on when the pause or close animation ends
//   Pause         ignored       resume        close start and finish without animation, then removal
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/EventTypeName.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "ui/UiLayer.h"

namespace engine {
class Template;
}

class BaseUi;
class BaseUiProxy;

enum class UiState : int32_t {
    Default = 0,     // created, view not yet loaded
    ResumeStart = 1, // opening or resuming: the open animation plays
    Resume = 2,      // shown and active
    PauseStart = 3,  // pausing or closing: the close animation plays
    Pause = 4,       // paused: the view is hidden
};

// A multicast hook of a proxy: handlers taking the proxy, called in the order they were added.
class UiProxyHook {
public:
    using Handler = std::function<void(BaseUiProxy&)>;

    void add(Handler handler) {
        if (handler) _handlers.push_back(std::move(handler));
    }
    size_t size() const { return _handlers.size(); }
    // Calls the handlers there were when the call began (one added by a handler runs next time).
    void operator()(BaseUiProxy& proxy) const;

private:
    std::vector<Handler> _handlers;
};

class BaseUiProxy : public engine::Component {
public:
    // The view, set once the template has been placed.
    engine::Handle<BaseUi> baseUi;
    // Set by MrUi.
    UiLayer uiLayer = UiLayer::Normal;

    UiProxyHook cbUiOpenStart;
    UiProxyHook cbUiOpenFinish;
    UiProxyHook cbUiCloseStart;
    UiProxyHook cbUiCloseFinish;
    UiProxyHook cbUiResumeStart;
    UiProxyHook cbUiResumeFinish;
    UiProxyHook cbUiPauseStart;
    UiProxyHook cbUiPauseFinish;

    // Given to open; called once, when closing is requested.
    std::function<void()> cachedCloseCallback;
    // Set when closing is requested; never cleared.
    bool isClosing = false;

    // Puts the default handler into each hook.
    BaseUiProxy();
    // A screen is never copied along with a node: its view and its place in MrUi are its own.
    BaseUiProxy(const BaseUiProxy&) = delete;

    // The template's resource path ("ui/UiSkin").
    virtual std::string getUiPath() const = 0;

    UiState uiState() const { return _uiState; }

    // Keeps cbClose and starts loading the template; the state stays Default until it arrives
    // (a later frame). A template that fails to load leaves the screen in Default.
    BaseUiProxy* open(std::function<void()> cbClose);
    void close();
    void pause();
    void resume();

    // Steps of the machine.
    // Opening: state ResumeStart; open start, resume start; the view's resume with its animation.
    void openAnimStart();
    // Closing from Resume: state PauseStart; close start, pause start; the view's pause.
    void closeAnimStart();
    // Close finish, then removal.
    void closeAnimFinish();
    // Removes the proxy's node, and with it the view, at the end of the frame: calls already
    // under way still reach a live view.
    void destroy();

    // Ends a transition whose clip stopped without calling its end handler (a clip without the
    // end call, or one stopped by someone else), so that a faulty template cannot leave the
    // screen, and MrUi's input mask, stuck in mid-transition.
    void lateUpdate() override;

private:
    void placeTemplate(const std::shared_ptr<const engine::Template>& loaded);
    // Steps 4, 6, 8 and 11: the ends of the view's open, pause, resume and close.
    void openDone();
    void pauseDone();
    void resumeDone();
    void closeDone();
    // The view's resume or pause with its clip, or the callback at once without a view.
    void viewResume(void (BaseUiProxy::*done)());
    void viewPause(void (BaseUiProxy::*done)());

    UiState _uiState = UiState::Default;
    bool _loading = false;
};

template <>
struct EventTypeName<BaseUiProxy> {
    static constexpr const char* value = "BaseUiProxy";
};
