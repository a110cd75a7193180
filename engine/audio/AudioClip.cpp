#include "engine/audio/AudioClip.h"

#include <SDL.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

#include "engine/res/ResourceLimits.h"
#include "engine/res/Resources.h"

namespace engine {
namespace {

bool startsWith(const std::vector<uint8_t>& bytes, size_t offset, const char* tag) {
    const size_t n = std::strlen(tag);
    return bytes.size() >= offset + n && std::memcmp(bytes.data() + offset, tag, n) == 0;
}

[[noreturn]] void fail(const std::string& what) {
    // SDL keeps its error text per thread, so this is the reason of this decode.
    throw std::runtime_error(what + ": " + SDL_GetError());
}

struct WavBuffer {
    Uint8* data = nullptr;
    Uint32 length = 0;
    ~WavBuffer() { SDL_FreeWAV(data); }
};

// The resource path of file below root, without extension; the file's stem when it is not
// below root (which the loader never does, but a name must not come out as "../x").
std::string resourceName(const std::filesystem::path& root, const std::filesystem::path& file) {
    std::filesystem::path relative = file.lexically_relative(root);
    if (relative.empty() || *relative.begin() == "..") return file.stem().generic_string();
    return relative.replace_extension().generic_string();
}

// Stereo samples at rate to SAMPLE_RATE, by linear interpolation: plenty for short effects, and
// the length comes out exact (rounded to the frame).
std::vector<int16_t> resample(const std::vector<int16_t>& in, int rate) {
    const int ch = AudioClip::CHANNELS;
    const size_t inFrames = in.size() / ch;
    if (inFrames == 0 || rate <= 0) return {};
    const size_t outFrames = static_cast<size_t>(
        std::llround(static_cast<double>(inFrames) * AudioClip::SAMPLE_RATE / rate));
    std::vector<int16_t> out(outFrames * ch);
    const double step = static_cast<double>(rate) / AudioClip::SAMPLE_RATE;
    for (size_t f = 0; f < outFrames; ++f) {
        const double at = static_cast<double>(f) * step;
        const size_t i = std::min(static_cast<size_t>(at), inFrames - 1);
        const size_t j = std::min(i + 1, inFrames - 1);
        const double t = at - static_cast<double>(i);
        for (int c = 0; c < ch; ++c) {
            const double v = in[i * ch + c] * (1 - t) + in[j * ch + c] * t;
            out[f * ch + c] = static_cast<int16_t>(std::lround(v));
        }
    }
    return out;
}

} // namespace

AudioClip::AudioClip(std::string name, std::vector<int16_t> samples) : _name(std::move(name)), _samples(std::move(samples)) {
    assert(_samples.size() % CHANNELS == 0 && "a clip holds whole sample frames");
}

std::shared_ptr<AudioClip> AudioClip::decode(const std::vector<uint8_t>& bytes, std::string name) {
    if (startsWith(bytes, 0, "OggS"))
        throw std::runtime_error("Ogg clips are not supported (no Vorbis decoder is linked); ship the clip as WAV");
    if (!startsWith(bytes, 0, "RIFF") || !startsWith(bytes, 8, "WAVE"))
        throw std::runtime_error("not a WAV file (no RIFF/WAVE header)");
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
        throw std::runtime_error("sound file too large");

    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) fail("cannot read sound bytes");
    SDL_AudioSpec spec{};
    WavBuffer wav;
    if (!SDL_LoadWAV_RW(rw, 1, &spec, &wav.data, &wav.length)) fail("cannot decode WAV");

    std::vector<int16_t> samples;
    if (spec.format == AUDIO_S16SYS && (spec.channels == 1 || spec.channels == 2)) {
        // The usual case, copied exactly: SDL's converter goes through float and rounds.
        const auto* in = reinterpret_cast<const int16_t*>(wav.data);
        const size_t count = wav.length / sizeof(int16_t);
        if (spec.channels == CHANNELS) {
            samples.assign(in, in + count);
        } else {
            samples.resize(count * CHANNELS);
            for (size_t i = 0; i < count; ++i) samples[2 * i] = samples[2 * i + 1] = in[i];
        }
    } else {
        // Sample format and channels through SDL, at the file's own rate. SDL's resampler is
        // avoided: its filter table is freed whenever the audio subsystem shuts down (which the
        // device does while loader threads may still decode), and SDL_AudioStream (2.26) also
        // drops the resampler's tail on flush.
        SDL_AudioCVT cvt;
        if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, CHANNELS, spec.freq) < 0)
            fail("cannot convert WAV format");
        const uint64_t bufferSize = static_cast<uint64_t>(wav.length) * static_cast<uint64_t>(cvt.len_mult);
        if (bufferSize > static_cast<uint64_t>(std::numeric_limits<int>::max()))
            throw std::runtime_error("sound too long to convert");
        std::vector<Uint8> buffer(static_cast<size_t>(bufferSize));
        std::memcpy(buffer.data(), wav.data, wav.length);
        cvt.buf = buffer.data();
        cvt.len = static_cast<int>(wav.length);
        if (SDL_ConvertAudio(&cvt) != 0) fail("cannot convert WAV samples");
        samples.resize(static_cast<size_t>(cvt.len_cvt) / sizeof(int16_t));
        std::memcpy(samples.data(), buffer.data(), samples.size() * sizeof(int16_t));
    }
    samples.resize(samples.size() - samples.size() % CHANNELS);
    // Checked before resampling: a few bytes at a rate of 1 Hz would become hours at ours.
    const double seconds = spec.freq > 0 ? static_cast<double>(samples.size() / CHANNELS) / spec.freq : 0.0;
    if (seconds > ResourceLimits::AUDIO_SECONDS)
        throw std::runtime_error("a clip of " + std::to_string(static_cast<int64_t>(seconds)) +
                                 " seconds is over the limit of " +
                                 std::to_string(static_cast<int>(ResourceLimits::AUDIO_SECONDS)));
    if (spec.freq != SAMPLE_RATE) samples = resample(samples, spec.freq);
    return std::make_shared<AudioClip>(std::move(name), std::move(samples));
}

void AudioClip::registerWith(Resources& resources) {
    resources.registerType<AudioClip>(
        "AudioClip", {".wav", ".ogg"},
        [root = resources.root()](const std::vector<uint8_t>& bytes, const std::filesystem::path& file) {
            return decode(bytes, resourceName(root, file));
        },
        ResourceLimits::AUDIO_BYTES);
}

} // namespace engine
