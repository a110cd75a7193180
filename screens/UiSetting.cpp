/*
 * Puts the current sound and vibration state on two switches and passes later flips straight on to
 * MrAudio and MrNative, with no confirm step. A separate countdown of taps leads to the DEBUG_OPEN
 * event.
 */
#include "screens/UiSetting.h"

#include "core/GameEvent.h"
#include "core/MrAudio.h"
#include "core/MrEvent.h"
#include "core/MrNative.h"

void UiSetting::onUiOpenStart() {
    // The states first, without notification, so that showing them changes nothing.
    if (engine::Toggle* t = toggAudio.get()) t->setIsOnWithoutNotify(MrAudio::GetInstance()->soundVolume() > 0);
    if (engine::Toggle* t = toggVibrate.get()) t->setIsOnWithoutNotify(MrNative::GetInstance()->isVibrate());
    // A repeated call still refreshes the switches above but must not add the listeners again, or
    // one flip would be handled twice.
    if (_listening) return;
    _listening = true;
    engine::Handle<UiSetting> self(this);
    if (engine::Toggle* t = toggAudio.get())
        t->onValueChanged.addListener([self](bool on) {
            if (UiSetting* s = self.get()) s->onAudioChanged(on);
        });
    if (engine::Toggle* t = toggVibrate.get())
        t->onValueChanged.addListener([self](bool on) {
            if (UiSetting* s = self.get()) s->onVibrateChanged(on);
        });
}

void UiSetting::onAudioChanged(bool on) {
    MrAudio* audio = MrAudio::GetInstance();
    const float volume = on ? 1.0f : 0.0f;
    audio->setSoundVolume(volume);
    audio->setMusicVolume(volume);
    // After the volumes: switching off is silent, switching on clicks.
    audio->playSound(SOUND_CLICK);
}

void UiSetting::onVibrateChanged(bool on) {
    MrNative* native = MrNative::GetInstance();
    native->setVibrate(on);
    MrAudio::GetInstance()->playSound(SOUND_CLICK);
    if (on) native->vibrate({0.0f, 0.5f});
}

void UiSetting::event_close() {
    MrAudio::GetInstance()->playSound(SOUND_CLICK);
    close();
}

void UiSetting::event_debug() {
    // The value before the decrement is tested: from 5, the taps read 5, 4, 3, 2, 1, 0 and then
    // -1, so the seventh dispatches, as does each one after it.
    const int noted = counter--;
    if (noted < 0) MrEvent::GetInstance()->dispatch(GameEvent::DEBUG_OPEN);
}
