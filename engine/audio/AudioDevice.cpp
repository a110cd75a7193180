#include "engine/audio/AudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/app/Engine.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/log/Log.h"
#include "engine/res/ResourceSystem.h"
#include "engine/time/Time.h"

namespace engine {

struct AudioDevice::Voice {
    AudioSource* source = nullptr;
    std::shared_ptr<const AudioClip> clip;
    Mix_Chunk chunk{};
};

namespace {

int toMixVolume(float volume) { return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)); }

// Opens SDL's audio with the driver SDL picks now, in the clip format. No format change is
// allowed: SDL then converts to what the hardware takes, and clips go to the mixer unconverted.
// On failure returns SDL's reason, with nothing left open.
bool tryOpen(int bufferFrames, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    if (Mix_OpenAudioDevice(AudioClip::SAMPLE_RATE, AUDIO_S16SYS, AudioClip::CHANNELS, bufferFrames, nullptr, 0) != 0) {
        error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

} // namespace

AudioDevice::AudioDevice(AudioDeviceConfig config) : _config(config) {
    AudioOutput wanted = _config.output;
    if (wanted == AudioOutput::Auto) {
        Engine* engine = Engine::current();
        wanted = engine && engine->headless() ? AudioOutput::Silent : AudioOutput::Mixer;
    }
    if (wanted == AudioOutput::Mixer && openMixer()) _output = AudioOutput::Mixer;

    if (Resources* resources = ResourceSystem::current())
        if (!resources->hasType<AudioClip>()) AudioClip::registerWith(*resources);
}

AudioDevice::~AudioDevice() {
    shutdown();
    if (_mixerOpen) closeMixer();
}

AudioDevice* AudioDevice::current() {
    Engine* engine = Engine::current();
    return engine ? engine->system<AudioDevice>() : nullptr;
}

bool AudioDevice::openMixer() {
    std::string firstError;
    bool open = tryOpen(_config.bufferFrames, firstError);
    if (!open) {
        // No sound card: SDL's choice (ALSA) has no device. The dummy driver consumes the mix at
        // the real pace, so channels still play and finish as they would with sound.
        std::string dummyError;
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        open = tryOpen(_config.bufferFrames, dummyError);
        // Back to the environment's choice, so that a later device asks it again.
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        if (!open) {
            Log::error("AudioDevice: no audio output (" + firstError + "; dummy driver: " + dummyError +
                       "); the game runs without sound");
            return false;
        }
        Log::info("AudioDevice: no audio output (" + firstError + "); mixing into the dummy driver");
    }
    _mixerOpen = true;
    const char* driver = SDL_GetCurrentAudioDriver();
    _driver = driver ? driver : "";
    const int channels = Mix_AllocateChannels(std::max(_config.mixChannels, 1));
    for (int i = 0; i < channels; ++i) _voices.push_back(std::make_unique<Voice>());
    return true;
}

void AudioDevice::closeMixer() {
    // Halted first: once Mix_HaltChannel returns, the audio thread reads no chunk any more.
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    _voices.clear();
    _mixerOpen = false;
}

int AudioDevice::takeChannel() {
    for (size_t i = 0; i < _voices.size(); ++i)
        if (!_voices[i]->source && !Mix_Playing(static_cast<int>(i))) return static_cast<int>(i);
    const int wanted = std::max<int>(8, static_cast<int>(_voices.size()) * 2);
    const int channels = Mix_AllocateChannels(wanted);
    const size_t first = _voices.size();
    while (_voices.size() < static_cast<size_t>(channels)) _voices.push_back(std::make_unique<Voice>());
    return first < _voices.size() ? static_cast<int>(first) : -1;
}

void AudioDevice::releaseChannel(AudioSource& source) {
    if (source._channel < 0) return;
    Mix_HaltChannel(source._channel);
    Voice& voice = *_voices[static_cast<size_t>(source._channel)];
    voice.source = nullptr;
    voice.clip.reset();
    source._channel = -1;
}

void AudioDevice::startSource(AudioSource& source) {
    source._device = this;
    source._looping = source._loop;
    source._time = 0;
    source._startFrame = Time::frameCount();
    source._channel = -1;
    _playing.push_back(&source);

    const AudioClip& clip = *source._clip;
    if (!_mixerOpen || clip.frames() == 0) return;
    const int channel = takeChannel();
    if (channel < 0) return; // no channel to be had: the sound is timed but not heard
    Voice& voice = *_voices[static_cast<size_t>(channel)];
    voice.source = &source;
    voice.clip = source._clip;
    voice.chunk.allocated = 0; // the samples belong to the clip
    // The mixer reads the samples only (no effects are registered), so the cast is safe.
    voice.chunk.abuf = const_cast<Uint8*>(reinterpret_cast<const Uint8*>(clip.samples().data()));
    voice.chunk.alen = static_cast<Uint32>(clip.samples().size() * sizeof(int16_t));
    voice.chunk.volume = MIX_MAX_VOLUME;
    // The volume goes first, so that not one buffer is mixed at the old channel volume.
    Mix_Volume(channel, toMixVolume(source._volume));
    if (Mix_PlayChannel(channel, &voice.chunk, source._looping ? -1 : 0) < 0) {
        voice.source = nullptr;
        voice.clip.reset();
        return;
    }
    source._channel = channel;
    // Started by a focus handler while the app is in the background: it waits with the others.
    if (_mixerPaused) Mix_Pause(channel);
}

void AudioDevice::stopSource(AudioSource& source) {
    releaseChannel(source);
    _playing.erase(std::remove(_playing.begin(), _playing.end(), &source), _playing.end());
    source._device = nullptr;
    source._time = 0;
}

void AudioDevice::applyVolume(const AudioSource& source) {
    if (source._channel >= 0) Mix_Volume(source._channel, toMixVolume(source._volume));
}

void AudioDevice::afterUpdate(float deltaTime) {
    const int64_t frame = Time::frameCount();
    // Ending a sound edits the list.
    const std::vector<AudioSource*> playing = _playing;
    for (AudioSource* source : playing) {
        if (source->_startFrame == frame) continue;
        source->_time += deltaTime;
        const double length = static_cast<double>(source->_clip->frames()) / AudioClip::SAMPLE_RATE;
        bool ended = false;
        if (source->_channel >= 0) {
            // The channel decides: game time and the audio clock drift apart a little.
            ended = !Mix_Playing(source->_channel);
            if (!ended)
                source->_time = source->_looping ? std::fmod(source->_time, length) : std::min(source->_time, length);
        } else if (source->_time >= length) {
            ended = !source->_looping || length <= 0;
            if (!ended) source->_time = std::fmod(source->_time, length);
        }
        if (ended) stopSource(*source);
    }
}

void AudioDevice::onPause(bool paused) {
    _mixerPaused = paused;
    if (!_mixerOpen) return;
    if (paused)
        Mix_Pause(-1);
    else
        Mix_Resume(-1);
}

void AudioDevice::shutdown() {
    while (!_playing.empty()) stopSource(*_playing.back());
}

} // namespace engine
