// AudioClip: a sound decoded into the mixing format (16-bit signed stereo at 44.1 kHz,
// interleaved). Every clip is converted to this one format when it is decoded, on a loader
// thread, so that playing it never converts on the main thread or the audio thread, and so that a
// headless run (no device) still knows each clip's name and length. AudioSource plays clips;
// the resource loader makes them from WAV files under the type name "AudioClip".
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Resources;

class AudioClip {
public:
    // The mixing format. AudioDevice opens SDL_mixer with exactly this format and lets SDL
    // convert to whatever the hardware wants, so clips can be handed to the mixer as they are.
    static constexpr int SAMPLE_RATE = 44100; // sample frames per second
    static constexpr int CHANNELS = 2;        // interleaved left, right

    // A clip from samples already in the mixing format (CHANNELS values per frame).
    AudioClip(std::string name, std::vector<int16_t> samples);

    // The resource path it was loaded from, without extension ("audio/sound/hammer"), or the
    // name it was made with.
    const std::string& name() const { return _name; }
    // Seconds of sound.
    float length() const { return static_cast<float>(frames()) / SAMPLE_RATE; }
    // Sample frames (one value per channel each).
    size_t frames() const { return _samples.size() / CHANNELS; }
    // Interleaved samples, frames() * CHANNELS of them.
    const std::vector<int16_t>& samples() const { return _samples; }

    // Decodes a WAV file (PCM 8/16/24/32-bit, float, ADPCM, a-law, mu-law; any rate and channel
    // count) and converts it to the mixing format. Ogg Vorbis is recognised and refused: the
    // engine does not link a Vorbis decoder, and SDL_mixer decodes only once a device is open,
    // which a headless run never has. Throws std::runtime_error with the reason on bad data.
    // Safe on any thread.
    static std::shared_ptr<AudioClip> decode(const std::vector<uint8_t>& bytes, std::string name);

    // Makes AudioClip loadable through resources: type name "AudioClip", files .wav then .ogg;
    // a clip's name is its resource path. AudioDevice does this for the engine's ResourceSystem
    // when it is added after it; call it yourself for a Resources of your own.
    static void registerWith(Resources& resources);

private:
    std::string _name;
    std::vector<int16_t> _samples;
};

} // namespace engine
