// The UI manager: layers and their roots, the open lists by proxy type, closing, pausing and
// resuming by type, closeAll with a layer mask and excluded types, and the mask.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/text/Catalogue.h"
#include "ui/GameTexts.h"
#include "UiLayerFixture.h"
#include "core/GameAd.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiEventSystem.h"

namespace ui_test {
namespace {

// Opens proxies on the manager and checks where their nodes land, which type list holds them and
// in what order their closing is announced. Most tests load the screens first and run out their
// opening clips, then call the manager and read states, lists or handles; a handle turns false
// once its proxy is gone, which a raw pointer could not tell. CloseAllTest builds on this fixture
// with five screens spread over the four layers. The ad overlay is tested here too: it asks a
// source function for the current ad, and its caption comes from the text catalogue.
class MrUiTest : public UiLayerFixture {
protected:
    // The proxies whose close start the bus announced, in order.
    std::vector<BaseUiProxy*> closeStarts() const {
        // The event list keeps growing during a test, so callers clear eventProxies just before
        // the close they want to look at.
        std::vector<BaseUiProxy*> result;
        for (const auto& [name, p] : eventProxies)
            if (name == "EVENT_UI_CLOSE_START") result.push_back(p);
        return result;
    }
};

TEST_F(MrUiTest, EachLayerHasItsRootAndAMixedMaskMeansNormal) {
    struct Case {
        UiLayer asked;
        UiLayer stored;
        engine::Node* root;
    };
    // A value that names several layers, or none, is stored as Normal; the proxy does not keep the
    // mask it was asked with.
    const Case cases[] = {
        {UiLayer::Normal, UiLayer::Normal, ui->objNormalRoot.get()},
        {UiLayer::NormalAlert, UiLayer::NormalAlert, ui->objNormalAlertRoot.get()},
        {UiLayer::System, UiLayer::System, ui->objSystemRoot.get()},
        {UiLayer::SystemAlert, UiLayer::SystemAlert, ui->objSystemAlertRoot.get()},
        {UiLayer::ALL, UiLayer::Normal, ui->objNormalRoot.get()},
        {UiLayer::Normal | UiLayer::NormalAlert, UiLayer::Normal, ui->objNormalRoot.get()},
        {UiLayer::System | UiLayer::SystemAlert, UiLayer::Normal, ui->objNormalRoot.get()},
        {static_cast<UiLayer>(0), UiLayer::Normal, ui->objNormalRoot.get()},
    };
    for (const Case& c : cases) {
        // All cases share the checks below, so the trace names the mask that failed.
        SCOPED_TRACE(static_cast<int>(c.asked));
        auto* proxy = ui->open<StaticProxy>(c.asked);
        EXPECT_EQ(proxy->uiLayer, c.stored);
        EXPECT_EQ(proxy->node()->parent(), c.root);
        // The last child, named after the proxy class, covering its root.
        EXPECT_EQ(proxy->node()->parent()->child(proxy->node()->parent()->childCount() - 1), proxy->node());
        EXPECT_EQ(proxy->node()->name(), "StaticProxy");
        auto* rect = proxy->node()->getComponent<engine::RectTransform>();
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ(rect->anchorMin(), glm::vec2(0.0f));
        EXPECT_EQ(rect->anchorMax(), glm::vec2(1.0f));
        // Stretched anchors make the node follow its root's size, and this holds without running a
        // frame.
        EXPECT_EQ(rect->size(), c.root->getComponent<engine::RectTransform>()->size());
    }
}

TEST_F(MrUiTest, WithoutLayerRootsScreensGoUnderTheManagersOwnNode) {
    // Empties two of the four root references, so the fallback is seen both for a call without a
    // layer and for one that names its layer.
    ui->objNormalRoot.reset();
    ui->objSystemAlertRoot.reset();
    EXPECT_EQ(ui->open<StaticProxy>()->node()->parent(), ui->node());
    EXPECT_EQ(ui->open<StaticProxy>(UiLayer::SystemAlert)->node()->parent(), ui->node());
}

TEST_F(MrUiTest, NothingHappensBeforeAnyScreenWasOpened) {
    EXPECT_TRUE(ui->cachedUiProxyMap.empty());
    ui->close<StaticProxy>();
    ui->pause<StaticProxy>();
    ui->resume<StaticProxy>();
    ui->closeAll(UiLayer::ALL);
    EXPECT_FALSE(ui->isOpen<StaticProxy>());
    // Asking about a type, or closing and pausing it, must not create an entry for it.
    EXPECT_TRUE(ui->cachedUiProxyMap.empty());
    EXPECT_TRUE(takeLog().empty());
}

TEST_F(MrUiTest, ScreensAreListedByTypeInOrderOfOpeningAndOpeningTwiceMakesTwo) {
    auto* first = ui->open<StaticProxy>();
    auto* other = ui->open<OtherStaticProxy>();
    auto* second = ui->open<StaticProxy>();
    EXPECT_NE(first, second);
    EXPECT_EQ(ui->openProxies<StaticProxy>(), (std::vector<StaticProxy*>{first, second}));
    EXPECT_EQ(ui->openProxies<OtherStaticProxy>(), (std::vector<OtherStaticProxy*>{other}));
    // Two entries for three screens: the second StaticProxy joins the entry its type already has,
    // so entries stand in order of first opening.
    ASSERT_EQ(ui->cachedUiProxyMap.size(), 2u);
    EXPECT_EQ(ui->cachedUiProxyMap[0].first, std::type_index(typeid(StaticProxy)));
    EXPECT_EQ(ui->cachedUiProxyMap[1].first, std::type_index(typeid(OtherStaticProxy)));
    // The proxy is returned while its template still loads.
    EXPECT_EQ(first->uiState(), UiState::Default);
}

TEST_F(MrUiTest, CloseByTypeClosesEveryScreenOfTheTypeNewestFirst) {
    auto* older = openLoaded<AnimatedProxy>();
    auto* newer = openLoaded<AnimatedProxy>();
    auto* other = openLoaded<StaticProxy>();
    // Runs out the opening clips, so the close below starts from screens that are fully open.
    clipsEnd();
    eventProxies.clear();
    ui->close<AnimatedProxy>();
    EXPECT_EQ(closeStarts(), (std::vector<BaseUiProxy*>{newer, older}));
    EXPECT_FALSE(ui->isOpen<AnimatedProxy>());
    EXPECT_TRUE(ui->isOpen<StaticProxy>());
    EXPECT_EQ(other->uiState(), UiState::Resume);
    // The entry of the type stays, empty.
    ASSERT_NE(ui->listOf(typeid(AnimatedProxy)), nullptr);
    EXPECT_TRUE(ui->listOf(typeid(AnimatedProxy))->empty());
}

TEST_F(MrUiTest, IsOpenTurnsFalseTheMomentClosingIsAskedWhileTheScreenStillAnimatesOut) {
    auto* proxy = openLoaded<AnimatedProxy>();
    clipsEnd();
    // Taken before the close, because the proxy is destroyed at the end of its close clip.
    engine::Handle<BaseUiProxy> handle(proxy);
    EXPECT_TRUE(ui->isOpen<AnimatedProxy>());
    ui->close<AnimatedProxy>();
    EXPECT_FALSE(ui->isOpen<AnimatedProxy>());
    EXPECT_TRUE(handle);
    // The proxy has left the open list but still exists, so reading its state and clip here is
    // valid. After clipsEnd below it no longer is.
    EXPECT_EQ(proxy->uiState(), UiState::PauseStart);
    EXPECT_TRUE(proxy->baseUi->anim->isPlaying(BaseUi::ANIM_CLOSE));
    clipsEnd();
    EXPECT_FALSE(handle);
}

TEST_F(MrUiTest, PauseAndResumeByTypeReachEveryScreenOfTheTypeAndPausedScreensStayListed) {
    auto* a = openLoaded<StaticProxy>();
    auto* b = openLoaded<StaticProxy>();
    auto* c = openLoaded<OtherStaticProxy>();
    ui->pause<StaticProxy>();
    // Read without running a frame: this type reaches Pause within the call, while the
    // AnimatedProxy closed above waits in PauseStart for its clip.
    EXPECT_EQ(a->uiState(), UiState::Pause);
    EXPECT_EQ(b->uiState(), UiState::Pause);
    EXPECT_EQ(c->uiState(), UiState::Resume);
    EXPECT_TRUE(ui->isOpen<StaticProxy>());
    ui->resume<StaticProxy>();
    EXPECT_EQ(a->uiState(), UiState::Resume);
    EXPECT_EQ(b->uiState(), UiState::Resume);
}

// The game's layers at a typical moment: the game screen on NormalAlert, the start screen and a
// result screen on Normal, a system dialog, the toast on SystemAlert.
class CloseAllTest : public MrUiTest {
protected:
    // The order of opening matters: it fixes the order of the type entries as OtherStaticProxy,
    // StaticProxy, AnimatedProxy, ThirdStaticProxy. The dialog and the toast share a type on two
    // layers.
    CloseAllTest() {
        game = openLoaded<OtherStaticProxy>(UiLayer::NormalAlert);
        start = openLoaded<StaticProxy>(UiLayer::Normal);
        result = openLoaded<AnimatedProxy>(UiLayer::Normal);
        dialog = openLoaded<ThirdStaticProxy>(UiLayer::System);
        toast = openLoaded<ThirdStaticProxy>(UiLayer::SystemAlert);
        clipsEnd();
        // The same order as the flags that alive() returns.
        handles = {game, start, result, dialog, toast};
    }

    // Which of game, start, result, dialog, toast are still alive after the closing ran out.
    std::vector<bool> alive() {
        // An animated screen outlives the close call until its clip ends, so the clips must run
        // out before the handles are read.
        clipsEnd();
        // Hides the member of the same name, the result screen, inside this method.
        std::vector<bool> result;
        for (const auto& h : handles) result.push_back(static_cast<bool>(h));
        return result;
    }

    BaseUiProxy *game, *start, *result, *dialog, *toast;
    std::vector<engine::Handle<BaseUiProxy>> handles;
};

TEST_F(CloseAllTest, AllClosesEveryListedScreen) {
    ui->closeAll(UiLayer::ALL);
    EXPECT_EQ(alive(), (std::vector<bool>{false, false, false, false, false}));
    // Closing everything must not leave the mask up, or it would go on taking taps.
    EXPECT_EQ(ui->maskCounnter(), 0);
}

TEST_F(CloseAllTest, NormalAndNormalAlertLeaveTheSystemLayersAlone) {
    // 3 is the Normal and NormalAlert bits together. Unlike open, closeAll takes a combined mask
    // as it is.
    ui->closeAll(static_cast<UiLayer>(3));
    EXPECT_EQ(alive(), (std::vector<bool>{false, false, false, true, true}));
    EXPECT_TRUE(ui->isOpen<ThirdStaticProxy>());
}

TEST_F(CloseAllTest, AnExcludedTypeKeepsAllItsScreensPausedOnesIncluded) {
    auto* pausedStart = openLoaded<StaticProxy>();
    ui->pause<StaticProxy>();
    EXPECT_EQ(pausedStart->uiState(), UiState::Pause);
    engine::Handle<BaseUiProxy> paused(pausedStart);
    // The exclusion goes by type, so it covers both start screens. The game survives for another
    // reason: its layer is outside the mask.
    ui->closeAll(UiLayer::Normal, {typeid(StaticProxy)});
    EXPECT_EQ(alive(), (std::vector<bool>{true, true, false, true, true}));
    EXPECT_TRUE(paused);
    EXPECT_EQ(ui->openProxies<StaticProxy>().size(), 2u);
}

TEST_F(CloseAllTest, ScreensCloseTypeByTypeInTheOrderTheTypesWereFirstOpenedNewestFirstWithinEach) {
    // Opened last of all, yet it closes first: its type was the first one opened, and it is the
    // newest of that type.
    auto* secondGame = openLoaded<OtherStaticProxy>(UiLayer::NormalAlert);
    eventProxies.clear();
    // Leaving out ThirdStaticProxy keeps the dialog and the toast out of the announced order.
    ui->closeAll(UiLayer::ALL, {typeid(ThirdStaticProxy)});
    EXPECT_EQ(closeStarts(), (std::vector<BaseUiProxy*>{secondGame, game, start, result}));
}

TEST_F(MrUiTest, TheMaskTakesEveryTapWhileItShows) {
    // A control-free screen below: a tap either reaches its image or the mask.
    ui->setMaskCounnter(1);
    frames(1);
    auto* events = &engine::UiSystem::current()->events();
    const glm::vec2 centre = glm::vec2(engine::Screen::size()) * 0.5f;
    engine::Graphic* hit = events->raycast(centre);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->node(), ui->objMask.get());
    ui->setMaskCounnter(0);
    frames(1);
    // With the mask down nothing at the centre can be hit, so the earlier hit was due to the mask
    // alone.
    EXPECT_EQ(events->raycast(centre), nullptr);
}

// The texts of the shipped catalogue in a language.
std::unique_ptr<engine::Catalogue> shippedCatalogue(const char* language) {
    // VH_SOURCE_DIR must be set, since a path cannot be built from the null that getenv returns
    // otherwise.
    return std::make_unique<engine::Catalogue>(std::filesystem::path(std::getenv("VH_SOURCE_DIR")) / "resources", language);
}

TEST_F(MrUiTest, TheAdOverlayShowsAboveEverythingWhileItsSourceSaysSoAndTakesTaps) {
    // Must be in place before the first caption is asked for, as the overlay takes its words from
    // it.
    engine.addSystem(shippedCatalogue("en"));
    AdOverlay::Ad ad;
    // Captured by reference, so each change to ad below is what the overlay reads on the next
    // frame.
    root.adOverlay->setSource([&ad] { return ad; });
    EXPECT_FALSE(root.adOverlay->showing());
    // Puts the mask up as well, so the raycast below shows that the overlay's panel lies above it.
    ui->setMaskCounnter(1);
    ad = {true, 2.4f, "Click_ResultFailReward"};
    frames(1);
    EXPECT_TRUE(root.adOverlay->showing());
    ASSERT_TRUE(root.adOverlay->txtAd);
    // Seconds are rounded up: 2.4 shows as 3, and 0.5 further down as 1, so the count does not
    // reach 0 while time is left.
    EXPECT_EQ(root.adOverlay->txtAd->text(), "Advertisement\nYour reward comes right after\n3");
    const glm::vec2 centre = glm::vec2(engine::Screen::size()) * 0.5f;
    engine::Graphic* hit = engine::UiSystem::current()->events().raycast(centre);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->node(), root.adOverlay->objPanel.get());
    ad.secondsLeft = 0.5f;
    frames(1);
    EXPECT_EQ(root.adOverlay->txtAd->text(), "Advertisement\nYour reward comes right after\n1");
    // An empty ad means nothing is playing, and the panel is switched off on the next frame.
    ad = {};
    frames(1);
    EXPECT_FALSE(root.adOverlay->showing());
    EXPECT_FALSE(root.adOverlay->objPanel->activeSelf());
    ui->setMaskCounnter(0);
}

// Needs an engine with a catalogue but no UI layer, because caption and captionKey are called
// without an overlay object.
class AdOverlayCaption : public testing_support::TestEngine {};

TEST_F(AdOverlayCaption, APlayerSeesWhetherARewardFollowsNeverThePlacementsNameInEveryLanguage) {
    auto* catalogue = engine.addSystem(shippedCatalogue("en"));
    struct Language {
        const char* code;
        const char* first; // the caption's first line
    };
    for (const Language& language : {Language{"en", "Advertisement\n"}, Language{"zh", "广告\n"}}) {
        ASSERT_TRUE(catalogue->setLanguage(language.code));
        // Goes through the enum by number, so a placement added before the count is tested as
        // well.
        for (int32_t i = 0; i < GAME_AD_COUNT; ++i) {
            const std::string name = gameAdName(static_cast<GameAd>(i));
            SCOPED_TRACE(std::string(language.code) + " " + name);
            const std::string caption = AdOverlay::caption({true, 2.0f, name});
            EXPECT_EQ(caption.find(name), std::string::npos);
            EXPECT_EQ(caption.find('_'), std::string::npos);
            // rfind with position 0 can match at the very start only, which makes this a
            // starts-with test.
            EXPECT_EQ(caption.rfind(language.first, 0), 0u);
            // A whole number of seconds is not rounded further: 2.0 stays 2. The countdown is the
            // last line in both languages.
            EXPECT_EQ(caption.substr(caption.size() - 2), "\n2");
        }
    }
    struct Case {
        const char* placement;
        const char* key;
    };
    // The reward caption does not depend on how a name ends: one case has more text after Reward,
    // another lacks the word. An empty name gets the plain caption.
    const Case cases[] = {
        {"Click_SkinDiamondReward", GameTexts::AD_REWARD},
        {"On_ResultFailRevieve", GameTexts::AD_REWARD},
        {"Click_ResultSuccReward_Extra_30", GameTexts::AD_REWARD},
        {"Click_UiGamePause", GameTexts::AD_PLAIN},
        {"", GameTexts::AD_PLAIN},
    };
    ASSERT_TRUE(catalogue->setLanguage("en"));
    for (const Case& c : cases) {
        // Compares the characters of the keys, not their addresses.
        EXPECT_STREQ(AdOverlay::captionKey({true, 0.2f, c.placement}), c.key) << c.placement;
        // Ties the two functions together: the caption is the text of the chosen key with the
        // seconds filled in, here 0.2 rounded up to 1.
        EXPECT_EQ(AdOverlay::caption({true, 0.2f, c.placement}), catalogue->format(c.key, {{"seconds", "1"}}));
    }
    EXPECT_EQ(AdOverlay::caption({true, 0.2f, "Click_UiGamePause"}), "Advertisement\nThe game goes on right after\n1");
}

TEST_F(MrUiTest, TheManagerSurvivesASceneLoadWithItsScreens) {
    auto* proxy = openLoaded<StaticProxy>();
    engine::Handle<BaseUiProxy> handle(proxy);
    world().registerScene("other", [](engine::Scene&) {});
    // The new scene is empty, so whatever is still there afterwards was carried over and not built
    // again.
    world().loadSceneNow("other");
    frames(1);
    EXPECT_TRUE(handle);
    EXPECT_EQ(MrUi::GetInstance(), ui);
    EXPECT_TRUE(ui->isOpen<StaticProxy>());
}

} // namespace
} // namespace ui_test
