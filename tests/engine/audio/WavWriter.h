// Test helpers for sound: writes WAV files byte by byte (RIFF header, "fmt " chunk, "data"
// chunk), so that decoding is checked against files no audio library wrote, and makes clips
// with known waveforms.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace audio_test {

enum class WavFormat { Pcm8, Pcm16, Float32 };

inline void putU16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xff));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
}
inline void putU32(std::vector<uint8_t>& out, uint32_t v) {
    putU16(out, v & 0xffff);
    putU16(out, v >> 16);
}
inline void putTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

// A WAV file of the interleaved samples (-1..1), channels per frame, at rate frames per second.
inline std::vector<uint8_t> makeWav(const std::vector<double>& samples, int rate, int channels, WavFormat format) {
    const uint32_t bytesPerSample = format == WavFormat::Pcm8 ? 1 : format == WavFormat::Pcm16 ? 2 : 4;
    std::vector<uint8_t> data;
    for (double s : samples) {
        s = std::clamp(s, -1.0, 1.0);
        switch (format) {
        case WavFormat::Pcm8: data.push_back(static_cast<uint8_t>(std::lround(128 + s * 127))); break;
        case WavFormat::Pcm16: putU16(data, static_cast<uint16_t>(static_cast<int16_t>(std::lround(s * 32767)))); break;
        case WavFormat::Float32: {
            float f = static_cast<float>(s);
            uint32_t bits;
            std::memcpy(&bits, &f, 4);
            putU32(data, bits);
            break;
        }
        }
    }
    std::vector<uint8_t> out;
    putTag(out, "RIFF");
    putU32(out, static_cast<uint32_t>(4 + 8 + 16 + 8 + data.size()));
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    putU32(out, 16);
    putU16(out, format == WavFormat::Float32 ? 3 : 1); // 1 PCM, 3 IEEE float
    putU16(out, static_cast<uint32_t>(channels));
    putU32(out, static_cast<uint32_t>(rate));
    putU32(out, static_cast<uint32_t>(rate * channels) * bytesPerSample);
    putU16(out, static_cast<uint32_t>(channels) * bytesPerSample);
    putU16(out, bytesPerSample * 8);
    putTag(out, "data");
    putU32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// seconds of a sine tone of amplitude (0..1) at hz, mono.
inline std::vector<double> sine(double seconds, int rate, double hz, double amplitude) {
    std::vector<double> s(static_cast<size_t>(std::lround(seconds * rate)));
    for (size_t i = 0; i < s.size(); ++i) s[i] = amplitude * std::sin(2 * M_PI * hz * static_cast<double>(i) / rate);
    return s;
}

inline void writeFile(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A clip in the mixing format: a square wave of the given peak, seconds long.
inline std::shared_ptr<const engine::AudioClip> squareClip(std::string name, double seconds, int16_t peak = 8000) {
    const size_t frames = static_cast<size_t>(std::lround(seconds * engine::AudioClip::SAMPLE_RATE));
    std::vector<int16_t> samples(frames * engine::AudioClip::CHANNELS);
    for (size_t f = 0; f < frames; ++f) {
        const int16_t v = (f / 50) % 2 ? peak : static_cast<int16_t>(-peak); // 441 Hz
        for (int c = 0; c < engine::AudioClip::CHANNELS; ++c) samples[f * engine::AudioClip::CHANNELS + c] = v;
    }
    return std::make_shared<engine::AudioClip>(std::move(name), std::move(samples));
}

} // namespace audio_test
