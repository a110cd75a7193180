/*
 * Holds the settings of a sound and leaves the playing to the AudioDevice. play() hands the source
 * over; while _device is set, stop() and volume changes go to that device. Without it, both leave
 * the device alone.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <utility>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/log/Log.h"

namespace engine {

// The play state keeps its defaults, so a copy starts with no device or channel.
AudioSource::AudioSource(const AudioSource& other)
    : Component(other), _clip(other._clip), _volume(other._volume), _loop(other._loop) {}

AudioSource::~AudioSource() {
    // onDestroy has normally stopped it; this covers teardown paths that skip the hooks.
    stop();
}

void AudioSource::setClip(std::shared_ptr<const AudioClip> clip) {
    if (clip == _clip) return;
    stop();
    _clip = std::move(clip);
}

void AudioSource::setVolume(float volume) {
    _volume = std::clamp(volume, 0.0f, 1.0f);
    if (_device) _device->applyVolume(*this);
}

void AudioSource::play() {
    if (!_clip || !isActiveAndEnabled()) return;
    // Ends the running sound first, so startSource receives a source that is not playing.
    stop();
    AudioDevice* device = AudioDevice::current();
    if (!device) {
        static bool logged = false;
        if (!logged)
            Log::error("AudioSource.play: the engine has no AudioDevice; give its EngineSetup audio to hear sounds");
        logged = true;
        return;
    }
    device->startSource(*this);
}

void AudioSource::stop() {
    if (_device) _device->stopSource(*this);
}

void AudioSource::onDisable() { stop(); }

void AudioSource::onDestroy() { stop(); }

} // namespace engine
