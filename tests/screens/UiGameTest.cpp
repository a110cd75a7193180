// The game screen over the real level scene: it starts the first level once the scene is there,
// decides what follows the end of a strike or a level, moves on to the next level when a winning
// result screen starts to close, offers the offline reward, announces screens to the host, and
// carries the debug level picker. The screens it opens have no templates here: they stay listed
// in the UI manager, unshown, which is what the decisions are read from. Where a test needs such a
// screen to really open, pause or close, it writes a plain stand-in template for it.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "PlayFixture.h"
#include "core/GameEvent.h"
#include "core/MrEvent.h"
#include "core/VaskSdkUtil.h"
#include "engine/log/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/ComponentRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/TypeBuilder.h"
#include "screens/ScreenTypes.h"
#include "screens/UiGame.h"
#include "ui/proxies/UiGameProxy.h"
#include "ui/proxies/UiGameRunProxy.h"
#include "ui/proxies/UiGameStartProxy.h"
#include "ui/proxies/UiIndexProxy.h"
#include "ui/proxies/UiOfflineProxy.h"
#include "ui/proxies/UiResultDiamondProxy.h"
#include "ui/proxies/UiResultFailProxy.h"
#include "ui/proxies/UiResultKeyProxy.h"
#include "ui/proxies/UiResultSuccProxy.h"
#include "ui/proxies/UiSettingProxy.h"

namespace {

using testing_support::EventRecorder;

// The view of a stand-in screen: a screen with nothing of its own.
class StandInView : public BaseUi {};

class UiGameTest : public testing_support::PlayFixture {
protected:
    UiGameTest() {
        engine::ComponentRegistry::global().add<UiGame>("UiGame");
        engine::ComponentRegistry::global().add<StandInView>("StandInView");
        withoutTemplates({"UiGameRun", "UiGameStart", "UiResultFail", "UiResultSucc", "UiResultDiamond", "UiResultKey",
                          "UiResultSkin", "UiOffline", "UiSkin", "UiLackGold", "UiLackDiamond"});
    }

    void SetUp() override {
        if (!std::getenv("VH_SOURCE_DIR") || !std::getenv("VH_BINARY_DIR")) GTEST_SKIP() << "run through ctest";
    }

    // Levels numbered by numbers (1, 2, ... when empty) on the models "m" (a 2×2×2 block) and "n".
    void startLevels(std::vector<LevelSpec> levels, const std::vector<int32_t>& numbers = {}) {
        writeModelRecord("m", testing_support::solidBlock(2, 2, 2), {2, 2, 2});
        writeModelRecord("n", testing_support::solidBlock(2, 1, 2), {2, 1, 2});
        LevelMap map = content(levels);
        for (size_t i = 0; i < numbers.size() && i < static_cast<size_t>(map.levels_size()); ++i)
            map.mutable_levels(static_cast<int>(i))->set_level(numbers[i]);
        start(map);
    }

    // A template for a screen whose own one is not needed here: a bare view, no clips.
    void standIn(const std::string& view) {
        resourcesFolder.write("ui/" + view + ".json",
                              "{\"name\": \"" + view +
                                  "\", \"anchor\": \"stretch\", \"components\": [{\"type\": \"StandInView\"}]}");
    }

    // Opens the game screen as the title screen does and runs until its first level stands.
    void openGame() {
        proxy = openShown<UiGameProxy>(UiLayer::NormalAlert);
        game = viewOf<UiGame>(proxy);
        ASSERT_NE(game, nullptr);
        ASSERT_TRUE(runUntil([&] { return !game->isFirstGame && level->isModelShown() && !level->isLookAniming; }));
    }

    template <class P>
    size_t listed() const {
        return ui->openProxies<P>().size();
    }
    template <class P>
    P* only() const {
        auto open = ui->openProxies<P>();
        return open.size() == 1 ? open.front() : nullptr;
    }
    template <class P>
    P* shown() {
        P* p = only<P>();
        engine::Handle<BaseUiProxy> h(p);
        EXPECT_TRUE(runUntil([h] { return h && h->uiState() == UiState::Resume; })) << "never shown";
        return p;
    }

    // The result screens a decision may open, as counts: fail, gold, diamond, key.
    std::vector<size_t> results() const {
        return {listed<UiResultFailProxy>(), listed<UiResultSuccProxy>(), listed<UiResultDiamondProxy>(),
                listed<UiResultKeyProxy>()};
    }

    std::vector<BaseUiProxy*> resultProxies() const {
        std::vector<BaseUiProxy*> all;
        for (BaseUiProxy* p : ui->openProxies<UiResultFailProxy>()) all.push_back(p);
        for (BaseUiProxy* p : ui->openProxies<UiResultSuccProxy>()) all.push_back(p);
        for (BaseUiProxy* p : ui->openProxies<UiResultDiamondProxy>()) all.push_back(p);
        for (BaseUiProxy* p : ui->openProxies<UiResultKeyProxy>()) all.push_back(p);
        return all;
    }

    void breakEverything() {
        for (BuildingBox* b : level->cachedBoxMap.values()) b->breakBox();
        ASSERT_EQ(level->currBoxCount(), 0);
    }

    std::vector<std::string> placements() const {
        std::vector<std::string> names;
        for (const auto& s : host->shown) names.push_back(s.placement);
        return names;
    }
    int placed(const std::string& name) const {
        const auto names = placements();
        return static_cast<int>(std::count(names.begin(), names.end(), name));
    }

    // The screens that are not written yet fail to load; that is logged, not a fault here.
    engine::LogCapture log;
    UiGameProxy* proxy = nullptr;
    UiGame* game = nullptr;
};

TEST_F(UiGameTest, TheTitleBuildsItsBuildingOnlyOnceItsBoxesHaveBeenCopiedASliceAFrame) {
    // 1,728 boxes take two frames of copies; the title asks for its building as soon as the
    // level scene it loads is there. Built at once, the copies would all fall in one frame.
    writeModelRecord("m", testing_support::solidBlock(12, 12, 12), {12, 12, 12});
    writeLevelMap(content({LevelSpec{}}));
    ASSERT_TRUE(load()->isDataLoaded);
    ui->open<UiIndexProxy>(UiLayer::Normal);
    int framesGrowing = 0;
    bool grewBeforeTheBuild = false;
    ASSERT_TRUE(runUntil([&] {
        const SceneLevel* scene = SceneLevel::PeekInstance();
        if (!scene) return false;
        if (scene->totalBoxCount() > 0) return true;
        grewBeforeTheBuild = !scene->isGrowingPools() && framesGrowing > 0;
        if (scene->isGrowingPools()) ++framesGrowing;
        return false;
    }));
    EXPECT_GT(framesGrowing, 0) << "the title built while the boxes were still being copied";
    EXPECT_TRUE(grewBeforeTheBuild) << "the title built before the copying had finished";
    EXPECT_EQ(SceneLevel::PeekInstance()->totalBoxCount(), 12 * 12 * 12);
}

TEST_F(UiGameTest, TheTemplateBindsItsFieldsAndOnlyItsOwnControlsTakeTaps) {
    startLevels({LevelSpec{}, LevelSpec{.model = "n"}}, {12, 13});
    openGame();
    // A control filling the Normal layer, above the screens the game screen opened there and
    // below the game screen itself.
    engine::Node* below = ui->objNormalRoot->createChild("below");
    below->addComponent<engine::RectTransform>()->stretchToParent();
    below->addComponent<engine::Image>();
    int taps = 0;
    below->addComponent<engine::Button>()->onClick.addListener([&] { ++taps; });

    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find("\"ui/UiGame\""), std::string::npos) << line;
        EXPECT_FALSE(line.ends_with("Resources/ui/UiGame")) << line;
    }
    ASSERT_TRUE(game->modelTitle);
    ASSERT_TRUE(game->connModel);
    ASSERT_TRUE(game->connDebug);
    EXPECT_EQ(game->modelTitle->text(), "12.m");
    EXPECT_FALSE(game->connDebug->activeSelf());
    ASSERT_EQ(game->modelIndexList.size(), 2u);
    EXPECT_EQ(game->modelIndexList[0]->node()->getComponentInChildren<engine::Text>(true)->text(), "12.m");
    EXPECT_EQ(game->modelIndexList[1]->node()->getComponentInChildren<engine::Text>(true)->text(), "13.n");

    // The title and the empty rest of the screen let taps through to the screens below.
    frames(2);
    tap(game->modelTitle->node());
    tap(glm::vec2(engine::Screen::size()) * 0.5f);
    EXPECT_EQ(taps, 2);

    // With the debug panel up, taps stay on it; its close control puts it away.
    MrEvent::GetInstance()->dispatch(GameEvent::DEBUG_OPEN);
    EXPECT_TRUE(game->connDebug->activeSelf());
    frames(2);
    tap(glm::vec2(engine::Screen::size()) * 0.5f);
    EXPECT_EQ(taps, 2);
    tap(game->connDebug->find("panel/btnClose"));
    EXPECT_FALSE(game->connDebug->activeSelf());
    tap(glm::vec2(engine::Screen::size()) * 0.5f);
    EXPECT_EQ(taps, 3);
}

TEST_F(UiGameTest, TheFirstRestartShowsTheAimingDisplayAndLaterOnesPauseItForTheStartScreen) {
    standIn("UiGameRun");
    standIn("UiGameStart");
    startLevels({LevelSpec{}, LevelSpec{}});
    openGame();
    EXPECT_EQ(listed<UiGameStartProxy>(), 0u);
    UiGameRunProxy* run = shown<UiGameRunProxy>();
    ASSERT_NE(run, nullptr);

    restart();
    EXPECT_EQ(run->uiState(), UiState::Pause);
    UiGameStartProxy* startScreen = shown<UiGameStartProxy>();
    ASSERT_NE(startScreen, nullptr);

    // Play starts as the start screen does it: it pauses itself and the aiming display resumes.
    ui->pause<UiGameStartProxy>();
    ui->resume<UiGameRunProxy>();
    ASSERT_TRUE(runUntil([&] { return run->uiState() == UiState::Resume && startScreen->uiState() == UiState::Pause; }));

    // The next set-up brings the same start screen back rather than opening a second one.
    MrData::GetInstance()->setCurrLevelIndex(1);
    restart();
    EXPECT_EQ(run->uiState(), UiState::Pause);
    EXPECT_EQ(only<UiGameStartProxy>(), startScreen);
    EXPECT_TRUE(runUntil([&] { return startScreen->uiState() == UiState::Resume; }));
    EXPECT_EQ(listed<UiGameRunProxy>(), 1u);
    EXPECT_EQ(game->modelTitle->text(), "2.m");
}

TEST_F(UiGameTest, ASetUpClosesTheOtherNormalScreensButKeepsTheStartScreenAndTheAimingDisplay) {
    startLevels({LevelSpec{}});
    openGame();
    ui->open<UiResultFailProxy>(UiLayer::Normal);
    auto* setting = openShown<UiSettingProxy>(UiLayer::Normal);
    engine::Handle<BaseUiProxy> settingHandle(setting);
    restart();
    EXPECT_EQ(listed<UiResultFailProxy>(), 0u);
    EXPECT_FALSE(ui->isOpen<UiSettingProxy>());
    EXPECT_EQ(listed<UiGameRunProxy>(), 1u);
    EXPECT_EQ(listed<UiGameStartProxy>(), 1u);
    EXPECT_TRUE(ui->isOpen<UiGameProxy>()) << "the game screen is not on the layer Normal";
    EXPECT_TRUE(runUntil([&] { return !settingHandle; }));
}

TEST_F(UiGameTest, TheEndOfAStrikeOrALevelOpensTheScreenItCallsFor) {
    struct Case {
        const char* what;
        int level; // index: 0 default, 1 key, 2 diamond (one of an unknown type is left out at load)
        const char* event;
        int swingsLeft;
        bool cleared;
        int keys;
        std::vector<size_t> opened; // fail, gold, diamond, key
        const char* owed;           // the won level recorded for start-up to settle
    };
    const Case cases[] = {
        {"a miss with swings left", 0, GameEvent::HAMMER_BALANCE_MISS, 2, false, 0, {0, 0, 0, 0}, "none"},
        {"a miss with no swing left", 0, GameEvent::HAMMER_BALANCE_MISS, 0, false, 0, {1, 0, 0, 0}, "none"},
        {"the last swing spent, boxes standing", 0, GameEvent::LEVEL_FINISH, 0, false, 0, {1, 0, 0, 0}, "none"},
        {"boxes standing on a key level", 1, GameEvent::LEVEL_FINISH, 0, false, 5, {1, 0, 0, 0}, "none"},
        {"an ordinary level cleared", 0, GameEvent::LEVEL_FINISH, 1, true, 5, {0, 1, 0, 0}, "0"},
        {"a cleared ordinary level with the last swing", 0, GameEvent::LEVEL_FINISH, 0, true, 0, {0, 1, 0, 0}, "0"},
        {"a key level cleared with 2 keys", 1, GameEvent::LEVEL_FINISH, 1, true, 2, {0, 1, 0, 0}, "1"},
        {"a key level cleared with 3 keys", 1, GameEvent::LEVEL_FINISH, 1, true, 3, {0, 0, 0, 1}, "1"},
        {"a diamond level cleared", 2, GameEvent::LEVEL_FINISH, 1, true, 3, {0, 0, 1, 0}, "2"},
    };
    startLevels({LevelSpec{}, LevelSpec{.type = TYPE_KEY}, LevelSpec{.type = TYPE_DIAMOND}});
    openGame();
    MrData* data = MrData::GetInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        data->setCurrLevelIndex(c.level);
        restart();
        ASSERT_EQ(results(), (std::vector<size_t>{0, 0, 0, 0})) << "the set-up closed the last case's screens";
        if (c.cleared) breakEverything();
        level->currHammerCount = c.swingsLeft;
        data->setCurrKey(c.keys);
        data->clearWonLevel();
        EventRecorder events;
        MrEvent::GetInstance()->dispatch(c.event);
        EXPECT_EQ(results(), c.opened);
        EXPECT_EQ(store().getString("MrData.wonLevel", "none"), c.owed);
        for (BaseUiProxy* p : resultProxies()) EXPECT_EQ(p->uiLayer, UiLayer::Normal);
        // Deciding never moves on by itself: that waits for a result screen to close.
        EXPECT_EQ(data->currLevelIndex(), c.level);
        EXPECT_EQ(events.count(GameEvent::LEVEL_RESTART), 0);
    }
}

TEST_F(UiGameTest, ALevelFinishedTwiceOpensOneResultAndARevivedLevelCanFailAgain) {
    struct Case {
        const char* what;
        int level; // index: 0 default, 1 key, 2 diamond
        bool cleared;
        int keys;
        std::vector<size_t> opened; // fail, gold, diamond, key
    };
    const Case cases[] = {
        {"lost", 0, false, 0, {1, 0, 0, 0}},
        {"won", 0, true, 0, {0, 1, 0, 0}},
        {"a key level won with 3 keys", 1, true, 3, {0, 0, 0, 1}},
        {"a diamond level won", 2, true, 0, {0, 0, 1, 0}},
    };
    startLevels({LevelSpec{}, LevelSpec{.type = TYPE_KEY}, LevelSpec{.type = TYPE_DIAMOND}});
    openGame();
    MrData* data = MrData::GetInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        data->setCurrLevelIndex(c.level);
        restart();
        if (c.cleared) breakEverything();
        level->currHammerCount = 0;
        data->setCurrKey(c.keys);
        MrEvent::GetInstance()->dispatch(GameEvent::LEVEL_FINISH);
        MrEvent::GetInstance()->dispatch(GameEvent::LEVEL_FINISH);
        MrEvent::GetInstance()->dispatch(GameEvent::HAMMER_BALANCE_MISS);
        EXPECT_EQ(results(), c.opened);
    }

    // A revive closes the fail screen and plays on: when those swings are spent too, the level
    // fails again.
    data->setCurrLevelIndex(0);
    restart();
    level->currHammerCount = 0;
    MrEvent::GetInstance()->dispatch(GameEvent::LEVEL_FINISH);
    UiResultFailProxy* fail = only<UiResultFailProxy>();
    ASSERT_NE(fail, nullptr);
    fail->close();
    ASSERT_EQ(listed<UiResultFailProxy>(), 0u);
    MrEvent::GetInstance()->dispatch(GameEvent::LEVEL_FINISH);
    EXPECT_EQ(results(), (std::vector<size_t>{1, 0, 0, 0}));
}

TEST_F(UiGameTest, AWinningResultScreenStartingToCloseMakesTheNextLevelCurrentAndSetsItUp) {
    standIn("UiResultSucc");
    standIn("UiResultDiamond");
    startLevels({LevelSpec{}, LevelSpec{.type = TYPE_DIAMOND}, LevelSpec{.model = "n"}});
    openGame();
    MrData* data = MrData::GetInstance();
    struct Case {
        int from;
        bool diamond;
        int to;
        const char* title;
    };
    // The last level won wraps to the first.
    const Case cases[] = {{0, false, 1, "2.m"}, {1, true, 2, "3.n"}, {2, false, 0, "1.m"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        ASSERT_EQ(data->currLevelIndex(), c.from);
        breakEverything();
        MrEvent::GetInstance()->dispatch(GameEvent::LEVEL_FINISH);
        BaseUiProxy* result = c.diamond ? static_cast<BaseUiProxy*>(shown<UiResultDiamondProxy>())
                                        : static_cast<BaseUiProxy*>(shown<UiResultSuccProxy>());
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(data->currLevelIndex(), c.from) << "shown, not yet closing";
        EXPECT_EQ(store().getString("MrData.wonLevel", ""), std::to_string(c.from)) << "owed while the screen is up";

        EventRecorder events;
        result->close();
        // Within the close call: the level has moved on and its set-up has run; nothing is owed
        // any more (the screen pays in the same call, so the store commits both or neither).
        EXPECT_EQ(data->currLevelIndex(), c.to);
        EXPECT_FALSE(store().has("MrData.wonLevel"));
        EXPECT_EQ(events.count(GameEvent::LEVEL_RESTART), 1);
        EXPECT_EQ(game->modelTitle->text(), c.title);
        EXPECT_EQ(placed("On_GameRestart_" + std::to_string(c.to + 1)), c.to == 0 ? 2 : 1);
        ASSERT_TRUE(runUntil([&] { return level->isModelShown() && !level->isLookAniming; }));
        EXPECT_EQ(events.count(GameEvent::LEVEL_RESTART), 1);
    }
}

TEST_F(UiGameTest, TheKeyScreenStartingToCloseOpensTheGoldResultWhichThenMovesOn) {
    standIn("UiResultKey");
    standIn("UiResultSucc");
    startLevels({LevelSpec{.type = TYPE_KEY}, LevelSpec{}});
    openGame();
    MrData* data = MrData::GetInstance();
    breakEverything();
    data->setCurrKey(3);
    MrEvent::GetInstance()->dispatch(GameEvent::LEVEL_FINISH);
    UiResultKeyProxy* keys = shown<UiResultKeyProxy>();
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(listed<UiResultSuccProxy>(), 0u);

    keys->close();
    EXPECT_EQ(listed<UiResultSuccProxy>(), 1u);
    EXPECT_EQ(data->currLevelIndex(), 0) << "the key screen itself does not move on";
    UiResultSuccProxy* gold = shown<UiResultSuccProxy>();
    ASSERT_NE(gold, nullptr);
    gold->close();
    EXPECT_EQ(data->currLevelIndex(), 1);
}

TEST_F(UiGameTest, TheOfflineRewardIsOfferedOnceTheGameScreenHasOpenedWhenGoldHasAccrued) {
    struct Case {
        const char* what;
        int64_t away; // ticks
        bool offered;
    };
    const Case cases[] = {
        {"never away", 0, false},
        {"away three minutes: nothing earned", 3 * MrData::TICKS_PER_MINUTE, false},
        {"away two hours", 2 * MrData::TICKS_PER_HOUR, true},
    };
    startLevels({LevelSpec{}});
    MrData* data = MrData::GetInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        data->setOfflineTime(c.away);
        ASSERT_EQ(data->offlineRewardGold() > 0, c.offered);
        openGame();
        // Offered after the first set-up, which would otherwise have closed it straight away.
        EXPECT_EQ(listed<UiOfflineProxy>(), c.offered ? 1u : 0u);
        EXPECT_EQ(listed<UiGameRunProxy>(), 1u);
        game->event_backToMenu();
        ASSERT_TRUE(runUntil([&] { return ui->openProxies<UiGameProxy>().empty(); }));
        ui->closeAll(UiLayer::ALL, {});
        frames(2);
    }
}

TEST_F(UiGameTest, ScreensAndRestartsAreAnnouncedToTheHostButNotTheGameScreensOwnClosing) {
    startLevels({LevelSpec{}, LevelSpec{}}, {7, 8});
    openGame();
    EXPECT_EQ(placed("UiOpen_UiGameProxy"), 1);
    EXPECT_EQ(placed("On_GameRestart_7"), 1);

    engine::Handle<BaseUiProxy> setting(openShown<UiSettingProxy>(UiLayer::Normal));
    EXPECT_EQ(placed("UiOpen_UiSettingProxy"), 1);
    EXPECT_EQ(placed("UiClose_UiSettingProxy"), 0);
    setting->close();
    ASSERT_TRUE(runUntil([&] { return !setting; }));
    EXPECT_EQ(placed("UiClose_UiSettingProxy"), 1);

    MrData::GetInstance()->setCurrLevelIndex(1);
    restart();
    EXPECT_EQ(placed("On_GameRestart_8"), 1);
    // Announcements only: nothing waits for an answer.
    for (const auto& s : host->shown) EXPECT_FALSE(VaskSdkUtil::GetInstance()->callbackMap.at(s.placement)) << s.placement;

    engine::Handle<BaseUiProxy> gameHandle(proxy);
    game->event_backToMenu();
    ASSERT_TRUE(runUntil([&] { return !gameHandle; }));
    frames(2);
    EXPECT_EQ(placed("UiClose_UiGameProxy"), 0);
    EXPECT_EQ(placed("UiOpen_UiIndexProxy"), 0) << "nobody listens once the game screen has gone";
}

TEST_F(UiGameTest, TheDebugPickerPlaysTheLevelWhoseNumberStartsTheLabel) {
    startLevels({LevelSpec{}, LevelSpec{.model = "n"}, LevelSpec{}}, {5, 10, 20});
    openGame();
    MrData* data = MrData::GetInstance();
    engine::Node* holder = ui->objNormalRoot->createChild("label");
    auto* label = holder->addComponent<engine::Text>();
    struct Case {
        const char* text;
        int index; // -1: nothing happens
    };
    const Case cases[] = {{"10.n", 1}, {"20.whatever", 2}, {"5.m", 0}, {"12.tower", -1}, {"tower", -1}, {"", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        data->setCurrLevelIndex(2);
        label->setText(c.text);
        EventRecorder events;
        game->event_setModel(label);
        EXPECT_EQ(data->currLevelIndex(), c.index < 0 ? 2 : c.index);
        EXPECT_EQ(events.count(GameEvent::LEVEL_RESTART), c.index < 0 ? 0 : 1);
        ASSERT_TRUE(runUntil([&] { return level->isModelShown() && !level->isLookAniming; }));
    }

    // The level buttons hand their own label to it.
    MrEvent::GetInstance()->dispatch(GameEvent::DEBUG_OPEN);
    frames(2);
    EventRecorder events;
    tap(game->modelIndexList[1]->node());
    EXPECT_EQ(data->currLevelIndex(), 1);
    EXPECT_EQ(events.count(GameEvent::LEVEL_RESTART), 1);
    EXPECT_EQ(game->modelTitle->text(), "10.n");
}

TEST_F(UiGameTest, ScrollingToTheCurrentLevelBringsItsButtonToTheTopOfTheList) {
    // More rows than the list shows at once.
    startLevels(std::vector<LevelSpec>(24));
    MrData::GetInstance()->setCurrLevelIndex(9);
    openGame();
    MrEvent::GetInstance()->dispatch(GameEvent::DEBUG_OPEN);
    frames(2);
    ASSERT_EQ(game->modelIndexList.size(), 24u);
    // Rows of two, from the top down.
    const float row0 = game->modelIndexList[0]->node()->localPosition().y;
    EXPECT_EQ(game->modelIndexList[1]->node()->localPosition().y, row0);
    const float row4 = game->modelIndexList[9]->node()->localPosition().y;
    EXPECT_EQ(game->modelIndexList[8]->node()->localPosition().y, row4);
    EXPECT_LT(row4, row0);

    tap(game->connDebug->find("panel/btnScroll"));
    EXPECT_FLOAT_EQ(game->connModel->localPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(game->connModel->localPosition().y, -row4);
    frames(30);
    // The button of level 10 now sits at the top edge of the visible list, and stays there.
    glm::vec3 view[4], button[4];
    game->connModel->parent()->getComponent<engine::RectTransform>()->worldCorners(view);
    game->modelIndexList[9]->getComponent<engine::RectTransform>()->worldCorners(button);
    EXPECT_NEAR(button[1].y, view[1].y, 1.0f);
}

TEST_F(UiGameTest, ClearingTheSaveRestartsAtTheFirstLevelFromTheStartScreen) {
    startLevels({LevelSpec{}, LevelSpec{}, LevelSpec{.model = "n"}});
    openGame();
    MrData* data = MrData::GetInstance();
    data->setCurrLevelIndex(2);
    data->setCurrGold(500);
    data->setCurrKey(2);
    ui->open<UiResultFailProxy>(UiLayer::Normal);
    EventRecorder events;
    game->event_clean();
    EXPECT_EQ(data->currGold(), 0);
    EXPECT_EQ(data->currKey(), 0);
    EXPECT_EQ(data->currLevelIndex(), 0);
    EXPECT_EQ(events.count(GameEvent::LEVEL_RESTART), 1);
    EXPECT_EQ(game->modelTitle->text(), "1.m");
    // Every Normal screen went, the aiming display too; the set-up then showed the start screen.
    EXPECT_EQ(listed<UiResultFailProxy>(), 0u);
    EXPECT_EQ(listed<UiGameRunProxy>(), 0u);
    EXPECT_EQ(listed<UiGameStartProxy>(), 1u);
    EXPECT_TRUE(ui->isOpen<UiGameProxy>());
}

TEST_F(UiGameTest, BackToTheMenuClosesTheGameAndItsScreensAndOpensTheTitleScreen) {
    startLevels({LevelSpec{}});
    openGame();
    ui->open<UiResultFailProxy>(UiLayer::Normal);
    engine::Handle<BaseUiProxy> gameHandle(proxy);
    tap(game->connDebug->find("panel/btnMenu")); // hidden: the tap does not reach it
    ASSERT_TRUE(gameHandle);
    MrEvent::GetInstance()->dispatch(GameEvent::DEBUG_OPEN);
    frames(2);
    tap(game->connDebug->find("panel/btnMenu"));
    EXPECT_FALSE(ui->isOpen<UiGameProxy>());
    EXPECT_EQ(listed<UiGameRunProxy>(), 0u);
    EXPECT_EQ(listed<UiResultFailProxy>(), 0u);
    EXPECT_EQ(listed<UiIndexProxy>(), 1u);
    ASSERT_TRUE(runUntil([&] { return !gameHandle; }));

    // Its handlers went with it: a restart now opens nothing.
    MrEvent::GetInstance()->dispatch(GameEvent::LEVEL_RESTART);
    MrEvent::GetInstance()->dispatch(GameEvent::LEVEL_FINISH);
    EXPECT_EQ(listed<UiGameStartProxy>(), 0u);
    EXPECT_EQ(listed<UiGameRunProxy>(), 0u);
    EXPECT_EQ(results(), (std::vector<size_t>{0, 0, 0, 0}));

    // A new game screen starts at the aiming display again.
    auto* index = only<UiIndexProxy>();
    ASSERT_NE(index, nullptr);
    ASSERT_TRUE(runUntil([&] { return index->uiState() == UiState::Resume; }));
    // Behind the title: the level's building again, with the hammer hanging in view above it.
    ASSERT_TRUE(runUntil([&] { return level->isModelShown() && !level->isLookAniming; }));
    EXPECT_EQ(level->currBoxCount(), level->totalBoxCount());
    EXPECT_LT(level->hammerHead->hang->position().y, SceneLevel::HAMMER_PARK_HEIGHT / 2);
    EXPECT_GT(level->hammerHead->node()->position().y, level->tranBuildingBody->position().y);
    openGame();
    EXPECT_EQ(listed<UiGameRunProxy>(), 1u);
    EXPECT_EQ(listed<UiGameStartProxy>(), 0u);
}

} // namespace
