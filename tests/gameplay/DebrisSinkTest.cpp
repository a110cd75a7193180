// Settled debris leaving play: a loose box that has come to rest lies still a moment, sinks into
// the ground and is recycled as a recycle volume would do it, while what stands stays as it was.
#include <map>
#include <set>
#include <tuple>

#include "LevelFixture.h"
#include "gameplay/LooseBoxBudget.h"

using namespace testing_support;

namespace {

// The boxes dispatched on a typed box channel, with their state at the moment of dispatch.
class BoxLog {
public:
    struct Entry {
        BuildingBox* box;
        bool shown;
        int32_t recycleCounter;
        float time;
        float y;
    };

    explicit BoxLog(const char* name)
        : _name(name), _handler(this, 0, [this](BuildingBox& b) {
              entries.push_back(
                  {&b, b.node()->activeInHierarchy(), b.recycleCounter, engine::Time::time(), b.node()->position().y});
          }) {
        MrEvent::GetInstance()->on<BuildingBox>(_name, _handler);
    }
    ~BoxLog() {
        if (MrEvent* bus = MrEvent::PeekInstance()) bus->off<BuildingBox>(_name, _handler);
    }
    BoxLog(const BoxLog&) = delete;

    int count(const BuildingBox* box) const {
        int n = 0;
        for (const Entry& e : entries) n += e.box == box;
        return n;
    }

    std::vector<Entry> entries;

private:
    const char* _name;
    EventHandler<BuildingBox&> _handler;
};

} // namespace

class DebrisSinkTest : public LevelFixture {
protected:
    // A column of two boxes in the middle of a wide model, so that what falls lands on the base.
    void startColumn() {
        writeModelRecord("m", {{3, 0, 3}, {3, 1, 3}}, {7, 2, 7});
        LevelSpec spec;
        spec.hp = 2;
        start(content({spec}));
        restart();
        budget = level->looseBudget();
        ASSERT_NE(budget, nullptr);
    }

    // Breaks the top box with no push: it drops through the standing box below (standing boxes
    // are triggers) onto the base.
    BuildingBox* dropTop() {
        BuildingBox* top = boxAt({3, 1, 3});
        top->breakForce = glm::vec3(0.0f);
        EXPECT_TRUE(top->breakBox());
        return top;
    }

    LooseBoxBudget* budget = nullptr;
};

TEST_F(DebrisSinkTest, ABoxThatCameToRestLiesStillThenSinksAndIsRecycled) {
    startColumn();
    BoxLog recycled(GameEvent::BOX_RECYCLE);
    BoxLog grounded(GameEvent::BOX_GROUND);
    BuildingBox* below = boxAt({3, 0, 3});
    const glm::vec3 belowAt = below->node()->position();
    BuildingBox* box = dropTop();

    ASSERT_TRUE(runUntil([&] { return box->isFrozen(); }, 60 * 5));
    const float restTime = engine::Time::time();
    const float restY = box->node()->position().y;
    // On the base: its top is y 0.
    EXPECT_NEAR(restY, 0.5f, 0.1f);
    // Landing raised its one ground contact, the one that raises dust.
    ASSERT_EQ(grounded.count(box), 1);
    EXPECT_EQ(grounded.entries[0].recycleCounter, 1);

    // It lies still a moment first.
    ASSERT_TRUE(runUntil([&] { return engine::Time::time() - restTime >= budget->sinkDelay - 1.5f / 60.0f; }));
    EXPECT_NEAR(box->node()->position().y, restY, 1e-4f);
    EXPECT_TRUE(box->node()->activeSelf());

    // Then it goes down, ever faster, until it is under the base's top and gone.
    float lastY = restY;
    bool sankSteadily = true;
    ASSERT_TRUE(runUntil(
        [&] {
            if (recycled.count(box) > 0) return true;
            const float y = box->node()->position().y;
            sankSteadily = sankSteadily && y <= lastY;
            lastY = y;
            return false;
        },
        60 * 3));
    EXPECT_TRUE(sankSteadily);
    EXPECT_LT(lastY, restY - budget->sinkDepth * 0.8f);
    ASSERT_EQ(recycled.entries.size(), 1u);
    const BoxLog::Entry& r = recycled.entries[0];
    // Heard while still shown, as a recycle volume does it, once it had sunk all the way.
    EXPECT_TRUE(r.shown);
    EXPECT_GE(r.time - restTime, budget->sinkDelay + budget->sinkSeconds - 1.5f / 60.0f);
    EXPECT_LE(r.time - restTime, budget->sinkDelay + budget->sinkSeconds + 1.5f / 60.0f);
    // Out of play: hidden, standing again, upright, counter cleared.
    EXPECT_FALSE(box->node()->activeSelf());
    EXPECT_TRUE(box->isStanding());
    EXPECT_FALSE(box->isFrozen());
    EXPECT_EQ(box->recycleCounter, 0);
    EXPECT_EQ(box->node()->localRotation(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(budget->recycledCount(), 1);
    EXPECT_EQ(budget->frozenCount(), 0);
    EXPECT_EQ(budget->activeCount(), 0);
    // Going down into the ground was no second contact with it.
    EXPECT_EQ(grounded.count(box), 1);
    // The box it fell through stands where it stood.
    EXPECT_TRUE(below->isStanding());
    EXPECT_TRUE(below->node()->activeSelf());
    EXPECT_EQ(below->node()->position(), belowAt);
    EXPECT_EQ(level->currBoxCount(), 1);
}

TEST_F(DebrisSinkTest, WithoutASinkTimeSettledDebrisStaysFrozen) {
    startColumn();
    budget->sinkSeconds = 0;
    BoxLog recycled(GameEvent::BOX_RECYCLE);
    BuildingBox* box = dropTop();
    ASSERT_TRUE(runUntil([&] { return box->isFrozen(); }, 60 * 5));
    const glm::vec3 at = box->node()->position();
    frames(60 * 5);
    EXPECT_TRUE(recycled.entries.empty());
    EXPECT_TRUE(box->isFrozen());
    EXPECT_TRUE(box->node()->activeSelf());
    EXPECT_EQ(box->node()->position(), at);
    EXPECT_EQ(budget->frozenCount(), 1);
}

TEST_F(DebrisSinkTest, AfterASwingTheDebrisLeavesAndWhatStandsStaysAsItWas) {
    writeModelRecord("m", solidBlock(6, 6, 6), {6, 6, 6});
    LevelSpec spec;
    spec.hp = 216;
    spec.minCount = 5;
    start(content({spec}));
    restart();
    budget = level->looseBudget();
    ASSERT_NE(budget, nullptr);
    EventRecorder events;
    BoxLog broken(GameEvent::BOX_BROKEN);
    BoxLog recycled(GameEvent::BOX_RECYCLE);
    BoxLog grounded(GameEvent::BOX_GROUND);

    level->breakBuilding(screenOf(level->tranBuildingBody->position() + glm::vec3(0.0f, -1.5f, -3.5f)));
    ASSERT_TRUE(runUntil([&] { return events.count(GameEvent::HAMMER_END) > 0; }, 60 * 20));
    ASSERT_GT(broken.entries.size(), 10u);
    using Key = std::tuple<float, float, float>;
    auto standing = [&] {
        std::map<Key, glm::vec3> out;
        level->cachedBoxMap.forEach([&](const glm::vec3& k, BuildingBox* b) {
            out[{k.x, k.y, k.z}] = b->node()->position();
        });
        return out;
    };
    const auto atEnd = standing();
    ASSERT_FALSE(atEnd.empty());

    auto looseShown = [&] {
        int n = 0;
        for (BuildingBox* b : allBoxes()) n += b->isLoose() && b->node()->activeSelf();
        return n;
    };
    ASSERT_TRUE(runUntil([&] { return looseShown() == 0; }, 60 * 15)) << looseShown() << " loose boxes left";
    // Every broken box left play exactly once, through a volume or by sinking.
    std::set<BuildingBox*> once;
    for (const BoxLog::Entry& e : recycled.entries) {
        EXPECT_TRUE(once.insert(e.box).second);
        EXPECT_TRUE(e.shown);
    }
    EXPECT_EQ(recycled.entries.size(), broken.entries.size());
    EXPECT_GT(budget->recycledCount(), 0);
    // Dust at most once per box.
    std::map<BuildingBox*, int> dust;
    for (const BoxLog::Entry& e : grounded.entries) dust[e.box] += e.recycleCounter == 1;
    for (const auto& [box, n] : dust) EXPECT_LE(n, 1);
    // Nothing else broke, nothing moved, and the swing's outcome stands.
    EXPECT_EQ(standing(), atEnd);
    EXPECT_EQ(events.count(GameEvent::LEVEL_CONTINUE), 1);
    EXPECT_EQ(events.count(GameEvent::HAMMER_END), 1);
}

TEST_F(DebrisSinkTest, ARestartWhileDebrisSinksBuildsTheLevelAfresh) {
    writeModelRecord("m", solidBlock(4, 3, 4), {4, 3, 4});
    LevelSpec spec;
    spec.hp = 48;
    start(content({spec}));
    restart();
    budget = level->looseBudget();
    ASSERT_NE(budget, nullptr);
    std::map<BuildingBox*, glm::vec3> placed;
    level->cachedBoxMap.forEach([&](const glm::vec3&, BuildingBox* b) { placed[b] = b->node()->position(); });
    // The top layer comes down and starts to sink.
    for (float z = 0; z < 4; ++z)
        for (float x = 0; x < 4; ++x) ASSERT_TRUE(boxAt({x, 2, z})->breakBox());
    ASSERT_TRUE(runUntil(
        [&] {
            for (BuildingBox* b : allBoxes())
                if (b->isFrozen() && b->node()->position().y < 0.2f) return true;
            return false;
        },
        60 * 6));

    restart();
    EXPECT_EQ(level->currBoxCount(), 48);
    EXPECT_EQ(budget->frozenCount(), 0);
    EXPECT_EQ(budget->recycledCount(), 0);
    std::map<BuildingBox*, glm::vec3> rebuilt;
    level->cachedBoxMap.forEach([&](const glm::vec3&, BuildingBox* b) {
        EXPECT_TRUE(b->isStanding());
        EXPECT_TRUE(b->node()->activeSelf());
        rebuilt[b] = b->node()->position();
    });
    // Nothing of the last building's sinking reaches the new one.
    frames(60 * 3);
    level->cachedBoxMap.forEach([&](const glm::vec3&, BuildingBox* b) { EXPECT_EQ(b->node()->position(), rebuilt[b]); });
    EXPECT_EQ(budget->recycledCount(), 0);
    // Same places as the first build (the boxes of a kind may swap voxels).
    std::multiset<std::tuple<float, float, float>> before, after;
    for (const auto& [b, p] : placed) before.insert({p.x, p.y, p.z});
    for (const auto& [b, p] : rebuilt) after.insert({p.x, p.y, p.z});
    EXPECT_EQ(before, after);
}
