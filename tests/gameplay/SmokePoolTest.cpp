// The free smoke effects on the level scene's own smoke container: made once, never handed out
// twice while taken, handed out again in the order they came back.
#include <set>

#include "LevelFixture.h"
#include "gameplay/SmokePool.h"

using namespace testing_support;

class SmokePoolTest : public LevelFixture {
protected:
    void SetUp() override {
        writeModelRecord("m", solidBlock(2, 2, 2), {2, 2, 2});
        start(content({LevelSpec{}}));
        smokes = level->connSmoke.get();
        ASSERT_NE(smokes, nullptr);
    }

    engine::Node* smokes = nullptr;
    SmokePool pool;
};

TEST_F(SmokePoolTest, ATakenEffectIsNotHandedOutAgainUntilItComesBack) {
    std::vector<engine::Handle<engine::ParticleSystem>> taken;
    std::set<engine::ParticleSystem*> distinct;
    for (int i = 0; i < SmokePool::POOL_SIZE; ++i) {
        engine::Handle<engine::ParticleSystem> smoke = pool.take(smokes);
        ASSERT_NE(smoke.get(), nullptr) << "effect " << i;
        EXPECT_EQ(smoke->node()->parent(), smokes);
        distinct.insert(smoke.get());
        taken.push_back(smoke);
    }
    EXPECT_EQ(distinct.size(), size_t(SmokePool::POOL_SIZE)) << "an effect handed out twice";
    EXPECT_EQ(smokes->childCount(), size_t(SmokePool::POOL_SIZE));
    // All out: nothing to take, and none is made.
    EXPECT_EQ(pool.take(smokes).get(), nullptr);
    EXPECT_EQ(smokes->childCount(), size_t(SmokePool::POOL_SIZE));
    // Back in the order they were given back.
    pool.giveBack(taken[7]);
    pool.giveBack(taken[2]);
    EXPECT_EQ(pool.take(smokes).get(), taken[7].get());
    EXPECT_EQ(pool.take(smokes).get(), taken[2].get());
    EXPECT_EQ(pool.take(smokes).get(), nullptr);
}

TEST_F(SmokePoolTest, ContainersWithoutAnEffectGiveNone) {
    engine::Node* empty = world().createNode("NoSmoke");
    world().createNode("notAnEffect", empty);
    for (engine::Node* container : {empty, static_cast<engine::Node*>(nullptr)}) {
        SmokePool none;
        EXPECT_EQ(none.take(container).get(), nullptr);
        EXPECT_EQ(none.take(container).get(), nullptr);
    }
    EXPECT_EQ(empty->childCount(), 1u);
}
