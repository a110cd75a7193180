// The hammer: reset numbers, the trigger rules, power and recoil, tracking and balance, skins,
// the chain.
#include "LevelFixture.h"
#include "core/MrAudio.h"
#include "engine/audio/AudioClip.h"
#include "gameplay/HammerChain.h"

using namespace testing_support;

namespace {

// Names of the clips the sound pool holds (each play takes a source of its own).
std::vector<std::string> soundsPlayed() {
    std::vector<std::string> names;
    for (const auto& source : MrAudio::GetInstance()->soundPool)
        if (source && source->clip()) names.push_back(source->clip()->name());
    return names;
}

// Counts repeats, so a test can compare the count before and after a step and ignore clips that
// were in the pool already.
int countOf(const std::vector<std::string>& v, const std::string& s) {
    return static_cast<int>(std::count(v.begin(), v.end(), s));
}

} // namespace

class HammerTest : public LevelFixture {
protected:
    // A row of five boxes along x, each of strength 30, on a model 10 deep.
    void startRow(int32_t type = TYPE_DEFAULT, double power = 100) {
        // The depth of 10 is only in the record's size, as all the boxes lie at z = 0. The recoil
        // is worked out from that size, not from the boxes.
        writeModelRecord("m", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}, {5, 1, 10});
        LevelSpec spec;
        spec.type = type;
        spec.hp = 150;
        start(content({spec}, power));
        restart();
    }

    // Launches at a point well above the row and runs a frame: the head is swinging (Hit) and
    // touches nothing yet.
    void launchClear() {
        // The target lies 50 below the raised pivot and far above the row, so physics cannot break
        // a box before the test touches one itself. The frame is needed for the status to have
        // reached Hit.
        hammer->hang->setPosition(level->hammerHangPos + glm::vec3(0, 200, 0));
        hammer->hitBuildinng(level->hammerHangPos + glm::vec3(0, 150, 0));
        frames(1);
        ASSERT_EQ(hammer->getStatus(), HammerStatus::Hit);
    }

    // Calls the trigger handler directly, without waiting for physics to find a contact. The test
    // alone decides which boxes are struck and in what order.
    void touch(BuildingBox* box) { hammer->onTriggerEnter(*box->collider()); }
};

TEST_F(HammerTest, AResetSizesTheColliderAndTheRecoilFromTheLevel) {
    struct Case {
        int32_t sizeGrade;
        int32_t levelIndex;
        float size;
        int32_t levelSize;
        // Local size, before the node's scale: (level size + hammer size) / hammer size in x and
        // z. Level size 2 with hammer size 2 gives 4 / 2 = 2, which the scale of 2 turns back into
        // a struck width of 4.
        glm::vec3 collider;
        // 30 shared out over the struck square times the model's depth. Level size 2 and hammer
        // size 1 on the deep model give 30 / (3 * 3 * 10), about 0.333; a wider hammer or a deeper
        // model slows the head less per box.
        float recoil;
    };
    // Models 10 and 5 deep; size grades 1 and 2.
    const Case cases[] = {
        {0, 0, 1.0f, 2, {3.0f, 0.2f, 3.0f}, 30.0f / (9.0f * 10.0f)},
        {1, 0, 2.0f, 2, {2.0f, 0.2f, 2.0f}, 30.0f / (16.0f * 10.0f)},
        {0, 1, 1.0f, 4, {5.0f, 0.2f, 5.0f}, 30.0f / (25.0f * 5.0f)},
    };
    writeModelRecord("deep", solidBlock(2, 2, 10), {2, 2, 10});
    writeModelRecord("shallow", solidBlock(2, 2, 5), {2, 2, 5});
    // The deep level keeps the fixture's own hammer size, which the table takes to be 2.
    LevelSpec deep, shallow;
    deep.model = "deep";
    deep.hammerPower = 7;
    shallow.model = "shallow";
    shallow.hammerSize = 4;
    shallow.hammerPower = 7;
    start(content({deep, shallow}, 100, std::vector<float>{1.0f, 2.0f}));
    MrData* data = MrData::GetInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size) + " level size " + std::to_string(c.levelSize));
        // Both choices are made before the restart, so that the level is rebuilt and the hammer
        // sized from them.
        data->setCurrLevelIndex(c.levelIndex);
        data->setCurrHammerSizeGrade(c.sizeGrade);
        restart();
        hammer->resetHammer(glm::vec3(1, 2, 3));
        const glm::vec3 got = hammer->collider()->size();
        EXPECT_NEAR(got.x, c.collider.x, 1e-5f);
        EXPECT_NEAR(got.y, c.collider.y, 1e-5f);
        EXPECT_NEAR(got.z, c.collider.z, 1e-5f);
        EXPECT_NEAR(hammer->node()->localScale().x, c.size, 1e-6f);
        // The struck width in the world is the level's hammer size plus the hammer's.
        EXPECT_NEAR(got.x * hammer->node()->lossyScale().x, static_cast<float>(c.levelSize) + c.size, 1e-4f);
        EXPECT_NEAR(hammer->getPredictHitForce(), c.recoil, 1e-6f);
        // The 100 given to content() plus the level's own hammerPower of 7. The size grade has no
        // part in it.
        EXPECT_DOUBLE_EQ(hammer->getHitPower(), 107.0);
        EXPECT_DOUBLE_EQ(hammer->initPower, 107.0);
    }
}

TEST_F(HammerTest, AResetHangsTheHeadBehindThePivotAtTheDropDistance) {
    writeModelRecord("m", solidBlock(4, 4, 4), {4, 4, 4});
    start(content({LevelSpec{}}));
    restart();
    // The reset takes x and z from the point to strike but leaves the pivot's height alone. The
    // drop is 34 - 4 = 30, and the head is drawn back by that much along -z, level with the pivot.
    hammer->hang->setPosition(glm::vec3(0, 34, -2));
    hammer->resetHammer(glm::vec3(1.5f, 4, 0.5f));
    const glm::vec3 pivot = hammer->hang->position();
    EXPECT_EQ(pivot, glm::vec3(1.5f, 34, 0.5f));
    const glm::vec3 head = hammer->node()->position();
    EXPECT_NEAR(head.x, 1.5f, 1e-4f);
    EXPECT_NEAR(head.y, 34.0f, 1e-4f);
    EXPECT_NEAR(head.z, 0.5f - 30.0f, 1e-3f);
    EXPECT_EQ(hammer->getStatus(), HammerStatus::Hang);
    EXPECT_TRUE(hammer->rigidbody()->isKinematic());
    EXPECT_TRUE(hammer->getIsFirstHit());
    // The chain is as long as the head hangs from the pivot, and sits between them.
    engine::Node* chain = hammer->chain->node();
    EXPECT_NEAR(chain->localScale().z, 30.0f, 1e-3f);
    // The local offset is +30 while the world offset is -30 in z, so the pivot itself is turned to
    // face the head.
    EXPECT_NEAR(hammer->node()->localPosition().z, 30.0f, 1e-3f);
    const glm::vec3 mid = (pivot + head) * 0.5f;
    EXPECT_NEAR(glm::distance(chain->position(), mid), 0.0f, 1e-3f);
    EXPECT_GT(glm::dot(chain->forward(), glm::normalize(pivot - head)), 0.999f);
    // One link for every two units: 30 / 2 = 15.
    EXPECT_EQ(hammer->chain->linkCount(), 15);
}

TEST_F(HammerTest, PowerRunsOutAfterTheBoxesItPaidFor) {
    // Each box costs 30 of the 100: 70, 40, then 10 are left. The fourth box still breaks although
    // only 10 remain, and the power stops at 0 instead of going negative.
    startRow();
    launchClear();
    std::vector<BuildingBox*> row;
    // The pointers are fetched before any box breaks, because boxAt finds only boxes still in the
    // level's maps.
    for (int x = 0; x < 5; ++x) row.push_back(boxAt({static_cast<float>(x), 0, 0}));
    for (int i = 0; i < 3; ++i) touch(row[static_cast<size_t>(i)]);
    EXPECT_DOUBLE_EQ(hammer->getHitPower(), 10.0);
    EXPECT_EQ(hammer->getStatus(), HammerStatus::Hit);
    touch(row[3]);
    EXPECT_DOUBLE_EQ(hammer->getHitPower(), 0.0);
    EXPECT_TRUE(row[3]->isLoose());
    // Out of power while swinging forward: pushed straight back at backForce.
    EXPECT_EQ(hammer->getStatus(), HammerStatus::BackStart);
    const glm::vec3 v = hammer->rigidbody()->velocity();
    EXPECT_NEAR(v.x, 0.0f, 1e-3f);
    EXPECT_NEAR(v.y, 0.0f, 1e-3f);
    EXPECT_NEAR(v.z, -hammer->backForce, 1e-3f);
    // With the power gone, a touch must neither break the box nor add it to the carried ones.
    touch(row[4]);
    EXPECT_TRUE(row[4]->isStanding());
    EXPECT_EQ(level->currBoxCount(), 1);
    EXPECT_EQ(hammer->getBreakBoxes().size(), 4u);
}

TEST_F(HammerTest, EveryBrokenBoxSlowsTheHead) {
    // Power for many more boxes than the one touched, so the change of speed is the recoil alone
    // and not the push back of a spent hammer.
    startRow(TYPE_DEFAULT, 1000);
    launchClear();
    const glm::vec3 before = hammer->rigidbody()->velocity();
    touch(boxAt({0, 0, 0}));
    const glm::vec3 after = hammer->rigidbody()->velocity();
    // The recoil is predictHitForce against the direction of travel (unit mass).
    EXPECT_NEAR(glm::length(before) - glm::length(after), hammer->getPredictHitForce(), 1e-3f);
    EXPECT_GT(glm::dot(glm::normalize(before), glm::normalize(after)), 0.9999f);
}

TEST_F(HammerTest, TheFirstBoxOfASwingVibratesAndSoundsOnce) {
    writeModelRecord("m", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}, {5, 1, 10});
    LevelSpec brick, diamond;
    // Equal hit points in both levels, so the type alone decides which sound is heard.
    brick.hp = diamond.hp = 150;
    diamond.type = TYPE_DIAMOND;
    start(content({brick, diamond}, 1000));
    struct Case {
        int32_t levelIndex;
        const char* sound;
        const char* other;
    };
    for (const Case& c : {Case{0, "audio/sound/break_brick", "audio/sound/break_diamond"},
                          Case{1, "audio/sound/break_diamond", "audio/sound/break_brick"}}) {
        SCOPED_TRACE(c.sound);
        MrData::GetInstance()->setCurrLevelIndex(c.levelIndex);
        restart();
        host->vibrations.clear();
        // The pool may still hold clips from the case before, so only the difference counts.
        const std::vector<std::string> before = soundsPlayed();
        launchClear();
        for (int x = 0; x < 3; ++x) touch(boxAt({static_cast<float>(x), 0, 0}));
        frames(3);
        ASSERT_EQ(host->vibrations.size(), 1u);
        EXPECT_EQ(host->vibrations[0], (std::vector<float>{0, 0.02f, 0.5f, 0.01f, 0.4f, 0.01f}));
        const std::vector<std::string> after = soundsPlayed();
        EXPECT_EQ(countOf(after, c.sound) - countOf(before, c.sound), 1);
        EXPECT_EQ(countOf(after, c.other), countOf(before, c.other));
        // The next swing is a first hit again.
        launchClear();
        // Boxes 0 to 2 are already broken, so the new swing needs a fresh one. The vibration comes
        // within the touch itself; no frame has to pass.
        touch(boxAt({3, 0, 0}));
        EXPECT_EQ(host->vibrations.size(), 2u);
    }
}

TEST_F(HammerTest, TheLastCarriedBoxToLeaveBalancesTheBuilding) {
    startRow(TYPE_DEFAULT, 1000);
    launchClear();
    EventRecorder events;
    BuildingBox* a = boxAt({0, 0, 0});
    BuildingBox* b = boxAt({1, 0, 0});
    touch(a);
    touch(b);
    EXPECT_EQ(hammer->getBreakBoxes().size(), 2u);
    // Two ways out of the carried set are tried, the trigger exit here and the recycle event
    // below. Balance is announced only when the set becomes empty, so the first box to leave must
    // stay silent.
    hammer->onTriggerExit(*a->collider());
    EXPECT_EQ(events.count(GameEvent::HAMMER_BALANCE), 0);
    // Recycled counts as having left.
    MrEvent::GetInstance()->dispatch<BuildingBox>(GameEvent::BOX_RECYCLE, *b);
    EXPECT_EQ(events.count(GameEvent::HAMMER_BALANCE), 1);
    // Through with power to spare: the swing ends when the head next slows down.
    EXPECT_EQ(hammer->getStatus(), HammerStatus::BackFinish);
    // A box that was never carried changes nothing.
    hammer->onTriggerExit(*boxAt({4, 0, 0})->collider());
    EXPECT_EQ(events.count(GameEvent::HAMMER_BALANCE), 1);
}

TEST_F(HammerTest, ASwingEndsOnceEvenWhenItsBoxesLeaveTheFrozenHeadLater) {
    startRow(TYPE_DEFAULT, 1000);
    launchClear();
    EventRecorder events;
    BuildingBox* a = boxAt({0, 0, 0});
    BuildingBox* b = boxAt({1, 0, 0});
    touch(a);
    touch(b);
    ASSERT_EQ(hammer->getBreakBoxes().size(), 2u);
    // The head stops dead with both boxes still in it (as in a heap of rubble), and its back
    // swing gets no time: the swing ends at once, power to spare.
    hammer->backSeconds = 0;
    hammer->rigidbody()->setVelocity(glm::vec3(0.0f));
    ASSERT_TRUE(runUntil([&] { return events.count(GameEvent::HAMMER_END) > 0; }, 10));
    ASSERT_GT(hammer->getHitPower(), 0.0);
    // It let go of them as it froze: the collapse is decided before the end (whose outcome,
    // dispatched from inside it, is heard first here).
    EXPECT_EQ(events.names(),
              (std::vector<std::string>{GameEvent::HAMMER_BALANCE, GameEvent::LEVEL_CONTINUE, GameEvent::HAMMER_END}));
    EXPECT_TRUE(hammer->getBreakBoxes().empty());

    // The boxes leave the frozen head afterwards, one through the trigger, one recycled.
    hammer->onTriggerExit(*a->collider());
    MrEvent::GetInstance()->dispatch<BuildingBox>(GameEvent::BOX_RECYCLE, *b);
    frames(10);
    EXPECT_EQ(events.count(GameEvent::HAMMER_END), 1);
    EXPECT_EQ(events.count(GameEvent::HAMMER_BALANCE), 1);
    EXPECT_EQ(events.count(GameEvent::LEVEL_CONTINUE), 1);
    EXPECT_EQ(hammer->getStatus(), HammerStatus::Hang);
    EXPECT_TRUE(hammer->rigidbody()->isKinematic());
    EXPECT_FALSE(hammer->isSwinging());
}

TEST_F(HammerTest, EverySwingEndsWithinItsTimeBoundsWhateverItsSpeedDoes) {
    struct Case {
        const char* what;
        float resetForce;
        bool held; // the head is stopped dead after every frame
    };
    const Case cases[] = {
        // It never gets going: no frame sees it faster than resetForce.
        {"the head stops moving at the launch", 1.0f, true},
        // Every speed is above 0: it never slows below resetForce, forward or back.
        {"the head never slows", 0.0f, false},
    };
    startRow(TYPE_DEFAULT, 1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        hammer->resetForce = c.resetForce;
        EventRecorder events;
        // Far above the row, clear of everything.
        hammer->hang->setPosition(level->hammerHangPos + glm::vec3(0, 200, 0));
        hammer->hitBuildinng(level->hammerHangPos + glm::vec3(0, 150, 0));
        const float launched = engine::Time::time();
        const float bound = hammer->hitSeconds + hammer->backSeconds;
        const bool ended = runUntil(
            [&] {
                if (c.held && !hammer->rigidbody()->isKinematic()) hammer->rigidbody()->setVelocity(glm::vec3(0.0f));
                return events.count(GameEvent::HAMMER_END) > 0;
            },
            static_cast<int>((bound + 1.0f) * 60.0f));
        ASSERT_TRUE(ended) << "no end " << bound + 1.0f << " s after the launch, status "
                           << static_cast<int>(hammer->getStatus());
        EXPECT_LE(events.first(GameEvent::HAMMER_END)->time - launched, bound + 2.5f / 60.0f);
        frames(60);
        EXPECT_EQ(events.count(GameEvent::HAMMER_END), 1);
        EXPECT_EQ(events.count(GameEvent::LEVEL_CONTINUE), 1);
        EXPECT_EQ(hammer->getStatus(), HammerStatus::Hang);
        EXPECT_TRUE(hammer->rigidbody()->isKinematic());
        EXPECT_FALSE(hammer->isSwinging());
    }
}

TEST_F(HammerTest, WithRecycleZeroNoBoxIsCarriedAndNothingBalances) {
    startRow(TYPE_DEFAULT, 1000);
    // Set after startRow, which restarts the level, and before the launch.
    hammer->recycle = 0;
    launchClear();
    EventRecorder events;
    BuildingBox* box = boxAt({2, 0, 0});
    touch(box);
    EXPECT_TRUE(hammer->getBreakBoxes().empty());
    // Gone at once: hidden and standing again, out of the level's maps.
    EXPECT_FALSE(box->node()->activeSelf());
    EXPECT_TRUE(box->isStanding());
    EXPECT_EQ(level->currBoxCount(), 4);
    // The box was never carried, so its exit must not be taken for the last one leaving, even
    // though the carried set is empty.
    hammer->onTriggerExit(*box->collider());
    EXPECT_EQ(events.count(GameEvent::HAMMER_BALANCE), 0);
}

TEST_F(HammerTest, TheSkinIsLoadedOncePerChoiceAndReplacesTheOldOne) {
    writeModelRecord("m", solidBlock(2, 2, 2), {2, 2, 2});
    start(content({LevelSpec{}}));
    restart();
    // A replaced skin can remain among the children while it is being destroyed, so such nodes are
    // left out.
    auto skins = [&] {
        std::vector<engine::Node*> found;
        for (engine::Node* child : hammer->node()->children())
            if (child->name() == "skin" && !child->isDestroying()) found.push_back(child);
        return found;
    };
    frames(3);
    ASSERT_EQ(skins().size(), 1u);
    EXPECT_EQ(hammer->getCachedHammerSkinId(), 0);
    // Kept only to compare addresses. The node may be gone after the change of skin, so it must
    // not be read through this pointer later.
    const engine::Node* classic = skins()[0];
    hammer->refreshHammerSkin();
    hammer->refreshHammerSkin();
    frames(3);
    ASSERT_EQ(skins().size(), 1u);
    EXPECT_EQ(skins()[0], classic);

    MrData::GetInstance()->setCurrHammerSkinId(1);
    MrEvent::GetInstance()->dispatch(GameEvent::HAMMER_CHANGE_SKIN);
    frames(3);
    ASSERT_EQ(skins().size(), 1u);
    EXPECT_NE(skins()[0], classic);
    // The shackle stays through every change.
    EXPECT_NE(hammer->node()->find("shackle"), nullptr);
    // The list holds the current skin alone: a change replaces the entry instead of adding to it.
    ASSERT_EQ(hammer->alivedChildren.size(), 1u);
    EXPECT_TRUE(hammer->alivedChildren[0]);

    // A skin whose model cannot be loaded: the old skin goes, none comes, the id stays chosen.
    std::filesystem::remove(resourcesFolder.path() / "model/hammer/classic.json");
    // Capturing starts before the refresh, so that the failed load is recorded. The classic skin
    // loaded earlier in this test, yet with its file removed it must fail now.
    engine::LogCapture log;
    MrData::GetInstance()->setCurrHammerSkinId(0);
    hammer->refreshHammerSkin();
    frames(3);
    EXPECT_TRUE(skins().empty());
    EXPECT_EQ(hammer->getCachedHammerSkinId(), 0);
    EXPECT_TRUE(log.contains("invalid resource. type:HammerSkinModel path:Resources/model/hammer/classic"));
    EXPECT_NE(hammer->node()->find("shackle"), nullptr);
}

TEST_F(HammerTest, TheChainHasOneLinkPerTwoUnitsMergedIntoOneMesh) {
    writeModelRecord("m", solidBlock(2, 2, 2), {2, 2, 2});
    start(content({LevelSpec{}}));
    restart();
    HammerChain* chain = hammer->chain.get();
    engine::Node* node = chain->node();
    engine::Node* shell = chain->tranShell.get();
    // The first hidden link serves as the measure: the merged mesh must have its vertex count
    // times the number of links.
    const auto linkMesh = shell->child(0)->getComponent<engine::MeshRenderer>()->mesh();
    // Half the length, with any fraction counted as a whole link: 7 gives 3.5 and so 4 links, 8
    // gives exactly 4, and 0.5 gives 0.25 and so 1.
    for (auto [length, links] : {std::pair{7.0f, 4}, std::pair{8.0f, 4}, std::pair{0.5f, 1}, std::pair{40.0f, 20}}) {
        SCOPED_TRACE("length " + std::to_string(length));
        // The chain's length is its node's z scale, and updateShell must run after each change to
        // rebuild the links from it.
        node->setLocalScale(glm::vec3(1, 1, length));
        chain->updateShell();
        EXPECT_EQ(chain->linkCount(), links);
        const auto merged = shell->getComponent<engine::MeshRenderer>()->mesh();
        ASSERT_NE(merged, nullptr);
        EXPECT_EQ(merged->vertices().size(), linkMesh->vertices().size() * static_cast<size_t>(links));
        // The shell undoes the stretch, and the link templates stay hidden.
        EXPECT_NEAR(shell->localScale().z, 1.0f / length, 1e-6f);
        // A visible template would be drawn in addition to the merged mesh.
        for (engine::Node* link : shell->children()) EXPECT_FALSE(link->activeSelf());
        // The links stay within the chain's length.
        EXPECT_LE(merged->bounds().max.z, length * 0.5f + 1.3f);
        // The lower end is allowed one link spacing of 2 more than the upper. At length 0.5 the
        // mesh may reach from -3.55 to 1.55.
        EXPECT_GE(merged->bounds().min.z, -length * 0.5f - 1.3f - 2.0f);
    }
}
