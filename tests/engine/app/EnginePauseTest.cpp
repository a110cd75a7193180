// The app in the background: while it has no focus, game time, the physics steps, updates,
// routines' waits, tweens and the play time of sounds stand still, the focus handlers still run,
// and everything goes on where it was when the focus comes back.
#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/EngineSetup.h"
#include "engine/app/Window.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Node.h"
#include "engine/time/Time.h"
#include "../audio/WavWriter.h"
#include "support/TestEngine.h"

namespace {

struct Counts {
    int fixedUpdates = 0;
    int updates = 0;
    std::vector<bool> focus;
    bool routineDone = false;
};

class Counter : public engine::Component {
public:
    Counts* counts = nullptr;
    void fixedUpdate() override { ++counts->fixedUpdates; }
    void update() override { ++counts->updates; }
    void onApplicationFocus(bool focused) override { counts->focus.push_back(focused); }
};

engine::Routine waitHalfASecond(Counts* counts) {
    co_await engine::seconds(0.5f);
    counts->routineDone = true;
}

class EnginePauseTest : public testing_support::TestEngine {
protected:
    EnginePauseTest() {
        engine::EngineSetup setup = engine::EngineSetup::none();
        setup.audio = engine::AudioDeviceConfig{};
        device = addSystems(setup).audio;
        counter = world().createNode("counter")->addComponent<Counter>();
        counter->counts = &counts;
    }

    engine::AudioDevice* device = nullptr;
    Counter* counter = nullptr;
    Counts counts;
};

TEST_F(EnginePauseTest, NothingOfTheGameRunsWhileTheAppIsInTheBackgroundAndAllGoesOnWhereItWas) {
    float tweened = 0;
    engine.tweens().fromTo<float>([&](float v) { tweened = v; }, 0.0f, 1.0f, 1.0f);
    counter->startRoutine(waitHalfASecond(&counts));
    auto* sound = world().createNode("sound")->addComponent<engine::AudioSource>();
    sound->setClip(audio_test::squareClip("long", 5.0));
    sound->play();
    frames(15); // a quarter of a second

    const float time = engine::Time::time();
    const int fixed = counts.fixedUpdates, updates = counts.updates;
    const float soundTime = sound->time(), tweenAt = tweened;
    ASSERT_GT(fixed, 0);
    ASSERT_GT(tweenAt, 0.0f);

    engine.setFocus(false);
    EXPECT_TRUE(engine.paused());
    frames(120); // two seconds in the background
    EXPECT_FLOAT_EQ(engine::Time::time(), time);
    EXPECT_FLOAT_EQ(engine::Time::deltaTime(), 0.0f);
    EXPECT_FLOAT_EQ(engine::Time::runDeltaTime(), FRAME);
    EXPECT_EQ(counts.fixedUpdates, fixed);
    EXPECT_EQ(counts.updates, updates);
    EXPECT_FALSE(counts.routineDone) << "a half-second wait begun a quarter second before the pause";
    EXPECT_FLOAT_EQ(tweened, tweenAt);
    EXPECT_FLOAT_EQ(sound->time(), soundTime);
    EXPECT_TRUE(sound->isPlaying());
    EXPECT_TRUE(device->mixerPaused());

    engine.setFocus(true);
    EXPECT_FALSE(engine.paused());
    EXPECT_FALSE(device->mixerPaused());
    frames(1);
    EXPECT_FLOAT_EQ(engine::Time::time(), time + FRAME);
    EXPECT_EQ(counts.updates, updates + 1);
    EXPECT_NEAR(sound->time(), soundTime + FRAME, 1e-5);
    // One frame further along its curve, not two seconds.
    EXPECT_GT(tweened, tweenAt);
    EXPECT_LT(tweened, tweenAt + 0.05f);
    // The rest of the routine's wait, not the time away, is what is left.
    frames(12);
    EXPECT_FALSE(counts.routineDone);
    frames(4);
    EXPECT_TRUE(counts.routineDone);
    EXPECT_GT(counts.fixedUpdates, fixed);
}

TEST_F(EnginePauseTest, TheFocusHandlersHearEveryChangeOnceAndARepeatedOneNotAgain) {
    engine.setFocus(false);
    engine.setFocus(false);
    frames(3);
    engine.setFocus(true);
    engine.setFocus(true);
    EXPECT_EQ(counts.focus, (std::vector<bool>{false, true}));
}

// Stands for the scripted driver: runs in paused frames too, and can bring the app back.
class Driver : public engine::Component {
public:
    int updates = 0;
    int comeBackAt = -1;
    void update() override {
        ++updates;
        if (updates == comeBackAt) engine::Engine::current()->setFocus(true);
    }
};

TEST_F(EnginePauseTest, AComponentAddedToUpdateWhilePausedRunsInPausedFramesAndCanEndThePause) {
    frames(1); // both components have started
    auto* driver = world().createNode("driver")->addComponent<Driver>();
    engine.updateWhilePaused(driver);
    frames(1);
    const int updates = counts.updates;
    ASSERT_EQ(driver->updates, 1);

    engine.setFocus(false);
    driver->comeBackAt = 6;
    frames(5);
    EXPECT_EQ(driver->updates, 6) << "once a frame, paused or not";
    EXPECT_EQ(counts.updates, updates);
    EXPECT_FALSE(engine.paused());
    frames(1);
    EXPECT_EQ(counts.updates, updates + 1);

    // Gone with its node: the paused frames no longer call it.
    driver->node()->destroy();
    frames(1);
    engine.setFocus(false);
    frames(2);
    engine.setFocus(true);
}

// A driver that asks for the focus change from inside a frame, as the script's focus command does.
class Asker : public engine::Component {
public:
    int updates = 0;
    int askAt = -1;
    bool focused = false;
    void update() override {
        if (++updates == askAt) engine::Engine::current()->setFocusNextFrame(focused);
    }
};

TEST_F(EnginePauseTest, AFocusChangeAskedForInsideAFrameTakesEffectAtTheNextFrameAsAWhole) {
    frames(1);
    auto* asker = world().createNode("asker")->addComponent<Asker>();
    engine.updateWhilePaused(asker);
    float tweened = 0;
    engine.tweens().fromTo<float>([&](float v) { tweened = v; }, 0.0f, 1.0f, 1.0f);
    frames(1);
    const float time = engine::Time::time();
    const int updates = counts.updates;
    const float tweenBefore = tweened;

    asker->askAt = asker->updates + 1;
    frames(1);
    // The frame that asked ran to its end: game time, updates and tweens after the asking one.
    EXPECT_FALSE(engine.paused());
    EXPECT_TRUE(counts.focus.empty());
    EXPECT_FLOAT_EQ(engine::Time::time(), time + FRAME);
    EXPECT_EQ(counts.updates, updates + 1);
    EXPECT_GT(tweened, tweenBefore);
    const float tweenAt = tweened;
    frames(3);
    EXPECT_TRUE(engine.paused());
    EXPECT_EQ(counts.focus, (std::vector<bool>{false}));
    EXPECT_FLOAT_EQ(engine::Time::time(), time + FRAME);
    EXPECT_EQ(counts.updates, updates + 1);
    EXPECT_FLOAT_EQ(tweened, tweenAt);

    // And back the same way: the paused frame that asks stays paused.
    asker->focused = true;
    asker->askAt = asker->updates + 1;
    frames(1);
    EXPECT_TRUE(engine.paused());
    EXPECT_EQ(counts.updates, updates + 1);
    frames(1);
    EXPECT_FALSE(engine.paused());
    EXPECT_EQ(counts.focus, (std::vector<bool>{false, true}));
    EXPECT_EQ(counts.updates, updates + 2);
}

} // namespace

namespace {

// The window's own events: losing the focus, being minimised or hidden pauses; the focus coming
// back resumes. Through SDL's offscreen driver when there is no display; skipped when no window
// with an OpenGL 3.3 context can be had.
class WindowPauseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    }
    void push(Uint8 windowEvent) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = windowEvent;
        e.window.windowID = SDL_GetWindowID(engine->window()->sdlWindow());
        SDL_PushEvent(&e);
    }
    std::unique_ptr<engine::Engine> engine;
};

TEST_F(WindowPauseTest, LosingTheFocusBeingMinimisedOrHiddenPausesAndTheFocusComingBackResumes) {
    engine::EngineConfig config;
    config.windowWidth = 90;
    config.windowHeight = 160;
    engine = std::make_unique<engine::Engine>(config);
    if (!engine->openWindow()) GTEST_SKIP() << "no window with an OpenGL 3.3 context here";
    engine->frame(1.0f / 60.0f);
    for (Uint8 away : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_HIDDEN}) {
        push(away);
        engine->frame(1.0f / 60.0f);
        EXPECT_TRUE(engine->paused()) << int(away);
        const float time = engine::Time::time();
        engine->frame(1.0f / 60.0f);
        EXPECT_FLOAT_EQ(engine::Time::time(), time);
        push(SDL_WINDOWEVENT_FOCUS_GAINED);
        engine->frame(1.0f / 60.0f);
        EXPECT_FALSE(engine->paused()) << int(away);
        EXPECT_FLOAT_EQ(engine::Time::time(), time + 1.0f / 60.0f);
    }
}

TEST_F(WindowPauseTest, TheWindowsFocusAndTheDriversCountApartAndTheAppHasFocusWhileBothSaySo) {
    engine::EngineConfig config;
    config.windowWidth = 90;
    config.windowHeight = 160;
    engine = std::make_unique<engine::Engine>(config);
    if (!engine->openWindow()) GTEST_SKIP() << "no window with an OpenGL 3.3 context here";
    engine->frame(1.0f / 60.0f);
    // The driver's focus loss holds through a late focus event of the window.
    engine->setFocus(false);
    push(SDL_WINDOWEVENT_FOCUS_GAINED);
    engine->frame(1.0f / 60.0f);
    EXPECT_TRUE(engine->paused());
    engine->setFocus(true);
    EXPECT_FALSE(engine->paused());
    // And the window's focus loss holds through the driver's gain.
    push(SDL_WINDOWEVENT_FOCUS_LOST);
    engine->frame(1.0f / 60.0f);
    engine->setFocus(true);
    EXPECT_TRUE(engine->paused());
    push(SDL_WINDOWEVENT_FOCUS_GAINED);
    engine->frame(1.0f / 60.0f);
    EXPECT_FALSE(engine->paused());
}

} // namespace
