// MrAudio: plays the game's sound effects and music from clips under "audio/". Sounds and music
// each play on a small pool of audio sources used in turn (the eleventh sound started while ten
// still play cuts off the oldest); music tracks fade in and out. The sources hang below this
// manager's node, are made lazily one at a time and are never destroyed.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/IAliveSingleton.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Handle.h"

class MrAudio : public IAliveSingleton<MrAudio> {
public:
    // Every clip name the game plays; the content check loads each one, so a clip the game asks
    // for cannot go missing unnoticed.
    static constexpr std::array<const char*, 17> CLIP_NAMES = {
        "sound/anchor", "sound/break_brick", "sound/break_diamond",  "sound/click_yes",   "sound/collapse",
        "sound/crunch", "sound/fail",        "sound/fortune",        "sound/hammer",      "sound/miss",
        "sound/pass1",  "sound/reward",      "sound/reward_diamond", "sound/reward_gold", "sound/upgrade",
        "sound/warn",   "sound/win"};
    // The resource path of a clip name: "audio/<name>" ("audio/sound/click_yes").
    static std::string clipPath(const std::string& name);

    int maxMusicPool = 2;
    // Seconds of every music fade.
    float musicFadeTime = 1;
    std::vector<engine::Handle<engine::AudioSource>> musicPool;
    engine::Handle<engine::AudioSource> currMusic;
    int maxSoundPool = 10;
    std::vector<engine::Handle<engine::AudioSource>> soundPool;
    engine::Handle<engine::AudioSource> currSound;

    // Plays the clip named value ("sound/click_yes") once, at soundVolume, once it has loaded.
    void playSound(const std::string& value);
    // Fades the current music out and the clip named value in, looping.
    void playMusic(const std::string& value);
    // Fades every music source out, then stops it.
    void stopMusic();
    // Stops the playing sounds of that clip; every sound when value is empty.
    void stopSound(const std::string& value = {});

    // 0..1; setting applies at once to every source of the pool, playing ones included.
    float musicVolume() const { return _musicVolume; }
    void setMusicVolume(float value);
    float soundVolume() const { return _soundVolume; }
    void setSoundVolume(float value);

    // The next source of a pool, stopped and without clip; looping off for sounds, on for music.
    engine::AudioSource* newSound();
    engine::AudioSource* newMusic();

private:
    engine::AudioSource* nextSource(std::vector<engine::Handle<engine::AudioSource>>& pool,
                                    engine::Handle<engine::AudioSource>& current, int maxPool, const char* prefix);
    void fadeVolume(engine::AudioSource* source, float to, bool stopWhenDone);

    float _musicVolume = 1;
    float _soundVolume = 1;
};
