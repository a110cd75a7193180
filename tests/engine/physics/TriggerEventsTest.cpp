// Trigger enter/exit events: which pairs report, when, to whom; and what hiding, showing and
// destroying a collider does to them.
#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "engine/scene/Node.h"

namespace {

using engine::PhysicsLayer;
using physics_test::Kind;
using physics_test::TriggerLog;

struct Side {
    Kind kind;
    bool trigger;
    PhysicsLayer layer = PhysicsLayer::Default;
};

struct TriggerCase {
    const char* name;
    Side mover; // travels from x = -3 to x = +3 through the one standing at the origin
    Side still;
    bool reports;
};

std::ostream& operator<<(std::ostream& os, const TriggerCase& c) { return os << c.name; }

const TriggerCase TRIGGER_CASES[] = {
    {"KinematicTriggerThroughStaticSolid", {Kind::Kinematic, true}, {Kind::Static, false}, true},
    {"KinematicSolidThroughStaticTrigger", {Kind::Kinematic, false}, {Kind::Static, true}, true},
    {"DynamicSolidThroughStaticTrigger",
     {Kind::Dynamic, false, PhysicsLayer::LooseBox},
     {Kind::Static, true, PhysicsLayer::Recycle},
     true},
    {"DynamicTriggerThroughStandingBox",
     {Kind::Dynamic, true, PhysicsLayer::Hammer},
     {Kind::Kinematic, true, PhysicsLayer::StandingBox},
     true},
    {"DynamicSolidThroughKinematicTrigger", {Kind::Dynamic, false}, {Kind::Kinematic, true}, true},
    {"KinematicTriggerThroughKinematicTrigger", {Kind::Kinematic, true}, {Kind::Kinematic, true}, true},
    {"KinematicTriggerThroughSolidKinematic", {Kind::Kinematic, true}, {Kind::Kinematic, false}, true},
    {"KinematicTriggerThroughDynamicSolid",
     {Kind::Kinematic, true, PhysicsLayer::Hammer},
     {Kind::Dynamic, false, PhysicsLayer::LooseBox},
     true},
    {"HammerThroughStandingBox",
     {Kind::Kinematic, true, PhysicsLayer::Hammer},
     {Kind::Kinematic, true, PhysicsLayer::StandingBox},
     true},
    {"TwoTriggersWithoutBodies", {Kind::Static, true}, {Kind::Static, true}, false},
    {"StaticTriggerThroughStaticSolid", {Kind::Static, true}, {Kind::Static, false}, false},
    {"NoTriggerAtAll", {Kind::Kinematic, false}, {Kind::Static, false}, false},
    {"LooseBoxThroughStandingBox",
     {Kind::Dynamic, false, PhysicsLayer::LooseBox},
     {Kind::Kinematic, true, PhysicsLayer::StandingBox},
     false},
    {"StandingBoxThroughStandingBox",
     {Kind::Kinematic, true, PhysicsLayer::StandingBox},
     {Kind::Kinematic, true, PhysicsLayer::StandingBox},
     false},
    {"HammerThroughGround",
     {Kind::Kinematic, true, PhysicsLayer::Hammer},
     {Kind::Static, false, PhysicsLayer::Ground},
     false},
};

class TriggerTable : public physics_test::PhysicsFixture, public testing::WithParamInterface<TriggerCase> {};

TEST_P(TriggerTable, APassThroughReportsOneEnterAndOneExitToEveryComponentOfBothSidesOrNothing) {
    const TriggerCase& c = GetParam();
    std::vector<std::string> log;
    engine::Node* still = box("still", {0, 0, 0}, c.still.kind, c.still.trigger, glm::vec3(1), c.still.layer);
    engine::Node* mover = box("mover", {-3, 0, 0}, c.mover.kind, c.mover.trigger, glm::vec3(1), c.mover.layer);
    for (engine::Node* n : {still, mover}) {
        n->addComponent<TriggerLog>(&log);
        if (body(n)) body(n)->setUseGravity(false);
    }
    // A second listener on the mover: every component hears the events, not just one.
    std::vector<std::string> second;
    mover->addComponent<TriggerLog>(&second);
    if (c.mover.kind == Kind::Dynamic) body(mover)->setVelocity({5, 0, 0});

    float enteredAt = 99, exitedAt = 99;
    for (int i = 0; i < 60; ++i) {
        if (c.mover.kind != Kind::Dynamic) mover->setPosition({-3 + 0.1f * static_cast<float>(i + 1), 0, 0});
        const size_t before = log.size();
        steps();
        for (size_t k = before; k < log.size(); ++k) {
            if (log[k] == "mover+still") enteredAt = mover->position().x;
            if (log[k] == "mover-still") exitedAt = mover->position().x;
        }
    }
    if (!c.reports) {
        EXPECT_TRUE(log.empty()) << log.front();
        return;
    }
    // The side whose collider was made first hears it first.
    EXPECT_EQ(log, (std::vector<std::string>{"still+mover", "mover+still", "still-mover", "mover-still"}));
    EXPECT_EQ(second, (std::vector<std::string>{"mover+still", "mover-still"}));
    // Unit boxes overlap while |x| < 1; a dynamic body is reported one step late.
    EXPECT_GT(enteredAt, -1.05f);
    EXPECT_LT(enteredAt, -0.65f);
    EXPECT_GT(exitedAt, 0.95f);
    EXPECT_LT(exitedAt, 1.35f);
}

INSTANTIATE_TEST_SUITE_P(Pairs, TriggerTable, testing::ValuesIn(TRIGGER_CASES),
                         [](const testing::TestParamInfo<TriggerCase>& info) { return std::string(info.param.name); });

// --- leaving and coming back ---------------------------------------------------------------

class TriggerLifecycleTest : public physics_test::PhysicsFixture {
protected:
    // A kinematic trigger "probe" overlapping a static solid "wall", both logging.
    void SetUp() override {
        wall = box("wall", {0, 0, 0}, Kind::Static);
        probe = box("probe", {0.5f, 0, 0}, Kind::Kinematic, true);
        wall->addComponent<TriggerLog>(&log);
        probe->addComponent<TriggerLog>(&log);
        steps();
        ASSERT_EQ(count("probe+wall"), 1);
        ASSERT_EQ(count("wall+probe"), 1);
        log.clear();
    }
    int count(const std::string& entry) const { return static_cast<int>(std::count(log.begin(), log.end(), entry)); }

    std::vector<std::string> log;
    engine::Node* wall = nullptr;
    engine::Node* probe = nullptr;
};

TEST_F(TriggerLifecycleTest, AHiddenColliderLeavesWithoutExitAndEntersAgainWhenShownStillInside) {
    for (engine::Node* hidden : {probe, wall}) {
        SCOPED_TRACE(hidden->name());
        hidden->setActive(false);
        steps(5);
        EXPECT_TRUE(log.empty());
        EXPECT_FALSE(collider(hidden)->inWorld());
        hidden->setActive(true);
        steps();
        EXPECT_EQ(log, (std::vector<std::string>{"wall+probe", "probe+wall"}));
        log.clear();
    }
    // And the pair is an ordinary one again: moving away exits.
    probe->setPosition({5, 0, 0});
    steps();
    EXPECT_EQ(log, (std::vector<std::string>{"wall-probe", "probe-wall"}));
}

TEST_F(TriggerLifecycleTest, ADisabledColliderLeavesWithoutExitAndComesBackWhenEnabled) {
    collider(probe)->setEnabled(false);
    steps(3);
    EXPECT_TRUE(log.empty());
    collider(probe)->setEnabled(true);
    steps();
    EXPECT_EQ(count("probe+wall"), 1);
}

TEST_F(TriggerLifecycleTest, ShownSomewhereElseItDoesNotEnter) {
    probe->setActive(false);
    probe->setPosition({5, 0, 0});
    probe->setActive(true);
    steps(3);
    EXPECT_TRUE(log.empty()) << log.front();
}

TEST_F(TriggerLifecycleTest, ADestroyedColliderLeavesWithoutExit) {
    // The step of the frame in which destroy() is asked for already runs without it, though it
    // is freed only at the end of the frame.
    probe->destroy();
    steps(3);
    EXPECT_TRUE(log.empty());
    engine::Node* probe2 = box("probe2", {-0.5f, 0, 0}, Kind::Kinematic, true);
    probe2->addComponent<TriggerLog>(&log);
    steps();
    EXPECT_EQ(log, (std::vector<std::string>{"wall+probe2", "probe2+wall"}));
    log.clear();
    wall->destroy();
    steps(3);
    EXPECT_TRUE(log.empty());
}

// What a callback does to the box its node entered, the first time.
enum class Removal { Hide, DestroyNode, DestroyCollider };

// A component that removes another node's collider the first time its own node is entered.
class RemoveOnEnter : public engine::Component {
public:
    RemoveOnEnter(engine::Node* target, Removal how) : _target(target), _how(how) {}
    void onTriggerEnter(engine::Collider&) override {
        if (!_target) return;
        switch (_how) {
        case Removal::Hide: _target->setActive(false); break;
        case Removal::DestroyNode: _target->destroy(); break;
        case Removal::DestroyCollider: _target->getComponent<engine::BoxCollider>()->destroy(); break;
        }
        _target = nullptr;
    }

private:
    engine::Node* _target;
    Removal _how;
};

class TriggerRemovalTest : public TriggerLifecycleTest, public testing::WithParamInterface<Removal> {};

TEST_P(TriggerRemovalTest, AColliderRemovedByACallbackHearsNothingMoreOfThatStep) {
    // The sweeper was made first, so its node hears the enter first; its first listener removes
    // the box it entered, and neither its second listener nor the box hear of the pair.
    engine::Node* sweeper = box("sweeper", {10.5f, 5, 0}, Kind::Kinematic, true);
    engine::Node* third = box("third", {10, 0, 0}, Kind::Static);
    third->addComponent<TriggerLog>(&log);
    sweeper->addComponent<RemoveOnEnter>(third, GetParam());
    sweeper->addComponent<TriggerLog>(&log);
    steps();
    log.clear();
    sweeper->setPosition({10.5f, 0, 0});
    steps();
    EXPECT_EQ(count("sweeper+third"), 0);
    EXPECT_EQ(count("third+sweeper"), 0);

    if (GetParam() == Removal::Hide) {
        EXPECT_FALSE(third->activeSelf());
        third->setActive(true);
    } else {
        // Freed at the end of that frame: a box made now in its place takes its freed slots,
        // and is met as a new box, not as the one that went.
        engine::Node* fourth = box("fourth", {10, 0, 0}, Kind::Static);
        fourth->addComponent<TriggerLog>(&log);
    }
    const char* back = GetParam() == Removal::Hide ? "third" : "fourth";
    steps();
    EXPECT_EQ(log, (std::vector<std::string>{std::string("sweeper+") + back, std::string(back) + "+sweeper"}));
}

std::string removalName(const testing::TestParamInfo<Removal>& info) {
    const char* names[] = {"Hide", "DestroyNode", "DestroyCollider"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Removals, TriggerRemovalTest,
                         testing::Values(Removal::Hide, Removal::DestroyNode, Removal::DestroyCollider), removalName);

TEST_F(TriggerLifecycleTest, SwitchingTheTriggerOffEndsThePairWithAnExit) {
    collider(probe)->setTrigger(false);
    steps();
    EXPECT_EQ(log, (std::vector<std::string>{"wall-probe", "probe-wall"}));
    log.clear();
    collider(probe)->setTrigger(true);
    steps();
    EXPECT_EQ(log, (std::vector<std::string>{"wall+probe", "probe+wall"}));
}

TEST_F(TriggerLifecycleTest, AFrozenBodyKeepsItsPairsAndLosesThemWhenMovedAway) {
    // A dynamic trigger that goes kinematic and sleeps inside the wall stays inside: no exit.
    probe->getComponent<engine::Rigidbody>()->setKinematic(false);
    body(probe)->setUseGravity(false);
    steps(10);
    body(probe)->setKinematic(true);
    body(probe)->sleep();
    steps(80);
    EXPECT_TRUE(log.empty());
    probe->setPosition({0.5f, 10, 0});
    steps();
    EXPECT_EQ(log, (std::vector<std::string>{"wall-probe", "probe-wall"}));
}

class TriggerSleepTest : public physics_test::PhysicsFixture {};

TEST_F(TriggerSleepTest, ATriggerVolumeMovedOntoASleepingBodyStillReportsIt) {
    // Bullet skips pairs of two sleeping objects; a moved volume must not be one of them.
    std::vector<std::string> log;
    box("ground", {0, -0.5f, 0}, Kind::Static, false, {10, 1, 10}, PhysicsLayer::Ground);
    engine::Node* resting = box("resting", {0, 0.5f, 0}, Kind::Dynamic, false, glm::vec3(1), PhysicsLayer::LooseBox);
    engine::Node* volume = box("volume", {20, 0, 0}, Kind::Static, true, {3, 3, 3}, PhysicsLayer::Recycle);
    resting->addComponent<TriggerLog>(&log);
    steps(150);
    ASSERT_TRUE(body(resting)->isSleeping());
    volume->setPosition({0, 0.5f, 0});
    steps();
    EXPECT_EQ(log, (std::vector<std::string>{"resting+volume"}));
    EXPECT_TRUE(body(resting)->isSleeping());
    // Long after, both asleep, the pair holds; moved away, it ends.
    steps(100);
    volume->setPosition({20, 0, 0});
    steps();
    EXPECT_EQ(log, (std::vector<std::string>{"resting+volume", "resting-volume"}));
}

} // namespace
