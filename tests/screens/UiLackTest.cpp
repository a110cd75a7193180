// The two lack-of-currency offers over the real game data, tapped as a player does and answered as
// the host answers: the current level's amounts they show, the gold offer's advertisement (one
// for two quick taps, the gold and "LACK_REWARD_GOLD" once it completes, the toast and a working
// button when it does not, nothing for a late or repeated answer), the declines and what they
// announce, the diamond offer paying at once, and the whole way from an upgrade the player cannot
// afford to the start screen counting the gold up.
#include <any>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/text/Catalogue.h"
#include "ui/GameTexts.h"
#include "PlayFixture.h"
#include "core/GameEvent.h"
#include "core/MrEvent.h"
#include "core/VaskSdkUtil.h"
#include "data/MrData.h"
#include "engine/host/EngineMessages.h"
#include "engine/log/Log.h"
#include "screens/HammerUpgradeItem.h"
#include "screens/ScreenTypes.h"
#include "screens/UiGameStart.h"
#include "screens/UiLackDiamond.h"
#include "screens/UiLackGold.h"
#include "ui/proxies/UiGameStartProxy.h"
#include "ui/proxies/UiLackDiamondProxy.h"
#include "ui/proxies/UiLackGoldProxy.h"

namespace screens_test {
namespace {

// Fixture for both offers. A test calls boot first, which fills data, then opens an offer, which
// sets proxy; control and closedAtLast work on that proxy, while heard and toasts collect what the
// screens announce on the event bus.
class UiLackTest : public testing_support::PlayFixture {
protected:
    UiLackTest() : PlayFixture(true) {
        messages = engine::EngineMessages::current();
        // The game's own registration of every screen type.
        registerScreenTypes();
        writeModelRecord("m", testing_support::solidBlock(2, 2, 2), {2, 2, 2});

        // The handlers are registered before a test body runs, so nothing a screen sends is
        // missed. Each one gets its own id under the same owner, host.
        MrEvent* bus = MrEvent::GetInstance();
        int id = 0;
        for (const char* name : {GameEvent::LACK_REWARD_GOLD, GameEvent::LACK_REWARD_DIAMOND}) {
            // The name is copied into a string that the handler captures by value, because the
            // handler runs long after this loop has ended.
            std::string n = name;
            bus->on(n, EventHandler<>(host, ++id, [this, n] { heard.push_back(n); }));
        }
        bus->on<std::any>(GameEvent::TOAST_MSG, EventHandler<std::any&>(host, ++id, [this](std::any& v) {
                              // The pointer form of any_cast gives null for a payload of another
                              // type, so such a toast is passed over instead of throwing.
                              if (auto* s = std::any_cast<std::string>(&v)) toasts.push_back(*s);
                          }));
    }

    void SetUp() override {
        // A skip in SetUp keeps the test body from running, but the constructor has already done
        // its work by then.
        if (!std::getenv("VH_SOURCE_DIR") || !std::getenv("VH_BINARY_DIR")) GTEST_SKIP() << "run through ctest";
    }

    struct Offer {
        int64_t gold;
        int64_t diamonds;
    };

    // Levels offering the amounts given, one level each; a power upgrade costing 500 gold.
    void boot(const std::vector<Offer>& offers) {
        // One default level spec per offer, so that index i below addresses an existing level.
        LevelMap map = content(std::vector<LevelSpec>(offers.size()));
        for (size_t i = 0; i < offers.size(); ++i) {
            ProtoLevel* l = map.mutable_levels(static_cast<int>(i));
            l->set_lackrewardgold(offers[i].gold);
            l->set_lackrewarddiamond(offers[i].diamonds);
        }
        // The first power upgrade's price is what the last test relies on: 100 gold is too little
        // for it, and 550 leaves 50.
        map.mutable_hammerpowers(0)->set_cost(500);
        map.add_hammerpowers()->set_cost(900);
        writeLevelMap(map);
        data = load();
        // A fatal assertion returns from boot alone, not from the test that called it. That is why
        // each test checks HasFatalFailure straight afterwards and returns before using data.
        ASSERT_TRUE(data->isDataLoaded) << data->loadError();
    }

    template <class V, class P>
    V* openOffer() {
        P* p = openShown<P>();
        // Remembered before the view is looked up, so control and closedAtLast refer to the offer
        // opened last. The pointer is plain and must not be used once that screen has gone.
        proxy = p;
        return viewOf<V>(p);
    }
    UiLackGold* openGold() { return openOffer<UiLackGold, UiLackGoldProxy>(); }
    UiLackDiamond* openDiamond() { return openOffer<UiLackDiamond, UiLackDiamondProxy>(); }

    engine::Node* control(const std::string& path) const {
        engine::Node* n = proxy->baseUi->node()->find(path);
        // A non-fatal check, since ASSERT_NE cannot be used in a function that returns a value. A
        // wrong path is reported together with its text, and the caller then receives null.
        EXPECT_NE(n, nullptr) << path;
        return n;
    }

    void answer(bool ok) {
        // The number after the bar is a result code, not a flag: 0 stands for success and 1 for
        // failure, the reverse of ok.
        messages->post(VaskSdkUtil::CALLBACK_OBJ, VaskSdkUtil::CALLBACK_METHOD,
                       std::string("Click_LackGoldReward") + (ok ? "|0" : "|1"));
        // Gives the posted message frames in which to be handled, so callers can check its effects
        // right after this returns.
        frames(3);
    }

    // The placements the host was asked for, in order. Tests clear host->shown after opening a
    // screen so that the list holds just what their own taps caused.
    std::vector<std::string> placements() const {
        std::vector<std::string> names;
        for (const auto& s : host->shown) names.push_back(s.placement);
        return names;
    }
    int heardCount(const std::string& name) const {
        int n = 0;
        for (const std::string& h : heard) n += h == name;
        return n;
    }
    bool closedAtLast() {
        // The handle turns false when the proxy is destroyed. It is made from the plain pointer,
        // so call this while the closing screen still exists, not after.
        engine::Handle<BaseUiProxy> h(proxy);
        return runUntil([h] { return !h; });
    }

    engine::EngineMessages* messages = nullptr;
    MrData* data = nullptr;
    BaseUiProxy* proxy = nullptr;
    std::vector<std::string> heard;
    std::vector<std::string> toasts;
};

// --- what they show -----------------------------------------------------------------------

TEST_F(UiLackTest, BothOffersShowTheCurrentLevelsAmountGoldWithItsUnitDiamondsInPlainDecimal) {
    struct Case {
        int32_t levelIndex;
        const char* gold;
        const char* diamonds;
    };
    // The two formats differ on purpose: 2500 gold is shortened to "+2.5K", while 1500 diamonds
    // stay "+1500". Zero keeps its plus sign.
    const Case cases[] = {{0, "+60", "+20"}, {1, "+2.5K", "+1500"}, {2, "+0", "+0"}};
    boot({{60, 20}, {2500, 1500}, {0, 0}});
    if (HasFatalFailure()) return;
    // Starts after boot, so lines logged while the data loads do not count against the empty log
    // expected at the end.
    engine::LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levelIndex);
        data->setCurrLevelIndex(c.levelIndex);

        UiLackGold* gold = openGold();
        ASSERT_NE(gold, nullptr);
        ASSERT_TRUE(gold->txtReward && gold->anim);
        EXPECT_TRUE(gold->anim->hasClip(BaseUi::ANIM_OPEN) && gold->anim->hasClip(BaseUi::ANIM_CLOSE));
        EXPECT_FALSE(gold->isAnim);
        EXPECT_EQ(gold->txtReward->text(), c.gold);
        // Closing through the proxy uses neither button. The gold screen must be gone before the
        // diamond offer replaces it in proxy.
        proxy->close();
        ASSERT_TRUE(closedAtLast());

        UiLackDiamond* diamond = openDiamond();
        ASSERT_NE(diamond, nullptr);
        ASSERT_TRUE(diamond->txtReward && diamond->anim);
        EXPECT_TRUE(diamond->anim->hasClip(BaseUi::ANIM_OPEN) && diamond->anim->hasClip(BaseUi::ANIM_CLOSE));
        EXPECT_EQ(diamond->txtReward->text(), c.diamonds);
        proxy->close();
        ASSERT_TRUE(closedAtLast());
    }
    EXPECT_TRUE(heard.empty()) << "closed from outside: nothing paid";
    // The message after the check is evaluated only on failure, when there is at least one line,
    // so front is not called on an empty list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

// --- the gold offer's advertisement ---------------------------------------------------------

TEST_F(UiLackTest, TwoQuickTapsStartOneAdvertisementWhoseSuccessPaysOnceAnnouncesAndCloses) {
    boot({{60, 20}});
    if (HasFatalFailure()) return;
    data->setCurrGold(100);
    UiLackGold* view = openGold();
    ASSERT_NE(view, nullptr);
    host->shown.clear();

    tap(control("panel/btnReward"));
    tap(control("panel/btnReward"));
    // Calls the handler directly, so the request is refused even when it does not come through a
    // tap. One placement in the list shows that the first press alone reached the host.
    view->event_reward();
    EXPECT_EQ(placements(), std::vector<std::string>{"Click_LackGoldReward"});
    EXPECT_TRUE(view->isAnim);
    EXPECT_EQ(data->currGold(), 100) << "nothing before the advertisement's end";

    // The host answering twice in one go: the bridge keeps the handler, the screen pays once.
    messages->post(VaskSdkUtil::CALLBACK_OBJ, VaskSdkUtil::CALLBACK_METHOD, "Click_LackGoldReward|0");
    messages->post(VaskSdkUtil::CALLBACK_OBJ, VaskSdkUtil::CALLBACK_METHOD, "Click_LackGoldReward|0");
    frames(3);
    // 100 held plus the level's 60. Paying for both answers would give 220.
    EXPECT_EQ(data->currGold(), 160);
    EXPECT_EQ(heard, std::vector<std::string>{GameEvent::LACK_REWARD_GOLD});
    EXPECT_TRUE(proxy->isClosing);
    EXPECT_TRUE(toasts.empty());
    EXPECT_EQ(placements(), std::vector<std::string>{"Click_LackGoldReward"}) << "no decline announced";
    EXPECT_TRUE(closedAtLast());
    // The screen is destroyed by now, so from here on only data is read, not view or proxy.
    answer(true);
    EXPECT_EQ(data->currGold(), 160) << "a late answer finds no screen";
}

TEST_F(UiLackTest, WithoutAnAdvertisementTheToastShowsNoGoldIsPaidAndTheButtonWorksAgain) {
    boot({{60, 20}});
    if (HasFatalFailure()) return;
    data->setCurrGold(100);
    UiLackGold* view = openGold();
    ASSERT_NE(view, nullptr);
    engine::LogCapture log;

    // The host says no; then the host call itself fails (the bridge answers no on its behalf).
    for (bool hostFails : {false, true}) {
        SCOPED_TRACE(hostFails ? "host call fails" : "host says no");
        // Emptied on each pass, so the second refusal has to produce a toast of its own.
        toasts.clear();
        host->failing = hostFails;
        tap(control("panel/btnReward"));
        // True even when the host call fails: the bridge's refusal arrives in a later frame, not
        // inside the tap.
        EXPECT_TRUE(view->isAnim);
        if (hostFails)
            frames(3);
        else
            answer(false);
        // Looked up through the same catalogue key instead of being spelled out, so the check does
        // not depend on the wording.
        EXPECT_EQ(toasts, std::vector<std::string>{engine::Catalogue::tr(GameTexts::NO_AD)});
        EXPECT_FALSE(view->isAnim);
        EXPECT_EQ(data->currGold(), 100);
        EXPECT_TRUE(heard.empty());
        EXPECT_EQ(proxy->uiState(), UiState::Resume) << "the screen stays";
    }
    host->failing = false;
    host->shown.clear();
    tap(control("panel/btnReward"));
    EXPECT_EQ(placements(), std::vector<std::string>{"Click_LackGoldReward"}) << "the button works again";
    // A real payment after two refusals shows that the new request is answered normally: 100 plus
    // 60.
    answer(true);
    EXPECT_EQ(data->currGold(), 160);
}

TEST_F(UiLackTest, AnAdvertisementEndingAfterTheOfferWasDeclinedPaysNothing) {
    boot({{60, 20}});
    if (HasFatalFailure()) return;
    data->setCurrGold(100);
    UiLackGold* view = openGold();
    ASSERT_NE(view, nullptr);
    tap(control("panel/btnReward"));
    tap(control("panel/btnNo"));
    // The offer can be declined while its advertisement is still running. The answer below then
    // meets a screen that is closing but not yet destroyed, which the direct call on view also
    // needs.
    ASSERT_TRUE(proxy->isClosing);
    answer(true);
    EXPECT_EQ(data->currGold(), 100);
    EXPECT_TRUE(heard.empty());
    // The answer handler itself, called late, pays nothing either.
    view->onRewardAd(true);
    EXPECT_EQ(data->currGold(), 100);
    EXPECT_TRUE(closedAtLast());
}

// --- declining ------------------------------------------------------------------------------

struct CloseCase {
    const char* name;
    bool diamond;
    const char* button;
    std::vector<std::string> announced;
};

// GoogleTest finds this by argument type and prints the case's name instead of its raw bytes.
void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class UiLackCloseTest : public UiLackTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(UiLackCloseTest, ClosingPaysNothingAndOnlyTheGoldOfferAnnouncesTheDecline) {
    const CloseCase& c = GetParam();
    boot({{60, 20}});
    if (HasFatalFailure()) return;
    data->setCurrGold(100);
    data->setCurrDiamond(5);
    // Both branches are cast to the base type because a conditional expression needs one common
    // type.
    BaseUi* view = c.diamond ? static_cast<BaseUi*>(openDiamond()) : static_cast<BaseUi*>(openGold());
    ASSERT_NE(view, nullptr);
    host->shown.clear();

    tap(control(c.button));
    EXPECT_TRUE(proxy->isClosing);
    // A second press while it closes changes nothing.
    if (auto* gold = dynamic_cast<UiLackGold*>(view)) gold->event_close();
    // Just one of these two casts succeeds, so the handler called is that of the offer under test.
    if (auto* diamond = dynamic_cast<UiLackDiamond*>(view)) diamond->event_close();
    // Comparing the whole list also catches a second announcement from the repeated press. For the
    // diamond offer the list must be empty.
    EXPECT_EQ(placements(), c.announced);
    EXPECT_EQ(data->currGold(), 100);
    EXPECT_EQ(data->currDiamond(), 5);
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(closedAtLast());
}

// The gold offer has two ways to decline, and both announce the same placement. The last argument
// turns each case's name into the test's suffix, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Declines, UiLackCloseTest,
                         ::testing::Values(CloseCase{"GoldCloseButton", false, "panel/btnClose", {"Click_LackGoldNo"}},
                                           CloseCase{"GoldNoThanks", false, "panel/btnNo", {"Click_LackGoldNo"}},
                                           CloseCase{"DiamondCloseButton", true, "panel/btnClose", {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- the diamond offer ----------------------------------------------------------------------

TEST_F(UiLackTest, TheDiamondOfferPaysAtOnceWithoutAnAdvertisementAndOnlyOnce) {
    boot({{60, 20}, {70, 35}});
    if (HasFatalFailure()) return;
    // The second level is made current so that a wrong lookup shows: 5 plus 35 gives 40, whereas
    // the first level would give 25 and a double payment 75.
    data->setCurrLevelIndex(1);
    data->setCurrDiamond(5);
    UiLackDiamond* view = openDiamond();
    ASSERT_NE(view, nullptr);
    host->shown.clear();

    tap(control("panel/btnReward"));
    view->event_reward();
    EXPECT_EQ(data->currDiamond(), 40) << "the current level's 35, once";
    EXPECT_EQ(heard, std::vector<std::string>{GameEvent::LACK_REWARD_DIAMOND});
    EXPECT_TRUE(proxy->isClosing);
    EXPECT_TRUE(placements().empty()) << "no advertisement, no announcement";
    EXPECT_TRUE(closedAtLast());
}

// --- from the start screen ------------------------------------------------------------------

TEST_F(UiLackTest, AnUnaffordableUpgradeOffersTheGoldAndTheStartScreenCountsItUp) {
    // 450 is enough to turn a refusal into a purchase: 100 plus 450 is 550, which covers the price
    // of 500.
    boot({{450, 20}});
    if (HasFatalFailure()) return;
    data->setCurrGold(100);
    auto* startProxy = openShown<UiGameStartProxy>();
    auto* start = viewOf<UiGameStart>(startProxy);
    ASSERT_NE(start, nullptr);
    engine::Node* card = start->node()->find("cards/power");
    ASSERT_NE(card, nullptr);
    HammerUpgradeItem* item = card->getComponent<HammerUpgradeItem>();
    ASSERT_TRUE(item && item->btnGrade);

    tap(item->btnGrade->node());
    auto offers = ui->openProxies<UiLackGoldProxy>();
    ASSERT_EQ(offers.size(), 1u) << "500 gold asked, 100 held";
    EXPECT_EQ(data->currHammerPowerGrade(), 0);
    // The game opened this offer itself, not openOffer, so proxy is set by hand for control and
    // closedAtLast.
    proxy = offers.front();
    engine::Handle<BaseUiProxy> h(proxy);
    // Waits until the opening has finished before the offer is read and tapped.
    ASSERT_TRUE(runUntil([h] { return h && h->uiState() == UiState::Resume; }));
    auto* view = viewOf<UiLackGold>(proxy);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->txtReward->text(), "+450");

    // The offer lies over the cards: a tap on the card's place reaches the offer, not the card.
    tap(item->btnGrade->node());
    EXPECT_EQ(ui->openProxies<UiLackGoldProxy>().size(), 1u);

    tap(control("panel/btnReward"));
    answer(true);
    EXPECT_EQ(data->currGold(), 550);
    engine::Node* coins = start->connGoldAnim.get();
    ASSERT_NE(coins, nullptr);
    int flying = 0;
    // Adds one for each active child, so inactive coins are not counted. This has to be read soon
    // after the payment, while coins are still in flight.
    for (engine::Node* c : coins->children()) flying += c->activeSelf();
    EXPECT_GT(flying, 0) << "the coins fly to the counter";
    EXPECT_TRUE(closedAtLast());
    // The stored gold is 550 at once, but the screen's own cachedGold climbs to it over time, so
    // the label is checked only after it arrives.
    EXPECT_TRUE(runUntil([&] { return start->cachedGold == 550; }, 200));
    EXPECT_EQ(start->txtGold->text(), "550");

    // Now the upgrade is affordable.
    tap(item->btnGrade->node());
    EXPECT_EQ(data->currHammerPowerGrade(), 1);
    // 550 less the price of 500.
    EXPECT_EQ(data->currGold(), 50);
    EXPECT_TRUE(ui->openProxies<UiLackGoldProxy>().empty());
}

} // namespace
} // namespace screens_test
