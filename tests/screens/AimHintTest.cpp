// The aiming display's first-time hint on the real level scene: shown beside the sweeping line
// on the first level of a fresh save, kept on the screen at its edges, gone for good after the
// first launch (a hit or a miss), and never shown on later levels or to a player who launched.

#include "PlayFixture.h"
#include "data/MrData.h"
#include "engine/ui/ComponentRegistry.h"
#include "engine/ui/Text.h"
#include "engine/ui/TypeBuilder.h"
#include "gameplay/SceneLevel.h"
#include "screens/AimHint.h"
#include "screens/ScreenTypes.h"
#include "screens/UiGameRun.h"
#include "ui/proxies/UiGameRunProxy.h"

namespace {

using namespace testing_support;

class AimHintTest : public PlayFixture {
protected:
    AimHintTest() {
        engine::ComponentRegistry::global().add<UiGameRun>("UiGameRun");
        engine::ComponentRegistry::global().add<AimHint>("AimHint");
    }

    // Two levels on a solid block no swing clears.
    void startLevels() {
        writeModelRecord("m", solidBlock(3, 3, 3), glm::vec3(3));
        LevelSpec spec;
        spec.hammerCount = 5;
        spec.hp = 1e6;
        start(content({spec, spec}));
    }

    void openRun() {
        restart();
        proxy = openShown<UiGameRunProxy>();
        view = viewOf<UiGameRun>(proxy);
        ASSERT_NE(view, nullptr);
        hint = view->node()->find("aimHint")->getComponent<AimHint>();
        ASSERT_NE(hint, nullptr);
    }

    engine::Node* panel() const { return hint->objPanel->node(); }
    bool panelShown() const { return panel()->activeInHierarchy(); }
    glm::vec2 crosshair() const { return glm::vec2(view->anchorTarget->position()); }
    void tapPlayArea() { tap(glm::vec2(540.0f, 1000.0f)); }

    // The screen rectangle of the panel: lower left, upper right.
    void panelRect(glm::vec2& lo, glm::vec2& hi) const {
        glm::vec3 c[4];
        hint->objPanel->worldCorners(c);
        lo = glm::vec2(c[0]);
        hi = glm::vec2(c[2]);
    }

    UiGameRunProxy* proxy = nullptr;
    UiGameRun* view = nullptr;
    AimHint* hint = nullptr;
};

TEST_F(AimHintTest, AFreshSaveSeesTheHintBelowTheSweepingLineAndWholeOnTheScreen) {
    startLevels();
    openRun();
    ASSERT_EQ(view->status(), AnchorStatus::Horizontal);
    frames(1);
    ASSERT_TRUE(panelShown());
    EXPECT_EQ(panel()->find("txtHint")->getComponent<engine::Text>()->text(), "Tap to stop the line");
    // Through both sweeps, the first to the screen's edges: below the crossing, on the line
    // that moves, and never cut off.
    glm::vec2 seenLo(1e9f), seenHi(-1e9f);
    for (int step = 0; step < 2; ++step) {
        for (int i = 0; i < 150; ++i) {
            frames(1);
            ASSERT_TRUE(panelShown());
            glm::vec2 lo, hi;
            panelRect(lo, hi);
            const glm::vec2 at = crosshair();
            EXPECT_GE(lo.x, 0.0f);
            EXPECT_LE(hi.x, 1080.0f);
            EXPECT_GE(lo.y, 0.0f);
            // Below the crosshair and close to it; above it where the screen ends below.
            if (at.y > 240.0f) {
                EXPECT_LT(hi.y, at.y);
                EXPECT_GT(hi.y, at.y - 200.0f);
            } else if (at.y < 220.0f) {
                EXPECT_GT(lo.y, at.y);
                EXPECT_LT(lo.y, at.y + 200.0f);
            }
            // The line that sweeps runs through the panel, unless the panel was held on the screen.
            if (at.x > 400.0f && at.x < 680.0f) {
                EXPECT_NEAR((lo.x + hi.x) * 0.5f, at.x, 1.0f);
            }
            seenLo = glm::min(seenLo, lo);
            seenHi = glm::max(seenHi, hi);
        }
        if (step == 0) tapPlayArea();
        ASSERT_EQ(view->status(), AnchorStatus::Vertical);
    }
    EXPECT_LT(seenLo.x, 1.0f) << "the sweep reached the left edge and the panel stopped there";
    EXPECT_GT(seenHi.x, 1079.0f) << "and the right edge";
}

TEST_F(AimHintTest, TheFirstLaunchEndsTheHintForGoodHitOrMiss) {
    struct Case {
        const char* name;
        bool onBuilding;
    };
    startLevels();
    for (const Case& c : {Case{"a hit", true}, Case{"a miss", false}}) {
        SCOPED_TRACE(c.name);
        store().remove("MrData.isGuideAnchorDone");
        openRun();
        frames(1);
        ASSERT_TRUE(panelShown());
        // The building stands in the middle; the far left misses it.
        const float x = c.onBuilding ? 540.0f : 0.0f;
        ASSERT_TRUE(runUntil([&] { return std::abs(crosshair().x - x) < (c.onBuilding ? 60.0f : 30.0f); }, 600));
        tapPlayArea();
        ASSERT_TRUE(runUntil([&] { return std::abs(crosshair().y - 960.0f) < 60.0f; }, 600));
        EventRecorder events;
        tapPlayArea();
        ASSERT_EQ(events.count(c.onBuilding ? GameEvent::HAMMER_STSRT : GameEvent::HAMMER_MISS), 1);
        EXPECT_FALSE(panelShown());
        EXPECT_EQ(store().getInt("MrData.isGuideAnchorDone", 0), 1);
        // The next aim on the same level comes without the hint.
        ASSERT_TRUE(runUntil([&] { return view->status() == AnchorStatus::Horizontal; }, 60 * 30));
        frames(2);
        EXPECT_FALSE(panelShown());
        proxy->close();
        frames(30);
        // So does the level played again.
        openRun();
        frames(2);
        EXPECT_FALSE(panelShown());
        proxy->close();
        frames(30);
    }
}

TEST_F(AimHintTest, NoHintOnALaterLevelOrForASaveThatLaunched) {
    startLevels();
    struct Case {
        const char* name;
        int32_t level;
        bool launched;
        bool shown;
    };
    const Case cases[] = {
        {"the first level of a fresh save", 0, false, true},
        {"the second level", 1, false, false},
        {"the first level of a save that launched", 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MrData::GetInstance()->setCurrLevelIndex(c.level);
        if (c.launched)
            MrData::GetInstance()->setGuideAnchorDone();
        else
            store().remove("MrData.isGuideAnchorDone");
        openRun();
        frames(2);
        ASSERT_EQ(view->status(), AnchorStatus::Horizontal);
        EXPECT_EQ(panelShown(), c.shown);
        proxy->close();
        frames(30);
    }
}

TEST_F(AimHintTest, TheAimingDisplayStayingOpenIntoTheNextLevelDropsTheHintThere) {
    startLevels();
    openRun();
    frames(1);
    ASSERT_TRUE(panelShown());
    // A won first level moves on with the aiming display open, never having launched here (as
    // when the level was cleared some other way): the second level shows no hint.
    MrData::GetInstance()->setCurrLevelIndex(1);
    restart();
    view->hammerStart();
    frames(2);
    ASSERT_EQ(view->status(), AnchorStatus::Horizontal);
    EXPECT_FALSE(panelShown());
}

} // namespace
