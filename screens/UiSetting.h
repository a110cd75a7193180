// UiSetting: the settings screen, opened from the start screen on the layer Normal: a sound switch
// (both the sound and the music volume, all or nothing), a vibration switch, and a hidden control
// (the panel's title) that opens the game screen's debug panel once it has been tapped more than
// counter times within one opening. Sound and vibration are not saved: every run starts with both on.
// A language button switches the texts between the languages the game has; that choice is saved.
#pragma once

#include "engine/scene/Handle.h"
#include "engine/ui/ComponentRegistry.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "ui/BaseUi.h"

class UiSetting : public BaseUi {
public:
    static constexpr const char* SOUND_CLICK = "sound/click_yes";
    // Taps on the hidden control that do nothing before the debug panel opens, unless the
    // template sets its own count: the (counter + 2)-th tap is the first that opens it.
    static constexpr int DEBUG_COUNTER_START = 5;

    engine::Handle<engine::Toggle> toggAudio;
    engine::Handle<engine::Toggle> toggVibrate;
    // The language button's label: the language in use, by its own name.
    engine::Handle<engine::Text> txtLanguage;
    // The countdown of the hidden control; starts again at every opening (a fresh view each time).
    int counter = DEBUG_COUNTER_START;

    template <class T>
    static void describe(engine::TypeBuilder<T>& t) {
        BaseUi::describe(t);
        t.prop("toggAudio", &UiSetting::toggAudio)
            .prop("toggVibrate", &UiSetting::toggVibrate)
            .prop("txtLanguage", &UiSetting::txtLanguage)
            .prop("counter", &UiSetting::counter)
            .handler("event_close", &UiSetting::event_close)
            .handler("event_debug", &UiSetting::event_debug)
            .handler("event_language", &UiSetting::event_language);
    }

    // Shows the current settings on the switches (firing nothing), then listens to them.
    void onUiOpenStart() override;
    void event_close();
    void event_debug();
    // Switches the texts to the next language the game has (in code order, round), for this run
    // and the next ones (MrData::setLanguage).
    void event_language();

private:
    void onAudioChanged(bool on);
    void onVibrateChanged(bool on);
    // The language button shows the language in use.
    void showLanguage();
    bool _listening = false;
};
