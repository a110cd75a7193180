// UiLayerFixture: a headless engine with resources in a temporary folder, the UI system and MrUi's
// scene part, plus small screens whose view records every notification it gets, and a listener
// that records the eight screen events of the bus into the same log, so that tests read one
// sequence of what happened in which order.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/MrEvent.h"
#include "core/ScreenEvent.h"
#include "engine/app/Screen.h"
#include "engine/res/ResourceSystem.h"
#include "engine/ui/TypeBuilder.h"
#include "engine/ui/UiSystem.h"
#include "support/TempFolder.h"
#include "support/TestEngine.h"
#include "ui/AdOverlay.h"
#include "ui/BaseUi.h"
#include "ui/MrUi.h"
#include "ui/UiRootBuilder.h"

namespace ui_test {

// What views and the bus reported, in order.
inline std::vector<std::string>& uiLog() {
    static std::vector<std::string> log;
    return log;
}

// Views made so far (a template placed).
inline int& viewsCreated() {
    static int count = 0;
    return count;
}

// Whether the proxy's node had already been asked to go when its view heard onUiPauseFinish.
inline bool& removedBeforePauseFinish() {
    static bool value = false;
    return value;
}

class RecordingView : public BaseUi {
public:
    template <class T>
    static void describe(engine::TypeBuilder<T>& t) {
        BaseUi::describe(t);
    }

    void awake() override {
        BaseUi::awake();
        ++viewsCreated();
    }
    void onUiOpenStart() override { uiLog().push_back("view.onUiOpenStart"); }
    void onUiOpenFinish() override { uiLog().push_back("view.onUiOpenFinish"); }
    void onUiCloseStart() override { uiLog().push_back("view.onUiCloseStart"); }
    void onUiCloseFinish() override { uiLog().push_back("view.onUiCloseFinish"); }
    void onUiResumeStart() override { uiLog().push_back("view.onUiResumeStart"); }
    void onUiResumeFinish() override { uiLog().push_back("view.onUiResumeFinish"); }
    void onUiPauseStart() override { uiLog().push_back("view.onUiPauseStart"); }
    void onUiPauseFinish() override {
        BaseUiProxy* p = proxy.get();
        removedBeforePauseFinish() = p && p->node()->isDestroying();
        uiLog().push_back("view.onUiPauseFinish");
    }
};

// An open and a close clip of CLIP_SECONDS, each ending in its end call.
constexpr float CLIP_SECONDS = 0.25f;

inline std::string clipJson(const char* name, const char* endCall) {
    std::string events = endCall ? std::string(R"(, "events": [{"time": 0.25, "function": ")") + endCall + "\"}]" : "";
    return std::string(R"({"name": ")") + name +
           R"(", "length": 0.25, "curves": [{"path": "panel", "property": "scale", "keys": [[0, 0.5], [0.25, 1]]}])" +
           events + "}";
}

inline std::string screenJson(const char* name, const std::string& clips) {
    std::string components = R"([{"type": "RecordingView"})";
    if (!clips.empty()) components += R"(, {"type": "Animation", "clips": [)" + clips + "]}";
    components += "]";
    return std::string(R"({"name": ")") + name + R"(", "anchor": "stretch", "components": )" + components +
           R"(, "children": [{"name": "panel", "size": [400, 300], "components": [{"type": "Image"}]}]})";
}

struct AnimatedProxy : BaseUiProxy {
    std::string getUiPath() const override { return "ui/Animated"; }
};
struct StaticProxy : BaseUiProxy {
    std::string getUiPath() const override { return "ui/Static"; }
};
struct OtherStaticProxy : BaseUiProxy {
    std::string getUiPath() const override { return "ui/Static"; }
};
struct ThirdStaticProxy : BaseUiProxy {
    std::string getUiPath() const override { return "ui/Static"; }
};
struct MissingProxy : BaseUiProxy {
    std::string getUiPath() const override { return "ui/NoSuchScreen"; }
};
struct NoViewProxy : BaseUiProxy {
    std::string getUiPath() const override { return "ui/NoView"; }
};
struct NoEndCallProxy : BaseUiProxy {
    std::string getUiPath() const override { return "ui/NoEndCall"; }
};

class UiLayerFixture : public testing_support::TestEngine {
protected:
    UiLayerFixture() {
        uiLog().clear();
        viewsCreated() = 0;
        removedBeforePauseFinish() = false;
        engine::Screen::setVirtualSize(1080, 1920);
        resources.write("ui/Animated.json", screenJson("Animated", clipJson("ui_open", "anim_openAnimFinish") + ", " +
                                                                       clipJson("ui_close", "anim_closeAnimFinish")));
        resources.write("ui/Static.json", screenJson("Static", ""));
        resources.write("ui/NoEndCall.json",
                        screenJson("NoEndCall", clipJson("ui_open", nullptr) + ", " + clipJson("ui_close", nullptr)));
        resources.write("ui/NoView.json", R"({"name": "NoView", "components": [{"type": "Image"}]})");
        engine::EngineSetup setup = engine::EngineSetup::none();
        setup.resources = resources.path();
        setup.ui = engine::UiOptions{};
        addSystems(setup);
        engine::ComponentRegistry::global().add<RecordingView>("RecordingView");
        root = UiRootBuilder::build();
        ui = root.ui;
        listenToScreenEvents();
    }

    void listenToScreenEvents() {
        const char* names[] = {ScreenEvent::EVENT_UI_OPEN_START,   ScreenEvent::EVENT_UI_OPEN_FINISH,
                               ScreenEvent::EVENT_UI_CLOSE_START,  ScreenEvent::EVENT_UI_CLOSE_FINISH,
                               ScreenEvent::EVENT_UI_RESUME_START, ScreenEvent::EVENT_UI_RESUME_FINISH,
                               ScreenEvent::EVENT_UI_PAUSE_START,  ScreenEvent::EVENT_UI_PAUSE_FINISH};
        int id = 0;
        for (const char* name : names) {
            std::string text = name;
            MrEvent::GetInstance()->on<BaseUiProxy>(name,
                                                    EventHandler<BaseUiProxy&>(this, id++, [this, text](BaseUiProxy& p) {
                                                        uiLog().push_back(text);
                                                        eventProxies.push_back({text, &p});
                                                    }));
        }
    }

    // Runs frames until done() holds, at most FRAME_CAP of them; true when it held.
    template <class F>
    bool framesUntil(F done) {
        return runUntil(done);
    }

    // Runs frames until the proxy's template has arrived (its state left Default).
    bool loaded(BaseUiProxy* proxy) {
        engine::Handle<BaseUiProxy> h(proxy);
        return framesUntil([h] { return !h || h->uiState() != UiState::Default || h->baseUi; });
    }

    // Runs the frames a clip takes, and one more for the removals they ask for.
    void clipsEnd() { frames(static_cast<int>(CLIP_SECONDS / FRAME) + 3); }

    // Opens T on layer and waits for its template.
    template <class T>
    T* openLoaded(UiLayer layer = UiLayer::Normal) {
        T* proxy = ui->open<T>(layer);
        EXPECT_TRUE(loaded(proxy));
        return proxy;
    }

    std::vector<std::string> takeLog() {
        std::vector<std::string> log = std::move(uiLog());
        uiLog().clear();
        return log;
    }

    testing_support::TempFolder resources;
    UiRoot root;
    MrUi* ui = nullptr;
    std::vector<std::pair<std::string, BaseUiProxy*>> eventProxies;
};

} // namespace ui_test
