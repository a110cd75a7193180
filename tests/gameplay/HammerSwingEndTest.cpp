// How a swing ends when the head keeps nearly all of its speed: a wide, strong hammer through a
// thin wall on a deep model. The recoil per box is made for a solid building that deep, so the
// head comes out of the wall almost as fast as it went in, enough to go right round its pivot.
#include <cmath>
#include <memory>

#include "LevelFixture.h"

using namespace testing_support;

class HammerSwingEndTest : public LevelFixture {
protected:
    void SetUp() override {
        // A 6 × 6 wall one box thick, in the middle of a model 100 deep.
        std::vector<glm::vec3> wall;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x) wall.emplace_back(x, y, 50);
        writeModelRecord("m", wall, {6, 6, 100});
        LevelSpec spec;
        spec.hp = 36;
        spec.hammerSize = 1;
        spec.minCount = 1;
        // The biggest size grade of the shipped table, and power to spare.
        start(content({spec}, 100000, 2.68f));
        restart();
        aim = boxAt({3, 3, 50})->node()->position() + glm::vec3(0, 0, -0.5f);
        recorder = std::make_unique<EventRecorder>();
    }

    // Strikes the middle of the wall and runs until the swing ends, or 30 s of game time.
    void strike() {
        ASSERT_TRUE(level->isReadyToBreak());
        level->breakBuilding(screenOf(aim));
        ASSERT_TRUE(runUntil([&] { return recorder->count(GameEvent::HAMMER_STSRT) > 0; }, 120));
        runUntil([&] { return recorder->count(GameEvent::HAMMER_END) > 0; }, 60 * 30);
    }

    // Game seconds from the first of one event to the first of another.
    float between(const char* from, const char* to) const {
        const EventRecorder::Entry* a = recorder->first(from);
        const EventRecorder::Entry* b = recorder->first(to);
        return a && b ? b->time - a->time : NAN;
    }

    // The middle of the wall's near face.
    glm::vec3 aim{0.0f};
    std::unique_ptr<EventRecorder> recorder;
};

TEST_F(HammerSwingEndTest, AHeadThatKeepsItsSpeedStillEndsItsSwingWithinSeconds) {
    const float ownLinear = hammer->rigidbody()->linearDamping();
    const float ownAngular = hammer->rigidbody()->angularDamping();
    strike();
    ASSERT_EQ(recorder->count(GameEvent::HAMMER_END), 1) << "the swing never ended";
    // Through the wall with power to spare, then a back swing that dies out.
    EXPECT_GT(level->currBoxCount(), 0);
    EXPECT_LT(level->currBoxCount(), 36);
    EXPECT_GE(recorder->count(GameEvent::HAMMER_BALANCE), 1);
    EXPECT_LT(between(GameEvent::HAMMER_STSRT, GameEvent::HAMMER_END), 6.0f);
    EXPECT_EQ(hammer->getStatus(), HammerStatus::Hang);
    EXPECT_TRUE(hammer->rigidbody()->isKinematic());
    EXPECT_EQ(recorder->count(GameEvent::LEVEL_CONTINUE), 1);
    // The back swing's damping was the swing's alone.
    EXPECT_FLOAT_EQ(hammer->rigidbody()->linearDamping(), ownLinear);
    EXPECT_FLOAT_EQ(hammer->rigidbody()->angularDamping(), ownAngular);
}

TEST_F(HammerSwingEndTest, AnUndampedHeadGoingRoundItsPivotStopsAtTheTop) {
    hammer->backDamping = 0;
    // Out of the way: the turn has to end it.
    hammer->backSeconds = 60;
    strike();
    ASSERT_EQ(recorder->count(GameEvent::HAMMER_END), 1) << "the swing never ended";
    // At the top of its first turn round.
    EXPECT_LT(between(GameEvent::HAMMER_STSRT, GameEvent::HAMMER_END), 8.0f);
    // Frozen above the pivot (the pivot is only ever lifted after that).
    EXPECT_GT(hammer->node()->position().y, level->hammerHangPos.y);
}

TEST_F(HammerSwingEndTest, ABackSwingThatNeverSlowsEnoughEndsAfterBackSeconds) {
    // No speed is below 0: only the bound on the back swing can end it.
    hammer->resetForce = 0;
    strike();
    ASSERT_EQ(recorder->count(GameEvent::HAMMER_END), 1) << "the swing never ended";
    // The back swing began when the wall's boxes had left the head with power to spare.
    EXPECT_NEAR(between(GameEvent::HAMMER_BALANCE, GameEvent::HAMMER_END), hammer->backSeconds, 2.5f / 60.0f);
    EXPECT_EQ(recorder->count(GameEvent::LEVEL_CONTINUE), 1);
}
