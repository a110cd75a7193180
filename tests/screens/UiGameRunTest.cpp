// The aiming display on the real level scene, tapped as a player does: the two-tap aim and where
// it launches, the swings left, the hit points and their bar, the key row, pause and resume, the
// restart button and the space bar.
#include <SDL_keycode.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "PlayFixture.h"
#include "core/GameEvent.h"
#include "core/MrAudio.h"
#include "core/MrEvent.h"
#include "data/LevelMapExtension.h"
#include "data/MrData.h"
#include "engine/ui/TypeBuilder.h"
#include "gameplay/SceneLevel.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/log/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Ray.h"
#include "engine/ui/ComponentRegistry.h"
#include "engine/ui/Toggle.h"
#include "screens/AimHint.h"
#include "screens/ScreenTypes.h"
#include "screens/UiGameRun.h"
#include "ui/proxies/UiGameRunProxy.h"
#include "ui/proxies/UiGameStartProxy.h"
#include "ui/proxies/UiSettingProxy.h"

namespace {

using namespace testing_support;

// The UI world position of the crosshair at the moment the level heard of the launch ("HAMMER_STSRT"
// or "HAMMER_MISS"); the level answers within the tap, before the crosshair goes back to the middle.
class LaunchWatch {
public:
    explicit LaunchWatch(UiGameRun* view) : _view(view) {
        for (int i = 0; i < 2; ++i) MrEvent::GetInstance()->on(NAMES[i], handler(i));
    }
    ~LaunchWatch() {
        if (MrEvent* bus = MrEvent::PeekInstance())
            for (int i = 0; i < 2; ++i) bus->off(NAMES[i], handler(i));
    }
    LaunchWatch(const LaunchWatch&) = delete;

    std::vector<glm::vec3> points;
    // The level camera's ray through the crosshair's screen point, as the camera stood then
    // (it starts moving to the side view right after).
    std::vector<engine::Ray> rays;

private:
    EventHandler<> handler(int id) {
        return EventHandler<>(this, id, [this] {
            const glm::vec3 p = _view->anchorTarget->position();
            points.push_back(p);
            rays.push_back(SceneLevel::GetInstance()->mainCamera->screenPointToRay(glm::vec2(p)));
        });
    }
    static constexpr const char* NAMES[] = {GameEvent::HAMMER_STSRT, GameEvent::HAMMER_MISS};
    UiGameRun* _view;
};

class UiGameRunTest : public PlayFixture {
protected:
    UiGameRunTest() {
        engine::ComponentRegistry::global().add<UiGameRun>("UiGameRun");
        engine::ComponentRegistry::global().add<AimHint>("AimHint");
    }

    // A solid w × h × d building on one level of spec.
    void startBlock(int w, int h, int d, LevelSpec spec = {}) {
        writeModelRecord("m", solidBlock(w, h, d), glm::vec3(w, h, d));
        start(content({spec}));
        restart();
    }

    // Runs frames until done() holds, at most limit of them; true when it held.
    template <class F>
    bool settle(F done, int limit = 3000) {
        return runUntil(done, limit);
    }

    // Opens the aiming display and runs frames until it is shown.
    UiGameRun* openRun() {
        proxy = openShown<UiGameRunProxy>();
        view = viewOf<UiGameRun>(proxy);
        EXPECT_NE(view, nullptr);
        return view;
    }

    void closeRun() {
        engine::Handle<BaseUiProxy> h(proxy);
        proxy->close();
        EXPECT_TRUE(settle([h] { return !h; }));
        proxy = nullptr;
        view = nullptr;
    }

    // A point of the play area away from every control.
    void tapPlayArea() { tap(glm::vec2(540.0f, 1000.0f)); }

    void pressSpace() {
        engine::Input::current()->injectKey(SDLK_SPACE, true);
        frames(1);
        engine::Input::current()->injectKey(SDLK_SPACE, false);
        frames(1);
    }

    glm::vec2 crosshair() const { return glm::vec2(view->anchorTarget->position()); }

    // The screen rectangle (min x, min y, max x, max y) of the standing boxes' centres.
    glm::vec4 silhouette() const {
        glm::vec4 r(1e9f, 1e9f, -1e9f, -1e9f);
        for (BuildingBox* b : allBoxes()) {
            if (!b->node()->activeInHierarchy() || !b->isStanding()) continue;
            const glm::vec2 s = screenOf(b->node()->position());
            r = glm::vec4(std::min(r.x, s.x), std::min(r.y, s.y), std::max(r.z, s.x), std::max(r.w, s.y));
        }
        return r;
    }

    // Runs frames until the crosshair's x (or y) lies within [lo, hi].
    bool aimAt(bool alongY, float lo, float hi) {
        return runUntil(
            [&] {
                const float v = alongY ? crosshair().y : crosshair().x;
                return v >= lo && v <= hi;
            },
            60 * 10);
    }

    // Whether a sound source holds the clip "audio/sound/{name}" (clips load in a later frame).
    bool played(const std::string& name) {
        return settle([&] {
            for (auto& s : MrAudio::GetInstance()->soundPool)
                if (s && s->clip() && s->clip()->name() == "audio/sound/" + name) return true;
            return false;
        });
    }

    int shown(const std::string& placement) const {
        return static_cast<int>(std::count_if(host->shown.begin(), host->shown.end(),
                                              [&](const RecordingHost::ShowAd& a) { return a.placement == placement; }));
    }

    std::string hpText() const { return view->txtBuildingHp->text(); }
    std::string swingsText() const { return view->txtHammerCount->text(); }
    float bar() const { return view->slidBuildingHp->value(); }

    UiGameRunProxy* proxy = nullptr;
    UiGameRun* view = nullptr;
};

TEST_F(UiGameRunTest, TheTemplateBindsEveryPartAndTheHudShowsTheLevelAtOnce) {
    engine::LogCapture log;
    LevelSpec spec;
    spec.hp = 270;
    startBlock(3, 3, 3, spec);
    ASSERT_NE(openRun(), nullptr);
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();

    ASSERT_TRUE(view->anchorRoot && view->anchorHorizontal && view->anchorVertical && view->anchorTarget);
    ASSERT_TRUE(view->txtBuildingHp && view->slidBuildingHp && view->txtHammerCount && view->anchorMiss && view->connKeys);
    EXPECT_EQ(swingsText(), "3");
    EXPECT_EQ(hpText(), "270");
    EXPECT_EQ(bar(), 1.0f);
    EXPECT_EQ(view->cachedBoxCount, 27);
    EXPECT_FALSE(view->anchorMiss->node()->activeSelf());
    EXPECT_FALSE(view->connKeys->activeSelf()) << "no key row on an ordinary level";
    EXPECT_EQ(view->status(), AnchorStatus::Horizontal);
    EXPECT_TRUE(view->anchorRoot->node()->activeSelf());

    // The pause and restart buttons sit in the top corners, clear of the aiming area.
    const glm::vec2 pause = centreOf(view->node()->find("hud/btnPause"));
    const glm::vec2 restart = centreOf(view->node()->find("hud/btnRestart"));
    EXPECT_LT(pause.x, 200.0f);
    EXPECT_GT(restart.x, 880.0f);
    for (glm::vec2 p : {pause, restart}) EXPECT_GT(p.y, 1700.0f);
    glm::vec3 area[4];
    view->anchorRoot->worldCorners(area);
    EXPECT_LT(area[2].y, 1700.0f - 68.0f);
}

TEST_F(UiGameRunTest, TheFirstTapStopsTheVerticalLineEvenDuringItsFirstMoveAndStartsTheVerticalSweep) {
    startBlock(3, 3, 3);
    ASSERT_NE(openRun(), nullptr);
    const glm::vec2 area = view->anchorRoot->size();
    // The first move goes from the middle to the right edge in 0.65 s; the open clip took less.
    const float x = view->anchorVertical->anchoredPosition().x;
    ASSERT_GT(x, area.x * 0.5f);
    ASSERT_LT(x, area.x);
    EXPECT_EQ(view->anchorHorizontal->anchoredPosition().y, area.y * 0.5f);

    tapPlayArea();
    EXPECT_EQ(view->status(), AnchorStatus::Vertical);
    EXPECT_EQ(host->vibrations, (std::vector<std::vector<float>>{{0.0f, 0.02f}}));
    const float stopped = view->anchorVertical->anchoredPosition().x;
    EXPECT_LT(stopped, area.x) << "the line stopped where it was, short of the edge";
    // The horizontal line waits a moment, then rises to the top and sweeps back down, the
    // crosshair following it along the stopped vertical line.
    EXPECT_EQ(view->anchorHorizontal->anchoredPosition().y, area.y * 0.5f);
    // Past the top the back ease overshoots a little before the line comes down.
    float highest = 0.0f;
    for (int i = 0; i < 110; ++i) {
        frames(1);
        highest = std::max(highest, view->anchorHorizontal->anchoredPosition().y);
        ASSERT_EQ(view->anchorVertical->anchoredPosition().x, stopped);
        EXPECT_EQ(crosshair().x, view->anchorVertical->node()->position().x);
        EXPECT_EQ(crosshair().y, view->anchorHorizontal->node()->position().y);
    }
    EXPECT_GE(highest, area.y);
    EXPECT_LT(highest, area.y * 1.15f);
    EXPECT_LT(view->anchorHorizontal->anchoredPosition().y, area.y * 0.5f) << "the sweep comes back down";
    EXPECT_TRUE(view->anchorTween.isActive());
    EXPECT_TRUE(played("anchor"));
}

TEST_F(UiGameRunTest, TheSecondTapLaunchesAtTheCrosshairAndFurtherTapsDoNothing) {
    struct Case {
        const char* name;
        bool onBuilding;
    };
    LevelSpec spec;
    spec.hammerCount = 3;
    startBlock(3, 3, 3, spec);
    for (const Case& c : {Case{"aimed at the building", true}, Case{"aimed beside it", false}}) {
        SCOPED_TRACE(c.name);
        restart();
        ASSERT_NE(openRun(), nullptr);
        host->vibrations.clear();
        host->shown.clear();
        EventRecorder events;
        LaunchWatch launch(view);
        const glm::vec4 s = silhouette();
        const glm::vec2 middle((s.x + s.z) * 0.5f, (s.y + s.w) * 0.5f);
        const float reach = (s.z - s.x) * 0.2f;

        if (c.onBuilding)
            ASSERT_TRUE(aimAt(false, middle.x - reach, middle.x + reach));
        else
            ASSERT_TRUE(aimAt(false, -1e4f, s.x - 150.0f));
        const float aimedX = crosshair().x;
        tapPlayArea();
        ASSERT_EQ(view->status(), AnchorStatus::Vertical);
        if (c.onBuilding) {
            ASSERT_TRUE(aimAt(true, middle.y - reach, middle.y + reach));
        }
        const glm::vec2 aimed = crosshair();
        EXPECT_EQ(aimed.x, aimedX);
        tapPlayArea();

        // The level heard of the launch within the tap, at the crosshair of that moment.
        ASSERT_EQ(launch.points.size(), 1u);
        const glm::vec3 at = launch.points[0];
        EXPECT_EQ(glm::vec2(at), aimed) << "taps are handled before the sweep moves on in their frame";
        EXPECT_EQ(level->currHammerCount, 2);
        EXPECT_EQ(view->status(), AnchorStatus::Default);
        EXPECT_FALSE(view->anchorRoot->node()->activeSelf());
        EXPECT_EQ(host->vibrations.size(), 2u);

        if (c.onBuilding) {
            EXPECT_EQ(events.count(GameEvent::HAMMER_STSRT), 1);
            EXPECT_EQ(events.count(GameEvent::HAMMER_MISS), 0);
            // The struck point lies on the camera's ray through the crosshair's screen point.
            const engine::Ray& ray = launch.rays[0];
            const glm::vec3 struck = level->anchorTarget->position();
            const glm::vec3 off = struck - ray.origin;
            const float along = glm::dot(off, ray.direction);
            EXPECT_LT(glm::length(off - along * ray.direction), 0.12f) << "the marker stands 0.1 in front of it";
            // The swings left drop with the launch.
            EXPECT_EQ(swingsText(), "2");
            EXPECT_EQ(shown("On_UiGameMiss"), 0);
            // Taps while no sweep runs are ignored: no second launch, no feedback.
            tapPlayArea();
            tapPlayArea();
            EXPECT_EQ(level->currHammerCount, 2);
            EXPECT_EQ(host->vibrations.size(), 2u);
            EXPECT_EQ(view->status(), AnchorStatus::Default);
        } else {
            EXPECT_EQ(events.count(GameEvent::HAMMER_MISS), 1);
            // The marker fades in where the crosshair was; the swings left stay until the
            // level's second word on the miss, a second later, which also starts the next aim.
            engine::Node* miss = view->anchorMiss->node();
            EXPECT_TRUE(miss->activeInHierarchy());
            // At the crosshair, moved in as far as it takes to be whole on the screen.
            const glm::vec2 half = view->anchorMiss->node()->getComponent<engine::RectTransform>()->size() * 0.5f;
            EXPECT_NEAR(miss->position().x, std::clamp(at.x, half.x, 1080.0f - half.x), 1e-3f);
            EXPECT_NEAR(miss->position().y, std::clamp(at.y, half.y, 1920.0f - half.y), 1e-3f);
            EXPECT_LT(view->anchorMiss->alpha(), 0.05f) << "the fade starts from nothing";
            EXPECT_EQ(shown("On_UiGameMiss"), 1);
            EXPECT_EQ(swingsText(), "3");
            frames(30);
            EXPECT_GT(view->anchorMiss->alpha(), 0.3f);
            EXPECT_LT(view->anchorMiss->alpha(), 1.0f);
            EXPECT_EQ(swingsText(), "3");
            ASSERT_TRUE(runUntil([&] { return events.count(GameEvent::HAMMER_BALANCE_MISS) > 0; }, 60));
            EXPECT_EQ(swingsText(), "2");
            EXPECT_FALSE(miss->activeSelf());
            EXPECT_EQ(view->status(), AnchorStatus::Horizontal);
        }
        closeRun();
    }
}

TEST_F(UiGameRunTest, AMissAnsweredOnlyAfterACameraMoveStillMarksWhereTheCrosshairWas) {
    startBlock(3, 3, 3);
    ASSERT_NE(openRun(), nullptr);
    EventRecorder events;
    ASSERT_TRUE(aimAt(false, -1e4f, silhouette().x - 150.0f));
    tapPlayArea();
    const glm::vec2 aimed = crosshair();
    // The level waits for a running camera move before it looks along the aim.
    level->lookAt(level->initCameraPos());
    tapPlayArea();
    EXPECT_EQ(events.count(GameEvent::HAMMER_MISS), 0);
    EXPECT_EQ(view->status(), AnchorStatus::Default);
    ASSERT_NE(crosshair(), aimed) << "the crosshair went back to the middle";
    ASSERT_TRUE(runUntil([&] { return events.count(GameEvent::HAMMER_MISS) > 0; }, 120));
    engine::Node* miss = view->anchorMiss->node();
    EXPECT_TRUE(miss->activeInHierarchy());
    // Where the crosshair was, held whole on the screen.
    const glm::vec2 half = miss->getComponent<engine::RectTransform>()->size() * 0.5f;
    EXPECT_EQ(glm::vec2(miss->position()), glm::clamp(aimed, half, glm::vec2(1080.0f, 1920.0f) - half));
}

TEST_F(UiGameRunTest, AMissAtTheScreensEdgeShowsTheWholeMarkerOnTheScreen) {
    startBlock(3, 3, 3);
    for (const bool left : {true, false}) {
        SCOPED_TRACE(left ? "left edge" : "right edge");
        ASSERT_NE(openRun(), nullptr);
        EventRecorder events;
        // The sweep's back ease takes the line to (and a little past) each edge.
        ASSERT_TRUE(aimAt(false, left ? -1e4f : 1075.0f, left ? 5.0f : 1e4f));
        tapPlayArea();
        tapPlayArea();
        ASSERT_EQ(events.count(GameEvent::HAMMER_MISS), 1);
        glm::vec3 c[4];
        view->anchorMiss->node()->getComponent<engine::RectTransform>()->worldCorners(c);
        EXPECT_GE(c[0].x, 0.0f);
        EXPECT_LE(c[2].x, 1080.0f);
        EXPECT_GE(c[0].y, 0.0f);
        EXPECT_LE(c[2].y, 1920.0f);
        closeRun();
        restart();
    }
}

TEST_F(UiGameRunTest, ALevelWithNoSwingsLeftShowsNoCrosshairAndIgnoresTaps) {
    // A level without swings is left out at load: this one has spent its swings.
    startBlock(3, 3, 3);
    level->currHammerCount = 0;
    ASSERT_NE(openRun(), nullptr);
    EXPECT_EQ(view->status(), AnchorStatus::Default);
    EXPECT_FALSE(view->anchorRoot->node()->activeSelf());
    EXPECT_EQ(swingsText(), "0");
    // The crosshair rests in the middle of the aiming area.
    const glm::vec2 area = view->anchorRoot->size();
    EXPECT_EQ(view->anchorVertical->anchoredPosition(), glm::vec2(area.x * 0.5f, 0.0f));
    EXPECT_EQ(view->anchorHorizontal->anchoredPosition(), glm::vec2(0.0f, area.y * 0.5f));
    EventRecorder events;
    tapPlayArea();
    pressSpace();
    EXPECT_EQ(view->status(), AnchorStatus::Default);
    EXPECT_TRUE(host->vibrations.empty());
    EXPECT_TRUE(events.entries.empty());
}

TEST_F(UiGameRunTest, TheHitPointNumberJumpsWithItsUnitWhileTheBarSlidesOverHalfASecond) {
    struct Case {
        double hp; // of all 100 boxes
        const char* full;
        const char* after3;
        const char* after6;
    };
    const Case cases[] = {
        {250, "250", "243", "235"},
        {250e3, "250.000K", "242.500K", "235.000K"},
        {250e6, "250.000M", "242.500M", "235.000M"},
    };
    std::vector<LevelSpec> levels;
    for (const Case& c : cases) {
        LevelSpec spec;
        spec.hp = c.hp;
        levels.push_back(spec);
    }
    // 100 boxes in four layers.
    writeModelRecord("m", solidBlock(5, 4, 5), {5, 4, 5});
    start(content(levels));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.full);
        MrData::GetInstance()->setCurrLevelIndex(static_cast<int32_t>(i));
        restart();
        ASSERT_EQ(level->currBoxCount(), 100);
        ASSERT_NE(openRun(), nullptr);
        EXPECT_EQ(hpText(), c.full);
        EXPECT_EQ(bar(), 1.0f);

        // Three boxes off the top; the swing's balance event refreshes the numbers.
        for (int x = 0; x < 3; ++x) ASSERT_TRUE(boxAt({x, 3, 0})->breakBox());
        MrEvent::GetInstance()->dispatch(GameEvent::HAMMER_BALANCE);
        ASSERT_EQ(level->currBoxCount(), 97);
        EXPECT_EQ(hpText(), c.after3) << "the number jumps";
        EXPECT_EQ(bar(), 1.0f) << "the bar has not moved yet";
        frames(15);
        EXPECT_GT(bar(), 0.97f);
        EXPECT_LT(bar(), 1.0f);
        EXPECT_GT(view->cachedBoxCount, 97);
        frames(16);
        EXPECT_FLOAT_EQ(bar(), 0.97f);
        EXPECT_EQ(view->cachedBoxCount, 97);

        // A loss during a slide: the new slide starts from the count shown and ends last.
        for (int x = 3; x < 5; ++x) ASSERT_TRUE(boxAt({x, 3, 0})->breakBox());
        MrEvent::GetInstance()->dispatch(GameEvent::HAMMER_END);
        frames(10);
        const int midway = view->cachedBoxCount;
        EXPECT_LT(midway, 97);
        EXPECT_GT(midway, 95);
        ASSERT_TRUE(boxAt({0, 3, 1})->breakBox());
        MrEvent::GetInstance()->dispatch(GameEvent::HAMMER_BALANCE);
        ASSERT_EQ(level->currBoxCount(), 94);
        EXPECT_EQ(hpText(), c.after6);
        frames(31);
        EXPECT_EQ(view->cachedBoxCount, 94);
        EXPECT_FLOAT_EQ(bar(), 0.94f);
        closeRun();
    }
}

TEST_F(UiGameRunTest, TheKeyRowShowsOnKeyLevelsOnlyWithOneIndicatorOnPerKeyHeld) {
    struct Case {
        int32_t type;
        int32_t keys;
        bool shown;
        std::vector<bool> on;
    };
    const Case cases[] = {
        {TYPE_DEFAULT, 2, false, {true, true, false}}, {TYPE_DIAMOND, 2, false, {true, true, false}},
        {TYPE_KEY, 2, true, {true, true, false}},      {TYPE_KEY, 0, true, {false, false, false}},
        {TYPE_KEY, 5, true, {true, true, true}},
    };
    std::vector<LevelSpec> levels;
    for (const Case& c : cases) {
        LevelSpec spec;
        spec.type = c.type;
        levels.push_back(spec);
    }
    writeModelRecord("m", solidBlock(3, 3, 3), {3, 3, 3});
    start(content(levels));
    MrData* data = MrData::GetInstance();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("type " + std::to_string(c.type) + ", keys " + std::to_string(c.keys));
        data->setCurrLevelIndex(static_cast<int32_t>(i));
        data->setCurrKey(c.keys);
        restart();
        ASSERT_NE(openRun(), nullptr);
        EXPECT_EQ(view->connKeys->activeSelf(), c.shown);
        std::vector<bool> on;
        int indicators = 0;
        for (engine::Node* child : view->connKeys->children()) {
            auto* toggle = child->getComponent<engine::Toggle>();
            if (!toggle || !child->activeSelf()) continue;
            ++indicators;
            on.push_back(toggle->isOn());
        }
        EXPECT_EQ(indicators, 3);
        EXPECT_EQ(on, c.on);
        closeRun();
    }

    // A key found during play lights the next indicator.
    data->setCurrLevelIndex(2);
    data->setCurrKey(1);
    restart();
    ASSERT_NE(openRun(), nullptr);
    data->setCurrKey(2);
    MrEvent::GetInstance()->dispatch(GameEvent::KEY_CHANGE);
    const auto toggles = view->connKeys->getComponentsInChildren<engine::Toggle>();
    ASSERT_EQ(toggles.size(), 3u);
    EXPECT_TRUE(toggles[0]->isOn());
    EXPECT_TRUE(toggles[1]->isOn());
    EXPECT_FALSE(toggles[2]->isOn());
}

TEST_F(UiGameRunTest, PausingHandsOverToTheStartScreenAndResumingRefreshesAndStartsANewAim) {
    startBlock(3, 3, 3);
    ASSERT_NE(openRun(), nullptr);
    tapPlayArea();
    ASSERT_EQ(view->status(), AnchorStatus::Vertical);
    host->shown.clear();

    {
        // Whether the start screen can show in this program depends on its view being
        // registered; either way it is opened once, and nothing but its own template may complain.
        engine::LogCapture log;
        tap(view->node()->find("hud/btnPause"));
        EXPECT_EQ(view->status(), AnchorStatus::Vertical) << "the button took its own tap";
        ASSERT_TRUE(settle([&] { return proxy->uiState() == UiState::Pause; }));
        EXPECT_FALSE(view->node()->activeSelf());
        ASSERT_TRUE(ui->isOpen<UiGameStartProxy>());
        EXPECT_EQ(shown("Click_UiGamePause"), 1);
        EXPECT_TRUE(played("click_yes"));
        settle([&] { return !log.lines().empty(); }, 200);
        for (const std::string& line : log.lines()) EXPECT_NE(line.find("ui/UiGameStart"), std::string::npos) << line;
    }

    // While paused, a box goes and a swing is spent elsewhere.
    ASSERT_TRUE(boxAt({0, 2, 0})->breakBox());
    level->currHammerCount = 2;

    struct Case {
        const char* name;
        int32_t swings;
        AnchorStatus status;
    };
    for (const Case& c : {Case{"ready", 2, AnchorStatus::Horizontal}, Case{"no swings left", 0, AnchorStatus::Default}}) {
        SCOPED_TRACE(c.name);
        level->currHammerCount = c.swings;
        ui->resume<UiGameRunProxy>();
        EXPECT_EQ(view->status(), c.status);
        EXPECT_EQ(view->anchorRoot->node()->activeSelf(), c.status != AnchorStatus::Default);
        EXPECT_EQ(swingsText(), std::to_string(c.swings));
        // 26 of 27 boxes of 100 hit points in all.
        EXPECT_EQ(hpText(), "96");
        const glm::vec2 area = view->anchorRoot->size();
        // A new aim begins from the middle.
        EXPECT_EQ(view->anchorHorizontal->anchoredPosition().y, area.y * 0.5f);
        frames(1);
        const float x = view->anchorVertical->anchoredPosition().x;
        if (c.status == AnchorStatus::Horizontal) {
            EXPECT_GT(x, area.x * 0.5f);
            EXPECT_LT(x, area.x * 0.6f);
        } else {
            EXPECT_EQ(x, area.x * 0.5f);
        }
        ASSERT_TRUE(settle([&] { return proxy->uiState() == UiState::Resume; }));

        // Pausing again brings the start screen back rather than opening a second one.
        tap(view->node()->find("hud/btnPause"));
        ASSERT_TRUE(settle([&] { return proxy->uiState() == UiState::Pause; }));
        EXPECT_EQ(ui->openProxies<UiGameStartProxy>().size(), 1u);
    }
    EXPECT_EQ(shown("Click_UiGamePause"), 3);
}

TEST_F(UiGameRunTest, TheRestartButtonRebuildsTheLevelAndTakesItsOwnTap) {
    startBlock(3, 3, 3);
    ASSERT_NE(openRun(), nullptr);
    ASSERT_TRUE(boxAt({0, 2, 0})->breakBox());
    ASSERT_EQ(level->currBoxCount(), 26);
    EventRecorder events;
    host->shown.clear();
    tap(view->node()->find("hud/btnRestart"));
    EXPECT_EQ(events.count(GameEvent::LEVEL_RESTART), 1);
    EXPECT_EQ(shown("Click_UiGameRestart"), 1);
    EXPECT_EQ(host->shown.size(), 1u);
    EXPECT_EQ(view->status(), AnchorStatus::Horizontal) << "the aiming area did not get the tap";
    EXPECT_TRUE(host->vibrations.empty());
    EXPECT_TRUE(played("click_yes"));
    ASSERT_TRUE(settle([&] { return level->isModelShown() && level->currBoxCount() == 27; }));
}

TEST_F(UiGameRunTest, TheSpaceBarTapsOnlyWhileTheScreenIsShown) {
    startBlock(3, 3, 3);
    // During the open clip the sweep already runs, but the screen takes no input yet.
    proxy = ui->open<UiGameRunProxy>();
    ASSERT_TRUE(settle([&] { return proxy->uiState() == UiState::ResumeStart; }));
    view = viewOf<UiGameRun>(proxy);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->status(), AnchorStatus::Horizontal);
    engine::Input::current()->injectKey(SDLK_SPACE, true);
    frames(1);
    engine::Input::current()->injectKey(SDLK_SPACE, false);
    ASSERT_EQ(proxy->uiState(), UiState::ResumeStart) << "the clip is longer than a frame";
    EXPECT_EQ(view->status(), AnchorStatus::Horizontal);

    ASSERT_TRUE(settle([&] { return proxy->uiState() == UiState::Resume; }));
    pressSpace();
    EXPECT_EQ(view->status(), AnchorStatus::Vertical);
    EXPECT_EQ(host->vibrations.size(), 1u);

    // Hidden behind a pause, the key does nothing either.
    ui->pause<UiGameRunProxy>();
    ASSERT_TRUE(settle([&] { return proxy->uiState() == UiState::Pause; }));
    pressSpace();
    EXPECT_EQ(view->status(), AnchorStatus::Vertical);
    EXPECT_EQ(level->currHammerCount, 3);

    ui->resume<UiGameRunProxy>();
    ASSERT_TRUE(settle([&] { return proxy->uiState() == UiState::Resume; }));

    // A popup over the display (the offline reward, the settings) takes the key as it takes a
    // finger: the display stays shown and running underneath, but the key does not reach it.
    BaseUiProxy* popup = ui->open<UiSettingProxy>(UiLayer::Normal);
    engine::Handle<BaseUiProxy> popupHandle(popup);
    ASSERT_TRUE(settle([&] { return popupHandle && popupHandle->uiState() == UiState::Resume; }));
    ASSERT_EQ(proxy->uiState(), UiState::Resume);
    ASSERT_EQ(view->status(), AnchorStatus::Horizontal) << "resuming starts a new aim";
    pressSpace();
    EXPECT_EQ(view->status(), AnchorStatus::Horizontal);
    popup->close();
    ASSERT_TRUE(settle([&] { return !popupHandle; }));

    pressSpace();
    pressSpace();
    EXPECT_EQ(level->currHammerCount, 2) << "the second press launched";
    EXPECT_EQ(view->status(), AnchorStatus::Default);
}

} // namespace
