// The real SDL_mixer backend, heard through SDL's disk driver: it writes the mixed output (16-bit
// stereo) to a file at the real pace, so a test can read back what a player would have heard.
// Waits are bounded loops over frames and short sleeps; nothing asserts on timing.
#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Node.h"
#include "support/TempFolder.h"
#include "support/TestEngine.h"
#include "WavWriter.h"

namespace fs = std::filesystem;
using engine::AudioDevice;
using engine::AudioOutput;
using engine::AudioSource;

namespace {

constexpr uintmax_t BYTES_PER_SECOND = engine::AudioClip::SAMPLE_RATE * engine::AudioClip::CHANNELS * 2;

// Sets an environment variable for the life of the object, then puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : _name(name) {
        if (const char* old = std::getenv(name)) _old = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (_old.empty())
            unsetenv(_name);
        else
            setenv(_name, _old.c_str(), 1);
    }

private:
    const char* _name;
    std::string _old;
};

class AudioMixerTest : public testing_support::TestEngine {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder.path().empty());
        output = folder.path() / "mix.raw";
    }

    // Opens the mixer on the disk driver, writing into output.
    AudioDevice* openDisk(int mixChannels = 16) {
        ScopedEnv driver("SDL_AUDIODRIVER", "disk");
        ScopedEnv file("SDL_DISKAUDIOFILE", output.string());
        engine::AudioDeviceConfig config;
        config.output = AudioOutput::Mixer;
        config.mixChannels = mixChannels;
        config.bufferFrames = 512;
        engine::EngineSetup setup = engine::EngineSetup::none();
        setup.audio = config;
        return addSystems(setup).audio;
    }

    uintmax_t outputSize() const {
        std::error_code ec;
        uintmax_t size = fs::file_size(output, ec);
        return ec ? 0 : size;
    }
    // Runs frames, sleeping a little in each, until done() or about 20 s have passed.
    bool runUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 4000; ++i) {
            if (done()) return true;
            frames(1);
            SDL_Delay(5);
        }
        return done();
    }
    bool waitForOutput(uintmax_t size) {
        return runUntil([&] { return outputSize() >= size; });
    }
    // The samples written in [from, to) bytes of the output.
    std::vector<int16_t> samplesBetween(uintmax_t from, uintmax_t to) const {
        from -= from % 2;
        std::ifstream in(output, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(from));
        std::vector<int16_t> samples(static_cast<size_t>((to - from) / 2));
        in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
        samples.resize(static_cast<size_t>(in.gcount() / 2));
        return samples;
    }
    static int loudest(const std::vector<int16_t>& samples) {
        int p = 0;
        for (int16_t s : samples) p = std::max(p, std::abs(static_cast<int>(s)));
        return p;
    }

    // Removed before the base class's engine closes the device and its file, which Linux allows.
    testing_support::TempFolder folder;
    fs::path output;
};

TEST_F(AudioMixerTest, VolumeAndStopAreHeardInTheMixedOutput) {
    AudioDevice* device = openDisk();
    ASSERT_EQ(device->output(), AudioOutput::Mixer);
    ASSERT_EQ(device->driverName(), "disk");

    auto* source = world().createNode("sound_0")->addComponent<AudioSource>();
    source->setClip(audio_test::squareClip("square", 0.2, 8000));
    source->setLoop(true);
    source->setVolume(0);
    source->play();

    // Everything mixed from before play() until now is silent: the channel plays at volume 0.
    const uintmax_t quietFrom = outputSize();
    ASSERT_TRUE(waitForOutput(quietFrom + BYTES_PER_SECOND / 4));
    ASSERT_TRUE(source->isPlaying());
    const uintmax_t loudFrom = outputSize();
    EXPECT_EQ(loudest(samplesBetween(quietFrom, loudFrom)), 0);

    // Turning the playing source up is heard at once, at the clip's level.
    source->setVolume(1);
    ASSERT_TRUE(waitForOutput(loudFrom + BYTES_PER_SECOND / 4));
    const uintmax_t stopAt = outputSize();
    EXPECT_EQ(loudest(samplesBetween(loudFrom, stopAt)), 8000);

    // After stop(), once what was already mixed and buffered has been written, silence again.
    source->stop();
    const uintmax_t settled = stopAt + BYTES_PER_SECOND / 4;
    ASSERT_TRUE(waitForOutput(settled + BYTES_PER_SECOND / 8));
    EXPECT_EQ(loudest(samplesBetween(settled, outputSize())), 0);
}

TEST_F(AudioMixerTest, ASoundEndsWhenItsChannelHasPlayedIt) {
    AudioDevice* device = openDisk();
    ASSERT_EQ(device->output(), AudioOutput::Mixer);
    auto* source = world().createNode("sound_0")->addComponent<AudioSource>();
    source->setClip(audio_test::squareClip("blip", 0.1));
    source->play();
    frames(1);
    ASSERT_TRUE(source->isPlaying());
    // Headless frames run far ahead of the audio clock; the time holds at the clip's end
    // until the channel has really finished.
    frames(60);
    EXPECT_LE(source->time(), source->clip()->length());
    EXPECT_TRUE(runUntil([&] { return !source->isPlaying(); }));
    EXPECT_EQ(device->playingCount(), 0u);
}

TEST_F(AudioMixerTest, MoreSoundsThanChannelsGetMoreChannels) {
    AudioDevice* device = openDisk(4);
    ASSERT_EQ(device->mixChannelCount(), 4);
    auto clip = audio_test::squareClip("long", 5.0);
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 20; ++i) {
        auto* s = world().createNode("sound_" + std::to_string(i))->addComponent<AudioSource>();
        s->setClip(clip);
        s->setVolume(0.05f);
        s->play();
        sources.push_back(s);
    }
    EXPECT_GE(device->mixChannelCount(), 20);
    frames(2);
    for (AudioSource* s : sources) EXPECT_TRUE(s->isPlaying());
    // A channel freed by stop() is taken again before the table grows.
    const int channels = device->mixChannelCount();
    sources[3]->stop();
    auto* again = world().createNode("again")->addComponent<AudioSource>();
    again->setClip(clip);
    again->play();
    EXPECT_EQ(device->mixChannelCount(), channels);
}

TEST(AudioDeviceOpen, AnUnusableDriverFallsBackToTheDummyDriver) {
    engine::EngineConfig config;
    config.headless = true;
    engine::Engine engine(config);
    engine::AudioDeviceConfig audio;
    audio.output = AudioOutput::Mixer;
    {
        ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
        AudioDevice device(audio);
        EXPECT_EQ(device.output(), AudioOutput::Mixer);
        EXPECT_EQ(device.driverName(), "dummy");
    }
    // The fallback is not sticky: a later device asks the environment again.
    const fs::path file = fs::temp_directory_path() / ("vh-mixer-" + std::to_string(getpid()) + ".raw");
    {
        ScopedEnv driver("SDL_AUDIODRIVER", "disk");
        ScopedEnv out("SDL_DISKAUDIOFILE", file.string());
        AudioDevice device(audio);
        EXPECT_EQ(device.driverName(), "disk");
    }
    fs::remove(file);
}

} // namespace

TEST_F(AudioMixerTest, LosingFocusSilencesThePlayingSoundsAndRegainingItGoesOnWithThem) {
    AudioDevice* device = openDisk();
    ASSERT_EQ(device->output(), AudioOutput::Mixer);
    auto* source = world().createNode("sound_0")->addComponent<AudioSource>();
    source->setClip(audio_test::squareClip("square", 0.2, 8000));
    source->setLoop(true);
    source->play();
    const uintmax_t loudFrom = outputSize();
    ASSERT_TRUE(waitForOutput(loudFrom + BYTES_PER_SECOND / 4));
    EXPECT_EQ(loudest(samplesBetween(loudFrom, outputSize())), 8000);

    // In the background: once what was mixed before has been written, silence, and the source
    // still counts as playing (it goes on where it was).
    engine.setFocus(false);
    EXPECT_TRUE(device->mixerPaused());
    const uintmax_t settled = outputSize() + BYTES_PER_SECOND / 4;
    ASSERT_TRUE(waitForOutput(settled + BYTES_PER_SECOND / 4));
    EXPECT_EQ(loudest(samplesBetween(settled, outputSize())), 0);
    EXPECT_TRUE(source->isPlaying());

    engine.setFocus(true);
    EXPECT_FALSE(device->mixerPaused());
    const uintmax_t back = outputSize() + BYTES_PER_SECOND / 4;
    ASSERT_TRUE(waitForOutput(back + BYTES_PER_SECOND / 4));
    EXPECT_EQ(loudest(samplesBetween(back, outputSize())), 8000);
}
