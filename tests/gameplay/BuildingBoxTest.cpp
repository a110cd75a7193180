// Boxes: breaking against a power pool, detaching from neighbours, connected groups, recycle
// volumes.
#include "LevelFixture.h"
#include "gameplay/BuildingRecycle.h"

using namespace testing_support;

namespace {

// Counts the boxes dispatched on a typed box channel, and whether each was shown then.
class BoxEvents {
public:
    explicit BoxEvents(const char* name)
        : _name(name), _handler(this, 0, [this](BuildingBox& b) {
              boxes.push_back(&b);
              shownAtDispatch.push_back(b.node()->activeInHierarchy());
          }) {
        MrEvent::GetInstance()->on<BuildingBox>(_name, _handler);
    }
    ~BoxEvents() {
        if (MrEvent* bus = MrEvent::PeekInstance()) bus->off<BuildingBox>(_name, _handler);
    }
    std::vector<BuildingBox*> boxes;
    std::vector<bool> shownAtDispatch;

private:
    const char* _name;
    EventHandler<BuildingBox&> _handler;
};

} // namespace

class BuildingBoxTest : public LevelFixture {
protected:
    // A 3 × 3 × 3 block whose boxes carry strength 2.
    void startBlock() {
        writeModelRecord("m", solidBlock(3, 3, 3), {3, 3, 3});
        LevelSpec spec;
        spec.hp = 54;
        start(content({spec}));
        restart();
    }
};

TEST_F(BuildingBoxTest, APowerPoolPaysForTheBoxesItBreaks) {
    struct Case {
        double pool;
        bool breaks;
        double poolAfter;
        double strengthAfter;
    };
    const Case cases[] = {
        {5, true, 3, 0},  // the pool pays the box's strength
        {1, true, 0, 2},  // a weak pool is used up, the box still breaks
        {2, true, 0, 2},  // exactly the strength
        {0, false, 0, 2}, // nothing to break with
        {-1, false, -1, 2},
    };
    startBlock();
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("pool " + std::to_string(c.pool));
        BuildingBox* box = boxAt({static_cast<float>(index++ % 3), 2, 1});
        ASSERT_NE(box, nullptr);
        BoxEvents broken(GameEvent::BOX_BROKEN);
        double pool = c.pool;
        EXPECT_EQ(box->breakBox(pool), c.breaks);
        EXPECT_DOUBLE_EQ(pool, c.poolAfter);
        EXPECT_DOUBLE_EQ(box->definePower, c.strengthAfter);
        EXPECT_EQ(broken.boxes.size(), c.breaks ? 1u : 0u);
        EXPECT_EQ(box->isLoose(), c.breaks);
        if (c.breaks) {
            EXPECT_FALSE(box->rigidbody()->isKinematic());
            EXPECT_FALSE(box->collider()->isTrigger());
            EXPECT_EQ(box->collider()->layer(), engine::PhysicsLayer::LooseBox);
        }
        if (!c.breaks) continue;
        // Broken once, never again: no event and no cost.
        BoxEvents again(GameEvent::BOX_BROKEN);
        double more = 10;
        EXPECT_FALSE(box->breakBox(more));
        EXPECT_DOUBLE_EQ(more, 10);
        EXPECT_TRUE(again.boxes.empty());
        restart();
    }
}

TEST_F(BuildingBoxTest, BreakingWithItsOwnStrengthUsesItUp) {
    startBlock();
    BuildingBox* box = boxAt({1, 2, 1});
    BoxEvents broken(GameEvent::BOX_BROKEN);
    double seenStrength = -1;
    EventHandler<BuildingBox&> peek(this, 1, [&](BuildingBox& b) { seenStrength = b.definePower; });
    MrEvent::GetInstance()->on<BuildingBox>(GameEvent::BOX_BROKEN, peek);
    EXPECT_TRUE(box->breakBox());
    MrEvent::GetInstance()->off<BuildingBox>(GameEvent::BOX_BROKEN, peek);
    // The listener still saw the full strength; the box has none left.
    EXPECT_DOUBLE_EQ(seenStrength, 2.0);
    EXPECT_DOUBLE_EQ(box->definePower, 0.0);
}

// A standing building costs the frame nothing per box: no box is looked at by the physics sync
// and no box's disabled renderer waits in the start queue. A box that breaks leaves the standing
// ones, falls under physics and is drawn by its renderer.
TEST_F(BuildingBoxTest, StandingBoxesCostNoPerFrameWorkAndABrokenOneFallsAndStartsItsRenderer) {
    startBlock();
    frames(120);
    engine::PhysicsWorld* physics = engine::PhysicsWorld::current();
    ASSERT_NE(physics, nullptr);
    EXPECT_EQ(physics->standingCount(), 27u);
    size_t synced = 0;
    for (int i = 0; i < 30; ++i) {
        frames(1);
        synced = std::max(synced, physics->lastSyncedCount());
        EXPECT_EQ(world().startQueueSize(), 0u);
    }
    EXPECT_LE(synced, physics->objectCount() - physics->standingCount());
    BuildingBox* box = boxAt({1, 2, 1});
    const float y = box->node()->position().y;
    ASSERT_TRUE(box->breakBox());
    frames(120);
    ASSERT_TRUE(box->isReleased());
    EXPECT_EQ(physics->standingCount(), 26u);
    EXPECT_LT(box->node()->position().y, y - 0.5f);
    EXPECT_TRUE(box->renderer()->isActiveAndEnabled());
}

TEST_F(BuildingBoxTest, ABrokenBoxNoLongerJoinsItsNeighbours) {
    writeModelRecord("m", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {3, 1, 1});
    start(content({LevelSpec{}}));
    restart();
    BuildingBox* left = boxAt({0, 0, 0});
    BuildingBox* middle = boxAt({1, 0, 0});
    BuildingBox* right = boxAt({2, 0, 0});
    BoxMap group;
    left->pickLinkedBoxes(group);
    EXPECT_EQ(group.size(), 3u);
    ASSERT_TRUE(middle->breakBox());
    EXPECT_TRUE(left->linkedBoxes.empty());
    EXPECT_TRUE(right->linkedBoxes.empty());
    // Its own list stays as it was.
    EXPECT_EQ(middle->linkedBoxes.size(), 2u);
    group.clear();
    left->pickLinkedBoxes(group);
    EXPECT_EQ(group.values(), std::vector<BuildingBox*>{left});
}

TEST_F(BuildingBoxTest, AGroupIsCollectedDepthFirstInLinkOrder) {
    // A 2 × 2 square on the ground: from the corner the walk goes right, then forward from
    // there, before it comes back to the corner's forward neighbour.
    writeModelRecord("m", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}}, {2, 1, 2});
    start(content({LevelSpec{}}));
    restart();
    BoxMap group;
    boxAt({0, 0, 0})->pickLinkedBoxes(group);
    std::vector<glm::vec3> order;
    group.forEach([&](const glm::vec3& p, BuildingBox*) { order.push_back(p); });
    EXPECT_EQ(order, (std::vector<glm::vec3>{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}));
    // A group already collected is not walked again.
    boxAt({1, 0, 1})->pickLinkedBoxes(group);
    EXPECT_EQ(group.size(), 4u);
}

// A loose box, a recycle volume and nothing else.
class RecycleVolumeTest : public TestEngine {
protected:
    RecycleVolumeTest() {
        engine::EngineSetup physicsOnly = engine::EngineSetup::none();
        physicsOnly.physics = true;
        addSystems(physicsOnly);
        Node* volumeNode = world().createNode("volume");
        volumeNode->setPosition(glm::vec3(0, -5, 0));
        auto* c = volumeNode->addComponent<engine::BoxCollider>();
        c->setTrigger(true);
        c->setLayer(engine::PhysicsLayer::Recycle);
        c->setSize(glm::vec3(20, 2, 20));
        volume = volumeNode->addComponent<BuildingRecycle>();

        Node* boxNode = world().createNode("box");
        boxNode->setPosition(glm::vec3(0, 2, 0));
        auto* rb = boxNode->addComponent<engine::Rigidbody>();
        rb->setKinematic(true);
        auto* bc = boxNode->addComponent<engine::BoxCollider>();
        bc->setTrigger(true);
        bc->setLayer(engine::PhysicsLayer::StandingBox);
        boxNode->addComponent<engine::MeshRenderer>(engine::Mesh::builtin("box"), nullptr);
        box = boxNode->addComponent<BuildingBrick>();
    }

    // Drops the box from above the volume and runs until it has passed through.
    void dropThrough() {
        box->node()->setPosition(glm::vec3(0, 2, 0));
        box->node()->setRotation(glm::angleAxis(0.4f, glm::vec3(0, 0, 1)));
        box->rigidbody()->setVelocity(glm::vec3(0, -10, 0));
        frames(90);
    }

    using Node = engine::Node;
    BuildingRecycle* volume = nullptr;
    BuildingBox* box = nullptr;
};

TEST_F(RecycleVolumeTest, AFullVolumeTakesALooseBoxOutOfPlay) {
    volume->recycle = 100;
    BoxEvents recycled(GameEvent::BOX_RECYCLE);
    BoxEvents ground(GameEvent::BOX_GROUND);
    ASSERT_TRUE(box->breakBox());
    box->rigidbody()->setUseGravity(false);
    dropThrough();
    ASSERT_EQ(recycled.boxes.size(), 1u);
    EXPECT_TRUE(recycled.shownAtDispatch[0]) << "BOX_RECYCLE comes before the box is hidden";
    EXPECT_TRUE(ground.boxes.empty());
    EXPECT_FALSE(box->node()->activeSelf());
    EXPECT_TRUE(box->isStanding());
    EXPECT_TRUE(box->rigidbody()->isKinematic());
    EXPECT_TRUE(box->collider()->isTrigger());
    EXPECT_EQ(box->node()->localRotation(), glm::quat(1, 0, 0, 0));
    EXPECT_EQ(box->recycleCounter, 0);
}

TEST_F(RecycleVolumeTest, AnEmptyVolumeCountsEveryEntryAsAGroundContact) {
    volume->recycle = 0;
    BoxEvents recycled(GameEvent::BOX_RECYCLE);
    BoxEvents ground(GameEvent::BOX_GROUND);
    ASSERT_TRUE(box->breakBox());
    box->rigidbody()->setUseGravity(false);
    dropThrough();
    dropThrough();
    EXPECT_TRUE(recycled.boxes.empty());
    EXPECT_EQ(ground.boxes.size(), 2u);
    EXPECT_EQ(box->recycleCounter, 2);
    EXPECT_TRUE(box->node()->activeSelf());
    EXPECT_TRUE(box->isLoose());
}

TEST_F(RecycleVolumeTest, StandingBoxesPassUnnoticed) {
    BoxEvents recycled(GameEvent::BOX_RECYCLE);
    BoxEvents ground(GameEvent::BOX_GROUND);
    box->node()->setPosition(glm::vec3(0, -5, 0));
    frames(5);
    EXPECT_TRUE(recycled.boxes.empty());
    EXPECT_TRUE(ground.boxes.empty());
}
