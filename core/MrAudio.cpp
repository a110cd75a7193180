/*
 * Plays clips by name on two rotating pools of sources, one for sounds and one for music. A play
 * request starts an asynchronous load through MrNative, and its callback takes the next pool
 * source, gives it the clip and a volume, and starts it. Music volume moves through tweens, so one
 * track can fade out while another fades in on the other source. Load callbacks and tweens hold
 * handles and test them, since their object may be freed while they wait.
 */
#include "core/MrAudio.h"

#include <algorithm>

#include "core/MrNative.h"
#include "core/SingletonInstance.h"
#include "engine/app/Engine.h"
#include "engine/audio/AudioClip.h"

template MrAudio* ISingleton<MrAudio>::CreateInstance();

std::string MrAudio::clipPath(const std::string& name) { return "audio/" + name; }

// Steps to the slot after current and adds one source when that slot does not exist yet. With
// maxPool 10 and current in slot 2 of three, index is 3, equal to the pool size, so "sound_3" is
// made; from slot 9, (9 + 1) % 10 wraps to slot 0.
engine::AudioSource* MrAudio::nextSource(std::vector<engine::Handle<engine::AudioSource>>& pool,
                                         engine::Handle<engine::AudioSource>& current, int maxPool, const char* prefix) {
    // Stays -1 when nothing has played yet or current is gone, which makes the index below 0.
    int position = -1;
    if (current) {
        auto it = std::find(pool.begin(), pool.end(), current);
        if (it != pool.end()) position = static_cast<int>(it - pool.begin());
    }
    // The lower bound of 1 avoids a division by zero when maxPool is 0.
    int index = (position + 1) % std::max(1, maxPool);
    if (index == static_cast<int>(pool.size())) {
        engine::Node* child = node()->createChild(prefix + std::to_string(index));
        pool.emplace_back(child->addComponent<engine::AudioSource>());
    }
    current = pool[std::min<size_t>(index, pool.size() - 1)];
    engine::AudioSource* source = current.get();
    source->setClip(nullptr);
    return source;
}

engine::AudioSource* MrAudio::newSound() {
    engine::AudioSource* source = nextSource(soundPool, currSound, maxSoundPool, "sound_");
    source->setLoop(false);
    return source;
}

engine::AudioSource* MrAudio::newMusic() {
    engine::AudioSource* source = nextSource(musicPool, currMusic, maxMusicPool, "music_");
    source->setLoop(true);
    return source;
}

void MrAudio::playSound(const std::string& value) {
    engine::Handle<MrAudio> self(this);
    MrNative::GetInstance()->loadRes<engine::AudioClip>(clipPath(value),
                                                        [self](std::shared_ptr<const engine::AudioClip> clip) {
                                                            if (!self) return;
                                                            // The source is taken when the clip arrives, not at
                                                            // the request, so pool order follows the order in
                                                            // which loads finish.
                                                            engine::AudioSource* source = self->newSound();
                                                            source->setClip(clip);
                                                            source->setVolume(self->_soundVolume);
                                                            source->play();
                                                        });
}

void MrAudio::playMusic(const std::string& value) {
    // The old track starts fading before the new clip has loaded, and is brought to volume 0
    // without being stopped.
    if (currMusic) fadeVolume(currMusic.get(), 0, false);
    engine::Handle<MrAudio> self(this);
    MrNative::GetInstance()->loadRes<engine::AudioClip>(clipPath(value),
                                                        [self](std::shared_ptr<const engine::AudioClip> clip) {
                                                            if (!self) return;
                                                            engine::AudioSource* source = self->newMusic();
                                                            source->setClip(clip);
                                                            source->setVolume(0);
                                                            source->play();
                                                            // Up to the music volume, so that music started while sound is off stays silent.
                                                            self->fadeVolume(source, self->_musicVolume, false);
                                                        });
}

void MrAudio::stopMusic() {
    for (auto& source : musicPool)
        if (source) fadeVolume(source.get(), 0, true);
}

void MrAudio::stopSound(const std::string& value) {
    for (auto& source : soundPool) {
        if (!source || !source->isPlaying()) continue;
        // Names are compared as full paths, so "sound/win" matches a clip named "audio/sound/win".
        if (value.empty() || (source->clip() && source->clip()->name() == clipPath(value))) source->stop();
    }
}

void MrAudio::setMusicVolume(float value) {
    _musicVolume = value;
    for (auto& source : musicPool)
        if (source) source->setVolume(value);
}

void MrAudio::setSoundVolume(float value) {
    _soundVolume = value;
    for (auto& source : soundPool)
        if (source) source->setVolume(value);
}

void MrAudio::fadeVolume(engine::AudioSource* source, float to, bool stopWhenDone) {
    // The tween outlives this call, so its functions hold a handle: a freed source reads as 0 and
    // ignores writes.
    engine::Handle<engine::AudioSource> h(source);
    auto tween = engine::Engine::current()->tweens().to<float>([h] { return h ? h->volume() : 0.0f; },
                                                               [h](float v) {
                                                                   if (h) h->setVolume(v);
                                                               },
                                                               to, musicFadeTime);
    tween.setTarget(source);
    if (stopWhenDone)
        tween.onComplete([h] {
            // Stopping waits for the end of the fade; done earlier, it would cut the track off.
            if (h) h->stop();
        });
}
