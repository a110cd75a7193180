// Decoding sound files into clips, directly and through the resource loader.
#include "engine/audio/AudioClip.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/res/ResourceSystem.h"
#include "engine/scene/Node.h"
#include "support/TempFolder.h"
#include "support/TestEngine.h"
#include "WavWriter.h"

namespace fs = std::filesystem;
using audio_test::WavFormat;
using engine::AudioClip;

namespace {

// Builds WAV bytes from computed samples, decodes them and checks the clips, first straight
// through AudioClip::decode and then through the resource loader. Loading needs the clip type
// registered, and then engine frames or pump calls until the request is done. Clips come out as
// interleaved 16-bit stereo at 44100 Hz, so frame f has its left sample at 2f and its right one at
// 2f + 1. The last test loads the shipped sounds and uses the largest sample magnitude to tell
// that they are audible and not clipped.
int peak(const AudioClip& clip) {
    int p = 0;
    for (int16_t s : clip.samples()) p = std::max(p, std::abs(static_cast<int>(s)));
    return p;
}

TEST(AudioClipDecode, EveryWavFormatBecomesStereo44100OfTheSameLength) {
    struct Case {
        const char* name;
        int rate;
        int channels;
        WavFormat format;
    };
    const std::vector<Case> cases = {
        {"16-bit mono 44.1 kHz", 44100, 1, WavFormat::Pcm16},   {"16-bit stereo 44.1 kHz", 44100, 2, WavFormat::Pcm16},
        {"16-bit mono 11.025 kHz", 11025, 1, WavFormat::Pcm16}, {"8-bit stereo 22.05 kHz", 22050, 2, WavFormat::Pcm8},
        {"float mono 48 kHz", 48000, 1, WavFormat::Float32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 0.3 s of a 440 Hz tone at half amplitude, the same in every channel.
        std::vector<double> mono = audio_test::sine(0.3, c.rate, 440, 0.5);
        std::vector<double> interleaved;
        // Each sample is written once per channel, which is the interleaved order a WAV stores.
        for (double s : mono)
            for (int ch = 0; ch < c.channels; ++ch) interleaved.push_back(s);
        auto clip = AudioClip::decode(audio_test::makeWav(interleaved, c.rate, c.channels, c.format), "tone");
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->name(), "tone");
        // The tolerance of 0.0001 s is about four frames at 44100 Hz, room for the rounding of a
        // resampled length.
        EXPECT_NEAR(clip->length(), 0.3f, 1e-4f);
        // samples() counts single values, not frames: 0.3 s is about 13230 frames and so 26460
        // values.
        EXPECT_EQ(clip->samples().size(), clip->frames() * AudioClip::CHANNELS);
        // Half amplitude survives conversion (8-bit and resampling lose a little).
        EXPECT_NEAR(peak(*clip), 16384, 600);
        // Both channels carry the tone.
        bool leftEqualsRight = true;
        // One bad frame turns the flag false for good. A difference of one step is allowed for
        // rounding.
        for (size_t f = 0; f < clip->frames(); ++f)
            leftEqualsRight &= std::abs(clip->samples()[2 * f] - clip->samples()[2 * f + 1]) <= 1;
        EXPECT_TRUE(leftEqualsRight);
    }
}

TEST(AudioClipDecode, SixteenBitMonoAtTheMixingRateKeepsEverySample) {
    std::vector<double> ramp;
    // 201 samples from -1.0 to 1.0, so both ends of the range are covered.
    for (int i = -100; i <= 100; ++i) ramp.push_back(i / 100.0);
    auto clip = AudioClip::decode(audio_test::makeWav(ramp, 44100, 1, WavFormat::Pcm16), "ramp");
    // Has to stop the test on a mismatch, or the loop below could read past the end of the clip.
    ASSERT_EQ(clip->frames(), ramp.size());
    for (size_t i = 0; i < ramp.size(); ++i) {
        // Full scale is 32767 on both sides: -1.0 becomes -32767, and 0.5 gives 16383.5, which
        // lround takes to 16384. With no resampling the match must be exact.
        const int expected = static_cast<int>(std::lround(ramp[i] * 32767));
        ASSERT_EQ(clip->samples()[2 * i], expected) << "frame " << i;
        ASSERT_EQ(clip->samples()[2 * i + 1], expected) << "frame " << i;
    }
}

TEST(AudioClipDecode, BadFilesAreRefusedWithAReason) {
    std::vector<uint8_t> wav = audio_test::makeWav(audio_test::sine(0.1, 44100, 440, 0.5), 44100, 1, WavFormat::Pcm16);
    // Twenty bytes keep the RIFF and WAVE marks but none of the samples, so this input passes as a
    // WAV and fails only in the decoding, with a different reason.
    std::vector<uint8_t> headerOnly(wav.begin(), wav.begin() + 20);
    std::vector<uint8_t> ogg = {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'};
    const std::vector<std::pair<std::vector<uint8_t>, std::string>> cases = {
        {{}, "not a WAV"},
        {text, "not a WAV"},
        {headerOnly, "cannot decode WAV"},
        {ogg, "Ogg"},
        // 400 samples at 1 Hz: 400 s, which resampling would make 17 million frames.
        {audio_test::makeWav(std::vector<double>(400, 0.25), 1, 1, WavFormat::Pcm16), "over the limit of 300"},
    };
    for (const auto& [bytes, reason] : cases) {
        try {
            AudioClip::decode(bytes, "bad");
            // Reached only when decode did not throw. It records the failure and lets the
            // remaining rows run.
            ADD_FAILURE() << "decoded, expected: " << reason;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
        }
    }
}

// Clips through the engine's resource loader, the way the game loads "audio/sound/...".
class AudioClipResourceTest : public testing_support::TestEngine {
protected:
    void SetUp() override {
        ASSERT_FALSE(root.empty());
        engine::EngineSetup setup = engine::EngineSetup::none();
        setup.resources = root;
        setup.audio = engine::AudioDeviceConfig{};
        const engine::StandardSystems added = addSystems(setup);
        // Borrowed from the systems the engine has just added; the fixture owns neither this nor
        // the device.
        resources = &added.resources->resources();
        device = added.audio;
    }

    // Runs frames until the request completes (a headless frame waits for the loader threads).
    template <class Request>
    void waitFor(const Request& request) {
        // A failed assertion leaves only this helper, not the calling test.
        ASSERT_TRUE(runUntil([&] { return request->done(); }, 5000));
    }

    // Must stay declared before root, which is initialised from it; members are built in the order
    // of declaration.
    testing_support::TempFolder folder;
    const fs::path root = folder.path();
    engine::Resources* resources = nullptr;
    engine::AudioDevice* device = nullptr;
};

TEST_F(AudioClipResourceTest, AWavWrittenByTheTestLoadsAndPlaysForItsLength) {
    EXPECT_EQ(resources->typeName<AudioClip>(), "AudioClip");
    audio_test::writeFile(root / "audio/sound/beep.wav",
                          audio_test::makeWav(audio_test::sine(0.25, 22050, 880, 0.8), 22050, 1, WavFormat::Pcm16));
    // The path is given without the extension; the loader finds beep.wav.
    auto request = resources->load<AudioClip>("audio/sound/beep");
    waitFor(request);
    ASSERT_NE(request->result(), nullptr) << request->error();
    const AudioClip& clip = *request->result();
    EXPECT_EQ(clip.name(), "audio/sound/beep");
    EXPECT_NEAR(clip.length(), 0.25f, 0.002f);

    // At 60 frames a second the 0.25 s clip ends after 15 frames. The checks at 12 and 18 frames
    // leave three frames of slack on either side.
    auto* source = world().createNode("sound_0")->addComponent<engine::AudioSource>();
    source->setClip(request->result());
    source->play();
    frames(12); // 0.2 s
    EXPECT_TRUE(source->isPlaying());
    frames(6); // 0.3 s
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioClipResourceTest, MissingAndUndecodableClipsCompleteEmpty) {
    // Seven bytes that begin like a WAV but end before the WAVE mark, so it is refused as no WAV
    // at all.
    audio_test::writeFile(root / "audio/broken.wav", {'R', 'I', 'F', 'F', 1, 2, 3});
    // The error expected for this one names Ogg, so the loader has to pick up .ogg files too and
    // not report the clip as absent.
    audio_test::writeFile(root / "audio/music.ogg", {'O', 'g', 'g', 'S', 0, 2, 0, 0});
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"audio/nothing", "no AudioClip file"},
        {"audio/broken", "not a WAV"},
        {"audio/music", "Ogg"},
    };
    // A request that fails still becomes done, so waiting for it ends and the error can be read.
    for (const auto& [path, reason] : cases) {
        auto request = resources->load<AudioClip>(path);
        waitFor(request);
        EXPECT_TRUE(request->failed()) << path;
        EXPECT_NE(request->error().find(reason), std::string::npos) << path << ": " << request->error();
    }
}

TEST(AudioClipRegistration, AResourcesOfItsOwnCanLoadClips) {
    const testing_support::TempFolder folder;
    const fs::path& root = folder.path();
    ASSERT_FALSE(root.empty());
    audio_test::writeFile(root / "a/b.wav",
                          audio_test::makeWav(audio_test::sine(0.1, 44100, 440, 0.5), 44100, 1, WavFormat::Pcm16));
    {
        engine::Resources resources(root);
        // A bare Resources does not know clips; registerWith has to come before the first load.
        EXPECT_FALSE(resources.hasType<AudioClip>());
        AudioClip::registerWith(resources);
        auto request = resources.load<AudioClip>("a/b");
        // No engine runs frames here, so the test pumps the loader itself. It gives up after 1000
        // rounds of at least 1 ms instead of hanging.
        for (int i = 0; i < 1000 && !request->done(); ++i) {
            resources.pump();
            usleep(1000);
        }
        ASSERT_NE(request->result(), nullptr) << request->error();
        EXPECT_EQ(request->result()->name(), "a/b");
    }
}

// The clips the game plays ("audio/sound/<name>") are shipped as generated WAVs.
TEST(ShippedSounds, EveryClipTheGamePlaysDecodesAndIsAudible) {
    // Without the source folder there is nothing to load, so the test is skipped and does not
    // fail.
    const char* source = std::getenv("VH_SOURCE_DIR");
    if (!source) GTEST_SKIP() << "VH_SOURCE_DIR is not set (run through ctest)";
    engine::Resources resources(fs::path(source) / "resources");
    AudioClip::registerWith(resources);
    auto request = resources.loadAll<AudioClip>("audio/sound");
    for (int i = 0; i < 5000 && !request->done(); ++i) {
        resources.pump();
        usleep(1000);
    }
    ASSERT_NE(request->result(), nullptr) << request->error();
    EXPECT_EQ(request->error(), "");
    std::set<std::string> names;
    for (const auto& item : *request->result()) {
        SCOPED_TRACE(item.path);
        names.insert(item.path);
        EXPECT_GT(item.asset->length(), 0.03f);
        EXPECT_LT(item.asset->length(), 1.5f);
        // 3000 is about 9% of full scale, the floor for calling a clip audible.
        EXPECT_GT(peak(*item.asset), 3000);
        // Not clipped: the recipes leave headroom.
        EXPECT_LT(peak(*item.asset), 32767);
    }
    // Each listed name must be there. Further files in the folder are allowed, but they have to
    // meet the length and peak bounds above as well.
    for (const char* name : {"anchor", "break_brick", "break_diamond", "click_yes", "collapse", "crunch", "fail", "fortune",
                             "hammer", "miss", "pass1", "reward", "reward_diamond", "reward_gold", "upgrade", "warn", "win"})
        EXPECT_EQ(names.count(std::string("audio/sound/") + name), 1u) << name;
}

} // namespace
