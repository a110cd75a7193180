// The start screen over the real game data, tapped as a player does: gold purchases of the three
// upgrade cards and the lack-of-gold offer when gold is short, the last grade, the timed free
// offers from the host's switches with their advertisements, the hit-power guide marker, the
// coin and diamond flights of rewards paid while the screen is covered, the counters, and the
// buttons that lead to the level, the settings and the skins.
#include <any>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/text/Catalogue.h"
#include "screens/ScreenTypes.h"
#include "ui/GameTexts.h"
#include "PlayFixture.h"
#include "core/GameEvent.h"
#include "core/MrAudio.h"
#include "core/MrEvent.h"
#include "core/VaskSdkUtil.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/host/EngineMessages.h"
#include "engine/log/Log.h"
#include "engine/time/Time.h"
#include "engine/ui/ComponentRegistry.h"
#include "engine/ui/TypeBuilder.h"
#include "screens/HammerUpgradeItem.h"
#include "screens/RandomSlotCell.h"
#include "screens/UiGameStart.h"
#include "screens/UiSkin.h"
#include "ui/ImageText.h"
#include "ui/UiPriceLook.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "ui/proxies/UiGameRunProxy.h"
#include "ui/proxies/UiGameStartProxy.h"
#include "ui/proxies/UiLackGoldProxy.h"
#include "ui/proxies/UiSettingProxy.h"
#include "ui/proxies/UiSkinProxy.h"

namespace {

using testing_support::addLevel;

// Offer timing of every grade: a paid phase of 2 s, then an offer of 3 s (with multipliers 1).
constexpr float OFFER_DELAY = 2.0f;
// With both multipliers at 1 the two phases make a cycle of 5 s, so an offer is open from 2 to 5
// s, from 7 to 10 s and so on. A duration multiplier of 0 means no offer at all, and a delay
// multiplier of 0 with a positive duration means an offer that is open all the time.
constexpr float OFFER_DURATION = 3.0f;

// Power: three grades (100, 250, last); size: two (80, last); gold income: three (120, 1500, last).
LevelMap startContent() {
    // The tests hard-code the prices, timings and grade counts built here, so a change to a row
    // has to be followed through the expectations below.
    LevelMap map;
    addLevel(map, 1);
    addLevel(map, 2);
    // Row g holds the price for leaving grade g, so the first power upgrade costs 100 and the
    // second 250. The cost in the last row is never charged, but the card still shows it: after
    // its one purchase the size card reads "90".
    for (int64_t cost : {100, 250, 400}) {
        ProtoHammerPower* r = map.add_hammerpowers();
        r->set_cost(cost);
        r->set_rewarddelay(OFFER_DELAY);
        r->set_rewardduration(OFFER_DURATION);
    }
    for (int64_t cost : {80, 90}) {
        ProtoHammerSize* r = map.add_hammersizes();
        r->set_cost(cost);
        r->set_rewarddelay(OFFER_DELAY);
        r->set_rewardduration(OFFER_DURATION);
    }
    for (int64_t cost : {120, 1500, 2000}) {
        ProtoHammerGold* r = map.add_hammergolds();
        r->set_cost(cost);
        r->set_rewarddelay(OFFER_DELAY);
        r->set_rewardduration(OFFER_DURATION);
    }
    ProtoHammerSkin* skin = map.add_hammerskins();
    skin->set_skinid(0);
    map.add_hammerskincosts()->set_diamondcost(50);
    return map;
}

// A card of the screen with its track, its button handler's event and its placements.
struct Card {
    // Path of the card's node below the screen's root node, as item() looks it up.
    const char* path;
    HammerTrack track;
    // Event expected once per upgrade, whether it was paid in gold or by an advertisement. The
    // fixture records it in upgradeEvents.
    const char* event;
    // Placement the host receives when a refresh finds the offer open. It only announces the offer
    // and needs no answer.
    const char* offerShown;
    // Placement requested when the open offer is pressed. The host's answer has to begin with this
    // same name, see answerAd().
    const char* offerTaken;
};
const Card POWER{"cards/power", HammerTrack::Power, GameEvent::HAMMER_UPGRADE_HIT, "On_HammerUpgradePowerReward",
                 "Click_HammerUpgradePowerReward"};
const Card SIZE{"cards/size", HammerTrack::Size, GameEvent::HAMMER_UPGRADE_SIZE, "On_HammerUpgradeSizeReward",
                "Click_HammerUpgradeSizeReward"};
const Card GOLD{"cards/income", HammerTrack::Gold, GameEvent::HAMMER_UPGRADE_GOLD, "On_HammerUpgradeGoldReward",
                "Click_HammerUpgradeGoldReward"};

class UiGameStartTest : public testing_support::PlayFixture {
protected:
    UiGameStartTest() : PlayFixture(true) {
        messages = engine::EngineMessages::current();
        engine::ComponentRegistry::global().add<UiGameStart>("UiGameStart");
        engine::ComponentRegistry::global().add<HammerUpgradeItem>("HammerUpgradeItem");
        // Only the lack-of-gold offer's opening matters here.
        withoutTemplates({"UiLackGold"});
        // A plain screen in the aiming display's place: the start screen only opens, pauses and
        // resumes it.
        resourcesFolder.write("ui/UiGameRun.json",
                              R"({"name": "UiGameRun", "anchor": "stretch", "components": [{"type": "BaseUi"}]})");
    }

    void SetUp() override {
        if (!std::getenv("VH_SOURCE_DIR") || !std::getenv("VH_BINARY_DIR")) GTEST_SKIP() << "run through ctest";
        int id = 1;
        for (const char* name :
             {GameEvent::HAMMER_UPGRADE_HIT, GameEvent::HAMMER_UPGRADE_SIZE, GameEvent::HAMMER_UPGRADE_GOLD}) {
            std::string n = name;
            MrEvent::GetInstance()->on(n, EventHandler<>(host, id++, [this, n] { upgradeEvents.push_back(n); }));
        }
        MrEvent::GetInstance()->on<std::any>(GameEvent::TOAST_MSG, EventHandler<std::any&>(host, id, [this](std::any& v) {
                                                 if (auto* s = std::any_cast<std::string>(&v)) toasts.push_back(*s);
                                             }));
    }

    // Loads the game data, the host answering yes to the switches named, and opens the screen.
    UiGameStart* boot(const std::set<std::string>& switches = {}) {
        // Set before the load, so that the offer multipliers, which come from these switches, are
        // already right when the screen first refreshes.
        host->enabled = switches;
        data = load(startContent());
        // EXPECT is used because the ASSERT macros can't be used in a function that returns a
        // value. Callers therefore wrap the call in ASSERT_NE(boot(), nullptr) to stop on a
        // failure.
        EXPECT_TRUE(data->isDataLoaded) << data->loadError();
        proxy = openShown<UiGameStartProxy>();
        view = viewOf<UiGameStart>(proxy);
        EXPECT_NE(view, nullptr);
        return view;
    }

    HammerUpgradeItem* item(const Card& card) const {
        // Needs view to be set. A missing node gives null here, while button() goes on without a
        // check, so a test should assert the card first.
        engine::Node* n = view->node()->find(card.path);
        return n ? n->getComponent<HammerUpgradeItem>() : nullptr;
    }
    engine::Node* button(const Card& card) const { return item(card)->btnGrade->node(); }

    // The looks shown, as the bits of btnGrade's children.
    static int64_t lookMask(const HammerUpgradeItem* card) {
        // The children of btnGrade stand in the order gold price, free offer, max, so exactly one
        // look gives 1, 2 or 4. Any other value means that no look or several looks are shown; 3,
        // for example, is the price and the offer together.
        int64_t mask = 0;
        const auto looks = card->btnGrade->node()->children();
        for (size_t i = 0; i < looks.size(); ++i)
            if (looks[i]->activeSelf()) mask |= int64_t{1} << i;
        return mask;
    }

    bool waitFor(UiState state) {
        // The handle turns empty if the proxy is destroyed while waiting, so the condition then
        // stays false and the wait runs into its limit instead of reading a dead object.
        engine::Handle<BaseUiProxy> h(proxy);
        return runUntil([h, state] { return h && h->uiState() == state; }, 60 * 10);
    }
    // Pauses the screen and resumes it, which refreshes the cards (as every return to it does).
    void refresh() {
        // The pause must be complete before the resume is asked for. A failed ASSERT in here
        // leaves only this helper, so the calling test goes on with its own checks.
        ui->pause<UiGameStartProxy>();
        ASSERT_TRUE(waitFor(UiState::Pause));
        ui->resume<UiGameStartProxy>();
        ASSERT_TRUE(waitFor(UiState::Resume));
    }
    void runUntilTime(double seconds) {
        // The time is absolute, counted from engine start, not a span to wait. A moment already
        // past is met at once, so tests must list their moments in rising order.
        runUntil([seconds] { return engine::Time::sinceStartup() >= seconds; }, 60 * 60);
    }

    // The host's answer to a rewarded placement, sent as the host sends it.
    void answerAd(const std::string& placement, bool completed) {
        // The answer is the placement, a bar and a result code: "Click_HammerUpgradePowerReward|0"
        // for a completed advertisement, "|1" for one that was not. The two frames let the posted
        // message be handled before the caller checks anything.
        messages->post(VaskSdkUtil::CALLBACK_OBJ, VaskSdkUtil::CALLBACK_METHOD, placement + (completed ? "|0" : "|1"));
        frames(2);
    }
    int shownCount(const std::string& placement) const {
        int n = 0;
        // The list holds everything the host was told to show since the test began, announcements,
        // requests and purchase reports alike. Tests that repeat a step therefore compare against
        // a count taken beforehand.
        for (const auto& s : host->shown) n += s.placement == placement;
        return n;
    }
    // Sound sources that hold the clip "audio/<name>".
    static int soundCount(const std::string& name) {
        int n = 0;
        // A source counts while it holds the clip, whether or not it is still playing. Pool
        // entries may be empty or have no clip yet, hence the two checks before the name is read.
        for (auto& s : MrAudio::GetInstance()->soundPool)
            if (s && s->clip() && s->clip()->name() == "audio/" + name) ++n;
        return n;
    }
    bool heardSound(const std::string& name) {
        // Polls instead of looking once, since the clip need not be on a source in the frame that
        // asked for the sound.
        return runUntil([&] { return soundCount(name) > 0; }, 120);
    }

    static std::vector<engine::Node*> shownChildren(engine::Node* parent) {
        std::vector<engine::Node*> shown;
        // Looks only at each child's own switch. A child still counts as shown when a parent is
        // hidden, as happens while the screen is paused.
        for (engine::Node* c : parent->children())
            if (c->activeSelf()) shown.push_back(c);
        return shown;
    }
    // Counts open proxies, not drawn screens, so it works even where the screen's component type
    // is not registered.
    int lackGoldScreens() const { return static_cast<int>(ui->openProxies<UiLackGoldProxy>().size()); }

    engine::EngineMessages* messages = nullptr;
    // This pointer, proxy and view are null until boot() or the test itself fills them, and the
    // helpers above use them unchecked.
    MrData* data = nullptr;
    UiGameStartProxy* proxy = nullptr;
    UiGameStart* view = nullptr;
    // Holds the names in the order they were dispatched. Tests that go through several cases must
    // clear it between them.
    std::vector<std::string> upgradeEvents;
    std::vector<std::string> toasts;
};

TEST_F(UiGameStartTest, TheTemplateBindsEveryPartAndTheFirstRefreshShowsTheBalancesAndGrades) {
    engine::LogCapture log;
    // The steps of boot() are spelled out because the balances and the grade have to be set
    // between the load and the opening. That way the very first refresh is tested, not a later
    // one.
    host->enabled = {};
    data = load(startContent());
    data->setCurrGold(1500);
    data->setCurrDiamond(1234);
    data->setHammerGrade(HammerTrack::Gold, 1);
    proxy = openShown<UiGameStartProxy>();
    view = viewOf<UiGameStart>(proxy);
    ASSERT_NE(view, nullptr);
    // The message after << is evaluated only when the check fails, that is when there is at least
    // one line, so front() is never called on an empty list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();

    for (const auto* ref : {&view->connGoldAnim, &view->goldAnimStart, &view->goldAnimEnd, &view->connDiaAnim,
                            &view->diaAnimStart, &view->diaAnimEnd})
        EXPECT_TRUE(*ref);
    // The flight tests rely on these three values: coins scattered 50 units around the start,
    // sized from 0.6 to 1, and landing within 1 s.
    EXPECT_EQ(view->rewardAnimPosRandom, 50.0f);
    EXPECT_EQ(view->rewardAnimScaleRandom, 0.6f);
    EXPECT_EQ(view->rewardAnimTimeRandom, 1.0f);
    EXPECT_EQ(view->cachedGold, 1500);
    // The two counters format differently: gold is shortened from a thousand on, so 1500 reads
    // "1.5K", while 1234 diamonds are written out in full.
    EXPECT_EQ(view->txtGold->text(), "1.5K");
    EXPECT_EQ(view->txtDiamond->text(), "1234");
    struct Expect {
        Card card;
        const char* grade;
        const char* cost;
    };
    // Gold income starts at grade 1, so its card must show the price of the second row, 1500,
    // shortened in the same way as the gold counter.
    for (const Expect& e : {Expect{POWER, "0", "100"}, Expect{SIZE, "0", "80"}, Expect{GOLD, "1", "1.5K"}}) {
        HammerUpgradeItem* card = item(e.card);
        ASSERT_NE(card, nullptr) << e.card.path;
        EXPECT_TRUE(card->txtGrade && card->txtCost && card->objTag && card->grainGold && card->btnGrade) << e.card.path;
        EXPECT_EQ(card->btnGrade->node()->childCount(), 3u) << e.card.path << ": the three looks";
        EXPECT_EQ(card->txtGrade->text(), e.grade) << e.card.path;
        EXPECT_EQ(card->txtCost->text(), e.cost) << e.card.path;
        EXPECT_EQ(lookMask(card), 1) << e.card.path;
        EXPECT_TRUE(card->btnGrade->interactable()) << e.card.path;
        EXPECT_FALSE(card->objTag->activeSelf()) << e.card.path;
        EXPECT_FALSE(card->grainGold->isPlaying()) << e.card.path;
    }
    // Only the power card is required to have a guide marker. The size card has none, so objGuide
    // must be checked before use on the other cards.
    EXPECT_TRUE(item(POWER)->objGuide);
    // Nothing flies before a reward comes.
    EXPECT_TRUE(shownChildren(view->connGoldAnim.get()).empty());
    EXPECT_TRUE(shownChildren(view->connDiaAnim.get()).empty());
}

// --- gold purchases ------------------------------------------------------------------------

TEST_F(UiGameStartTest, AGoldPurchaseChargesThePriceRaisesTheGradeAndAShortBalanceOpensTheLackOfGoldOffer) {
    struct Case {
        Card card;
        int64_t gold;
        bool upgrades;
        int64_t goldAfter;
        const char* costAfter; // the price the card shows afterwards
    };
    const std::vector<Case> cases = {
        {POWER, 100, true, 0, "250"},  {SIZE, 80, true, 0, "90"},      {GOLD, 120, true, 0, "1.5K"},
        {POWER, 99, false, 99, "100"}, {GOLD, 119, false, 119, "120"}, {SIZE, 350, true, 270, "90"},
    };
    engine::LogCapture log; // the lack-of-gold screen has no template here: only its opening matters
    ASSERT_NE(boot(), nullptr);
    for (const Case& c : cases) {
        const std::string what = std::string(c.card.path) + " with " + std::to_string(c.gold) + " gold";
        data->setHammerGrade(c.card.track, 0);
        data->setCurrGold(c.gold);
        refresh();
        HammerUpgradeItem* card = item(c.card);
        ASSERT_NE(card, nullptr) << what;
        ASSERT_EQ(lookMask(card), 1) << what;
        upgradeEvents.clear();
        const int purchasesBefore = shownCount("Click_HammerUpgradeGold");
        const int lackBefore = lackGoldScreens();

        tap(button(c.card));

        EXPECT_EQ(data->currGold(), c.goldAfter) << what;
        EXPECT_EQ(data->hammerGrade(c.card.track), c.upgrades ? 1 : 0) << what;
        EXPECT_EQ(card->txtGrade->text(), c.upgrades ? "1" : "0") << what;
        EXPECT_EQ(card->txtCost->text(), c.costAfter) << what;
        EXPECT_EQ(upgradeEvents, c.upgrades ? std::vector<std::string>{c.card.event} : std::vector<std::string>{}) << what;
        EXPECT_EQ(shownCount("Click_HammerUpgradeGold"), purchasesBefore + (c.upgrades ? 1 : 0)) << what;
        EXPECT_EQ(lackGoldScreens(), lackBefore + (c.upgrades ? 0 : 1)) << what;
        EXPECT_EQ(card->grainGold->isPlaying(), c.upgrades) << what;
        EXPECT_EQ(proxy->uiState(), UiState::Resume) << what << ": the start screen stays usable";
        // The counter counts down to the balance, and not in one jump.
        if (c.upgrades) {
            EXPECT_GT(view->cachedGold, c.goldAfter) << what;
            frames(40);
        }
        EXPECT_EQ(view->cachedGold, c.goldAfter) << what;
        EXPECT_EQ(view->txtGold->text(), std::to_string(c.goldAfter)) << what;
    }
    EXPECT_TRUE(heardSound("sound/upgrade"));
    EXPECT_TRUE(heardSound("sound/click_yes"));
}

TEST_F(UiGameStartTest, BuyingTheLastGradeShowsTheMaxLookAndTurnsTheButtonOff) {
    struct Case {
        bool byAdvertisement;
    };
    ASSERT_NE(boot(), nullptr);
    for (Case c : {Case{false}, Case{true}}) {
        const std::string what = c.byAdvertisement ? "free offer" : "gold";
        // Delay 0 with a positive duration: the offer is open at every refresh.
        data->currHammerUpgradePowerRewardDelayExtra = 0;
        // Both multipliers at 0 leave no offer, so the first round pays in gold. In the second
        // round the cycle is just the 3 s offer with no paid phase, so the test does not depend on
        // the clock.
        data->currHammerUpgradePowerRewardDurationExtra = c.byAdvertisement ? 1 : 0;
        // Grade 1 is the last one that can be left: power has three rows, so one more upgrade
        // reaches grade 2, the maximum.
        data->setHammerGrade(HammerTrack::Power, 1);
        data->setCurrGold(250);
        refresh();
        HammerUpgradeItem* card = item(POWER);
        ASSERT_EQ(lookMask(card), c.byAdvertisement ? 2 : 1) << what;
        ASSERT_EQ(card->objTag->activeSelf(), c.byAdvertisement) << what;

        tap(button(POWER));
        // Unlike the gold purchase, the free one gives nothing at the tap. The grade rises only
        // when the host has answered.
        if (c.byAdvertisement) answerAd(POWER.offerTaken, true);

        EXPECT_EQ(data->hammerGrade(HammerTrack::Power), 2) << what;
        EXPECT_TRUE(data->isMaxHammerPowerGrade()) << what;
        EXPECT_EQ(lookMask(card), 4) << what;
        EXPECT_FALSE(card->btnGrade->interactable()) << what;
        EXPECT_FALSE(card->objTag->activeSelf()) << what;
        EXPECT_EQ(card->txtGrade->text(), "2") << what;
        EXPECT_EQ(data->currGold(), c.byAdvertisement ? 250 : 0) << what;

        // A further tap on the max look buys nothing, asks for nothing, opens nothing.
        const size_t requests = host->shown.size();
        const int lack = lackGoldScreens();
        // More than any price in the power table, so a purchase that got through would show in the
        // balance, and a lack of gold can't be the reason why nothing happens.
        data->setCurrGold(1000);
        tap(button(POWER));
        EXPECT_EQ(data->currGold(), 1000) << what;
        EXPECT_EQ(host->shown.size(), requests) << what;
        EXPECT_EQ(lackGoldScreens(), lack) << what;
        // The max look stays on the next refresh; an open offer is still announced there.
        const int announced = shownCount(POWER.offerShown);
        refresh();
        EXPECT_EQ(lookMask(card), 4) << what;
        EXPECT_FALSE(card->objTag->activeSelf()) << what;
        EXPECT_EQ(shownCount(POWER.offerShown), announced + (c.byAdvertisement ? 1 : 0)) << what;
    }
}

TEST_F(UiGameStartTest, OtherRecordTypesNeitherRefreshNorPress) {
    ASSERT_NE(boot(), nullptr);
    HammerUpgradeItem* card = item(POWER);
    // With 500 gold and a price of 250 at grade 1, a press that was let through would change the
    // balance, the grade and the events checked below.
    data->setCurrGold(500);
    data->setHammerGrade(HammerTrack::Power, 1);
    card->set<ProtoLevel>();
    card->get<ProtoHammerSkin>();
    card->get<LevelMap>();
    frames(2);
    // The data says grade 1 while the card still reads "0", which shows that none of the calls
    // refreshed it.
    EXPECT_EQ(card->txtGrade->text(), "0");
    EXPECT_EQ(data->currGold(), 500);
    EXPECT_EQ(data->hammerGrade(HammerTrack::Power), 1);
    EXPECT_TRUE(upgradeEvents.empty());
    EXPECT_EQ(soundCount("sound/click_yes"), 0);
}

// --- free offers -------------------------------------------------------------------------

TEST_F(UiGameStartTest, WithEveryMultiplierZeroEachCardStaysInGoldModeThroughTheOfferTimes) {
    ASSERT_NE(boot(), nullptr);
    // With multipliers of 1 the first time would fall in a paid phase and the other two in an
    // offer, as 3.5 and 8.5 both lie 3.5 s into their cycle. All three must look the same here.
    for (double at : {1.0, 3.5, 8.5}) {
        runUntilTime(at);
        refresh();
        for (const Card& c : {POWER, SIZE, GOLD}) {
            HammerUpgradeItem* card = item(c);
            EXPECT_FALSE(card->isReward) << c.path << " at " << at;
            EXPECT_EQ(lookMask(card), 1) << c.path << " at " << at;
            EXPECT_FALSE(card->objTag->activeSelf()) << c.path << " at " << at;
            EXPECT_EQ(shownCount(c.offerShown), 0) << c.path;
        }
    }
}

TEST_F(UiGameStartTest, TheOfferFromTheHostsSwitchesOpensOnlyInsideItsWindowAndIsAnnounced) {
    // Power: delay × 1, duration × 1; size: duration × 0 (never); gold income: switches off.
    ASSERT_NE(boot({"Switch_HammerUpgradePowerRewardDelay_Extra_1", "Switch_HammerUpgradePowerRewardDuration_Extra_1",
                    "Switch_HammerUpgradeSizeRewardDelay_Extra_1", "Switch_HammerUpgradeSizeRewardDuration_Extra_0"}),
              nullptr);
    ASSERT_EQ(data->currHammerUpgradePowerRewardDurationExtra, 1);
    ui->pause<UiGameStartProxy>();
    ASSERT_TRUE(waitFor(UiState::Pause));
    struct Moment {
        double at; // seconds since start at the refresh
        bool open; // inside (2, 5) or (7, 10)
    };
    for (Moment m : {Moment{1.2, false}, Moment{3.0, true}, Moment{5.8, false}, Moment{8.4, true}, Moment{11.0, false}}) {
        runUntilTime(m.at);
        ASSERT_EQ(std::fmod(engine::Time::sinceStartup(), 5.0) > 2.0, m.open) << "the test came late at " << m.at;
        const int announced = shownCount(POWER.offerShown);
        ui->resume<UiGameStartProxy>(); // the refresh runs as the resume starts
        HammerUpgradeItem* power = item(POWER);
        EXPECT_EQ(power->isReward, m.open) << m.at;
        EXPECT_EQ(lookMask(power), m.open ? 2 : 1) << m.at;
        EXPECT_EQ(power->objTag->activeSelf(), m.open) << m.at;
        EXPECT_EQ(shownCount(POWER.offerShown), announced + (m.open ? 1 : 0)) << m.at;
        for (const Card& c : {SIZE, GOLD}) {
            EXPECT_EQ(lookMask(item(c)), 1) << c.path << " at " << m.at;
            EXPECT_FALSE(item(c)->objTag->activeSelf()) << c.path << " at " << m.at;
        }
        ASSERT_TRUE(waitFor(UiState::Resume));
        // The mode holds while the screen stays up, whatever the clock does meanwhile.
        frames(30);
        EXPECT_EQ(lookMask(power), m.open ? 2 : 1) << m.at;
        ui->pause<UiGameStartProxy>();
        ASSERT_TRUE(waitFor(UiState::Pause));
    }
    EXPECT_EQ(shownCount(SIZE.offerShown), 0);
    EXPECT_EQ(shownCount(GOLD.offerShown), 0);
}

TEST_F(UiGameStartTest, ACompletedAdvertisementGivesTheGradeFreeRestartsTheOfferAndASecondPressWaitsForIt) {
    ASSERT_NE(boot({"Switch_HammerUpgradePowerRewardDelay_Extra_1", "Switch_HammerUpgradePowerRewardDuration_Extra_1"}),
              nullptr);
    // Early in the first offer, which is open from 2 to 5 s, so the frames spent in the refresh
    // still fall inside it.
    runUntilTime(2.5);
    data->setCurrGold(1000);
    refresh();
    HammerUpgradeItem* card = item(POWER);
    ASSERT_EQ(lookMask(card), 2);
    ASSERT_TRUE(card->objTag->activeSelf());

    tap(button(POWER));
    // isAnim stays true from the press until the answer arrives, and it is what makes the card
    // ignore the second press below.
    EXPECT_TRUE(card->isAnim);
    EXPECT_EQ(shownCount(POWER.offerTaken), 1);
    tap(button(POWER));
    EXPECT_EQ(shownCount(POWER.offerTaken), 1) << "a second press while the request is pending is ignored";

    // Read before the answer is posted. The two frames that answerAd() runs are covered by the
    // tolerance of 0.1 s in the check on lastHammerPowerReward.
    const double answeredAt = engine::Time::sinceStartup();
    answerAd(POWER.offerTaken, true);
    EXPECT_FALSE(card->isAnim);
    EXPECT_EQ(data->hammerGrade(HammerTrack::Power), 1);
    EXPECT_EQ(data->currGold(), 1000) << "a free grade costs no gold";
    EXPECT_NEAR(data->lastHammerPowerReward, answeredAt, 0.1);
    EXPECT_EQ(upgradeEvents, std::vector<std::string>{GameEvent::HAMMER_UPGRADE_HIT});
    // The clock restarted: a paid phase of 2 s comes first, and the card shows it at once.
    EXPECT_FALSE(card->isReward);
    EXPECT_EQ(lookMask(card), 1);
    EXPECT_FALSE(card->objTag->activeSelf());
    EXPECT_EQ(card->txtGrade->text(), "1");
    EXPECT_EQ(card->txtCost->text(), "250");
    EXPECT_EQ(shownCount("Click_HammerUpgradeGold"), 0);
    EXPECT_TRUE(toasts.empty());
    // The host repeating its answer gives nothing more.
    answerAd(POWER.offerTaken, true);
    EXPECT_EQ(data->hammerGrade(HammerTrack::Power), 1);
    EXPECT_EQ(upgradeEvents.size(), 1u);
    // The next offer opens a whole delay after the free grade.
    runUntilTime(answeredAt + 1.0);
    refresh();
    EXPECT_EQ(lookMask(card), 1);
    // 2.4 s after the free grade lies past the new paid phase of 2 s and well inside the 3 s offer
    // that follows it.
    runUntilTime(answeredAt + 2.4);
    refresh();
    EXPECT_EQ(lookMask(card), 2);
}

TEST_F(UiGameStartTest, AnAdvertisementThatDoesNotCompleteGivesNothingAndToastsThatThereIsNone) {
    struct Case {
        const char* what;
        bool hostFails; // the host call itself fails instead of answering
    };
    engine::LogCapture log; // a failing host is logged by the bridge
    ASSERT_NE(boot({"Switch_HammerUpgradeGoldRewardDelay_Extra_0", "Switch_HammerUpgradeGoldRewardDuration_Extra_1"}),
              nullptr);
    HammerUpgradeItem* card = item(GOLD);
    for (Case c : {Case{"not completed", false}, Case{"host failing", true}}) {
        refresh();
        ASSERT_EQ(lookMask(card), 2) << c.what;
        toasts.clear();
        host->failing = c.hostFails;
        tap(button(GOLD));
        if (c.hostFails) {
            frames(2);
        } else {
            EXPECT_TRUE(card->isAnim) << c.what;
            answerAd(GOLD.offerTaken, false);
        }
        host->failing = false;

        EXPECT_EQ(toasts, std::vector<std::string>{engine::Catalogue::tr(GameTexts::NO_AD)}) << c.what;
        EXPECT_FALSE(card->isAnim) << c.what;
        EXPECT_EQ(data->hammerGrade(HammerTrack::Gold), 0) << c.what;
        EXPECT_EQ(data->lastHammerGoldReward, 0.0f) << c.what;
        EXPECT_TRUE(upgradeEvents.empty()) << c.what;
        EXPECT_EQ(lookMask(card), 2) << c.what;
        // The next press asks again.
        const int asked = shownCount(GOLD.offerTaken);
        tap(button(GOLD));
        EXPECT_EQ(shownCount(GOLD.offerTaken), asked + 1) << c.what;
        answerAd(GOLD.offerTaken, false);
    }
}

// --- guide marker ------------------------------------------------------------------------

TEST_F(UiGameStartTest, TheGuideShowsOnTheFirstRefreshAfterEachOfThreeGivenUpLevelsAndIsGoneOnTheNext) {
    ASSERT_NE(boot(), nullptr);
    HammerUpgradeItem* power = item(POWER);
    ASSERT_FALSE(power->objGuide->activeSelf());
    EXPECT_EQ(item(SIZE)->objGuide.get(), nullptr);
    // One round more than the three showings allowed. In the fourth the marker stays hidden, yet
    // the request must be used up all the same.
    for (int lost = 1; lost <= 4; ++lost) {
        data->setGuideHammerPower(true); // the fail screen, as the player gives a level up
        refresh();
        EXPECT_EQ(power->objGuide->activeSelf(), lost <= 3) << "after given-up level " << lost;
        EXPECT_FALSE(data->isGuideHammerPower()) << "the refresh spends the request";
        refresh();
        EXPECT_FALSE(power->objGuide->activeSelf()) << "the refresh after given-up level " << lost;
    }
}

TEST_F(UiGameStartTest, PressingThePowerCardHidesItsGuide) {
    engine::LogCapture log;
    host->enabled = {};
    data = load(startContent());
    // The request is made before the screen opens, so the very first refresh shows the marker and
    // no pause and resume is needed.
    data->setGuideHammerPower(true);
    proxy = openShown<UiGameStartProxy>();
    view = viewOf<UiGameStart>(proxy);
    ASSERT_NE(view, nullptr);
    HammerUpgradeItem* power = item(POWER);
    ASSERT_TRUE(power->objGuide->activeSelf());
    tap(button(POWER)); // no gold: the lack-of-gold offer opens, the guide goes all the same
    EXPECT_FALSE(power->objGuide->activeSelf());
    EXPECT_EQ(lackGoldScreens(), 1);
}

// --- counters and currency flights -------------------------------------------------------

TEST_F(UiGameStartTest, ARewardPaidWhileTheScreenIsPausedFliesOnceItIsBackAndTheCounterEndsAtTheBalance) {
    ASSERT_NE(boot(), nullptr);
    ui->pause<UiGameStartProxy>();
    ASSERT_TRUE(waitFor(UiState::Pause));

    data->setCurrGold(750);
    MrEvent::GetInstance()->dispatch(GameEvent::LEVEL_REWARD_GOLD);
    frames(30);
    engine::Node* coins = view->connGoldAnim.get();
    EXPECT_TRUE(shownChildren(coins).empty()) << "nothing flies behind the level";
    EXPECT_EQ(soundCount("sound/reward_gold"), 0);

    ui->resume<UiGameStartProxy>();
    // The counter keeps the amount it showed: it counts up as the coins land.
    EXPECT_EQ(view->cachedGold, 0);
    EXPECT_EQ(view->txtGold->text(), "0");
    ASSERT_TRUE(runUntil([&] { return !shownChildren(coins).empty(); }, 120));
    EXPECT_EQ(proxy->uiState(), UiState::Resume);

    const auto flying = shownChildren(coins);
    ASSERT_EQ(flying.size(), 20u);
    const glm::vec3 start = view->goldAnimStart->position();
    const glm::vec3 end = view->goldAnimEnd->position();
    for (engine::Node* coin : flying) {
        EXPECT_GE(coin->localScale().x, 0.6f);
        EXPECT_LE(coin->localScale().x, 1.0f);
        EXPECT_EQ(coin->localScale().x, coin->localScale().y);
        // Scattered around the start (50 units each way), at most a step along the way yet.
        EXPECT_LT(glm::length(glm::vec2(coin->position() - start)), 120.0f);
    }
    EXPECT_TRUE(heardSound("sound/reward_gold"));
    EXPECT_TRUE(shownChildren(view->connDiaAnim.get()).empty());

    // Every coin lands on the counter within the longest flight time and is hidden there; the
    // counter has reached the balance by the time the last one lands.
    frames(61);
    EXPECT_TRUE(shownChildren(coins).empty());
    for (engine::Node* coin : flying) EXPECT_LT(glm::length(glm::vec2(coin->position() - end)), 0.5f);
    frames(2);
    EXPECT_EQ(view->cachedGold, 750);
    EXPECT_EQ(view->txtGold->text(), "750");
}

TEST_F(UiGameStartTest, EachRewardEventFliesItsCurrencyAndThenCountsUpFromTheShownValue) {
    struct Case {
        const char* event;
        bool gold;
        int64_t balance;
        const char* shown; // the counter at the end
    };
    const std::vector<Case> cases = {
        {GameEvent::LEVEL_REWARD_GOLD, true, 300, "300"},      {GameEvent::OFFLINE_REWARD, true, 1500, "1.5K"},
        {GameEvent::LACK_REWARD_GOLD, true, 2600, "2.6K"},     {GameEvent::LEVEL_REWARD_DIAMOND, false, 40, "40"},
        {GameEvent::LACK_REWARD_DIAMOND, false, 1250, "1250"},
    };
    ASSERT_NE(boot(), nullptr);
    for (const Case& c : cases) {
        const int64_t before = c.gold ? view->cachedGold : view->cachedDiamond;
        if (c.gold)
            data->setCurrGold(c.balance);
        else
            data->setCurrDiamond(c.balance);
        const int sounds = soundCount(c.gold ? "sound/reward_gold" : "sound/reward_diamond");
        MrEvent::GetInstance()->dispatch(c.event);
        frames(1);
        engine::Node* mine = (c.gold ? view->connGoldAnim : view->connDiaAnim).get();
        engine::Node* other = (c.gold ? view->connDiaAnim : view->connGoldAnim).get();
        EXPECT_EQ(shownChildren(mine).size(), 20u) << c.event;
        EXPECT_TRUE(shownChildren(other).empty()) << c.event;
        // The counter waits for the images to land.
        frames(25);
        EXPECT_EQ(c.gold ? view->cachedGold : view->cachedDiamond, before) << c.event;
        ASSERT_TRUE(runUntil([&] { return shownChildren(mine).empty(); }, 70)) << c.event;
        EXPECT_GT(soundCount(c.gold ? "sound/reward_gold" : "sound/reward_diamond"), sounds) << c.event;
        frames(2);
        EXPECT_EQ(c.gold ? view->cachedGold : view->cachedDiamond, c.balance) << c.event;
        EXPECT_EQ((c.gold ? view->txtGold : view->txtDiamond)->text(), c.shown) << c.event;
    }
}

// The first reward after a launch: the screen is opened by the set-up that the result screen's
// close starts, and the payment follows in the same call, frames before the template is there.
TEST_F(UiGameStartTest, ARewardPaidWhileTheScreenIsStillLoadingFliesInFromTheBalanceBeforeIt) {
    struct Case {
        const char* name;
        const char* event;
        bool gold;
        int64_t paid;
        const char* before; // the counter when the screen shows
        const char* after;  // and once the images have landed
    };
    const std::vector<Case> cases = {
        {"won level", GameEvent::LEVEL_REWARD_GOLD, true, 900, "100", "1.0K"},
        {"offline income", GameEvent::OFFLINE_REWARD, true, 50, "100", "150"},
        {"lack-of-gold offer", GameEvent::LACK_REWARD_GOLD, true, 20, "100", "120"},
        {"won diamond level", GameEvent::LEVEL_REWARD_DIAMOND, false, 25, "7", "32"},
        {"lack-of-diamond offer", GameEvent::LACK_REWARD_DIAMOND, false, 3, "7", "10"},
    };
    data = load(startContent());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        data->setCurrGold(100);
        data->setCurrDiamond(7);
        proxy = ui->open<UiGameStartProxy>(UiLayer::Normal);
        if (c.gold)
            data->setCurrGold(data->currGold() + c.paid);
        else
            data->setCurrDiamond(data->currDiamond() + c.paid);
        MrEvent::GetInstance()->dispatch(c.event);
        ASSERT_EQ(proxy->uiState(), UiState::Default) << "the template is still loading";

        ASSERT_TRUE(waitFor(UiState::ResumeStart));
        view = viewOf<UiGameStart>(proxy);
        ASSERT_NE(view, nullptr);
        ImageText* counter = (c.gold ? view->txtGold : view->txtDiamond).get();
        EXPECT_EQ(counter->text(), c.before);
        engine::Node* mine = (c.gold ? view->connGoldAnim : view->connDiaAnim).get();
        ASSERT_TRUE(waitFor(UiState::Resume));
        ASSERT_TRUE(runUntil([&] { return shownChildren(mine).size() == 20u; }, 5));
        EXPECT_TRUE(shownChildren((c.gold ? view->connDiaAnim : view->connGoldAnim).get()).empty());
        EXPECT_EQ(counter->text(), c.before) << "nothing has landed yet";
        // From around the start node (laid out by now, not at the screen's origin) onto the counter.
        const std::vector<engine::Node*> flying = shownChildren(mine);
        const glm::vec3 start = (c.gold ? view->goldAnimStart : view->diaAnimStart)->position();
        const glm::vec3 end = (c.gold ? view->goldAnimEnd : view->diaAnimEnd)->position();
        ASSERT_GT(glm::length(glm::vec2(end - start)), 200.0f);
        for (engine::Node* image : flying) EXPECT_LT(glm::length(glm::vec2(image->position() - start)), 120.0f);
        ASSERT_TRUE(runUntil([&] { return shownChildren(mine).empty(); }, 70));
        for (engine::Node* image : flying) EXPECT_LT(glm::length(glm::vec2(image->position() - end)), 0.5f);
        frames(2);
        EXPECT_EQ(counter->text(), c.after);

        engine::Handle<BaseUiProxy> h(proxy);
        ui->close<UiGameStartProxy>();
        ASSERT_TRUE(runUntil([h] { return !h; }));
    }
}

// Whether a card shows its price as one the player can pay: plain glyphs and an undimmed look,
// or red glyphs and a dimmed look; anything in between is reported as a mixed look.
std::string priceLook(const HammerUpgradeItem* card) {
    bool plain = true, red = true;
    for (engine::Image* glyph : card->txtCost->node()->getComponentsInChildren<engine::Image>()) {
        plain = plain && glyph->color() == glm::vec4(1.0f);
        red = red && glyph->color() == UiPriceLook::SHORT_COLOR;
    }
    const auto* group =
        card->btnGrade->node()->children()[HammerUpgradeItem::UPGRADE_TYPE_GOLD]->getComponent<engine::CanvasGroup>();
    const float alpha = group ? group->alpha : 1.0f;
    if (plain && alpha == 1.0f) return "plain";
    if (red && alpha == UiPriceLook::SHORT_ALPHA) return "short";
    return "mixed";
}

TEST_F(UiGameStartTest, APriceTooHighLooksShortAndTurnsPlainAsTheCounterPassesIt) {
    host->enabled = {};
    data = load(startContent());
    data->setCurrGold(70);
    proxy = openShown<UiGameStartProxy>();
    view = viewOf<UiGameStart>(proxy);
    ASSERT_NE(view, nullptr);
    // Prices: power 100, size 80, income 120.
    auto looks = [&] {
        return std::vector<std::string>{priceLook(item(POWER)), priceLook(item(SIZE)), priceLook(item(GOLD))};
    };
    using L = std::vector<std::string>;
    EXPECT_EQ(looks(), (L{"short", "short", "short"}));

    // Gold arrives: the size card turns plain while the counter passes 80, the power card when it
    // reaches 100; the income card stays short.
    data->setCurrGold(100);
    MrEvent::GetInstance()->dispatch(GameEvent::LEVEL_REWARD_GOLD);
    std::set<L> seen;
    ASSERT_TRUE(runUntil(
        [&] {
            seen.insert(looks());
            return view->cachedGold == 100;
        },
        200));
    EXPECT_TRUE(seen.count(L{"short", "plain", "short"})) << "the size card turned plain before the count ended";
    EXPECT_EQ(looks(), (L{"plain", "plain", "short"}));

    // Buying power spends it all: every price is short again once the counter has counted down.
    tap(button(POWER));
    ASSERT_EQ(data->currGold(), 0);
    ASSERT_TRUE(runUntil([&] { return view->cachedGold == 0; }, 120));
    EXPECT_EQ(looks(), (L{"short", "short", "short"}));

    // A free offer or the last grade shows no price, and nothing is dimmed.
    data->setHammerGrade(HammerTrack::Size, 1);
    refresh();
    EXPECT_EQ(priceLook(item(SIZE)), "plain");
    EXPECT_FALSE(item(SIZE)->btnGrade->interactable());
}

TEST_F(UiGameStartTest, SpendingEventsCountTheGoldCounterDownWithoutAFlight) {
    ASSERT_NE(boot(), nullptr);
    int64_t balance = 5000;
    data->setCurrGold(balance);
    refresh();
    ASSERT_EQ(view->txtGold->text(), "5.0K");
    for (const char* event :
         {GameEvent::HAMMER_UPGRADE_HIT, GameEvent::HAMMER_UPGRADE_SIZE, GameEvent::HAMMER_UPGRADE_GOLD}) {
        const int64_t before = balance;
        balance -= 1000;
        data->setCurrGold(balance);
        MrEvent::GetInstance()->dispatch(event);
        frames(1);
        EXPECT_LT(view->cachedGold, before) << event;
        EXPECT_GT(view->cachedGold, balance) << event;
        frames(30);
        EXPECT_EQ(view->cachedGold, balance) << event;
        EXPECT_EQ(view->txtGold->text(), std::to_string(balance / 1000) + ".0K") << event;
        EXPECT_TRUE(shownChildren(view->connGoldAnim.get()).empty()) << event;
    }
}

TEST_F(UiGameStartTest, TheScreenListensFromItsOpeningToItsClosing) {
    const std::vector<std::string> names = {
        GameEvent::HAMMER_UPGRADE_HIT,  GameEvent::HAMMER_UPGRADE_SIZE,  GameEvent::HAMMER_UPGRADE_GOLD,
        GameEvent::LACK_REWARD_GOLD,    GameEvent::OFFLINE_REWARD,       GameEvent::LEVEL_REWARD_GOLD,
        GameEvent::LACK_REWARD_DIAMOND, GameEvent::LEVEL_REWARD_DIAMOND,
    };
    MrEvent* bus = MrEvent::GetInstance();
    std::vector<size_t> before;
    for (const std::string& n : names) before.push_back(bus->listenerCount(n));
    ASSERT_NE(boot(), nullptr);
    // The proxy also hears the rewards, for those paid before its view arrives.
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(bus->listenerCount(names[i]), std::max<size_t>(before[i], 1) + (i < 3 ? 1 : 2)) << names[i];

    engine::Handle<BaseUiProxy> h(proxy);
    ui->close<UiGameStartProxy>();
    ASSERT_TRUE(runUntil([h] { return !h; }));
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(bus->listenerCount(names[i]), std::max<size_t>(before[i], 1)) << names[i];
    data->setCurrGold(10);
    for (const std::string& n : names) bus->dispatch(n);
    frames(5);
}

// --- controls ----------------------------------------------------------------------------

TEST_F(UiGameStartTest, PlayPausesTheScreenAndOpensTheAimingDisplayThenResumesTheSameOneNextTime) {
    ASSERT_NE(boot(), nullptr);
    engine::Node* play = view->node()->find("btnPlay");
    ASSERT_NE(play, nullptr);

    tap(play);
    EXPECT_TRUE(ui->isOpen<UiGameRunProxy>());
    EXPECT_TRUE(heardSound("sound/click_yes"));
    ASSERT_TRUE(waitFor(UiState::Pause));
    EXPECT_FALSE(view->node()->activeSelf());
    auto running = ui->openProxies<UiGameRunProxy>();
    ASSERT_EQ(running.size(), 1u);
    // A handle and not the bare pointer, because the same proxy is watched through several state
    // changes up to the end of the test.
    engine::Handle<BaseUiProxy> aim(running[0]);
    ASSERT_TRUE(runUntil([aim] { return aim && aim->uiState() == UiState::Resume; }));

    // The aiming display's pause button: it pauses itself and resumes the start screen.
    ui->pause<UiGameRunProxy>();
    // Both requests are made before either is waited for, so one screen's pause and the other's
    // resume may overlap.
    ui->resume<UiGameStartProxy>();
    ASSERT_TRUE(runUntil([aim] { return aim->uiState() == UiState::Pause; }));
    ASSERT_TRUE(waitFor(UiState::Resume));

    // The node found at the start is still valid, because pausing only hides the start screen and
    // keeps its nodes.
    tap(play);
    ASSERT_TRUE(waitFor(UiState::Pause));
    // Still a single aiming display, so the second press resumed the paused one instead of opening
    // another beside it.
    EXPECT_EQ(ui->openProxies<UiGameRunProxy>().size(), 1u);
    EXPECT_TRUE(runUntil([aim] { return aim && aim->uiState() == UiState::Resume; }));
}

TEST_F(UiGameStartTest, TheDiamondCounterCatchesUpWithASkinDrawWhenTheSkinScreenCloses) {
    // Here the skin screen has to be bound properly and reach its Resume state, so its component
    // types must be registered before btnSkin is tapped.
    engine::ComponentRegistry::global().add<UiSkin>("UiSkin");
    engine::ComponentRegistry::global().add<RandomSlotCell>("RandomSlotCell");
    ASSERT_NE(boot(), nullptr);
    data->setCurrDiamond(450);
    // Setting the balance on the data does not move the counter, so it is brought to 450 by hand
    // to give the later checks a known old value.
    view->refreshDiaUi(false);
    tap(view->node()->find("btnSkin"));
    // The list is checked first because front() on an empty one is undefined. A skin screen that
    // did not open then fails at the ASSERT below.
    BaseUiProxy* skins = ui->openProxies<UiSkinProxy>().empty() ? nullptr : ui->openProxies<UiSkinProxy>().front();
    ASSERT_NE(skins, nullptr);
    engine::Handle<BaseUiProxy> h(skins);
    ASSERT_TRUE(runUntil([h] { return h && h->uiState() == UiState::Resume; }, 120));

    // What a draw spends: nobody is told, the start screen behind still shows the old balance.
    data->setCurrDiamond(330);
    frames(5);
    EXPECT_EQ(view->txtDiamond->text(), "450");

    skins->close();
    // Closing the skin screen is the only trigger here: no event is dispatched and the start
    // screen is neither paused nor resumed by the test.
    ASSERT_TRUE(runUntil([&] { return view->txtDiamond->text() == "330"; }, 120)) << view->txtDiamond->text();
    EXPECT_EQ(view->cachedDiamond, 330);
}

TEST_F(UiGameStartTest, TheSettingsAndSkinButtonsOpenTheirScreensOverTheStartScreen) {
    engine::LogCapture log; // the skin screen has no template here: only its opening matters
    withoutTemplates({"UiSkin"});
    ASSERT_NE(boot(), nullptr);
    struct Case {
        const char* path;
        bool (MrUi::*isOpen)() const;
    };
    for (Case c : {Case{"topBar/btnSetting", &MrUi::isOpen<UiSettingProxy>}, Case{"btnSkin", &MrUi::isOpen<UiSkinProxy>}}) {
        const int clicks = soundCount("sound/click_yes");
        engine::Node* control = view->node()->find(c.path);
        ASSERT_NE(control, nullptr) << c.path;
        tap(control);
        EXPECT_TRUE((ui->*c.isOpen)()) << c.path;
        EXPECT_TRUE(runUntil([&] { return soundCount("sound/click_yes") > clicks; }, 120)) << c.path;
        EXPECT_EQ(proxy->uiState(), UiState::Resume) << c.path << ": opening another screen pauses nothing";
        ui->closeAll(UiLayer::Normal, {typeid(UiGameStartProxy)});
        ASSERT_TRUE(runUntil([&] { return ui->maskCounnter() == 0; }, 120)) << c.path;
    }
}

} // namespace
