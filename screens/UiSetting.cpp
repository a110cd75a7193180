/*
 * Shows the sound, vibration and language settings and passes the player's changes on to MrAudio,
 * MrNative and MrData. Opening fills the controls from those singletons before hooking up the
 * switches, and from then on each switch writes straight back.
 */
#include "screens/UiSetting.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/GameEvent.h"
#include "core/MrAudio.h"
#include "core/MrEvent.h"
#include "core/MrNative.h"
#include "data/MrData.h"
#include "engine/text/Catalogue.h"

void UiSetting::showLanguage() {
    const engine::Catalogue* catalogue = engine::Catalogue::current();
    if (engine::Text* t = txtLanguage.get()) t->setText(catalogue ? catalogue->name() : std::string());
}

void UiSetting::event_language() {
    MrAudio::GetInstance()->playSound(SOUND_CLICK);
    engine::Catalogue* catalogue = engine::Catalogue::current();
    if (!catalogue) return;
    const std::vector<std::string> codes = catalogue->available();
    if (codes.empty()) return;
    auto at = std::find(codes.begin(), codes.end(), catalogue->language());
    // Steps round the list: with de, en and fr, en leads to fr and fr back to de. A language
    // missing from the list also leads to the first. The reference points into codes, which has to
    // live until the calls below are done.
    const std::string& next = at == codes.end() || at + 1 == codes.end() ? codes.front() : *(at + 1);
    // A language that cannot be read now is not remembered either.
    if (catalogue->setLanguage(next)) MrData::GetInstance()->setLanguage(next);
    showLanguage();
}

void UiSetting::onUiOpenStart() {
    showLanguage();
    // The states first, without notification, so that showing them changes nothing.
    if (engine::Toggle* t = toggAudio.get()) t->setIsOnWithoutNotify(MrAudio::GetInstance()->soundVolume() > 0);
    if (engine::Toggle* t = toggVibrate.get()) t->setIsOnWithoutNotify(MrNative::GetInstance()->isVibrate());
    // A second call would add the listeners again, and one tap would then act twice.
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
    // The value before the decrement is tested: from 5, six taps note 5 down to 0, the seventh
    // notes -1 and dispatches, and so do the taps after it.
    const int noted = counter--;
    if (noted < 0) MrEvent::GetInstance()->dispatch(GameEvent::DEBUG_OPEN);
}
