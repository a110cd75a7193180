// Whole swings with real physics, and the debris budget under a collapse.
#include <algorithm>

#include "LevelFixture.h"
#include "gameplay/LevelProbe.h"
#include "gameplay/LevelTapStrike.h"
#include "gameplay/LooseBoxBudget.h"

using namespace testing_support;

class LevelSwingTest : public LevelFixture {
protected:
    // Loads the game data for one block level; the probe loads the scene itself.
    void prepare(int n, LevelSpec spec) {
        writeModelRecord("m", solidBlock(n, n, n), glm::vec3(static_cast<float>(n)));
        spec.hp = n * n * n;
        writeLevelMap(content({spec}));
        MrData* data = load();
        ASSERT_TRUE(data->isDataLoaded);
    }
};

TEST_F(LevelSwingTest, ASwingThroughABuildingBreaksBoxesAndGoesOn) {
    LevelSpec spec;
    spec.minCount = 5;
    spec.hammerCount = 3;
    prepare(6, spec);
    engine::LogCapture log;
    const LevelProbe::Report r = LevelProbe::strike(engine);
    ASSERT_EQ(r.error, "");
    EXPECT_LT(r.boxesAfter, r.boxesBefore);
    EXPECT_GT(r.boxesAfter, 0);
    EXPECT_EQ(r.swingsAfter, r.swingsBefore - 1);
    ASSERT_FALSE(r.events.empty());
    EXPECT_EQ(r.events.front(), GameEvent::HAMMER_STSRT);
    // Decided by the end of the swing (dispatched from inside HAMMER_END, so heard first here).
    EXPECT_EQ(std::count(r.events.begin(), r.events.end(), std::string(GameEvent::LEVEL_CONTINUE)), 1);
    EXPECT_EQ(std::count(r.events.begin(), r.events.end(), std::string(GameEvent::LEVEL_FINISH)), 0);
    // Everything the head carried left it before the swing ended.
    auto balance = std::find(r.events.begin(), r.events.end(), std::string(GameEvent::HAMMER_BALANCE));
    auto end = std::find(r.events.begin(), r.events.end(), std::string(GameEvent::HAMMER_END));
    ASSERT_NE(balance, r.events.end());
    ASSERT_NE(end, r.events.end());
    EXPECT_LT(balance, end);
    EXPECT_EQ(std::count(r.events.begin(), r.events.end(), std::string(GameEvent::HAMMER_END)), 1);
    SceneLevel* level = SceneLevel::PeekInstance();
    HammerHead* head = level->hammerHead.get();
    EXPECT_EQ(head->getStatus(), HammerStatus::Hang);
    EXPECT_TRUE(head->rigidbody()->isKinematic());
    EXPECT_TRUE(level->isReadyToBreak() || level->isLookAniming);
    // The whole swing ran on the shipped resources without a complaint.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

TEST_F(LevelSwingTest, TheLastSwingFinishesTheLevel) {
    LevelSpec spec;
    spec.minCount = 5;
    spec.hammerCount = 1;
    prepare(6, spec);
    const LevelProbe::Report r = LevelProbe::strike(engine);
    ASSERT_EQ(r.error, "");
    EXPECT_GT(r.boxesAfter, 0);
    EXPECT_EQ(r.swingsAfter, 0);
    EXPECT_EQ(std::count(r.events.begin(), r.events.end(), std::string(GameEvent::LEVEL_FINISH)), 1);
    EXPECT_EQ(std::count(r.events.begin(), r.events.end(), std::string(GameEvent::LEVEL_CONTINUE)), 0);
}

TEST_F(LevelSwingTest, ClearingTheBuildingFinishesTheLevelThreeSecondsAfterTheSwing) {
    LevelSpec spec;
    // Whatever the head leaves standing is too small a group to stay up.
    spec.minCount = 9;
    prepare(2, spec);
    const LevelProbe::Report r = LevelProbe::strike(engine);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.boxesAfter, 0);
    EXPECT_EQ(r.events.back(), GameEvent::LEVEL_FINISH);
    // HAMMER_END, then one second of camera and two of the win effect.
    auto end = std::find(r.events.begin(), r.events.end(), std::string(GameEvent::HAMMER_END));
    ASSERT_NE(end, r.events.end());
    const float endTime = r.eventTimes[static_cast<size_t>(end - r.events.begin())];
    EXPECT_NEAR(r.eventTimes.back() - endTime, 3.0f, 1.5f / 60.0f);
    EXPECT_EQ(std::count(r.events.begin(), r.events.end(), std::string(GameEvent::LEVEL_CONTINUE)), 0);
}

TEST_F(LevelSwingTest, AMissedStrikeIsDecidedByTheMissDelay) {
    LevelSpec spec;
    prepare(4, spec);
    const LevelProbe::Report r = LevelProbe::strike(engine, glm::vec2(5.0f, 5.0f));
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.events, (std::vector<std::string>{GameEvent::HAMMER_MISS, GameEvent::HAMMER_BALANCE_MISS}));
    EXPECT_EQ(r.boxesAfter, r.boxesBefore);
    EXPECT_EQ(r.swingsAfter, r.swingsBefore - 1);
    EXPECT_NEAR(static_cast<float>(r.frames), 60.0f, 2.0f);
}

TEST_F(LevelSwingTest, ALargeCollapseIsCountedAtOnceAndLetOutWithinTheBudget) {
    // A 12 × 2 × 12 slab on one pillar of four boxes.
    std::vector<glm::vec3> p;
    for (int y = 0; y < 4; ++y) p.emplace_back(6, y, 6);
    for (int y = 4; y < 6; ++y)
        for (int z = 0; z < 12; ++z)
            for (int x = 0; x < 12; ++x) p.emplace_back(x, y, z);
    writeModelRecord("m", p, {12, 6, 12});
    LevelSpec spec;
    spec.minCount = 1;
    start(content({spec}));
    restart();
    LooseBoxBudget* budget = level->looseBudget();
    ASSERT_NE(budget, nullptr);
    budget->maxActive = 60;
    budget->releasePerStep = 20;
    budget->maxLoose = 200;
    ASSERT_EQ(level->currBoxCount(), 292);

    ASSERT_TRUE(boxAt({6, 0, 6})->breakBox());
    MrEvent::GetInstance()->dispatch(GameEvent::HAMMER_BALANCE);
    EXPECT_EQ(level->currBoxCount(), 0);
    EXPECT_EQ(budget->pendingCount(), 291);
    int mostActive = 0, mostLoose = 0;
    const bool drained = runUntil(
        [&] {
            mostActive = std::max(mostActive, budget->activeCount());
            mostLoose = std::max(mostLoose, budget->activeCount() + budget->frozenCount());
            return budget->pendingCount() == 0 && budget->activeCount() == 0;
        },
        60 * 40);
    ASSERT_TRUE(drained) << budget->pendingCount() << " held back, " << budget->activeCount() << " moving";
    // The one box the hammer would have broken came on top of the held-back ones.
    EXPECT_LE(mostActive, 61);
    EXPECT_LE(mostLoose, 200 + 20);
    EXPECT_GT(mostActive, 20);
    int hidden = 0, frozen = 0;
    for (BuildingBox* b : allBoxes()) {
        if (!b->node()->activeSelf()) {
            ++hidden;
            continue;
        }
        if (!b->isLoose()) continue;
        ++frozen;
        EXPECT_TRUE(b->isFrozen());
        // Frozen debris is still debris: nothing breaks it again.
        EXPECT_FALSE(b->breakBox());
    }
    // The oldest frozen boxes beyond the cap were recycled. The brick template is one of the
    // level's boxes; the key and diamond templates stay hidden, and so does the brick the pools
    // keep to copy from.
    EXPECT_GE(hidden, 292 - 200 - 20);
    EXPECT_EQ(hidden + frozen, 292 + 3);
}

TEST_F(LevelSwingTest, ATapStrikesWhenTheLevelIsReadyAndOnlyThen) {
    writeModelRecord("m", solidBlock(4, 4, 4), {4, 4, 4});
    start(content({LevelSpec{}}));
    restart();
    world().createNode("tap", level->node())->addComponent<LevelTapStrike>();
    EventRecorder events;
    const glm::vec2 centre = screenOf(level->tranBuildingBody->position());
    engine::Input::current()->injectTap(centre.x, centre.y);
    frames(2);
    EXPECT_EQ(events.count(GameEvent::HAMMER_STSRT), 1);
    // Taps during the swing are not swings.
    for (int i = 0; i < 5; ++i) {
        engine::Input::current()->injectTap(centre.x, centre.y);
        frames(3);
    }
    EXPECT_EQ(events.count(GameEvent::HAMMER_STSRT), 1);
    EXPECT_EQ(level->currHammerCount, 2);
}
