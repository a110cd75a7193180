// The offline income screen over the real game data, tapped as a player does and answered as the
// host answers: the plain and the multiplied income it shows, the emphasis of a big multiplier,
// the plain and the advertisement payments (computed again when they are made), an advertisement
// that does not come, a second press or a second answer that must not pay twice, the start
// screen's coin flight for the payment, and the game screen offering the income when it opens.
#include <any>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/text/Catalogue.h"
#include "ui/GameTexts.h"
#include "PlayFixture.h"
#include "core/GameEvent.h"
#include "core/MrAudio.h"
#include "core/MrEvent.h"
#include "core/VaskSdkUtil.h"
#include "data/MrData.h"
#include "engine/audio/AudioClip.h"
#include "engine/host/EngineMessages.h"
#include "engine/log/Log.h"
#include "engine/ui/CanvasGroup.h"
#include "screens/ScreenTypes.h"
#include "screens/UiGame.h"
#include "screens/UiGameStart.h"
#include "screens/UiOffline.h"
#include "ui/proxies/UiGameProxy.h"
#include "ui/proxies/UiGameRunProxy.h"
#include "ui/proxies/UiGameStartProxy.h"
#include "ui/proxies/UiOfflineProxy.h"

namespace screens_test {
namespace {

// Drives the income screen through a fixed sequence: boot() writes the level data and sets the
// clock, openOffline() opens the screen and keeps its proxy and view, then tap(control(path)) and
// answer() play the player and the host. Results are read from the game data, the event counters
// filled by the constructor, and the host's list of placements. The proxy and view pointers are
// not cleared when the screen closes, so use them only while it is still there.
class UiOfflineTest : public testing_support::PlayFixture {
protected:
    UiOfflineTest() : PlayFixture(true) {
        messages = engine::EngineMessages::current();
        // The game's own registration of every screen type.
        registerScreenTypes();
        writeModelRecord("m", testing_support::solidBlock(2, 2, 2), {2, 2, 2});

        MrEvent* bus = MrEvent::GetInstance();
        // Counts the payment events instead of setting a flag, so that a second payment shows as
        // 2.
        bus->on(GameEvent::OFFLINE_REWARD, EventHandler<>(host, 1, [this] { ++offlinePaid; }));
        // The payload arrives as std::any, and only one holding exactly a std::string is
        // collected; any other type is passed over without a failure.
        bus->on<std::any>(GameEvent::TOAST_MSG, EventHandler<std::any&>(host, 2, [this](std::any& v) {
                              if (auto* s = std::any_cast<std::string>(&v)) toasts.push_back(*s);
                          }));
    }

    // Skipping here keeps the test bodies of this fixture and of the ones derived from it from
    // running.
    void SetUp() override {
        if (!std::getenv("VH_SOURCE_DIR") || !std::getenv("VH_BINARY_DIR")) GTEST_SKIP() << "run through ctest";
    }

    // A gold grade: the gold each hour away pays, and the advertisement's multiplier.
    struct Grade {
        // 100 here with 3 hours away gives a plain income of 300.
        int32_t goldPerHour;
        // With 3 here, that 300 becomes 900 through the advertisement.
        int32_t extra;
    };

    // One level and the gold grades given (the first is the current one on a fresh store).
    LevelMap offlineContent(const std::vector<Grade>& grades) {
        LevelMap map = content({LevelSpec{}});
        // Emptied first, so that entry i of the grades given is grade i in the map, whatever
        // content() put there. The tests pick grades by that index.
        map.clear_hammergolds();
        for (const Grade& g : grades) {
            ProtoHammerGold* gold = map.add_hammergolds();
            gold->set_value(g.goldPerHour);
            gold->set_rewardextra(g.extra);
        }
        return map;
    }

    // Loads the game data (without the level scene) and puts hours of offline time on the clock.
    void boot(const std::vector<Grade>& grades, int64_t hours) {
        // The map has to be on disk before load() reads it, and the clock is set only on loaded
        // data.
        writeLevelMap(offlineContent(grades));
        data = load();
        // An ASSERT leaves only this helper, not the test that called it, which is why callers
        // check HasFatalFailure() right after boot().
        ASSERT_TRUE(data->isDataLoaded) << data->loadError();
        data->setOfflineTime(hours * MrData::TICKS_PER_HOUR);
    }
    void boot(int32_t goldPerHour, int32_t extra, int64_t hours) { boot({Grade{goldPerHour, extra}}, hours); }

    // Opens the screen and makes it the current one for control() and closedAtLast(). ASSERT
    // macros cannot be used in a function that returns a value, so a failure is recorded and null
    // returned; callers assert on the result before they go on.
    UiOffline* openOffline() {
        proxy = openShown<UiOfflineProxy>();
        view = viewOf<UiOffline>(proxy);
        EXPECT_NE(view, nullptr);
        return view;
    }

    // Looks the path up under the current view's node, so openOffline() must have succeeded first.
    engine::Node* control(const std::string& path) const {
        engine::Node* n = view->node()->find(path);
        EXPECT_NE(n, nullptr) << path;
        return n;
    }

    // The host's answer to a placement, as the host sends it, given the frames to arrive.
    void answer(const std::string& placement, bool ok) {
        // The digit after the bar is 0 for yes and 1 for no, the reverse of the bool: a finished
        // advertisement is "Click_OfflineReward|0".
        messages->post(VaskSdkUtil::CALLBACK_OBJ, VaskSdkUtil::CALLBACK_METHOD, placement + (ok ? "|0" : "|1"));
        frames(3);
    }

    // The host's list keeps growing over a test, opening announcements included. Callers either
    // clear it before the step they look at or compare with an earlier count.
    int placed(const std::string& name) const {
        int n = 0;
        for (const auto& s : host->shown) n += s.placement == name;
        return n;
    }

    // Sources of the sound pool that hold the clip "audio/<name>".
    static int sounds(const std::string& name) {
        int n = 0;
        // A source may be null or hold no clip, so both are checked before the name. The clip
        // merely has to be held, not playing: "sound/reward" matches the clip
        // "audio/sound/reward".
        for (auto& s : MrAudio::GetInstance()->soundPool) n += s && s->clip() && s->clip()->name() == "audio/" + name;
        return n;
    }

    // A label without a group gives -1, which can never equal the 1 of a fully shown label.
    static float groupAlpha(ImageText* text) {
        auto* group = text->node()->getComponent<engine::CanvasGroup>();
        return group ? group->alpha : -1.0f;
    }

    bool closedAtLast() {
        // The handle turns false once the proxy is gone, whereas the raw pointer would dangle. It
        // is built from that pointer, so call this while the screen still exists.
        engine::Handle<BaseUiProxy> h(proxy);
        return runUntil([h] { return !h; });
    }

    engine::EngineMessages* messages = nullptr;
    MrData* data = nullptr;
    // Set by openOffline(), or by hand in the test where the game screen opens the income itself.
    UiOfflineProxy* proxy = nullptr;
    UiOffline* view = nullptr;
    // Adds up over a whole test; a loop that checks for 1 in each round must reset it.
    int offlinePaid = 0;
    std::vector<std::string> toasts;
};

// --- what it shows ------------------------------------------------------------------------

TEST_F(UiOfflineTest, TheTemplateBindsEveryFieldAndShowsThePlainAndTheMultipliedIncome) {
    struct Case {
        int32_t goldPerHour;
        int32_t extra;
        int64_t hours;
        const char* gold;
        const char* reward;
    };
    // The second row: 1500 × 2 hours = 3000, shown as "3.0K", and × 3 = 9000. The third has 999
    // just below the units and 1998 rounded to "2.0K". In the last, 30 hours leave 6 after the
    // whole day: 50 × 6 = 300, and × 4 = 1200.
    const Case cases[] = {
        {100, 3, 3, "300", "900"},
        {1500, 3, 2, "3.0K", "9.0K"}, // with units
        {999, 2, 1, "999", "2.0K"},
        {50, 4, 30, "300", "1.2K"}, // whole days do not pay: 6 hours of the 30
    };
    // The data is loaded once with one grade for each case, in the same order; the loop then only
    // switches the grade and the clock.
    std::vector<Grade> grades;
    for (const Case& c : cases) grades.push_back({c.goldPerHour, c.extra});
    boot(grades, 0);
    if (HasFatalFailure()) return;
    // Capturing starts after the load, so only lines logged by the screens count.
    engine::LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gold);
        // The case's index doubles as its grade. This needs c to be a reference into the array; a
        // copy would have an unrelated address.
        data->setCurrHammerGoldGrade(static_cast<int32_t>(&c - cases));
        data->setOfflineTime(c.hours * MrData::TICKS_PER_HOUR);
        ASSERT_NE(openOffline(), nullptr);
        // The pointers must be bound before the lines below follow them, hence an ASSERT and not
        // an EXPECT.
        ASSERT_TRUE(view->txtGold && view->txtRewardGold && view->txtRewardGoldExtra && view->txtRewardTime2 &&
                    view->animBigReward && view->anim);
        EXPECT_TRUE(view->anim->hasClip(BaseUi::ANIM_OPEN) && view->anim->hasClip(BaseUi::ANIM_CLOSE));
        EXPECT_TRUE(view->animBigReward->hasClip("focus_extra") && view->animBigReward->hasClip("focus_extra_2"));
        EXPECT_FALSE(view->isAnim);
        EXPECT_EQ(view->txtGold->text(), c.gold);
        EXPECT_EQ(view->txtRewardGold->text(), c.reward);
        const std::string times = "x" + std::to_string(c.extra);
        EXPECT_EQ(view->txtRewardGoldExtra->text(), times);
        EXPECT_EQ(view->txtRewardTime2->text(), times);
        // Taken before close(), because the proxy may be destroyed in the frames that follow. The
        // next round opens a new screen only after this one is gone.
        engine::Handle<BaseUiProxy> h(proxy);
        proxy->close();
        ASSERT_TRUE(runUntil([h] { return !h; }));
    }
    EXPECT_EQ(offlinePaid, 0) << "closed from outside: nothing paid";
    // The streamed part runs only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

// The two values used, 9 and 10, sit on either side of the limit.
struct EmphasisCase {
    int32_t extra;
    bool big;
};

// GoogleTest finds this by its parameter type, so it must stay in the same namespace as the
// struct. Failures then name the case as "x10" instead of dumping bytes.
void PrintTo(const EmphasisCase& c, std::ostream* os) { *os << "x" << c.extra; }

class UiOfflineEmphasisTest : public UiOfflineTest, public ::testing::WithParamInterface<EmphasisCase> {};

// Both cases open the same screen with 3 hours at 100. The small multiplier must stay still
// throughout, while the big one is followed clip by clip.
TEST_P(UiOfflineEmphasisTest, OnlyAMultiplierAboveNineIsBroughtInByTheEmphasisClipsAndTheRewardSound) {
    const EmphasisCase c = GetParam();
    boot(100, c.extra, 3);
    if (HasFatalFailure()) return;
    ASSERT_NE(openOffline(), nullptr);
    ImageText* label = view->txtRewardGoldExtra.get();
    engine::Animation* player = view->animBigReward.get();
    ASSERT_TRUE(label && player);
    EXPECT_EQ(label->text(), "x" + std::to_string(c.extra));

    if (!c.big) {
        EXPECT_EQ(groupAlpha(label), 1.0f) << "shown at once";
        EXPECT_FALSE(player->isPlaying());
        EXPECT_FALSE(player->playAutomatically);
        // Gives a clip that starts late, or its sound, time to show up before the checks below.
        frames(40);
        EXPECT_FALSE(player->isPlaying());
        EXPECT_EQ(sounds("sound/reward"), 0);
        return;
    }
    // The first clip starts once the opening has finished, from the template's hidden label.
    EXPECT_TRUE(player->playAutomatically);
    ASSERT_TRUE(player->isPlaying("focus_extra"));
    // Has to be read right after the opening, while the first clip has barely begun to raise the
    // alpha.
    EXPECT_LT(groupAlpha(label), 0.5f);
    // Waits for the first clip by name, since the player itself goes straight on with the queued
    // one.
    ASSERT_TRUE(runUntil([&] { return !player->isPlaying("focus_extra"); }));
    EXPECT_TRUE(player->isPlaying("focus_extra_2")) << "queued after the first";
    EXPECT_EQ(groupAlpha(label), 1.0f) << "the clips brought the label in";
    // The sound need not start together with the second clip, so it is waited for. Exactly one
    // source may hold it.
    EXPECT_TRUE(runUntil([&] { return sounds("sound/reward") == 1; }, 120));
}

INSTANTIATE_TEST_SUITE_P(Multipliers, UiOfflineEmphasisTest,
                         ::testing::Values(EmphasisCase{9, false}, EmphasisCase{10, true}),
                         [](const auto& info) { return "Times" + std::to_string(info.param.extra); });

// --- taking the income ------------------------------------------------------------------------

struct TakeCase {
    const char* name;
    const char* button;
    // True when the payment waits for the host's answer; false when the tap itself pays.
    bool byAd;
    // Added to the 1000 the test starts with: 3 hours × 100 = 300 plain, × 3 = 900 with the
    // advertisement.
    int64_t paid;
    // The placement reported last by the time the payment is made.
    const char* lastPlacement;
};

void PrintTo(const TakeCase& c, std::ostream* os) { *os << c.name; }

class UiOfflineTakeTest : public UiOfflineTest, public ::testing::WithParamInterface<TakeCase> {};

TEST_P(UiOfflineTakeTest, EachChoicePaysItsAmountOnceClearsTheClockAndCloses) {
    const TakeCase c = GetParam();
    boot(100, 3, 3);
    if (HasFatalFailure()) return;
    data->setCurrGold(1000);
    ASSERT_NE(openOffline(), nullptr);
    // Drops what opening the screen announced, so the counts and the last entry below come from
    // the tap.
    host->shown.clear();

    tap(control(c.button));
    // The advertisement button only asks: the gold must stay at 1000 and the screen stay up until
    // the answer arrives.
    if (c.byAd) {
        EXPECT_TRUE(view->isAnim);
        EXPECT_EQ(placed("Click_OfflineReward"), 1);
        EXPECT_EQ(data->currGold(), 1000) << "nothing before the advertisement's end";
        EXPECT_EQ(proxy->uiState(), UiState::Resume);
        answer("Click_OfflineReward", true);
    }
    // Paid at once; the screen closes once the coins are in its counter.
    EXPECT_TRUE(view->isTaken);
    EXPECT_EQ(data->currGold(), 1000 + c.paid);
    EXPECT_EQ(offlinePaid, 1);
    EXPECT_EQ(data->offlineTime(), 0);
    // The income is worked out from the clock, so clearing the clock must bring it to zero as
    // well.
    EXPECT_EQ(data->offlineRewardGold(), 0);
    ASSERT_FALSE(host->shown.empty());
    EXPECT_EQ(host->shown.back().placement, c.lastPlacement);
    // The plain ways out report this placement; the advertisement must not report it too.
    EXPECT_EQ(placed("Click_OfflineNo"), c.byAd ? 0 : 1);
    EXPECT_TRUE(toasts.empty());
    EXPECT_TRUE(closedAtLast());
    // A late second answer finds no screen and pays nothing.
    answer("Click_OfflineReward", true);
    EXPECT_EQ(data->currGold(), 1000 + c.paid);
    EXPECT_EQ(offlinePaid, 1);
}

// The close button is a second way to collect: it pays the same 300 and reports the same placement
// as the collect button.
INSTANTIATE_TEST_SUITE_P(Choices, UiOfflineTakeTest,
                         ::testing::Values(TakeCase{"Collect", "panel/btnConfirm", false, 300, "Click_OfflineNo"},
                                           TakeCase{"CloseButton", "panel/btnClose", false, 300, "Click_OfflineNo"},
                                           TakeCase{"Advertisement", "panel/btnReward", true, 900, "Click_OfflineReward"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Over the level no counter shows the gold: the screen's own counter takes the coins.
TEST_F(UiOfflineTest, TheIncomeTakenFliesIntoTheScreensOwnCounterWhichCountsUpBeforeItCloses) {
    struct Case {
        const char* button;
        bool byAd;
        const char* after;
    };
    // 1000 + 300 reads "1.3K" and 1000 + 900 reads "1.9K".
    const Case cases[] = {{"panel/btnConfirm", false, "1.3K"}, {"panel/btnReward", true, "1.9K"}};
    boot(100, 3, 3);
    if (HasFatalFailure()) return;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Both values are set again in each round, because the payment before it raised the gold
        // and cleared the clock.
        data->setCurrGold(1000);
        data->setOfflineTime(3 * MrData::TICKS_PER_HOUR);
        ASSERT_NE(openOffline(), nullptr);
        ImageText* counter = view->txtGoldNow.get();
        ASSERT_NE(counter, nullptr);
        EXPECT_EQ(counter->text(), "1.0K");
        tap(control(c.button));
        if (c.byAd) answer("Click_OfflineReward", true);

        // The coin nodes stay children when they are idle; the active ones are those in flight.
        // They are remembered here because they go inactive on arrival.
        std::vector<engine::Node*> flying;
        for (engine::Node* coin : view->connGoldAnim->children())
            if (coin->activeSelf()) flying.push_back(coin);
        EXPECT_EQ(flying.size(), static_cast<size_t>(UiOffline::REWARD_ANIM_COUNT));
        EXPECT_EQ(counter->text(), "1.0K") << "the counter waits for the coins";
        EXPECT_FALSE(proxy->isClosing) << "the screen stays for the flight";
        // A second press meanwhile pays nothing more.
        tap(control("panel/btnConfirm"));
        // The target is noted during the flight, to compare with where the coins end up.
        const glm::vec3 end = view->goldAnimEnd->position();
        ASSERT_TRUE(runUntil(
            [&] {
                for (engine::Node* coin : flying)
                    if (coin->activeSelf()) return false;
                return true;
            },
            80));
        // An inactive coin keeps its last position, so this tells a coin that arrived from one
        // switched off on the way.
        for (engine::Node* coin : flying) EXPECT_LT(glm::distance(coin->position(), end), 1.0f);
        frames(2);
        EXPECT_EQ(counter->text(), c.after);
        EXPECT_EQ(offlinePaid, 1);
        ASSERT_TRUE(closedAtLast());
        // The next round expects a count of 1 again.
        offlinePaid = 0;
    }
}

TEST_F(UiOfflineTest, ThePaymentIsComputedFromTheOfflineTimeAtTheMomentItIsMade) {
    // At 100 an hour, 5 hours pay 500, or 1500 with the multiplier of 3; a payment that reused the
    // figures shown would give 300 or 900.
    struct Case {
        const char* button;
        bool byAd;
        int64_t paid;
    };
    // Shown for 3 hours; 5 hours on the clock when paid (time away while the screen was up, or
    // while the advertisement played).
    const Case cases[] = {{"panel/btnConfirm", false, 500}, {"panel/btnReward", true, 1500}};
    boot(100, 3, 3);
    if (HasFatalFailure()) return;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Starting from nothing makes the balance equal to the payment.
        data->setCurrGold(0);
        data->setOfflineTime(3 * MrData::TICKS_PER_HOUR);
        ASSERT_NE(openOffline(), nullptr);
        ASSERT_EQ(view->txtGold->text(), "300");
        // The tap pays the plain income, so the clock must move before it. For the advertisement
        // it moves between the tap and the answer, which is when that payment is computed.
        if (!c.byAd) data->setOfflineTime(5 * MrData::TICKS_PER_HOUR);
        tap(control(c.button));
        if (c.byAd) {
            data->setOfflineTime(5 * MrData::TICKS_PER_HOUR);
            answer("Click_OfflineReward", true);
        }
        EXPECT_EQ(data->currGold(), c.paid);
        ASSERT_TRUE(closedAtLast());
    }
}

// --- the advertisement's answer -------------------------------------------------------------

TEST_F(UiOfflineTest, WithoutAnAdvertisementTheToastShowsNothingIsPaidAndTheButtonWorksAgain) {
    boot(100, 3, 3);
    if (HasFatalFailure()) return;
    data->setCurrGold(50);
    ASSERT_NE(openOffline(), nullptr);
    engine::LogCapture log;

    // The host says no; then the host call itself fails (the bridge answers no on its behalf).
    for (bool hostFails : {false, true}) {
        SCOPED_TRACE(hostFails ? "host call fails" : "host says no");
        toasts.clear();
        host->failing = hostFails;
        // The list is not cleared between the two rounds, so the check at the end of the round
        // compares with this count.
        const int asked = placed("Click_OfflineReward");
        tap(control("panel/btnReward"));
        EXPECT_TRUE(view->isAnim);
        // The refusal comes from the bridge by itself here, so frames are enough; answering as
        // well would deliver a second one.
        if (hostFails)
            frames(3);
        else
            answer("Click_OfflineReward", false);
        // Compares the whole list: one toast, no more, with the text taken from the catalogue.
        EXPECT_EQ(toasts, std::vector<std::string>{engine::Catalogue::tr(GameTexts::NO_AD)});
        EXPECT_FALSE(view->isAnim) << "the button works again";
        EXPECT_EQ(data->currGold(), 50);
        // The time away must survive a refusal, or nothing would be left to collect below.
        EXPECT_EQ(data->offlineTime(), 3 * MrData::TICKS_PER_HOUR);
        EXPECT_EQ(offlinePaid, 0);
        EXPECT_EQ(proxy->uiState(), UiState::Resume) << "the screen stays";
        EXPECT_FALSE(proxy->isClosing);
        // A host call that fails does not reach the host's list, so the count rises only in the
        // first round.
        EXPECT_EQ(placed("Click_OfflineReward"), hostFails ? asked : asked + 1);
    }
    host->failing = false;
    // The plain income can still be taken.
    tap(control("panel/btnConfirm"));
    // 50 + 300: the two refusals cost nothing.
    EXPECT_EQ(data->currGold(), 350);
}

TEST_F(UiOfflineTest, ASecondPressWhileTheAdvertisementIsPendingAndARepeatedAnswerPayNothingMore) {
    boot(100, 3, 3);
    if (HasFatalFailure()) return;
    ASSERT_NE(openOffline(), nullptr);
    host->shown.clear();

    tap(control("panel/btnReward"));
    tap(control("panel/btnReward"));
    // Calling the handler directly skips the button, so the handler's own guard is tested and not
    // just the tap.
    view->event_reward();
    EXPECT_EQ(placed("Click_OfflineReward"), 1) << "one advertisement";
    EXPECT_EQ(host->shown.size(), 1u);

    answer("Click_OfflineReward", true);
    EXPECT_EQ(data->currGold(), 900);
    // The screen must still exist and be marked as taken, or the second answer would not reach the
    // case meant here.
    ASSERT_TRUE(view->isTaken);
    // The bridge keeps the handler: a host answering twice must not pay twice, even when time
    // away has accrued again meanwhile (the return from the advertisement regains focus).
    data->setOfflineTime(2 * MrData::TICKS_PER_HOUR);
    answer("Click_OfflineReward", true);
    EXPECT_EQ(data->currGold(), 900);
    // If the repeated answer were accepted, it would clear these two hours as well as pay for
    // them.
    EXPECT_EQ(data->offlineTime(), 2 * MrData::TICKS_PER_HOUR) << "kept for the next visit";
    EXPECT_EQ(offlinePaid, 1);
    EXPECT_TRUE(closedAtLast());
}

// A pending advertisement blocks another advertisement but not the plain income. Once that is
// taken, the answer still on its way must change neither the gold nor the clock.
TEST_F(UiOfflineTest, AnAdvertisementEndingAfterThePlainIncomeWasTakenPaysNothing) {
    boot(100, 3, 3);
    if (HasFatalFailure()) return;
    ASSERT_NE(openOffline(), nullptr);
    tap(control("panel/btnReward"));
    // The offline time accrues again before the late answer: it must stay for the next visit.
    tap(control("panel/btnConfirm"));
    ASSERT_TRUE(view->isTaken);
    EXPECT_EQ(data->currGold(), 300);
    data->setOfflineTime(2 * MrData::TICKS_PER_HOUR);
    answer("Click_OfflineReward", true);
    EXPECT_EQ(data->currGold(), 300);
    EXPECT_EQ(data->offlineTime(), 2 * MrData::TICKS_PER_HOUR);
    EXPECT_EQ(offlinePaid, 1);
    // Nor does pressing on while the screen closes.
    view->event_confirm();
    view->event_reward();
    EXPECT_EQ(data->currGold(), 300);
    // The extra presses must not report their placements again either: one of each, from the two
    // taps above.
    EXPECT_EQ(placed("Click_OfflineNo"), 1);
    EXPECT_EQ(placed("Click_OfflineReward"), 1);
}

// --- around it --------------------------------------------------------------------------------

TEST_F(UiOfflineTest, WithTheStartScreenOpenThePaymentFliesToItsGoldCounter) {
    boot(100, 3, 3);
    if (HasFatalFailure()) return;
    data->setCurrGold(200);
    // Opened before the income screen, so that its counter is there when the payment is made.
    auto* start = viewOf<UiGameStart>(openShown<UiGameStartProxy>());
    ASSERT_NE(start, nullptr);
    ASSERT_EQ(start->txtGold->text(), "200");
    ASSERT_NE(openOffline(), nullptr);

    tap(control("panel/btnReward"));
    answer("Click_OfflineReward", true);
    engine::Node* coins = start->connGoldAnim.get();
    ASSERT_NE(coins, nullptr);
    int flying = 0;
    // Each active coin adds one. The exact number is left open; some must be in flight.
    for (engine::Node* c : coins->children()) flying += c->activeSelf();
    EXPECT_GT(flying, 0) << "the coins fly";
    EXPECT_TRUE(closedAtLast());
    // 200 + 300 × 3 = 1100. The wait goes on after the income screen has closed, since the coins
    // and this counter belong to the start screen.
    EXPECT_TRUE(runUntil([&] { return start->cachedGold == 1100; }, 200));
    EXPECT_EQ(start->txtGold->text(), "1.1K");
}

// Each round opens the game screen, looks for the offer, takes it if it is there, and goes back to
// the menu so that the next round starts without these screens.
TEST_F(UiOfflineTest, TheGameScreenOffersTheIncomeWhenItOpensAndOnlyWhenGoldHasAccrued) {
    start(offlineContent({Grade{100, 3}}));
    if (HasFatalFailure()) return;
    // boot() is not used here, so the pointer the helpers rely on is set by hand.
    data = MrData::GetInstance();
    struct Case {
        const char* what;
        // In ticks; a negative value leaves the clock as the previous case left it.
        int64_t away;
        bool offered;
    };
    // The order matters: the second case is about the clock that collecting in the first one
    // cleared.
    const Case cases[] = {
        {"away three hours", 3 * MrData::TICKS_PER_HOUR, true},
        {"the income was taken", -1, false},
        {"away three minutes", 3 * MrData::TICKS_PER_MINUTE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.away >= 0) data->setOfflineTime(c.away);
        // Payments add up across the cases, so the check uses the balance at the start of the
        // round.
        const int64_t gold = data->currGold();
        host->shown.clear();
        UiGameProxy* game = openShown<UiGameProxy>(UiLayer::NormalAlert);
        auto* gameView = viewOf<UiGame>(game);
        ASSERT_NE(gameView, nullptr);
        // The offer belongs to the opening of the game screen, so the round waits until that has
        // run its course before looking for it.
        ASSERT_TRUE(runUntil([&] { return !gameView->isFirstGame && ui->isOpen<UiGameRunProxy>(); }));
        frames(2);
        // Checked in both directions: exactly one offer, or none.
        ASSERT_EQ(ui->openProxies<UiOfflineProxy>().size(), c.offered ? 1u : 0u);
        if (c.offered) {
            // The game screen opened this one, not openOffline(), so proxy and view are filled in
            // here for control() and closedAtLast().
            proxy = ui->openProxies<UiOfflineProxy>().front();
            engine::Handle<BaseUiProxy> h(proxy);
            // The handle is tested first because the proxy could go away during the wait; Resume
            // means the opening has finished.
            ASSERT_TRUE(runUntil([h] { return h && h->uiState() == UiState::Resume; }));
            view = viewOf<UiOffline>(proxy);
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->txtGold->text(), "300");
            EXPECT_EQ(placed("UiOpen_UiOfflineProxy"), 1) << "announced as every screen";
            tap(control("panel/btnConfirm"));
            EXPECT_EQ(data->currGold(), gold + 300);
            EXPECT_TRUE(closedAtLast());
            EXPECT_EQ(placed("Click_OfflineNo"), 1);
            EXPECT_EQ(placed("UiClose_UiOfflineProxy"), 1);
            EXPECT_TRUE(ui->isOpen<UiGameRunProxy>()) << "the aiming display stays";
        }
        gameView->event_backToMenu();
        // The screen closes over several frames. Without this wait the next round could find the
        // old one still open.
        ASSERT_TRUE(runUntil([&] { return ui->openProxies<UiGameProxy>().empty(); }));
        // Clears whatever else is open, such as the aiming display, which the next round waits for
        // anew.
        ui->closeAll(UiLayer::ALL, {});
        frames(2);
    }
}

} // namespace
} // namespace screens_test
