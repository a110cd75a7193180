// The settings screen, tapped as a player does: its switches show the current settings without
// changing anything, the sound switch sets both volumes all or nothing (its own click included),
// the vibration switch vibrates once when turned on, and the hidden title opens the debug panel
// after its countdown within one opening; the language button switches every text and is kept.
#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "data/MrData.h"
#include "engine/storage/StorageSystem.h"
#include "engine/text/Catalogue.h"
#include "engine/ui/Text.h"
#include "support/TempFolder.h"
#include "core/GameEvent.h"
#include "core/MrAudio.h"
#include "core/MrEvent.h"
#include "core/MrNative.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "screens/UiSetting.h"
#include "ui/proxies/UiSettingProxy.h"

namespace screens_test {
namespace {

// Drives the settings screen by taps and checks the result in three places: the switches of the
// view, the volumes and vibration flag of the MrAudio and MrNative singletons, and the vibrations
// recorded by the host. Tests normally prepare the singletons, call open() and tap nodes of the
// view it returns. Sounds arrive some frames after a tap, so clicks are waited for with
// framesUntil, while settings are checked at once. A closed screen also takes frames to go, which
// tests follow through a Handle. UiSettingSavedTest runs the same fixture over an empty store for
// the language test.
class UiSettingTest : public ScreensFixture {
protected:
    using ScreensFixture::ScreensFixture;

    void SetUp() override {
        // GTEST_SKIP returns from SetUp and keeps the test body from running, so the pointers
        // below may stay null in that case.
        if (shippedResources().empty()) GTEST_SKIP() << "VH_SOURCE_DIR is not set (run through ctest)";
        audio = MrAudio::GetInstance();
        native = MrNative::GetInstance();
        // Counts dispatches of the event, so the countdown test needs no debug panel to tell a
        // silent tap from one that opens it.
        MrEvent::GetInstance()->on(GameEvent::DEBUG_OPEN, EventHandler<>(host, 1, [this] { ++debugOpens; }));
    }

    // Keeps the proxy in the member for closing and node lookups. A wrong view type is only a
    // non-fatal failure here and returns null, so callers assert the result before using it.
    UiSetting* open() {
        proxy = openShown<UiSettingProxy>();
        UiSetting* view = viewOf<UiSetting>(proxy);
        EXPECT_NE(view, nullptr);
        return view;
    }

    // The sound sources that hold the click, in the order of the pool.
    std::vector<engine::AudioSource*> clicks() const {
        // A source counts whether or not it still plays, so the list grows with each click: one
        // entry after the first tap, two after the second.
        std::vector<engine::AudioSource*> found;
        for (auto& s : audio->soundPool)
            if (s && s->clip() && s->clip()->name() == "audio/sound/click_yes") found.push_back(s.get());
        return found;
    }

    MrAudio* audio = nullptr;
    MrNative* native = nullptr;
    // Set by each open(). Once the screen is closed the pointer must not be used to ask whether it
    // still exists; tests take a Handle before closing.
    UiSettingProxy* proxy = nullptr;
    int debugOpens = 0;
};

TEST_F(UiSettingTest, TheSwitchesShowTheCurrentSettingsAndOpeningChangesNothing) {
    struct Settings {
        float volume;
        bool vibrate;
    };
    // The 0.5 case reveals an opening that writes back: the switch shows on because 0.5 > 0, yet
    // the volume must stay 0.5, while switching on by hand would make it 1.
    for (Settings s : {Settings{1, true}, Settings{0, false}, Settings{0.5f, false}}) {
        audio->setSoundVolume(s.volume);
        audio->setMusicVolume(s.volume);
        native->setVibrate(s.vibrate);
        UiSetting* view = open();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->toggAudio->isOn(), s.volume > 0) << s.volume;
        EXPECT_EQ(view->toggVibrate->isOn(), s.vibrate);
        EXPECT_EQ(audio->soundVolume(), s.volume);
        EXPECT_EQ(audio->musicVolume(), s.volume);
        EXPECT_TRUE(host->vibrations.empty());
        EXPECT_TRUE(audio->soundPool.empty()) << "opening played a click";
        // The handle turns false when the proxy is destroyed. Waiting for that keeps one round's
        // screen from overlapping the next.
        engine::Handle<BaseUiProxy> h(proxy);
        proxy->close();
        framesUntil([&] { return !h; });
    }
}

TEST_F(UiSettingTest, TheSoundSwitchSilencesMusicAndSoundsIncludingItsOwnClickAndTurnsBothBackOn) {
    UiSetting* view = open();
    ASSERT_NE(view, nullptr);
    // A value other than 1 shows that switching back on sets full volume and does not restore what
    // was there before: 0.7, then 0, then 1.
    audio->setMusicVolume(0.7f);

    tap(view->toggAudio->node());
    EXPECT_FALSE(view->toggAudio->isOn());
    EXPECT_EQ(audio->soundVolume(), 0.0f);
    EXPECT_EQ(audio->musicVolume(), 0.0f);
    // Fatal on timeout, because the next line indexes the first click.
    ASSERT_TRUE(framesUntil([&] { return clicks().size() == 1; }));
    EXPECT_EQ(clicks()[0]->volume(), 0.0f) << "the click of switching off is silent";

    tap(view->toggAudio->node());
    EXPECT_TRUE(view->toggAudio->isOn());
    EXPECT_EQ(audio->soundVolume(), 1.0f);
    EXPECT_EQ(audio->musicVolume(), 1.0f);
    // Two, because the silent click of switching off is still in the pool; the new one is
    // therefore read through currSound.
    ASSERT_TRUE(framesUntil([&] { return clicks().size() == 2; }));
    EXPECT_EQ(audio->currSound->volume(), 1.0f);
    EXPECT_TRUE(audio->currSound->isPlaying()) << "switching on clicks";
    EXPECT_TRUE(host->vibrations.empty());
}

TEST_F(UiSettingTest, TurningVibrationOnVibratesOnceAndTurningItOffDoesNot) {
    // Starting from off makes the first tap the one that turns vibration on.
    native->setVibrate(false);
    UiSetting* view = open();
    ASSERT_NE(view, nullptr);
    ASSERT_FALSE(view->toggVibrate->isOn());

    tap(view->toggVibrate->node());
    EXPECT_TRUE(native->isVibrate());
    // Comparing the whole list checks the arguments and also that there was exactly one call.
    EXPECT_EQ(host->vibrations, (std::vector<std::vector<float>>{{0.0f, 0.5f}}));

    tap(view->toggVibrate->node());
    EXPECT_FALSE(native->isVibrate());
    EXPECT_EQ(host->vibrations.size(), 1u);
    // Both changes click; the sound settings stay as they were.
    EXPECT_TRUE(framesUntil([&] { return clicks().size() == 2; }));
    EXPECT_EQ(audio->soundVolume(), 1.0f);
}

TEST_F(UiSettingTest, TheHiddenTitleOpensTheDebugPanelOnceItsCountdownHasRunOutWithinOneOpening) {
    UiSetting* view = open();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->counter, UiSetting::DEBUG_COUNTER_START);
    engine::Node* title = proxy->node()->find("UiSetting/panel/header");
    ASSERT_NE(title, nullptr);

    // Taps noting counter, counter - 1, ... 0 dispatch nothing; the first to note -1 does, and so
    // does every tap after it.
    const int silentTaps = UiSetting::DEBUG_COUNTER_START + 1;
    // With a start of 3, for example, four taps would note 3, 2, 1 and 0 and stay silent, and the
    // fifth would note -1 and dispatch.
    for (int i = 0; i < silentTaps; ++i) tap(title);
    EXPECT_EQ(debugOpens, 0);
    tap(title);
    EXPECT_EQ(debugOpens, 1);
    tap(title);
    EXPECT_EQ(debugOpens, 2);
    EXPECT_TRUE(audio->soundPool.empty()) << "the hidden control makes no sound";

    // A new opening counts down from the start again.
    engine::Handle<BaseUiProxy> h(proxy);
    tap(proxy->node()->find("UiSetting/panel/btnClose"));
    // The screen counts as closed at once, though its proxy lives on for some frames.
    EXPECT_FALSE(ui->isOpen<UiSettingProxy>());
    ASSERT_TRUE(framesUntil([&] { return !h; }));
    view = open();
    ASSERT_NE(view, nullptr);
    // Looked up again because the earlier node belonged to the closed screen.
    title = proxy->node()->find("UiSetting/panel/header");
    for (int i = 0; i < silentTaps; ++i) tap(title);
    // Had the old counter carried on below zero, the first of these taps would already have raised
    // the count to 3.
    EXPECT_EQ(debugOpens, 2);
    tap(title);
    EXPECT_EQ(debugOpens, 3);
}

TEST_F(UiSettingTest, BothCloseControlsClickAndCloseTheScreen) {
    for (const char* control : {"btnClose", "btnOk"}) {
        open();
        engine::Handle<BaseUiProxy> h(proxy);
        // The pool keeps clicks from the previous round, so the check compares with a count taken
        // before the tap.
        const size_t clicksBefore = clicks().size();
        tap(proxy->node()->find(std::string("UiSetting/panel/") + control));
        EXPECT_FALSE(ui->isOpen<UiSettingProxy>()) << control;
        EXPECT_TRUE(framesUntil([&] { return !h; })) << control;
        EXPECT_TRUE(framesUntil([&] { return clicks().size() > clicksBefore; })) << control;
    }
}

// The settings screen over a store, which keeps the language chosen.
class UiSettingSavedTest : public UiSettingTest {
protected:
    UiSettingSavedTest() : UiSettingTest(Saves::Empty) {}
};

TEST_F(UiSettingSavedTest, TheLanguageButtonGoesRoundTheLanguagesAndEveryTextFollowsAtOnceAndIsKept) {
    UiSetting* view = open();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->txtLanguage);
    // Fetched once and read after every tap, so the text has to change in place, without the
    // screen being reopened.
    const engine::Text* title = view->node()->find("panel/header/label")->getComponent<engine::Text>();
    struct Step {
        const char* code;
        const char* name;  // on the button
        const char* title; // of the panel
    };
    EXPECT_EQ(view->txtLanguage->text(), "English");
    EXPECT_EQ(title->text(), "SETTINGS");
    EXPECT_EQ(MrData::GetInstance()->language(), "") << "nothing chosen yet";
    size_t taps = 0;
    // Two taps make the full round, from English to Chinese and back to the language shown at the
    // start.
    for (const Step& step : {Step{"zh", "中文", "设置"}, Step{"en", "English", "SETTINGS"}}) {
        tap(view->node()->find("panel/rowLanguage/btnLanguage"));
        ++taps;
        frames(1);
        EXPECT_EQ(engine::Catalogue::current()->language(), step.code);
        EXPECT_EQ(view->txtLanguage->text(), step.name);
        EXPECT_EQ(title->text(), step.title);
        EXPECT_EQ(MrData::GetInstance()->language(), step.code) << "kept for the next run";
        EXPECT_EQ(clicks().size(), taps);
    }
}

} // namespace
} // namespace screens_test
