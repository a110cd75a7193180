// ScreenEvent: the names of the screen lifecycle events, each dispatched on the typed channel
// of BaseUiProxy with the screen's proxy as the value. They are MrUi's constants; MrUi re-exports
// them (MrUi::EVENT_UI_OPEN_START), and they live down here so that layers below the UI, and
// tools that trace the bus, can name them too.
#pragma once

struct ScreenEvent {
    static constexpr const char* EVENT_UI_OPEN_START = "EVENT_UI_OPEN_START";
    static constexpr const char* EVENT_UI_OPEN_FINISH = "EVENT_UI_OPEN_FINISH";
    static constexpr const char* EVENT_UI_CLOSE_START = "EVENT_UI_CLOSE_START";
    static constexpr const char* EVENT_UI_CLOSE_FINISH = "EVENT_UI_CLOSE_FINISH";
    static constexpr const char* EVENT_UI_RESUME_START = "EVENT_UI_RESUME_START";
    static constexpr const char* EVENT_UI_RESUME_FINISH = "EVENT_UI_RESUME_FINISH";
    static constexpr const char* EVENT_UI_PAUSE_START = "EVENT_UI_PAUSE_START";
    static constexpr const char* EVENT_UI_PAUSE_FINISH = "EVENT_UI_PAUSE_FINISH";
};
