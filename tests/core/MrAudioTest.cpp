// The sound and music pools: naming, reuse in turn, volumes applied at once, fades.

#include "core/MrAudio.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/WavWriter.h"
#include "engine/res/ResourceSystem.h"
#include "engine/scene/Node.h"
#include "support/TempFolder.h"
#include "support/TestEngine.h"

namespace {

class MrAudioTest : public testing_support::TestEngine {
protected:
    // The files are written before the systems start on that folder, and the audio system is up
    // before the MrAudio instance is asked for. The clip "sound/hammer" is the file
    // audio/sound/hammer.wav.
    MrAudioTest() {
        for (const char* name : {"hammer", "warn", "music"}) {
            // The std::string makes this a comparison of text. Two plain char pointers would be
            // compared by address.
            auto wav = audio_test::makeWav(audio_test::sine(name == std::string("music") ? 5.0 : 1.0, 44100, 440, 0.5),
                                           44100, 1, audio_test::WavFormat::Pcm16);
            audio_test::writeFile(resources.path() / "audio/sound" / (std::string(name) + ".wav"), wav);
        }
        engine::EngineSetup setup = engine::EngineSetup::none();
        setup.resources = resources.path();
        setup.audio = engine::AudioDeviceConfig{};
        addSystems(setup);
        audio = MrAudio::GetInstance();
    }

    // Plays and runs frames until that many sounds have taken a source.
    void playAndWait(const std::string& clip, size_t poolSizeAfter) {
        // A sound takes its source some frames after the call, so the pool size is the sign that
        // it has started. This works only while the pool still grows: once it is full the
        // condition holds at once and nothing is waited for.
        audio->playSound(clip);
        runUntil([&] { return audio->soundPool.size() >= poolSizeAfter; }, 2000);
    }

    void framesUntil(const std::function<bool()>& done) { runUntil(done, 2000); }

    testing_support::TempFolder resources;
    MrAudio* audio = nullptr;
};

TEST_F(MrAudioTest, SoundsTakeTheSourcesInTurnAndTheEleventhReusesTheFirst) {
    for (size_t i = 1; i <= 10; ++i) playAndWait("sound/hammer", i);
    ASSERT_EQ(audio->soundPool.size(), 10u);
    EXPECT_EQ(audio->soundPool[0]->node()->name(), "sound_0");
    EXPECT_EQ(audio->soundPool[9]->node()->name(), "sound_9");
    for (auto& s : audio->soundPool) EXPECT_TRUE(s->isPlaying());

    // The pool stays at ten from here on, so its size cannot tell when the eleventh sound starts.
    // The test watches currSound instead, which has to come back to the source at index 0.
    engine::AudioSource* oldest = audio->soundPool[0].get();
    audio->playSound("sound/warn");
    framesUntil([&] { return audio->currSound.get() == oldest; });
    EXPECT_EQ(audio->soundPool.size(), 10u);
    EXPECT_EQ(oldest->clip()->name(), "audio/sound/warn");
    EXPECT_EQ(audio->node()->childCount(), 10u);
}

TEST_F(MrAudioTest, AtSoundVolumeZeroSoundsStillPlayAndBecomeAudibleAtOnce) {
    audio->setSoundVolume(0);
    playAndWait("sound/hammer", 1);
    engine::AudioSource* source = audio->soundPool[0].get();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->volume(), 0.0f);
    audio->setSoundVolume(1);
    // No frame runs between the change and this check, so the new volume must reach a playing
    // source within the call.
    EXPECT_EQ(source->volume(), 1.0f);
}

TEST_F(MrAudioTest, AMissingClipTakesASourceAndStaysSilent) {
    // Has to exist before the first request, as the message is expected only once and would
    // otherwise be missed.
    engine::LogCapture log;
    playAndWait("sound/none", 1);
    ASSERT_EQ(audio->soundPool.size(), 1u);
    EXPECT_FALSE(audio->soundPool[0]->isPlaying());
    EXPECT_TRUE(log.contains("invalid resource. type:AudioClip path:Resources/audio/sound/none"));
    // Asked for again at every hit, it is said once.
    playAndWait("sound/none", 2);
    ASSERT_EQ(audio->soundPool.size(), 2u);
    // Two requests took two sources, yet the log still holds the single line from the first.
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(MrAudioTest, MusicAlternatesBetweenTwoSourcesFadingTheOldOneOut) {
    audio->playMusic("sound/music");
    framesUntil([&] { return audio->musicPool.size() == 1; });
    frames(90); // past the one-second fade in
    engine::AudioSource* first = audio->musicPool[0].get();
    EXPECT_EQ(first->node()->name(), "music_0");
    EXPECT_TRUE(first->loop());
    EXPECT_FLOAT_EQ(first->volume(), 1.0f);

    // The same clip again: it is not skipped as already playing but takes the second source, and
    // the two fade across each other.
    audio->playMusic("sound/music");
    framesUntil([&] { return audio->musicPool.size() == 2; });
    frames(90);
    EXPECT_EQ(audio->musicPool[1]->node()->name(), "music_1");
    EXPECT_FLOAT_EQ(first->volume(), 0.0f);
    EXPECT_TRUE(first->isPlaying()); // silent until its source is reused
    EXPECT_FLOAT_EQ(audio->musicPool[1]->volume(), 1.0f);

    // Both sources must end up stopped, including the first, which was silent but still playing.
    audio->stopMusic();
    frames(90);
    EXPECT_FALSE(first->isPlaying());
    EXPECT_FALSE(audio->musicPool[1]->isPlaying());
}

TEST_F(MrAudioTest, StopSoundStopsOnlyThatClipOrEverything) {
    playAndWait("sound/hammer", 1);
    playAndWait("sound/warn", 2);
    // The clip is named by the same path that playSound was given. Without an argument, as below,
    // every sound stops.
    audio->stopSound("sound/warn");
    EXPECT_TRUE(audio->soundPool[0]->isPlaying());
    EXPECT_FALSE(audio->soundPool[1]->isPlaying());
    audio->stopSound();
    EXPECT_FALSE(audio->soundPool[0]->isPlaying());
}

} // namespace
