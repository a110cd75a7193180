// The level controller's breaking side: the launch search, misses, bookkeeping and keys, the
// collapse, the loss label, dust and the end of a swing.
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "LevelFixture.h"
#include "core/MrAudio.h"
#include "engine/app/Screen.h"
#include "engine/audio/AudioClip.h"
#include "gameplay/LooseBoxBudget.h"

using namespace testing_support;

class LevelBreakTest : public LevelFixture {
protected:
    // An n³ block; hp so that every box carries unitHp.
    void startBlock(int n, LevelSpec spec = {}, float size = 1.0f, double unitHp = 1.0) {
        writeModelRecord("m", solidBlock(n, n, n), glm::vec3(static_cast<float>(n)));
        spec.hp = unitHp * n * n * n;
        start(content({spec}, 100, size));
        restart();
    }

    // Standing boxes that are not in the level's maps any more (broken) among those given.
    static int loose(const std::vector<BuildingBox*>& boxes) {
        int n = 0;
        for (BuildingBox* b : boxes) n += b->isLoose();
        return n;
    }
};

TEST_F(LevelBreakTest, ALaunchFindsTheNearestStandingBoxAlongTheAim) {
    LevelSpec spec;
    startBlock(6, spec);
    EventRecorder events;
    const int swings = level->currHammerCount;
    // Aim low at the middle of the face the overview camera looks at (boxes stand at p - Size / 2,
    // so the near face is at z = -3.5).
    const glm::vec3 aim = level->tranBuildingBody->position() + glm::vec3(0.0f, -2.5f, -3.5f);
    level->breakBuilding(screenOf(aim));
    EXPECT_EQ(level->currHammerCount, swings - 1);
    ASSERT_EQ(events.count(GameEvent::HAMMER_STSRT), 1);
    // The pivot hangs straight above the struck point on the near face, at the level's height.
    const glm::vec3 pivot = hammer->hang->position();
    EXPECT_NEAR(pivot.y, level->hammerHangPos.y, 1e-3f);
    EXPECT_NEAR(pivot.z, -3.5f, 0.05f);
    EXPECT_NEAR(pivot.x, aim.x, 0.6f);
    // Struck no lower than half the head's height above the base.
    const glm::vec3 head = hammer->node()->position();
    EXPECT_NEAR(glm::distance(head, pivot), pivot.y - std::max(aim.y, 0.5f), 0.6f);
    ASSERT_TRUE(level->anchorTarget->activeSelf());
    EXPECT_NEAR(level->anchorTarget->position().z, -3.6f, 0.05f);
    EXPECT_FALSE(hammer->rigidbody()->isKinematic());
    frames(2);
    EXPECT_EQ(hammer->getStatus(), HammerStatus::Hit);
    EXPECT_FALSE(level->isReadyToBreak());
    // The camera goes to the side view and the marker goes when it gets there.
    EXPECT_TRUE(level->isLookAniming);
    ASSERT_TRUE(runUntil([&] { return !level->isLookAniming; }, 120));
    EXPECT_FALSE(level->anchorTarget->activeSelf());
}

TEST_F(LevelBreakTest, ALaunchDuringACameraMoveWaitsForItToEnd) {
    startBlock(4);
    EventRecorder events;
    const int swings = level->currHammerCount;
    level->lookAt(level->initCameraPos());
    level->breakBuilding(screenOf(level->tranBuildingBody->position()));
    frames(30);
    EXPECT_EQ(level->currHammerCount, swings);
    EXPECT_EQ(events.count(GameEvent::HAMMER_STSRT), 0);
    ASSERT_TRUE(runUntil([&] { return events.count(GameEvent::HAMMER_STSRT) > 0; }, 120));
    EXPECT_EQ(level->currHammerCount, swings - 1);
}

TEST_F(LevelBreakTest, AMissCostsASwingAndIsAnnouncedTwice) {
    startBlock(4);
    EventRecorder events;
    const int swings = level->currHammerCount;
    // The top corner of the screen shows sky.
    level->breakBuilding(glm::vec2(10.0f, static_cast<float>(engine::Screen::height() - 10)));
    EXPECT_EQ(level->currHammerCount, swings - 1);
    ASSERT_EQ(events.count(GameEvent::HAMMER_MISS), 1);
    EXPECT_EQ(events.count(GameEvent::HAMMER_BALANCE_MISS), 0);
    ASSERT_TRUE(runUntil([&] { return events.count(GameEvent::HAMMER_BALANCE_MISS) > 0; }, 120));
    const float delay = events.first(GameEvent::HAMMER_BALANCE_MISS)->time - events.first(GameEvent::HAMMER_MISS)->time;
    EXPECT_NEAR(delay, 1.0f, 1.5f / 60.0f);
    EXPECT_EQ(events.count(GameEvent::HAMMER_STSRT), 0);
    EXPECT_EQ(level->currBoxCount(), 64);
    EXPECT_NEAR(hammer->hang->position().y, 10000.0f, 1e-2f);
    EXPECT_TRUE(level->isReadyToBreak());
}

TEST_F(LevelBreakTest, AWiderHammerSearchesWithAWiderBox) {
    struct Case {
        int32_t grade;
        float size;
        bool hits;
    };
    writeModelRecord("m", solidBlock(4, 4, 4), {4, 4, 4});
    LevelSpec spec;
    spec.hammerCount = 5;
    start(content({spec}, 100, std::vector<float>{1.0f, 4.0f}));
    // Half a unit beside the silhouette's right edge (the near face's right edge, x = 1.5,
    // z = -2.5): a plain ray passes by; a hammer of size 4 sweeps a box of half-extent 1 too.
    for (const Case& c : {Case{0, 1.0f, false}, Case{1, 4.0f, true}}) {
        SCOPED_TRACE("hammer size " + std::to_string(c.size));
        MrData::GetInstance()->setCurrHammerSizeGrade(c.grade);
        restart();
        ASSERT_NEAR(hammer->node()->localScale().x, c.size, 1e-6f);
        EventRecorder events;
        const glm::vec3 body = level->tranBuildingBody->position();
        level->breakBuilding(screenOf(body + glm::vec3(2.0f, 0.0f, -2.5f)));
        EXPECT_EQ(events.count(GameEvent::HAMMER_STSRT), c.hits ? 1 : 0);
        EXPECT_EQ(events.count(GameEvent::HAMMER_MISS), c.hits ? 0 : 1);
    }
}

TEST_F(LevelBreakTest, BrokenBoxesLeaveTheMapsOnceAndCountTheirHitPoints) {
    LevelSpec spec;
    startBlock(3, spec, 1.0f, 2.5);
    BuildingBox* ground = boxAt({1, 0, 1});
    ASSERT_TRUE(level->cachedGroundBoxMap.contains(ground->key));
    ASSERT_TRUE(ground->breakBox());
    EXPECT_EQ(level->currBoxCount(), 26);
    EXPECT_FALSE(level->cachedBoxMap.contains(ground->key));
    EXPECT_FALSE(level->cachedGroundBoxMap.contains(ground->key));
    EXPECT_DOUBLE_EQ(level->cachedHpChange, 2.5);
    // A second handling of the same box (the collapse does this) changes nothing.
    level->breakBox(*ground);
    EXPECT_DOUBLE_EQ(level->cachedHpChange, 2.5);
    EXPECT_EQ(level->currBoxCount(), 26);
}

TEST_F(LevelBreakTest, AKeyBoxGivesOneKeyAlsoWhenTheCollapseBreaksIt) {
    // A tower of five on one ground box; one of them is the key.
    writeModelRecord("m", {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 3, 0}, {0, 4, 0}}, {1, 5, 1});
    LevelSpec spec;
    spec.type = TYPE_KEY;
    start(content({spec}));
    MrData* data = MrData::GetInstance();
    data->setCurrKey(1);
    restart();
    ASSERT_TRUE(data->isCurrKeyReward());
    EventRecorder events;
    BuildingBox* bottom = boxAt({0, 0, 0});
    const bool keyAtBottom = dynamic_cast<BuildingKey*>(bottom) != nullptr;
    ASSERT_TRUE(bottom->breakBox());
    EXPECT_EQ(data->currKey(), keyAtBottom ? 2 : 1);
    MrEvent::GetInstance()->dispatch(GameEvent::HAMMER_BALANCE);
    EXPECT_EQ(level->currBoxCount(), 0);
    EXPECT_EQ(data->currKey(), 2);
    EXPECT_FALSE(data->isCurrKeyReward());
    EXPECT_EQ(events.count(GameEvent::KEY_CHANGE), 1);
    // The level is rebuilt without a key box from now on.
    restart();
    int keys = 0;
    level->cachedBoxMap.forEach([&](const glm::vec3&, BuildingBox* b) { keys += dynamic_cast<BuildingKey*>(b) != nullptr; });
    EXPECT_EQ(keys, 0);
}

TEST_F(LevelBreakTest, AKeyBoxOverASavedKeyCountAtItsLargestKeepsTheLargest) {
    writeModelRecord("m", {{0, 0, 0}}, {1, 1, 1});
    LevelSpec spec;
    spec.type = TYPE_KEY;
    start(content({spec}));
    MrData* data = MrData::GetInstance();
    data->setCurrKey(std::numeric_limits<int32_t>::max());
    restart();
    BuildingBox* box = boxAt({0, 0, 0});
    ASSERT_NE(dynamic_cast<BuildingKey*>(box), nullptr);
    ASSERT_TRUE(box->breakBox());
    EXPECT_EQ(data->currKey(), std::numeric_limits<int32_t>::max());
}

TEST_F(LevelBreakTest, AGroundedGroupBelowMinCountCollapsesAndOneAtItStays) {
    // Two towers on the ground, apart: nine boxes (3 × 3 × 1, then up) and ten.
    std::vector<glm::vec3> p;
    for (int i = 0; i < 9; ++i) p.emplace_back(0, i, 0);
    for (int i = 0; i < 10; ++i) p.emplace_back(3, i, 0);
    writeModelRecord("m", p, {4, 10, 1});
    LevelSpec spec;
    spec.minCount = 10;
    start(content({spec}));
    restart();
    EXPECT_EQ(level->baseBuildingCount, 10);
    std::vector<BuildingBox*> nine, ten;
    for (int i = 0; i < 9; ++i) nine.push_back(boxAt({0, static_cast<float>(i), 0}));
    for (int i = 0; i < 10; ++i) ten.push_back(boxAt({3, static_cast<float>(i), 0}));
    MrEvent::GetInstance()->dispatch(GameEvent::HAMMER_BALANCE);
    EXPECT_EQ(loose(nine), 9);
    EXPECT_EQ(loose(ten), 0);
    EXPECT_EQ(level->currBoxCount(), 10);
}

TEST_F(LevelBreakTest, WhatLostItsHoldOnTheGroundCollapsesAndWhatHangsOnAPillarStays) {
    // An arch: two pillars four high at x = 0 and x = 4, a deck at y = 4 from x = 0 to 4, and a
    // loose stone floating at (2, 1, 0) that touches nothing.
    std::vector<glm::vec3> p;
    for (int y = 0; y < 4; ++y) {
        p.emplace_back(0, y, 0);
        p.emplace_back(4, y, 0);
    }
    for (int x = 0; x <= 4; ++x) p.emplace_back(x, 4, 0);
    p.emplace_back(2, 1, 0);
    writeModelRecord("m", p, {5, 5, 1});
    LevelSpec spec;
    spec.minCount = 1;
    start(content({spec}));
    restart();
    const int total = level->currBoxCount();
    ASSERT_EQ(total, 14);
    // Cut the left pillar: the deck still hangs on the right one; only the floating stone falls.
    ASSERT_TRUE(boxAt({0, 1, 0})->breakBox());
    MrEvent::GetInstance()->dispatch(GameEvent::HAMMER_BALANCE);
    EXPECT_EQ(level->currBoxCount(), total - 2);
    EXPECT_TRUE(boxAt({2, 4, 0}) != nullptr);
    EXPECT_EQ(boxAt({2, 1, 0}), nullptr);
    // Cut the right pillar as well: everything above both cuts comes down, the stubs stay.
    ASSERT_TRUE(boxAt({4, 2, 0})->breakBox());
    MrEvent::GetInstance()->dispatch(GameEvent::HAMMER_BALANCE);
    std::vector<glm::vec3> standing;
    level->cachedBoxMap.forEach([&](const glm::vec3& q, BuildingBox*) { standing.push_back(q); });
    EXPECT_EQ(standing, (std::vector<glm::vec3>{{0, 0, 0}, {4, 0, 0}, {4, 1, 0}}));
}

TEST_F(LevelBreakTest, TheCollapseBreaksSmallGroupsInWalkOrderThenWhatFloatsInBuildOrder) {
    // On the ground: a small branching group (a 2 × 2 × 2 cube with a tail), a large one (a
    // 3 × 3 × 2 slab) and, above the slab but apart from it, a floating 2 × 2 × 2 cube. The
    // same building once on whole grid positions and once half a unit aside, where the boxes
    // are found through the map rather than a grid.
    struct Case {
        const char* what;
        float shift;
    };
    for (const Case c : {Case{"whole positions", 0.0f}, Case{"half-unit positions", 0.5f}}) {
        SCOPED_TRACE(c.what);
        std::vector<glm::vec3> p;
        for (int y = 0; y < 2; ++y)
            for (int z = 0; z < 2; ++z)
                for (int x = 0; x < 2; ++x) p.emplace_back(x, y, z);
        p.emplace_back(2, 0, 0);
        p.emplace_back(2, 0, 1);
        for (int y = 0; y < 2; ++y)
            for (int z = 0; z < 3; ++z)
                for (int x = 6; x < 9; ++x) p.emplace_back(x, y, z);
        for (int y = 4; y < 6; ++y)
            for (int z = 0; z < 2; ++z)
                for (int x = 6; x < 8; ++x) p.emplace_back(x, y, z);
        // The build walks the record in order: shuffle it so that build order is not walk order.
        std::mt19937 random(11);
        std::shuffle(p.begin(), p.end(), random);
        for (glm::vec3& q : p) q.x += c.shift;
        writeModelRecord("m", p, {9, 6, 3});
        LevelSpec spec;
        spec.minCount = 12;
        start(content({spec}));
        restart();
        ASSERT_EQ(level->currBoxCount(), static_cast<int>(p.size()));

        // What must break, and in which order, worked out on the standing building with the
        // boxes' own walk: each ground box in build order starts a group unless one took it in.
        std::vector<BuildingBox*> expected;
        BoxMap kept, grouped;
        for (BuildingBox* start : level->cachedGroundBoxMap.values()) {
            if (grouped.contains(start->key)) continue;
            BoxMap group;
            start->pickLinkedBoxes(group);
            group.forEach([&](const glm::vec3& k, BuildingBox* b) {
                grouped.add(k, b);
                if (static_cast<int>(group.size()) >= spec.minCount)
                    kept.add(k, b);
                else
                    expected.push_back(b);
            });
        }
        for (BuildingBox* b : level->cachedBoxMap.values())
            if (!kept.contains(b->key) && !grouped.contains(b->key)) expected.push_back(b);
        ASSERT_EQ(expected.size(), 10u + 8u);

        std::vector<BuildingBox*> heard;
        EventHandler<BuildingBox&> listen(this, 7, [&](BuildingBox& b) { heard.push_back(&b); });
        MrEvent::GetInstance()->on<BuildingBox>(GameEvent::BOX_BROKEN, listen);
        MrEvent::GetInstance()->dispatch(GameEvent::HAMMER_BALANCE);
        MrEvent::GetInstance()->off<BuildingBox>(GameEvent::BOX_BROKEN, listen);
        EXPECT_EQ(heard, expected);
        EXPECT_EQ(level->currBoxCount(), 18);
        // A second collapse finds nothing more to break.
        heard.clear();
        MrEvent::GetInstance()->on<BuildingBox>(GameEvent::BOX_BROKEN, listen);
        MrEvent::GetInstance()->dispatch(GameEvent::HAMMER_BALANCE);
        MrEvent::GetInstance()->off<BuildingBox>(GameEvent::BOX_BROKEN, listen);
        EXPECT_TRUE(heard.empty());
    }
}

TEST_F(LevelBreakTest, ATowerOnOneGroundBoxFallsWhenThatBoxBreaks) {
    std::vector<glm::vec3> p{{0, 0, 0}};
    for (int y = 1; y < 6; ++y)
        for (int x = -1; x <= 1; ++x) p.emplace_back(x + 1, y, 0);
    p[0] = glm::vec3(1, 0, 0);
    writeModelRecord("m", p, {3, 6, 1});
    LevelSpec spec;
    spec.minCount = 1;
    start(content({spec}));
    restart();
    ASSERT_EQ(level->currBoxCount(), 16);
    ASSERT_TRUE(boxAt({1, 0, 0})->breakBox());
    EXPECT_EQ(level->currBoxCount(), 15);
    MrEvent::GetInstance()->dispatch(GameEvent::HAMMER_BALANCE);
    EXPECT_EQ(level->currBoxCount(), 0);
    EXPECT_TRUE(level->cachedGroundBoxMap.empty());
    // Counted at once, while the fall of a large collapse may be let out over a few steps.
    LooseBoxBudget* budget = level->looseBudget();
    ASSERT_NE(budget, nullptr);
    frames(30);
    EXPECT_EQ(budget->pendingCount(), 0);
    EXPECT_EQ(loose(allBoxes()), 16);
}

TEST_F(LevelBreakTest, ABurstOfBreaksGivesOneLabelWithTheSumHalfASecondAfterTheLast) {
    LevelSpec spec;
    startBlock(3, spec, 1.0f, 1234.5);
    engine::Node* labels = level->connHpChange.get();
    auto shownLabels = [&] {
        std::vector<engine::TextLabel3D*> shown;
        for (engine::Node* child : labels->children())
            if (child->activeSelf())
                if (auto* l = child->getComponent<engine::TextLabel3D>()) shown.push_back(l);
        return shown;
    };
    const glm::vec3 first = boxAt({0, 2, 0})->node()->position();
    ASSERT_TRUE(boxAt({0, 2, 0})->breakBox());
    const float start = engine::Time::time();
    for (float x : {1.0f, 2.0f}) {
        ASSERT_TRUE(runUntil([&] { return engine::Time::time() - start >= 0.2f * x; }));
        ASSERT_TRUE(boxAt({x, 2, 0})->breakBox());
    }
    const float last = engine::Time::time();
    ASSERT_TRUE(runUntil([&] { return engine::Time::time() - last >= 0.45f; }));
    EXPECT_TRUE(shownLabels().empty());
    ASSERT_TRUE(runUntil([&] { return !shownLabels().empty(); }, 10));
    EXPECT_NEAR(engine::Time::time() - last, 0.5f, 1.5f / 60.0f);
    std::vector<engine::TextLabel3D*> shown = shownLabels();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->text(), "-3.704K");
    // At the first break's place (already on its way up).
    const glm::vec3 at = shown[0]->node()->position();
    EXPECT_FLOAT_EQ(at.x, first.x);
    EXPECT_FLOAT_EQ(at.z, first.z);
    EXPECT_NEAR(at.y, first.y, 0.5f);
    EXPECT_EQ(level->cachedHpChange, 0.0);
    // It rises 10 units in 1.5 s, then hides.
    frames(86);
    EXPECT_NEAR(shown[0]->node()->position().y, first.y + 10.0f, 0.05f);
    frames(10);
    EXPECT_TRUE(shownLabels().empty());
    // The pool holds ten labels.
    int pooled = 0;
    for (engine::Node* child : labels->children()) pooled += child->getComponent<engine::TextLabel3D>() != nullptr;
    EXPECT_EQ(pooled, 10);
}

TEST_F(LevelBreakTest, OnlyTheFirstGroundContactOfABoxRaisesDust) {
    startBlock(3);
    auto playing = [&] {
        int n = 0;
        for (engine::Node* child : level->connSmoke->children())
            if (auto* fx = child->getComponent<engine::ParticleSystem>()) n += fx->isEmitting();
        return n;
    };
    // Let the effect settings load.
    frames(3);
    BuildingBox* box = boxAt({1, 2, 1});
    box->recycleCounter = 1;
    level->groundBox(*box);
    frames(1);
    EXPECT_EQ(playing(), 1);
    int smokes = 0;
    for (engine::Node* child : level->connSmoke->children())
        smokes += child->getComponent<engine::ParticleSystem>() != nullptr;
    EXPECT_EQ(smokes, 20);
    box->recycleCounter = 2;
    level->groundBox(*box);
    frames(1);
    EXPECT_EQ(playing(), 1);
}

TEST_F(LevelBreakTest, TheEndOfASwingContinuesFinishesOrWins) {
    struct Case {
        const char* what;
        int swingsLeft;
        bool cleared;
        const char* event;
        float after; // seconds after HAMMER_END
    };
    const Case cases[] = {
        {"boxes and swings left", 2, false, GameEvent::LEVEL_CONTINUE, 0.0f},
        {"boxes left, no swing left", 0, false, GameEvent::LEVEL_FINISH, 0.0f},
        {"building cleared", 2, true, GameEvent::LEVEL_FINISH, 3.0f},
    };
    startBlock(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        level->currHammerCount = c.swingsLeft;
        if (c.cleared)
            for (BuildingBox* b : level->cachedBoxMap.values()) b->breakBox();
        EventRecorder events;
        MrEvent::GetInstance()->dispatch(GameEvent::HAMMER_END);
        const float end = engine::Time::time();
        auto outcomes = [&] { return events.count(GameEvent::LEVEL_CONTINUE) + events.count(GameEvent::LEVEL_FINISH); };
        ASSERT_TRUE(runUntil([&] { return outcomes() > 0; }, 60 * 5));
        frames(10);
        EXPECT_EQ(outcomes(), 1);
        ASSERT_EQ(events.count(c.event), 1);
        EXPECT_NEAR(events.first(c.event)->time - end, c.after, 1.5f / 60.0f);
        if (c.cleared) {
            EXPECT_TRUE(level->grainWin->isPlaying());
            bool pass = false;
            for (auto& source : MrAudio::GetInstance()->soundPool)
                pass = pass || (source && source->clip() && source->clip()->name() == "audio/sound/pass1");
            EXPECT_TRUE(pass);
        }
        // The frozen hammer is pulled up out of the picture (and then parked further up).
        ASSERT_TRUE(runUntil([&] { return !level->isLookAniming; }, 120));
        frames(2);
        EXPECT_GE(hammer->hang->position().y, level->hammerHangPos.y + 100.0f - 1e-2f);
    }
}

TEST_F(LevelBreakTest, ASwingIsDecidedOnceHoweverOftenItsEndIsHeard) {
    struct Case {
        const char* what;
        int swingsLeft;
        bool cleared;
        const char* event;
    };
    const Case cases[] = {
        {"boxes and swings left", 2, false, GameEvent::LEVEL_CONTINUE},
        {"boxes left, no swing left", 0, false, GameEvent::LEVEL_FINISH},
        {"building cleared", 2, true, GameEvent::LEVEL_FINISH},
    };
    startBlock(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        level->currHammerCount = c.swingsLeft;
        if (c.cleared)
            for (BuildingBox* b : level->cachedBoxMap.values()) b->breakBox();
        EventRecorder events;
        MrEvent::GetInstance()->dispatch(GameEvent::HAMMER_END);
        frames(6);
        MrEvent::GetInstance()->dispatch(GameEvent::HAMMER_END);
        frames(60 * 5);
        EXPECT_EQ(events.count(GameEvent::LEVEL_CONTINUE) + events.count(GameEvent::LEVEL_FINISH), 1);
        EXPECT_EQ(events.count(c.event), 1);
    }

    // The next launch is a swing of its own, decided again.
    restart();
    const int swings = level->currHammerCount;
    MrEvent::GetInstance()->dispatch(GameEvent::HAMMER_END);
    ASSERT_TRUE(runUntil([&] { return level->isReadyToBreak() && !level->isLookAniming; }, 120));
    EventRecorder events;
    level->breakBuilding(screenOf(level->tranBuildingBody->position()));
    ASSERT_TRUE(runUntil([&] { return events.count(GameEvent::HAMMER_STSRT) == 1; }, 10));
    ASSERT_EQ(level->currHammerCount, swings - 1);
    MrEvent::GetInstance()->dispatch(GameEvent::HAMMER_END);
    EXPECT_EQ(events.count(GameEvent::LEVEL_CONTINUE), 1);
}

TEST_F(LevelBreakTest, AfterASwingTheHammerIsLiftedAwayThenParkedOutOfSightAndTheNextLaunchTakesItBack) {
    LevelSpec spec;
    spec.hammerCount = 3;
    startBlock(6, spec, 1.0f, 1000.0);
    EventRecorder events;
    const glm::vec3 aim = level->tranBuildingBody->position() + glm::vec3(0.0f, -2.5f, -3.5f);
    level->breakBuilding(screenOf(aim));
    ASSERT_EQ(events.count(GameEvent::HAMMER_STSRT), 1);
    ASSERT_TRUE(runUntil([&] { return events.count(GameEvent::HAMMER_END) > 0; }, 60 * 30));
    ASSERT_EQ(events.count(GameEvent::LEVEL_CONTINUE), 1);
    // The lift takes the camera's time, straight up from where it hung...
    const glm::vec3 from = hammer->hang->position();
    frames(30);
    const glm::vec3 midway = hammer->hang->position();
    EXPECT_GT(midway.y, from.y + 10.0f);
    EXPECT_LT(midway.y, level->hammerHangPos.y + 100.0f);
    // ...and once it is up there, the hammer goes where it waits at a level build: high enough
    // that neither it nor its shadow is anywhere near the picture.
    ASSERT_TRUE(runUntil([&] { return hammer->hang->position().y > 5000.0f; }, 60));
    EXPECT_EQ(hammer->hang->position(), glm::vec3(0.0f, 10000.0f, 0.0f));
    EXPECT_GT(hammer->node()->position().y, 5000.0f) << "the head goes with it";
    EXPECT_TRUE(level->isReadyToBreak());
    // The next launch hangs it above its point again and swings.
    level->breakBuilding(screenOf(aim));
    ASSERT_EQ(events.count(GameEvent::HAMMER_STSRT), 2);
    EXPECT_NEAR(hammer->hang->position().y, level->hammerHangPos.y, 1e-3f);
    frames(2);
    EXPECT_EQ(hammer->getStatus(), HammerStatus::Hit);
}
