// Audio sources on the silent backend (headless engine): play state and time follow game time
// exactly as they would with sound, so the game behaves the same with and without a device.
#include "engine/audio/AudioSource.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/log/Log.h"
#include "engine/scene/Node.h"
#include "support/TestEngine.h"
#include "WavWriter.h"

namespace {

using engine::AudioClip;
using engine::AudioDevice;
using engine::AudioOutput;
using engine::AudioSource;
using engine::Node;

// Checks how AudioSource keeps play state and position when no mixer is behind it, so that only
// game time moves a sound on. The constructor adds the audio system alone to the engine, and each
// test builds sources with makeSource, starts them, and advances the clock with frames or run.
// Results are read from two sides that must agree: the source's own isPlaying and time, and the
// device's playingCount. The last test builds its own engine instead, since it needs one with no
// audio device.
class AudioSourceTest : public testing_support::TestEngine {
protected:
    // Setup starts from none() and switches on only audio, so no other standard system can affect
    // the results. The device pointer is taken here because the test bodies use it without a null
    // check.
    AudioSourceTest() {
        engine::EngineSetup setup = engine::EngineSetup::none();
        setup.audio = engine::AudioDeviceConfig{};
        device = addSystems(setup).audio;
    }

    AudioSource* makeSource(const std::string& name, Node* parent = nullptr) {
        Node* node = world().createNode(name, parent);
        return node->addComponent<AudioSource>();
    }
    // Runs frames until seconds of game time have passed (rounded to whole frames).
    void run(float seconds) { frames(static_cast<int>(seconds / FRAME + 0.5f)); }

    AudioDevice* device = nullptr;
};

TEST_F(AudioSourceTest, AHeadlessEngineGetsTheSilentBackend) {
    EXPECT_EQ(device->output(), AudioOutput::Silent);
    EXPECT_EQ(device->driverName(), "");
    EXPECT_EQ(device->mixChannelCount(), 0);
}

// The clip lasts 0.5 s. One frame plus 0.4 s leaves it playing; another 0.15 s takes the total
// past 0.55 s, so it has ended and its time reads 0 rather than the clip's length.
TEST_F(AudioSourceTest, ASoundPlaysForItsClipsLengthOfGameTimeThenEnds) {
    AudioSource* source = makeSource("s");
    source->setClip(audio_test::squareClip("half", 0.5));
    source->play();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0.0f);
    frames(1); // play time starts with the frame after the call
    EXPECT_NEAR(source->time(), FRAME, 1e-4);

    run(0.4f);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.4f + FRAME, 1e-3);
    EXPECT_EQ(device->playingCount(), 1u);

    run(0.15f);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0.0f);
    EXPECT_EQ(device->playingCount(), 0u);
}

TEST_F(AudioSourceTest, ALoopingSoundWrapsItsTimeAndPlaysUntilStopped) {
    AudioSource* source = makeSource("s");
    source->setClip(audio_test::squareClip("quarter", 0.25));
    source->setLoop(true);
    source->play();
    frames(67); // four passes and a bit
    ASSERT_TRUE(source->isPlaying());
    // The expected position is the total played time modulo the clip length. The tolerance absorbs
    // the float error that adds up over 67 frame steps.
    EXPECT_NEAR(source->time(), std::fmod(67.0 * FRAME, 0.25), 1e-3);
    source->stop();
    EXPECT_FALSE(source->isPlaying());
    frames(1);
    EXPECT_FALSE(source->isPlaying());
}

// Both halves change the flag right after play() and run past the 0.25 s clip. The first sound was
// started without looping and is over by 0.4 s; the second was started looping and is still going
// at 0.6 s, in its third pass.
TEST_F(AudioSourceTest, TheLoopFlagIsTakenWhenPlayStarts) {
    AudioSource* source = makeSource("s");
    source->setClip(audio_test::squareClip("quarter", 0.25));
    source->play();
    source->setLoop(true); // too late for this sound
    run(0.4f);
    EXPECT_FALSE(source->isPlaying());

    source->play(); // now it loops
    source->setLoop(false);
    run(0.6f);
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioSourceTest, PlayingAgainRestartsFromTheBeginning) {
    AudioSource* source = makeSource("s");
    source->setClip(audio_test::squareClip("half", 0.5));
    source->play();
    run(0.4f);
    source->play();
    EXPECT_FLOAT_EQ(source->time(), 0.0f);
    run(0.4f); // would have ended by now without the restart
    EXPECT_TRUE(source->isPlaying());
    // A restart reuses the source's place in the playing set; a second entry would make this count
    // 2.
    EXPECT_EQ(device->playingCount(), 1u);
}

// Each case gets a fresh looping source with a 5 s clip, so after two frames nothing but the
// action can end it. The checks follow the action with no frame in between: stopping has to take
// effect inside the call, both in the source and in the device's count.
TEST_F(AudioSourceTest, EveryWayOfStoppingASourceStopsIt) {
    struct Case {
        const char* name;
        std::function<void(AudioSource*, Node* parent)> act;
    };
    // The "another clip" case also shows that a new clip is not started in place of the old one:
    // the source is idle until play() is called again.
    const std::vector<Case> cases = {
        {"stop", [](AudioSource* s, Node*) { s->stop(); }},
        {"clear the clip", [](AudioSource* s, Node*) { s->setClip(nullptr); }},
        {"another clip", [](AudioSource* s, Node*) { s->setClip(audio_test::squareClip("other", 2.0)); }},
        {"hide its node", [](AudioSource* s, Node*) { s->node()->setActive(false); }},
        {"hide a parent", [](AudioSource*, Node* parent) { parent->setActive(false); }},
        {"disable it", [](AudioSource* s, Node*) { s->setEnabled(false); }},
    };
    auto clip = audio_test::squareClip("long", 5.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* parent = world().createNode("parent");
        AudioSource* source = makeSource("s", parent);
        source->setClip(clip);
        source->setLoop(true);
        source->play();
        frames(2);
        ASSERT_TRUE(source->isPlaying());
        c.act(source, parent);
        EXPECT_FALSE(source->isPlaying());
        EXPECT_EQ(device->playingCount(), 0u);
        // Clears this case's nodes away, and the frame lets the destruction finish, so the next
        // case starts with a playing count that only its own source can raise.
        parent->destroy();
        frames(1);
    }
}

// Both sources share one clip, so the test also covers one of them going away while the other
// still plays the same samples.
TEST_F(AudioSourceTest, ADestroyedSourceLeavesThePlayingSet) {
    AudioSource* kept = makeSource("kept");
    AudioSource* doomed = makeSource("doomed");
    auto clip = audio_test::squareClip("long", 5.0);
    for (AudioSource* s : {kept, doomed}) {
        s->setClip(clip);
        s->play();
    }
    frames(1);
    ASSERT_EQ(device->playingCount(), 2u);
    doomed->node()->destroy();
    frames(1);
    EXPECT_EQ(device->playingCount(), 1u);
    run(0.5f); // advancing time must not touch the freed source
    EXPECT_TRUE(kept->isPlaying());
}

// Only a change of clip stops a source. Setting the same pointer again must neither stop nor
// rewind it: after 0.2 s the time is still above 0.15, where a restart would read 0.
TEST_F(AudioSourceTest, SettingTheSameClipKeepsItPlaying) {
    AudioSource* source = makeSource("s");
    auto clip = audio_test::squareClip("half", 0.5);
    source->setClip(clip);
    source->play();
    run(0.2f);
    source->setClip(clip);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_GT(source->time(), 0.15f);
}

// play() is dropped in these two states, not remembered. That is why the hidden source stays idle
// once its node is active again.
TEST_F(AudioSourceTest, PlayDoesNothingWithoutAClipOrWhileHidden) {
    AudioSource* empty = makeSource("empty");
    empty->play();
    EXPECT_FALSE(empty->isPlaying());

    AudioSource* hidden = makeSource("hidden");
    hidden->setClip(audio_test::squareClip("half", 0.5));
    hidden->node()->setActive(false);
    hidden->play();
    EXPECT_FALSE(hidden->isPlaying());
    hidden->node()->setActive(true); // showing it again does not start it either
    EXPECT_FALSE(hidden->isPlaying());
    EXPECT_EQ(device->playingCount(), 0u);
}

TEST_F(AudioSourceTest, VolumeIsClampedToZeroToOne) {
    AudioSource* source = makeSource("s");
    const std::vector<std::pair<float, float>> cases = {
        {-0.5f, 0.0f}, {0.0f, 0.0f}, {0.3f, 0.3f}, {1.0f, 1.0f}, {7.0f, 1.0f}};
    for (auto [set, expected] : cases) {
        source->setVolume(set);
        EXPECT_FLOAT_EQ(source->volume(), expected) << "set " << set;
    }
}

// Clip i lasts 0.1 * (i + 1) seconds, so the twelve sounds end at twelve different moments. After
// one frame plus 0.55 s, source 4 (0.5 s) is over and source 5 (0.6 s) is not, which leaves 12 - 5
// = 7 playing.
TEST_F(AudioSourceTest, ManySourcesKeepTheirOwnTime) {
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 12; ++i) {
        AudioSource* s = makeSource("sound_" + std::to_string(i));
        s->setClip(audio_test::squareClip("clip" + std::to_string(i), 0.1 * (i + 1)));
        s->setVolume(i % 2 ? 0.0f : 1.0f); // a silent sound still plays and ends on time
        s->play();
        sources.push_back(s);
    }
    frames(1);
    run(0.55f); // the first five (0.1 .. 0.5 s) have ended, the rest play on
    for (int i = 0; i < 12; ++i) EXPECT_EQ(sources[i]->isPlaying(), i >= 5) << "source " << i;
    EXPECT_EQ(device->playingCount(), 7u);
}

// The original is playing when it is cloned, so a copied play state would show up as a playing
// clone or a count of 2. The clip is compared by pointer: the clone shares the samples and does
// not duplicate them.
TEST_F(AudioSourceTest, AClonedSourceTakesTheSettingsButNotThePlayState) {
    AudioSource* source = makeSource("s");
    auto clip = audio_test::squareClip("half", 0.5);
    source->setClip(clip);
    source->setVolume(0.25f);
    source->setLoop(true);
    source->play();
    Node* copy = source->node()->clone(nullptr);
    auto* copied = copy->getComponent<AudioSource>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->clip(), clip);
    EXPECT_FLOAT_EQ(copied->volume(), 0.25f);
    EXPECT_TRUE(copied->loop());
    EXPECT_FALSE(copied->isPlaying());
    EXPECT_EQ(device->playingCount(), 1u);
}

// A clip with no samples has no length to wrap the time around, so looping cannot keep it alive.
// It still counts as playing right after play(), and the end comes only when frames advance.
TEST_F(AudioSourceTest, AnEmptyClipEndsAtTheNextFrameEvenWhenLooping) {
    AudioSource* source = makeSource("s");
    source->setClip(std::make_shared<AudioClip>("empty", std::vector<int16_t>{}));
    source->setLoop(true);
    source->play();
    EXPECT_TRUE(source->isPlaying());
    frames(2);
    EXPECT_FALSE(source->isPlaying());
}

TEST(AudioSourceWithoutDevice, PlayDoesNothingAndSaysWhatIsMissing) {
    engine::EngineConfig config;
    config.headless = true;
    engine::Engine engine(config);
    // Captures from here on, before the first play(), so both calls below fall inside the capture.
    engine::LogCapture log;
    auto* source = engine.world().createNode("s")->addComponent<AudioSource>();
    source->setClip(audio_test::squareClip("half", 0.5));
    source->play();
    source->play();
    EXPECT_FALSE(source->isPlaying());
    // Said once per run, not once per sound.
    EXPECT_LE(log.lines().size(), 1u);
    // The capture may be empty, because an earlier test in the same process may already have used
    // up the once-per-run line. The name is therefore checked only in what was logged.
    for (const auto& line : log.lines()) EXPECT_NE(line.find("AudioDevice"), std::string::npos);
}

} // namespace
