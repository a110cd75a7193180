// The three level result screens over the real level scene, tapped as a player does and answered
// as the host answers: the gold and diamond screens of a won level (the amounts of the level they
// opened for, even after the next level became current while closing; the multiplier, its
// emphasis and its placements; the advertisement that multiplies the reward), and the fail screen
// (the grade of the damage, the revive for an advertisement while revives last, giving up).
#include <any>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/text/Catalogue.h"
#include "screens/ScreenTypes.h"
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
#include "engine/ui/ComponentRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TypeBuilder.h"
#include "screens/UiResultDiamond.h"
#include "screens/UiResultFail.h"
#include "screens/UiResultSucc.h"
#include "ui/proxies/UiResultDiamondProxy.h"
#include "ui/proxies/UiResultFailProxy.h"
#include "ui/proxies/UiResultSuccProxy.h"

namespace screens_test {
namespace {

// The knobs of a level record the result screens read.
struct LevelValues {
    int32_t level = 1;
    int32_t type = TYPE_DEFAULT;
    // With the multiplier of 3 below, the default level pays 100 gold plainly and 300 after an
    // advertisement.
    int64_t modelGold = 100;
    // The consolation for giving up a level that is not a diamond level.
    int64_t levelEndGold = 10;
    // Minimum and maximum are equal by default, so the draw is fixed at 5 and a test can expect
    // exact amounts.
    int32_t minDiamond = 5;
    int32_t maxDiamond = 5;
    // The default 3 is below the ten from which the emphasis clips play, so the labels are shown
    // at once.
    int32_t rewadExtra = 3;
    // The swings a revive adds.
    int32_t hammerExtra = 2;
    // The revives of one attempt. With 1, the first revive uses them up and the next loss offers
    // none.
    int32_t levelCount = 1;
};

// Opens the result screens over a running level and plays both sides of the exchange, the player
// with taps and the host with posted answers. play() has to come first, since it builds the level
// and sets data, which the helpers and checks use. What the screens cause is collected in heard,
// toasts and host->shown; tests clear heard and host->shown just before the step they examine.
class UiResultTest : public testing_support::PlayFixture {
protected:
    // The building of every level: ten boxes, so that a tenth of them is one box.
    static constexpr int BOXES = 10;

    UiResultTest() : PlayFixture(true) {
        // Kept for answer(), which posts the host's replies into this queue.
        messages = engine::EngineMessages::current();
        engine::ComponentRegistry& registry = engine::ComponentRegistry::global();
        registry.add<UiResultSucc>("UiResultSucc");
        registry.add<UiResultDiamond>("UiResultDiamond");
        registry.add<UiResultFail>("UiResultFail");
        // A block of 5 × 2 × 1 gives the ten boxes of BOXES, which play() verifies.
        writeModelRecord("m", testing_support::solidBlock(5, 2, 1), {5, 2, 1});

        MrEvent* bus = MrEvent::GetInstance();
        // Raised before each use, so the five subscriptions below get the numbers 1 to 5.
        int id = 0;
        for (const char* name : {GameEvent::LEVEL_RESTART, GameEvent::LEVEL_REVIVE, GameEvent::LEVEL_REWARD_GOLD,
                                 GameEvent::LEVEL_REWARD_DIAMOND}) {
            // The handler captures its own copy of the name and appends it to heard, so heard
            // lists the events in the order they were dispatched, repeats included.
            std::string n = name;
            bus->on(n, EventHandler<>(host, ++id, [this, n] { heard.push_back(n); }));
        }
        // The toast travels as a std::any. The cast expects a std::string inside and throws
        // std::bad_any_cast for another type.
        bus->on<std::any>(GameEvent::TOAST_MSG, EventHandler<std::any&>(host, ++id, [this](std::any& v) {
                              toasts.push_back(std::any_cast<std::string>(v));
                          }));
    }

    // Loads the levels (numbered as given, in that order) and builds the first one.
    void play(const std::vector<LevelValues>& levels) {
        // Makes one default record per level; the loop then overwrites the fields that matter here
        // and leaves the others, such as the number of swings, as content() set them.
        LevelMap map = content(std::vector<LevelSpec>(levels.size()));
        for (size_t i = 0; i < levels.size(); ++i) {
            const LevelValues& v = levels[i];
            ProtoLevel* l = map.mutable_levels(static_cast<int>(i));
            l->set_level(v.level);
            l->set_type(v.type);
            l->set_modelgold(v.modelGold);
            l->set_levelendgold(v.levelEndGold);
            l->set_modelmindiamond(v.minDiamond);
            l->set_modelmaxdiamond(v.maxDiamond);
            l->set_rewadextra(v.rewadExtra);
            l->set_hammerextra(v.hammerExtra);
            l->set_levelcount(v.levelCount);
        }
        start(map);
        data = MrData::GetInstance();
        restart();
        // The shares in the fail screen tests count on ten boxes. A failed ASSERT leaves just this
        // helper, which is why the tests check HasFatalFailure() after calling it.
        ASSERT_EQ(level->totalBoxCount(), BOXES);
    }

    // Opens a result screen of a won level as the game screen does: the win is recorded, the step
    // that settles it, makes the next level current and restarts goes into its close-start
    // callbacks, then it opens fully.
    template <class P>
    P* openAfterWin() {
        // Recorded before the screen opens, as the win is already owed while the player looks at
        // the result.
        MrData::GetInstance()->recordWonLevel();
        P* proxy = ui->open<P>(UiLayer::Normal);
        proxy->cbUiCloseStart.add([](BaseUiProxy&) {
            MrData* d = MrData::GetInstance();
            // By the time the screen pays, this step has dropped the record of the win, moved the
            // index on and restarted. A screen that read the current level when paying would
            // therefore pay the next level's amounts.
            d->clearWonLevel();
            d->setCurrLevelIndex(d->currLevelIndex() + 1);
            MrEvent::GetInstance()->dispatch(GameEvent::LEVEL_RESTART);
        });
        engine::Handle<BaseUiProxy> h(proxy);
        // An empty handle ends the wait too, so a screen that closed itself does not hold the test
        // until the time runs out.
        EXPECT_TRUE(runUntil([h] { return !h || h->uiState() == UiState::Resume; }));
        return proxy;
    }

    // Closes the screen as another screen would and runs until it is gone.
    void closeAndWait(BaseUiProxy* proxy) {
        // Taken before close(), as the raw pointer may no longer be used once the proxy is gone.
        engine::Handle<BaseUiProxy> h(proxy);
        proxy->close();
        EXPECT_TRUE(runUntil([h] { return !h; }));
    }

    // Reports a path that is not in the template by its text, which tells a changed template from
    // a button that does not react.
    static engine::Node* control(BaseUiProxy* proxy, const std::string& path) {
        engine::Node* n = proxy->baseUi->node()->find(path);
        EXPECT_NE(n, nullptr) << path;
        return n;
    }

    // The host's answer to a placement, as the host sends it, given the frames to arrive.
    void answer(const std::string& placement, bool ok) {
        // The message is the placement, a bar and a result, where 0 means the advertisement was
        // seen: "Click_ResultSuccReward|0" pays and "Click_ResultSuccReward|1" does not. The post
        // is queued, so a few frames run to deliver it.
        messages->post(VaskSdkUtil::CALLBACK_OBJ, VaskSdkUtil::CALLBACK_METHOD, placement + (ok ? "|0" : "|1"));
        frames(3);
    }

    // Names in the order the host received them, so a test can compare the whole list and notice
    // an extra or misplaced one.
    std::vector<std::string> placements() const {
        std::vector<std::string> names;
        for (const auto& s : host->shown) names.push_back(s.placement);
        return names;
    }
    int placementCount(const std::string& name) const {
        int n = 0;
        for (const auto& s : host->shown) n += s.placement == name;
        return n;
    }
    int heardCount(const std::string& name) const {
        int n = 0;
        for (const std::string& h : heard) n += h == name;
        return n;
    }

    // Sources of the sound pool that hold the clip "audio/<name>".
    int sounds(const std::string& name) const {
        // Counts sources that hold the clip, whether or not they are still playing, so a short
        // sound that has already ended is counted while its source keeps the clip.
        int n = 0;
        for (auto& s : MrAudio::GetInstance()->soundPool) n += s && s->clip() && s->clip()->name() == "audio/" + name;
        return n;
    }

    // Takes boxes out of the building until count remain standing.
    void leaveStanding(int count) {
        // Boxes are taken away and not put back, so successive calls on one building need falling
        // counts. A count at or above the present one does nothing.
        while (level->currBoxCount() > count) {
            BuildingBox* box = nullptr;
            // A box counts as standing while the map still holds it under its own key; the last
            // such box is taken. The search runs again after each break, since the previous one
            // changed the map.
            for (BuildingBox* b : allBoxes())
                if (level->cachedBoxMap.get(b->key) == b) box = b;
            // Ends the helper if the counter claims more boxes than the map holds, where the loop
            // would otherwise use a null box.
            ASSERT_NE(box, nullptr);
            level->breakBox(*box);
        }
    }

    // A label without a canvas group gives -1, which fails the comparisons with 1.
    static float groupAlpha(ImageText* text) {
        auto* group = text->node()->getComponent<engine::CanvasGroup>();
        return group ? group->alpha : -1.0f;
    }

    // Not owned: the current queue, taken in the constructor.
    engine::EngineMessages* messages = nullptr;
    // Null until play() has loaded the levels.
    MrData* data = nullptr;
    std::vector<std::string> heard;
    std::vector<std::string> toasts;
};

// --- the templates ------------------------------------------------------------------------

TEST_F(UiResultTest, EveryResultScreenOpensWithItsFieldsBoundAndNotOneComplaint) {
    play({LevelValues{}});
    if (HasFatalFailure()) return;
    // Starts after the level is built, so the final check covers what opening and closing the
    // three screens log.
    engine::LogCapture log;

    auto* succ = viewOf<UiResultSucc>(openShown<UiResultSuccProxy>());
    ASSERT_NE(succ, nullptr);
    EXPECT_TRUE(succ->txtGold && succ->txtRewardTime && succ->txtRewardTime2 && succ->txtRewardGold && succ->txtLevel &&
                succ->animBigReward && succ->anim);
    // The label is brought in by these two clips in turn, so a template that lost one would break
    // the emphasis without a missing field to show it.
    EXPECT_TRUE(succ->animBigReward->hasClip(UiResultBase::ANIM_FOCUS_EXTRA));
    EXPECT_TRUE(succ->animBigReward->hasClip(UiResultBase::ANIM_FOCUS_EXTRA_2));
    // The flag is down after opening. It goes up while an advertisement is pending, as the
    // advertisement tests check.
    EXPECT_FALSE(succ->isAnim);
    closeAndWait(succ->proxy.get());

    auto* diamond = viewOf<UiResultDiamond>(openShown<UiResultDiamondProxy>());
    ASSERT_NE(diamond, nullptr);
    EXPECT_TRUE(diamond->txtDiamond && diamond->txtRewardTime && diamond->txtRewardTime2 && diamond->txtRewardDiamond &&
                diamond->txtLevel && diamond->animBigReward && diamond->anim);
    EXPECT_TRUE(diamond->animBigReward->hasClip(UiResultBase::ANIM_FOCUS_EXTRA));
    closeAndWait(diamond->proxy.get());

    auto* fail = viewOf<UiResultFail>(openShown<UiResultFailProxy>());
    ASSERT_NE(fail, nullptr);
    EXPECT_TRUE(fail->txtRewardTime && fail->imgTitle && fail->imgDesc && fail->connRevive && fail->connEnd && fail->anim);
    // Titles, descriptions and thresholds belong together by index, so the three lists need the
    // same length.
    EXPECT_EQ(fail->gradeTitle.size(), 3u);
    EXPECT_EQ(fail->sprGradeDescs.size(), 3u);
    EXPECT_EQ(fail->gradeScore, (std::vector<float>{0.0f, 0.5f, 0.8f}));
    closeAndWait(fail->proxy.get());
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

// --- the multiplier -----------------------------------------------------------------------

struct EmphasisCase {
    bool diamond;
    int32_t rewadExtra;
};

// GoogleTest finds this by argument lookup and prints "gold x10" in a failure instead of the bytes
// of the struct.
void PrintTo(const EmphasisCase& c, std::ostream* os) { *os << (c.diamond ? "diamond x" : "gold x") << c.rewadExtra; }

class UiResultEmphasisTest : public UiResultTest, public ::testing::WithParamInterface<EmphasisCase> {};

// Runs with 9 and 10 on both screens, the two sides of the limit.
TEST_P(UiResultEmphasisTest, OnlyAMultiplierAboveNineIsBroughtInByTheEmphasisClipsAndTheRewardSound) {
    const EmphasisCase c = GetParam();
    LevelValues values;
    values.type = c.diamond ? TYPE_DIAMOND : TYPE_DEFAULT;
    values.rewadExtra = c.rewadExtra;
    play({values});
    if (HasFatalFailure()) return;
    const bool big = c.rewadExtra > 9;
    const std::string times = "x" + std::to_string(c.rewadExtra);

    // Filled from whichever view is opened, so the checks below are written once for both screens.
    ImageText* label = nullptr;
    ImageText* label2 = nullptr;
    engine::Animation* player = nullptr;
    if (c.diamond) {
        auto* view = viewOf<UiResultDiamond>(openShown<UiResultDiamondProxy>());
        ASSERT_NE(view, nullptr);
        label = view->txtRewardTime.get();
        label2 = view->txtRewardTime2.get();
        player = view->animBigReward.get();
    } else {
        auto* view = viewOf<UiResultSucc>(openShown<UiResultSuccProxy>());
        ASSERT_NE(view, nullptr);
        label = view->txtRewardTime.get();
        label2 = view->txtRewardTime2.get();
        player = view->animBigReward.get();
    }
    ASSERT_TRUE(label && label2 && player);
    // Both labels carry the same text, "x10" for a multiplier of 10.
    EXPECT_EQ(label->text(), times);
    EXPECT_EQ(label2->text(), times);

    if (!big) {
        EXPECT_EQ(groupAlpha(label), 1.0f) << "shown at once";
        EXPECT_FALSE(player->isPlaying());
        // Automatic play has to be off for a small multiplier, or the animation component would
        // start the clip by itself.
        EXPECT_FALSE(player->playAutomatically);
        // The win sound came; the reward sound, asked for at the same time if at all, did not.
        ASSERT_TRUE(runUntil([&] { return sounds("sound/win") == 1; }));
        // The win sound shows that sounds get through; the extra frames then give a reward sound
        // the chance to turn up before its absence is checked.
        frames(30);
        EXPECT_EQ(sounds("sound/reward"), 0);
        return;
    }
    // The first clip starts when the opening has finished, from the template's hidden label.
    EXPECT_TRUE(player->playAutomatically);
    ASSERT_TRUE(player->isPlaying(UiResultBase::ANIM_FOCUS_EXTRA));
    // Read right after the opening, while the first clip has barely begun; later the clip would
    // have raised the alpha.
    EXPECT_LT(groupAlpha(label), 0.5f);
    ASSERT_TRUE(runUntil([&] { return !player->isPlaying(UiResultBase::ANIM_FOCUS_EXTRA); }));
    EXPECT_TRUE(player->isPlaying(UiResultBase::ANIM_FOCUS_EXTRA_2)) << "queued after the first";
    EXPECT_EQ(groupAlpha(label), 1.0f) << "the clips brought the label in";
    // Waited for, as the clip may reach the pool later than the label is brought in.
    EXPECT_TRUE(runUntil([&] { return sounds("sound/reward") == 1; }));
}

INSTANTIATE_TEST_SUITE_P(Multipliers, UiResultEmphasisTest,
                         ::testing::Values(EmphasisCase{false, 9}, EmphasisCase{false, 10}, EmphasisCase{true, 9},
                                           EmphasisCase{true, 10}),
                         [](const auto& info) {
                             // Test names must be unique and made of letters and digits; {true,
                             // 10} becomes DiamondTimes10.
                             return std::string(info.param.diamond ? "Diamond" : "Gold") + "Times" +
                                    std::to_string(info.param.rewadExtra);
                         });

TEST_F(UiResultTest, TheOpeningAndTheAdvertisementAnnounceTheMultiplierAndTheLevel) {
    LevelValues values;
    values.level = 12;
    values.rewadExtra = 5;
    values.modelGold = 300;
    play({values});
    if (HasFatalFailure()) return;

    auto* succ = openShown<UiResultSuccProxy>();
    auto* view = viewOf<UiResultSucc>(succ);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->txtLevel->text(), "12");
    EXPECT_EQ(view->txtGold->text(), "300");
    // 300 × 5 = 1500, shortened to 1.5K. The plain 300 above stays without a unit.
    EXPECT_EQ(view->txtRewardGold->text(), "1.5K") << "the multiplied gold, with its unit";
    // Comparing the whole list also proves that the opening announces nothing else, and in which
    // order the two come.
    EXPECT_EQ(placements(),
              (std::vector<std::string>{"On_ResultSuccReward_Extra_5", "On_ResultSuccReward_Extra_5_OfLevel_12"}));
    // Drops the announcements of the opening so that the next list holds the tap's alone.
    host->shown.clear();
    tap(control(succ, "panel/btnReward"));
    // The two statistics come first and the advertisement's own placement last. That last name is
    // the one the host answers to.
    EXPECT_EQ(placements(),
              (std::vector<std::string>{"Click_ResultSuccReward_Extra_5", "Click_ResultSuccReward_Extra_5_OfLevel_12",
                                        "Click_ResultSuccReward"}));
    closeAndWait(succ);

    host->shown.clear();
    auto* diamond = openShown<UiResultDiamondProxy>();
    ASSERT_NE(viewOf<UiResultDiamond>(diamond), nullptr);
    EXPECT_EQ(viewOf<UiResultDiamond>(diamond)->txtLevel->text(), "12");
    // The diamond screen names the multiplier but not the level, so its lists are one entry
    // shorter than the gold screen's.
    EXPECT_EQ(placements(), (std::vector<std::string>{"On_ResultDiamondReward_Extra_5"}));
    host->shown.clear();
    tap(control(diamond, "panel/btnReward"));
    EXPECT_EQ(placements(), (std::vector<std::string>{"Click_ResultDiamondReward_Extra_5", "Click_ResultDiamondReward"}));
}

// --- the diamonds won -----------------------------------------------------------------------

TEST_F(UiResultTest, AOneValueDiamondRangeAlwaysDrawsThatNumberShownInPlainDecimal) {
    LevelValues values;
    values.type = TYPE_DIAMOND;
    // 1500 is large enough that the gold screen's format would turn it into 1.5K, so the plain
    // "1500" tells the two formats apart.
    values.minDiamond = values.maxDiamond = 1500;
    values.rewadExtra = 3;
    play({values});
    if (HasFatalFailure()) return;
    // Always that number, in decimal (no unit), and times the multiplier.
    for (int i = 0; i < 4; ++i) {
        auto* proxy = openShown<UiResultDiamondProxy>();
        auto* view = viewOf<UiResultDiamond>(proxy);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->modelDiamond, 1500);
        EXPECT_EQ(view->txtDiamond->text(), "1500");
        // 1500 × 3, again without a unit.
        EXPECT_EQ(view->txtRewardDiamond->text(), "4500");
        closeAndWait(proxy);
    }
}

TEST_F(UiResultTest, ADiamondRangeYieldsEveryValueFromItsMinimumToItsMaximum) {
    LevelValues values;
    values.type = TYPE_DIAMOND;
    values.minDiamond = 3;
    values.maxDiamond = 5;
    play({values});
    if (HasFatalFailure()) return;
    std::vector<int> seen(3, 0);
    // One counter for each of the values 3, 4 and 5. If the draws are even, 24 of them miss one of
    // the three in about 2 runs out of 10,000.
    for (int i = 0; i < 24; ++i) {
        auto* proxy = openShown<UiResultDiamondProxy>();
        auto* view = viewOf<UiResultDiamond>(proxy);
        ASSERT_NE(view, nullptr);
        ASSERT_GE(view->modelDiamond, 3);
        ASSERT_LE(view->modelDiamond, 5);
        // 3, 4 and 5 map to the indexes 0, 1 and 2. The two ASSERTs above keep a value outside the
        // range from writing past the vector.
        ++seen[static_cast<size_t>(view->modelDiamond - 3)];
        closeAndWait(proxy);
    }
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
    EXPECT_GT(seen[2], 0) << "the maximum itself is drawn";

    // The ends of the integer range, where one past the maximum cannot be written.
    struct Case {
        int32_t min, max;
    };
    // One range touches the largest integer and the other the smallest, so a draw that computes
    // maximum + 1 or maximum - minimum carelessly would show up here.
    for (const Case& c : {Case{INT32_MAX - 1, INT32_MAX}, Case{INT32_MIN, INT32_MIN + 1}}) {
        bool low = false, high = false;
        for (int i = 0; i < 200; ++i) {
            // Called directly, without a screen, which makes 200 draws cheap. With two possible
            // values, missing one of them by chance is practically impossible.
            const int32_t v = UiResultDiamond::drawDiamond(c.min, c.max);
            ASSERT_TRUE(v == c.min || v == c.max) << v;
            (v == c.min ? low : high) = true;
        }
        EXPECT_TRUE(low && high) << c.min << ".." << c.max;
    }
    // The minimum 7 lies above the maximum 2, so there is nothing to draw from and the minimum
    // comes back.
    EXPECT_EQ(UiResultDiamond::drawDiamond(7, 2), 7) << "an empty range gives its minimum";
}

// --- taking the reward ----------------------------------------------------------------------

struct TakeCase {
    const char* name;
    bool diamond;
    bool byAd;
    int64_t gold; // paid
    int64_t diamonds;
    // The event that must follow LEVEL_RESTART once the reward is paid.
    const char* event;
    // The last placement the host receives. With an advertisement it is the one being answered, as
    // the answer itself adds no further placement.
    const char* lastPlacement;
};

void PrintTo(const TakeCase& c, std::ostream* os) { *os << c.name; }

class UiResultTakeTest : public UiResultTest, public ::testing::WithParamInterface<TakeCase> {};

// Opens the screen after a win, takes the reward plainly or by advertisement, and then compares
// balances, event order, placement and the stored record. The balances are checked a second time
// after payWonLevel() to show that the win is settled.
TEST_P(UiResultTakeTest, TheRewardPaidIsTheOpenedLevelsEvenThoughClosingMadeTheNextLevelCurrent) {
    const TakeCase c = GetParam();
    LevelValues won;
    won.type = c.diamond ? TYPE_DIAMOND : TYPE_DEFAULT;
    // Taken plainly the level pays 250 gold or 40 diamonds. With the multiplier of 4 that becomes
    // 1000 or 160, the amounts in the case table.
    won.modelGold = 250;
    won.minDiamond = won.maxDiamond = 40;
    won.rewadExtra = 4;
    // The next level pays differently in every way.
    LevelValues next;
    next.level = 2;
    next.type = won.type;
    // Amounts and multiplier all differ from the won level's, so a payment mixed from the two
    // levels could not match an expected sum.
    next.modelGold = 9999;
    next.minDiamond = next.maxDiamond = 777;
    next.rewadExtra = 7;
    play({won, next});
    if (HasFatalFailure()) return;
    // Balances that are not zero show that the reward is added and not written over them: 1000 +
    // 250 = 1250, and 20 + 40 = 60.
    data->setCurrGold(1000);
    data->setCurrDiamond(20);

    // The two proxies are different types, so both branches are cast to their common base for the
    // conditional to compile.
    BaseUiProxy* proxy = c.diamond ? static_cast<BaseUiProxy*>(openAfterWin<UiResultDiamondProxy>())
                                   : static_cast<BaseUiProxy*>(openAfterWin<UiResultSuccProxy>());
    auto* base = dynamic_cast<UiResultBase*>(proxy->baseUi.get());
    ASSERT_NE(base, nullptr);
    if (c.diamond)
        EXPECT_EQ(viewOf<UiResultDiamond>(proxy)->txtDiamond->text(), "40");
    else
        EXPECT_EQ(viewOf<UiResultSucc>(proxy)->txtGold->text(), "250");
    // What the next start would pay if the run ended now: the level, and the diamonds drawn.
    EXPECT_EQ(store().getString("MrData.wonLevel", ""), c.diamond ? "0.40" : "0");
    // Cleared after the opening, so the lists below start at the tap.
    heard.clear();
    host->shown.clear();
    engine::Handle<BaseUiProxy> h(proxy);

    if (c.byAd) {
        tap(control(proxy, "panel/btnReward"));
        // The tap sets the flag and waits. The reward depends on the answer, so the balance is
        // still 1000 here.
        EXPECT_TRUE(base->isAnim);
        EXPECT_EQ(data->currGold(), 1000) << "nothing before the advertisement's end";
        answer(c.diamond ? "Click_ResultDiamondReward" : "Click_ResultSuccReward", true);
    } else {
        tap(control(proxy, "panel/btnConfirm"));
    }
    EXPECT_EQ(data->currLevelIndex(), 1) << "the close-start step ran";
    EXPECT_EQ(data->currGold(), 1000 + c.gold);
    EXPECT_EQ(data->currDiamond(), 20 + c.diamonds);
    // The restart comes first, as the close-start step dispatches it, and the reward event follows
    // once the amount has been paid.
    EXPECT_EQ(heard, (std::vector<std::string>{GameEvent::LEVEL_RESTART, c.event}));
    ASSERT_FALSE(host->shown.empty());
    EXPECT_EQ(host->shown.back().placement, c.lastPlacement);
    EXPECT_TRUE(toasts.empty());
    EXPECT_TRUE(runUntil([h] { return !h; })) << "the screen closed";
    // Paid once: a start after this finds nothing owed.
    EXPECT_FALSE(store().has("MrData.wonLevel"));
    // Returns false because the close-start step removed the record. The balances below stay as
    // they were, so a start after this pays nothing a second time.
    EXPECT_FALSE(data->payWonLevel());
    EXPECT_EQ(data->currGold(), 1000 + c.gold);
    EXPECT_EQ(data->currDiamond(), 20 + c.diamonds);
}

INSTANTIATE_TEST_SUITE_P(
    Rewards, UiResultTakeTest,
    ::testing::Values(
        TakeCase{"GoldCollected", false, false, 250, 0, GameEvent::LEVEL_REWARD_GOLD, "Click_ResultSuccNo"},
        TakeCase{"GoldTimesFour", false, true, 1000, 0, GameEvent::LEVEL_REWARD_GOLD, "Click_ResultSuccReward"},
        TakeCase{"DiamondsCollected", true, false, 0, 40, GameEvent::LEVEL_REWARD_DIAMOND, "Click_ResultDiamondNo"},
        TakeCase{"DiamondsTimesFour", true, true, 0, 160, GameEvent::LEVEL_REWARD_DIAMOND, "Click_ResultDiamondReward"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the advertisement's answer, on every screen --------------------------------------------

struct AdCase {
    const char* name;
    int screen; // 0 gold, 1 diamond, 2 fail
    const char* button;
    // Serves twice: the test looks for it among the placements after the tap and then answers
    // under the same name.
    const char* placement;
};

void PrintTo(const AdCase& c, std::ostream* os) { *os << c.name; }

class UiResultAdTest : public UiResultTest, public ::testing::WithParamInterface<AdCase> {
protected:
    // Returns the common base, so the tests below are written once and run on the three screens.
    BaseUiProxy* openCase() {
        switch (GetParam().screen) {
        case 0: return openShown<UiResultSuccProxy>();
        case 1: return openShown<UiResultDiamondProxy>();
        default: return openShown<UiResultFailProxy>();
        }
    }
    // What a payment would change: gold, diamonds, swings, revives.
    std::vector<int64_t> purse() {
        // The order is fixed, as the expected vectors below are written by position.
        return {data->currGold(), data->currDiamond(), level->currHammerCount, data->currLevelCount};
    }
};

TEST_P(UiResultAdTest, WithoutAnAdvertisementTheToastShowsNothingIsPaidAndTheButtonWorksAgain) {
    const AdCase c = GetParam();
    play({LevelValues{}});
    if (HasFatalFailure()) return;
    // Starts the swings from nothing, so the two a revive adds are read off directly as 2.
    level->currHammerCount = 0;
    BaseUiProxy* proxy = openCase();
    auto* base = dynamic_cast<UiResultBase*>(proxy->baseUi.get());
    ASSERT_NE(base, nullptr);
    // Taken with the screen already open, so the comparison covers the tap and the refused answer.
    const std::vector<int64_t> before = purse();
    heard.clear();

    tap(control(proxy, c.button));
    ASSERT_EQ(placementCount(c.placement), 1);
    EXPECT_TRUE(base->isAnim);
    answer(c.placement, false);
    // Compared through the catalogue, so the check holds in whichever language the texts are
    // loaded. Exactly one toast is expected.
    EXPECT_EQ(toasts, std::vector<std::string>{engine::Catalogue::tr(GameTexts::NO_AD)});
    // The flag has to come down after a refusal, or the tap below would be ignored.
    EXPECT_FALSE(base->isAnim);
    EXPECT_EQ(purse(), before);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(proxy->uiState(), UiState::Resume) << "the screen stays";

    tap(control(proxy, c.button));
    // The count goes from 1 to 2, so the second tap did ask for a new advertisement.
    EXPECT_EQ(placementCount(c.placement), 2) << "the button works again";
}

TEST_P(UiResultAdTest, ASecondTapWhileTheAdvertisementIsPendingAndARepeatedAnswerPayNothingMore) {
    const AdCase c = GetParam();
    play({LevelValues{}});
    if (HasFatalFailure()) return;
    level->currHammerCount = 0;
    BaseUiProxy* proxy = openCase();
    ASSERT_NE(proxy->baseUi, nullptr);
    const std::vector<int64_t> before = purse();
    host->shown.clear();

    tap(control(proxy, c.button));
    // A gold tap sends three placements and a diamond tap two, so the number is taken from the
    // first tap rather than written down. An ignored second tap leaves it unchanged.
    const size_t asked = host->shown.size();
    tap(control(proxy, c.button));
    EXPECT_EQ(host->shown.size(), asked) << "no second advertisement, and no second announcement";
    EXPECT_EQ(placementCount(c.placement), 1);

    answer(c.placement, true);
    const std::vector<int64_t> paid = purse();
    EXPECT_NE(paid, before);
    // Gold 100 × 3, diamonds 5 × 3, or two swings for one revive.
    const std::vector<int64_t> expected = c.screen == 0   ? std::vector<int64_t>{300, 0, 0, 1}
                                          : c.screen == 1 ? std::vector<int64_t>{0, 15, 0, 1}
                                                          : std::vector<int64_t>{0, 0, 2, 0};
    // The positions are gold, diamonds, swings and revives. The gold and diamond screens leave the
    // one revive alone, while the fail screen turns it into two swings and ends at {0, 0, 2, 0}.
    EXPECT_EQ(paid, expected);
    // The bridge keeps the handler: a host answering twice must not pay twice.
    answer(c.placement, true);
    EXPECT_EQ(purse(), paid);
    // The three kinds of payment are added up: a screen must announce its own kind once and
    // neither of the others.
    EXPECT_EQ(heardCount(GameEvent::LEVEL_REWARD_GOLD) + heardCount(GameEvent::LEVEL_REWARD_DIAMOND) +
                  heardCount(GameEvent::LEVEL_REVIVE),
              1);
}

TEST_P(UiResultAdTest, AnAdvertisementEndingAfterThePlainChoiceWasTakenPaysNothing) {
    const AdCase c = GetParam();
    play({LevelValues{}});
    if (HasFatalFailure()) return;
    level->currHammerCount = 0;
    BaseUiProxy* proxy = openCase();
    ASSERT_NE(proxy->baseUi, nullptr);
    tap(control(proxy, c.button));
    // The plain choice stays open while the advertisement is pending. On the fail screen that
    // button lies under the revive group, on the other two directly in the panel.
    tap(control(proxy, c.screen == 2 ? "panel/connRevive/btnConfirm" : "panel/btnConfirm"));
    ASSERT_TRUE(proxy->isClosing);
    frames(2);
    // Taken after the plain choice has paid or restarted, so the late answer is measured against a
    // settled state.
    const std::vector<int64_t> taken = purse();
    const size_t events = heard.size();
    answer(c.placement, true);
    EXPECT_EQ(purse(), taken);
    EXPECT_EQ(heard.size(), events);
}

INSTANTIATE_TEST_SUITE_P(Screens, UiResultAdTest,
                         ::testing::Values(AdCase{"Gold", 0, "panel/btnReward", "Click_ResultSuccReward"},
                                           AdCase{"Diamond", 1, "panel/btnReward", "Click_ResultDiamondReward"},
                                           AdCase{"Fail", 2, "panel/connRevive/btnReward", "Click_ResultFailReward"}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- the fail screen ------------------------------------------------------------------------

// The grade the screen shows: the index of the pictures on its two images, each at its native size.
int shownGrade(const UiResultFail& view) {
    // Results below zero name the kind of mismatch: -1 when the title is none of the known
    // pictures, -2 when the description belongs to another grade, and -3 when an image is not at
    // its picture's size. None of them can be mistaken for a grade.
    int grade = -1;
    for (size_t i = 0; i < view.gradeTitle.size(); ++i)
        if (view.imgTitle->sprite() == view.gradeTitle[i]) grade = static_cast<int>(i);
    if (grade < 0) return -1;
    // Same index in both lists, so a title of one grade over the text of another is caught.
    if (view.imgDesc->sprite() != view.sprGradeDescs[static_cast<size_t>(grade)]) return -2;
    for (const engine::Image* image : {view.imgTitle.get(), view.imgDesc.get()})
        if (image->rectTransform()->size() != image->sprite()->size) return -3;
    return grade;
}

TEST_F(UiResultTest, TheGradeIsTheHighestThresholdTheShareOfBoxesGoneReaches) {
    play({LevelValues{}});
    if (HasFatalFailure()) return;
    // The share is (10 - standing) / 10. With 6 standing it is 0.4 and the lowest grade stays;
    // with 3 standing it is 0.7, still short of 0.8.
    struct Case {
        int standing;
        int grade;
    };
    // Thresholds 0, 0.5, 0.8 of ten boxes, taken down one after another.
    const std::vector<Case> cases = {
        {10, 0}, {6, 0}, // less than half gone
        {5, 1},          // exactly half
        {3, 1},  {2, 2}, // eight tenths, in single precision, reaches the top threshold
        {1, 2},          // nine tenths
    };
    // One building is used throughout and leaveStanding() can just remove boxes, so the rows must
    // keep falling in standing: 10, 6, 5, 3, 2, 1.
    for (const Case& c : cases) {
        leaveStanding(c.standing);
        auto* proxy = openShown<UiResultFailProxy>();
        auto* view = viewOf<UiResultFail>(proxy);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(shownGrade(*view), c.grade) << c.standing << " of 10 standing";
        closeAndWait(proxy);
    }
}

TEST_F(UiResultTest, AGradeMarkedMinusOneShowsExactlyWhenNoReviveIsLeftWhateverTheProgress) {
    // The template's own thresholds, with the top grade kept for the end of the revives.
    const std::filesystem::path file = resourcesFolder.path() / "ui" / "UiResultFail.json";
    // The temporary stream closes at the end of this statement, before the same file is opened for
    // writing below.
    nlohmann::json tpl = nlohmann::json::parse(std::ifstream(file));
    // Makes sure the component edited next is the fail screen's, as it is addressed by position.
    ASSERT_EQ(tpl["components"][0]["type"], "UiResultFail");
    tpl["components"][0]["gradeScore"] = {0, 0.5, -1};
    // The temporary stream is flushed and closed at the semicolon, so the changed template is
    // complete on disk before play() and the first opening.
    std::ofstream(file) << tpl.dump(1);
    play({LevelValues{}});
    if (HasFatalFailure()) return;

    struct Case {
        int standing;
        int revives;
        int grade;
    };
    // With nothing gone but no revive left, grade 2 shows. With nine tenths gone and a revive
    // left, the share reaches 0.5 and gives grade 1, as -1 is not treated as a threshold that any
    // share passes.
    const std::vector<Case> cases = {{10, 1, 0}, {10, 0, 2}, {1, 1, 1}, {1, 0, 2}};
    for (const Case& c : cases) {
        leaveStanding(c.standing);
        // Set directly before each opening, since the screen picks its grade when it opens.
        data->currLevelCount = c.revives;
        auto* proxy = openShown<UiResultFailProxy>();
        auto* view = viewOf<UiResultFail>(proxy);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->gradeScore, (std::vector<float>{0.0f, 0.5f, -1.0f}));
        EXPECT_EQ(shownGrade(*view), c.grade) << c.standing << " standing, " << c.revives << " revives";
        closeAndWait(proxy);
    }
}

TEST_F(UiResultTest, GivingUpReplaysTheLevelWithRevivesRefilledAndConsolationGoldExceptOnADiamondLevel) {
    LevelValues plain;
    plain.levelEndGold = 35;
    plain.levelCount = 2;
    // A copy, so the diamond level carries the same 35 end gold. That none of it is paid there
    // comes from the type and not from a missing amount.
    LevelValues diamond = plain;
    diamond.level = 2;
    diamond.type = TYPE_DIAMOND;
    play({plain, diamond});
    if (HasFatalFailure()) return;

    struct Case {
        // Position in the level list, not the level number: index 1 is level 2.
        int32_t index;
        int64_t gold;
        std::vector<std::string> events;
    };
    const std::vector<Case> cases = {
        {0, 35, {GameEvent::LEVEL_RESTART, GameEvent::LEVEL_REWARD_GOLD}},
        {1, 0, {GameEvent::LEVEL_RESTART}},
    };
    for (const Case& c : cases) {
        data->setCurrLevelIndex(c.index);
        // Builds the level chosen on the line above. The lost state below has to be set after
        // this, as a restart resets boxes and swings.
        restart();
        // Leaves the building visibly damaged, so the ten boxes counted at the end prove that it
        // was rebuilt.
        leaveStanding(4);
        level->currHammerCount = 0;
        data->currLevelCount = 0; // both revives used
        // Read anew in each round, because the first one leaves 35 gold more for the second to
        // start with.
        const int64_t gold = data->currGold();
        heard.clear();
        host->shown.clear();

        auto* proxy = openShown<UiResultFailProxy>();
        auto* view = viewOf<UiResultFail>(proxy);
        ASSERT_NE(view, nullptr);
        // The two groups exclude each other: without a revive the end group is active and the
        // revive group is not.
        EXPECT_TRUE(view->connEnd->activeSelf());
        EXPECT_FALSE(view->connRevive->activeSelf());
        EXPECT_EQ(placementCount("On_ResultFailRevieve"), 0) << "no revive to offer";

        tap(control(proxy, "panel/connEnd/btnConfirm"));
        EXPECT_TRUE(proxy->isClosing);
        EXPECT_EQ(data->currLevelIndex(), c.index) << "the same level again";
        // From 0 back to the 2 of the level record.
        EXPECT_EQ(data->currLevelCount, 2) << "a new attempt: revives refilled";
        EXPECT_TRUE(data->isGuideHammerPower());
        EXPECT_EQ(data->currGold(), gold + c.gold) << "index " << c.index;
        // On the plain level the restart is dispatched before the gold; on the diamond level no
        // reward event may follow it.
        EXPECT_EQ(heard, c.events) << "index " << c.index;
        ASSERT_FALSE(host->shown.empty());
        EXPECT_EQ(host->shown.back().placement, "Click_ResultFailNo");
        // The level is built again from scratch.
        EXPECT_TRUE(runUntil([&] { return level->isModelShown() && !level->isLookAniming; }));
        EXPECT_EQ(level->currBoxCount(), BOXES);
        EXPECT_EQ(level->currHammerCount, 3);
    }
}

TEST_F(UiResultTest, ARevivePaysTheExtraSwingsOnceAndTheNextLossOffersNoneWhenTheRevivesAreUsedUp) {
    LevelValues values;
    values.hammerExtra = 3;
    values.levelCount = 1;
    play({values});
    if (HasFatalFailure()) return;
    // Four boxes are gone, so the count of 6 after the revive can tell a continued level from a
    // rebuilt one, which would have ten.
    leaveStanding(6);
    level->currHammerCount = 0;
    host->shown.clear();
    heard.clear();

    auto* proxy = openShown<UiResultFailProxy>();
    auto* view = viewOf<UiResultFail>(proxy);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->connRevive->activeSelf());
    EXPECT_FALSE(view->connEnd->activeSelf());
    // The label shows hammerExtra with a plus sign, the same 3 that are added to the swings below.
    EXPECT_EQ(view->txtRewardTime->text(), "+3");
    EXPECT_EQ(placements(), std::vector<std::string>{"On_ResultFailRevieve"});

    // Taken while the proxy is alive, to wait for its end after the answer.
    engine::Handle<BaseUiProxy> h(proxy);
    tap(control(proxy, "panel/connRevive/btnReward"));
    EXPECT_EQ(host->shown.back().placement, "Click_ResultFailReward");
    answer("Click_ResultFailReward", true);
    EXPECT_TRUE(proxy->isClosing);
    // The view can still be read here, as closing takes further frames and the proxy is gone only
    // after the wait below.
    EXPECT_FALSE(view->isAnim);
    EXPECT_EQ(level->currHammerCount, 3);
    // The level allows one revive, so taking it leaves none, which is what turns the second
    // opening into the end screen.
    EXPECT_EQ(data->currLevelCount, 0);
    // A revive sends no LEVEL_RESTART, which would have reset the building.
    EXPECT_EQ(heard, std::vector<std::string>{GameEvent::LEVEL_REVIVE});
    EXPECT_EQ(level->currBoxCount(), 6) << "play goes on with the same building";
    ASSERT_TRUE(runUntil([h] { return !h; }));

    // The three swings are spent too.
    level->currHammerCount = 0;
    host->shown.clear();
    proxy = openShown<UiResultFailProxy>();
    // Fetched again, because the first view went away with its proxy.
    view = viewOf<UiResultFail>(proxy);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->connEnd->activeSelf());
    EXPECT_FALSE(view->connRevive->activeSelf());
    EXPECT_TRUE(placements().empty()) << "no revive placement";
}

} // namespace
} // namespace screens_test
