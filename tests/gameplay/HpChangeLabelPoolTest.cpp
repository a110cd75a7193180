// The floating loss labels on the level scene's own label container: the pool made once, its
// labels reused in turn, a label's rise, and the containers that give no label.
#include "LevelFixture.h"
#include "gameplay/HpChangeLabelPool.h"

using namespace testing_support;

class HpChangeLabelPoolTest : public LevelFixture {
protected:
    void SetUp() override {
        writeModelRecord("m", solidBlock(2, 2, 2), {2, 2, 2});
        start(content({LevelSpec{}}));
        labels = level->connHpChange.get();
        ASSERT_NE(labels, nullptr);
    }

    std::vector<engine::TextLabel3D*> shown() const {
        std::vector<engine::TextLabel3D*> out;
        for (engine::Node* child : labels->children())
            if (auto* label = child->getComponent<engine::TextLabel3D>(); label && child->activeSelf()) out.push_back(label);
        return out;
    }

    engine::Node* labels = nullptr;
    HpChangeLabelPool pool;
};

TEST_F(HpChangeLabelPoolTest, TheTenLabelsServeInTurnAndTheEleventhShowIsTheFirstLabelRisingAfresh) {
    const glm::vec3 first(1, 2, 3);
    pool.show(labels, 3703.5, first);
    ASSERT_EQ(pool.cachedHpChangeList.size(), size_t(HpChangeLabelPool::POOL_SIZE));
    EXPECT_EQ(labels->childCount(), size_t(HpChangeLabelPool::POOL_SIZE));
    ASSERT_EQ(shown().size(), 1u);
    engine::TextLabel3D* oldest = shown()[0];
    EXPECT_EQ(oldest, pool.cachedHpChangeList[0].get());
    EXPECT_EQ(oldest->text(), "-3.704K");
    EXPECT_EQ(oldest->node()->position(), first);
    frames(45);
    for (int i = 1; i < HpChangeLabelPool::POOL_SIZE; ++i) pool.show(labels, i, glm::vec3(static_cast<float>(i), 0, 0));
    // Ten labels, each shown once.
    EXPECT_EQ(shown().size(), size_t(HpChangeLabelPool::POOL_SIZE));
    // The eleventh takes the oldest again, from its new start; the rise it was in is dropped,
    // so it neither hides when that rise would have ended nor drifts to where it led.
    const glm::vec3 again(-4, 20, 0);
    pool.show(labels, 12, again);
    EXPECT_EQ(oldest->text(), "-12");
    EXPECT_EQ(oldest->node()->position(), again);
    frames(60);
    EXPECT_TRUE(oldest->node()->activeSelf());
    EXPECT_GT(oldest->node()->position().y, again.y);
    EXPECT_FLOAT_EQ(oldest->node()->position().x, again.x);
    // Its own rise ends RISE above its start, and it hides.
    frames(35);
    EXPECT_FALSE(oldest->node()->activeSelf());
    EXPECT_NEAR(oldest->node()->position().y, again.y + HpChangeLabelPool::RISE, 0.01f);
    // The pool is made once: no label is added later.
    pool.show(labels, 1, first);
    EXPECT_EQ(labels->childCount(), size_t(HpChangeLabelPool::POOL_SIZE));
    HpChangeLabelPool::hideAll(labels);
    EXPECT_TRUE(shown().empty());
}

TEST_F(HpChangeLabelPoolTest, ContainersWithoutALabelShowNothing) {
    engine::Node* empty = world().createNode("NoLabels");
    world().createNode("notALabel", empty);
    for (engine::Node* container : {empty, static_cast<engine::Node*>(nullptr)}) {
        HpChangeLabelPool none;
        none.show(container, 5, glm::vec3(1));
        EXPECT_TRUE(none.cachedHpChangeList.empty());
        HpChangeLabelPool::hideAll(container);
    }
    EXPECT_EQ(empty->childCount(), 1u);
    EXPECT_TRUE(shown().empty());
}
