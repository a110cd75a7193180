// Particle effects in headless mode: what is alive after how much game time (bursts, rate,
// looping, the cap), the start-lifetime multiplier the level waits on, play and stop, hiding,
// local and world space, the emission shapes, and the shipped effects.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "engine/render/ParticleSystem.h"
#include "engine/app/EngineSetup.h"
#include "engine/res/ResourceSystem.h"
#include "engine/scene/Node.h"
#include "engine/time/Random.h"
#include "support/TestEngine.h"

namespace {

using engine::Particle;
using engine::ParticleSettings;
using engine::ParticleSystem;

// Bursts only, one second lives, nothing moves: counts follow game time alone.
ParticleSettings still() {
    ParticleSettings s;
    s.duration = 1.0f;
    s.rateOverTime = 0.0f;
    // Equal ends make the random range a single value, so no count depends on what was drawn.
    s.startLifetime = {1.0f, 1.0f};
    s.startSpeed = {0.0f, 0.0f};
    s.shape = ParticleSettings::Shape::Box;
    // A box without extent puts each particle exactly at the emitter, which lets tests recognise a
    // particle's origin by its position.
    s.boxSize = glm::vec3(0.0f);
    return s;
}

// Resolves a path in the source tree; VH_SOURCE_DIR has to be set in the environment.
std::string sourceFile(const std::string& relative) {
    return (std::filesystem::path(std::getenv("VH_SOURCE_DIR")) / relative).string();
}

// A file that cannot be opened gives an empty string, not an error, so the problem surfaces in
// whatever reads the text.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ParticleSystemTest : public testing_support::TestEngine {
protected:
    // The component keeps its own settings: tests go on changing the same struct after this call
    // to build a second, different effect.
    ParticleSystem* effect(const ParticleSettings& settings, const glm::vec3& at = glm::vec3(0.0f)) {
        engine::Node* n = world().createNode("effect");
        n->setPosition(at);
        return n->addComponent<ParticleSystem>(settings);
    }
    // Frames until that much game time has passed since the first of them.
    void seconds(float s) { frames(static_cast<int>(std::lround(s / FRAME))); }
};

// One row of the table below: a change to the still() settings, the game time to run and the count
// expected then.
struct CountCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*configure)(ParticleSettings&);
    float seconds;
    int expected;
    // Zero for bursts, which come whole. Rates allow one particle, as the last one may fall on
    // either side of a frame boundary.
    int tolerance;
};

class ParticleCounts : public ParticleSystemTest, public testing::WithParamInterface<CountCase> {};

// The row's changes go on top of still(), so whatever a row does not set stays at one second of
// duration, one second of life and no rate.
TEST_P(ParticleCounts, AliveAfterGameTime) {
    const CountCase& c = GetParam();
    ParticleSettings s = still();
    c.configure(s);
    ParticleSystem* system = effect(s);
    system->play();
    seconds(c.seconds);
    EXPECT_NEAR(static_cast<int>(system->particleCount()), c.expected, c.tolerance);
}

// The last argument turns the row's name into the test's name, so names have to be unique and free
// of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Emission, ParticleCounts,
                         testing::Values(CountCase{"OneBurst",
                                                   [](ParticleSettings& s) {
                                                       // A burst is a time and a count. These twelve are
                                                       // half way through their one second of life when
                                                       // counted.
                                                       s.bursts = {{0.0f, 12}};
                                                   },
                                                   0.5f, 12, 0},
                                         CountCase{"SecondBurstNotYet",
                                                   [](ParticleSettings& s) {
                                                       // At 0.4 s the burst due at 0.5 s is still to come.
                                                       s.bursts = {{0.0f, 12}, {0.5f, 8}};
                                                   },
                                                   0.4f, 12, 0},
                                         CountCase{"SecondBurstIn",
                                                   [](ParticleSettings& s) {
                                                       // At 0.6 s both bursts are out and neither has died:
                                                       // 12 + 8 = 20.
                                                       s.bursts = {{0.0f, 12}, {0.5f, 8}};
                                                   },
                                                   0.6f, 20, 0},
                                         CountCase{"FirstBurstDiedSecondLives",
                                                   [](ParticleSettings& s) {
                                                       // At 1.2 s the twelve are past their one second,
                                                       // while the eight are only 0.7 s old.
                                                       s.bursts = {{0.0f, 12}, {0.5f, 8}};
                                                   },
                                                   1.2f, 8, 0},
                                         CountCase{"AllDied",
                                                   [](ParticleSettings& s) {
                                                       // The eight born at 0.5 s die at 1.5 s, so nothing
                                                       // is left at 1.6 s.
                                                       s.bursts = {{0.0f, 12}, {0.5f, 8}};
                                                   },
                                                   1.6f, 0, 0},
                                         CountCase{"BurstAfterDurationNeverFires",
                                                   [](ParticleSettings& s) {
                                                       s.bursts = {{0.0f, 3}, {1.5f, 9}};
                                                   },
                                                   0.8f, 3, 0},
                                         CountCase{"RatePerSecond",
                                                   [](ParticleSettings& s) {
                                                       // 30 a second for one second gives 30. The long life
                                                       // keeps deaths out of the count, and the duration
                                                       // outlasts the run.
                                                       s.rateOverTime = 30.0f;
                                                       s.duration = 3.0f;
                                                       s.startLifetime = {10.0f, 10.0f};
                                                   },
                                                   1.0f, 30, 1},
                                         CountCase{"RateStopsWithTheDuration",
                                                   [](ParticleSettings& s) {
                                                       // Emission ends at 2 s, so 30 x 2 = 60; the third
                                                       // second adds nothing and no particle has died yet.
                                                       s.rateOverTime = 30.0f;
                                                       s.duration = 2.0f;
                                                       s.startLifetime = {10.0f, 10.0f};
                                                   },
                                                   3.0f, 60, 1},
                                         CountCase{"RateWithShortLivesSettles",
                                                   [](ParticleSettings& s) {
                                                       // Births and deaths balance at rate times life: 40 x
                                                       // 0.25 = 10 alive, however long it runs.
                                                       s.rateOverTime = 40.0f;
                                                       s.duration = 5.0f;
                                                       s.startLifetime = {0.25f, 0.25f};
                                                   },
                                                   3.0f, 10, 1},
                                         CountCase{"LoopingRepeatsTheBursts",
                                                   [](ParticleSettings& s) {
                                                       // With the one-second duration from still(), cycles
                                                       // start at 0, 1, 2 and 3 s. Four bursts of 5 make 20
                                                       // by 3.5 s, all still alive.
                                                       s.looping = true;
                                                       s.bursts = {{0.0f, 5}};
                                                       s.startLifetime = {10.0f, 10.0f};
                                                   },
                                                   3.5f, 20, 0},
                                         CountCase{"CappedAtMaxParticles",
                                                   [](ParticleSettings& s) {
                                                       // The burst asks for 50 and the cap admits 20; the
                                                       // other 30 are not made up for later.
                                                       s.bursts = {{0.0f, 50}};
                                                       s.maxParticles = 20;
                                                   },
                                                   0.5f, 20, 0}),
                         [](const testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

TEST_F(ParticleSystemTest, AgesFollowGameTimeAndEmissionEndsWithTheDuration) {
    ParticleSettings s = still();
    s.bursts = {{0.0f, 4}};
    ParticleSystem* system = effect(s);
    // Without playOnEnable, adding the component starts nothing.
    EXPECT_FALSE(system->isPlaying());
    system->play();
    // Emission counts as started from the call itself, before a frame has run.
    EXPECT_TRUE(system->isEmitting());
    seconds(0.5f);
    ASSERT_EQ(system->particleCount(), 4u);
    // One frame of slack covers whether a particle born during a frame already ages in that frame.
    for (const Particle& p : system->particles()) EXPECT_NEAR(p.age, 0.5f, FRAME + 1e-4f);
    EXPECT_NEAR(system->time(), 0.5f, 1e-3f);
    // Now 1.1 s in: emission ended at 1.0 s, and the particles born at the start reached the end
    // of their life then too.
    seconds(0.6f);
    EXPECT_FALSE(system->isEmitting()) << "one second of emission is over";
    EXPECT_FALSE(system->isPlaying()) << "and its particles have died";
}

TEST_F(ParticleSystemTest, TheStartLifetimeMultiplierScalesTheLivesOfParticlesBornAfterwards) {
    ParticleSettings s = still();
    s.bursts = {{0.0f, 10}};
    ParticleSystem* longer = effect(s);
    // Set before play, since the multiplier is applied at birth: these lives last 1 x 2 = 2 s, the
    // other effect's 1 x 0.5 = 0.5 s.
    longer->setStartLifetimeMultiplier(2.0f);
    ParticleSystem* shorter = effect(s);
    shorter->setStartLifetimeMultiplier(0.5f);
    longer->play();
    shorter->play();
    seconds(0.6f);
    EXPECT_EQ(shorter->particleCount(), 0u);
    EXPECT_EQ(longer->particleCount(), 10u);
    // Changing it now leaves the lives already given alone.
    longer->setStartLifetimeMultiplier(0.1f);
    // Had the new multiplier reached living particles, lives of 0.1 s would have ended long ago.
    seconds(1.2f);
    EXPECT_EQ(longer->particleCount(), 10u) << "1.8 s into lives of 2 s";
    // 2.2 s in, past the 2 s given at birth. The effect does not loop, so no new burst hides the
    // deaths.
    seconds(0.4f);
    EXPECT_EQ(longer->particleCount(), 0u);
}

TEST_F(ParticleSystemTest, WaitingTheMultiplierPlusTheDurationOutlastsEveryParticle) {
    // The level reuses a smoke puff after that long; lifetimes within [0, 1] make it safe.
    ParticleSettings s = still();
    // The longest life is 1.0 x 1.7 = 1.7 s. A particle born at the very end of the 0.4 s emission
    // is gone by 2.1 s, which is exactly multiplier plus duration. A range reaching above 1 would
    // break that sum.
    s.startLifetime = {0.3f, 1.0f};
    s.startLifetimeMultiplier = 1.7f;
    s.duration = 0.4f;
    s.rateOverTime = 50.0f;
    s.bursts = {{0.0f, 20}};
    ParticleSystem* system = effect(s);
    system->play();
    seconds(0.2f);
    // About 20 + 50 x 0.2 = 30 by now; the shortest life, 0.3 x 1.7 = 0.51 s, is not over yet.
    EXPECT_GT(system->particleCount(), 20u);
    // The 0.2 s already run count towards the wait. The extra frame absorbs the rounding of times
    // to whole frames.
    seconds(system->startLifetimeMultiplier() + system->duration() - 0.2f + FRAME);
    EXPECT_FALSE(system->isPlaying());
}

TEST_F(ParticleSystemTest, StopEndsTheEmissionAndPlayStartsANewCycle) {
    ParticleSettings s = still();
    s.duration = 2.0f;
    // The stop comes at 0.3 s, between the two bursts, so the second one shows whether emission
    // really ended.
    s.bursts = {{0.0f, 5}, {0.5f, 5}};
    s.startLifetime = {1.0f, 1.0f};
    ParticleSystem* system = effect(s);
    system->play();
    seconds(0.3f);
    system->stop();
    EXPECT_FALSE(system->isEmitting());
    EXPECT_TRUE(system->isPlaying()) << "the particles live on";
    // 0.7 s after the start: past the time of the second burst, but within the one-second life of
    // the first.
    seconds(0.4f);
    EXPECT_EQ(system->particleCount(), 5u) << "no second burst after stop";

    // Playing while playing changes nothing; playing after stop starts over at time 0.
    system->play();
    system->play();
    seconds(0.1f);
    // The old five are 0.8 s old and still alive, and the new cycle has fired its burst at time 0:
    // 5 + 5 = 10.
    EXPECT_EQ(system->particleCount(), 10u);
    EXPECT_NEAR(system->time(), 0.1f, 1e-3f);

    // With true, stop also removes the living particles at once, without waiting for a frame.
    system->stop(true);
    EXPECT_EQ(system->particleCount(), 0u);
    EXPECT_FALSE(system->isPlaying());
}

TEST_F(ParticleSystemTest, HidingTheNodeClearsTheEffectAndPlayOnEnablePlaysItWhenShown) {
    ParticleSettings s = still();
    s.bursts = {{0.0f, 6}};
    s.playOnEnable = true;
    ParticleSystem* system = effect(s);
    EXPECT_TRUE(system->isEmitting()) << "played when added to a shown node";
    frames(3);
    EXPECT_EQ(system->particleCount(), 6u);
    // Hiding takes effect inside this call: both emission and particles are gone before the next
    // frame.
    system->node()->setActive(false);
    EXPECT_FALSE(system->isPlaying());
    EXPECT_EQ(system->particleCount(), 0u);
    frames(3);
    system->node()->setActive(true);
    // Showing the node starts a fresh cycle. One frame is enough for the burst at time 0, and six,
    // not twelve, shows that nothing survived the hiding.
    frames(1);
    EXPECT_EQ(system->particleCount(), 6u);
}

TEST_F(ParticleSystemTest, LocalParticlesMoveWithTheNodeAndWorldParticlesStayBehind) {
    ParticleSettings s = still();
    s.bursts = {{0.0f, 3}};
    // Two effects with the same start and the same move, differing only in their space.
    s.space = ParticleSettings::Space::Local;
    ParticleSystem* local = effect(s, {1, 2, 3});
    s.space = ParticleSettings::Space::World;
    ParticleSystem* stay = effect(s, {1, 2, 3});
    local->play();
    stay->play();
    // The bursts have to be born at the first position before the nodes move, or both effects
    // would show the second one.
    frames(2);
    local->node()->setPosition({5, 2, 3});
    stay->node()->setPosition({5, 2, 3});
    frames(2);
    // worldPosition puts a local particle through the node's present transform, so it follows the
    // node, while a world particle stays at its birthplace. With zero speed, nothing else moves
    // them.
    for (const Particle& p : local->particles()) EXPECT_NEAR(glm::distance(local->worldPosition(p), {5, 2, 3}), 0, 1e-4f);
    for (const Particle& p : stay->particles()) EXPECT_NEAR(glm::distance(stay->worldPosition(p), {1, 2, 3}), 0, 1e-4f);
}

TEST_F(ParticleSystemTest, AWorldSpaceEffectMovedWhilePlayingLeavesATrail) {
    ParticleSettings s = still();
    s.space = ParticleSettings::Space::World;
    // 600 a second is ten particles in a frame of a sixtieth of a second.
    s.rateOverTime = 600.0f;
    s.duration = 5.0f;
    ParticleSystem* trail = effect(s);
    trail->play();
    // This frame fixes the emitter's last position at the origin, where the coming move starts.
    frames(1);
    // One frame's move of 6 units: ten particles strung along it, not heaped at its end.
    trail->node()->setPosition({6, 0, 0});
    // Drops the particles born at the origin but leaves emission running, so those counted next
    // all come from the frame of the move.
    trail->clear();
    frames(1);
    ASSERT_EQ(trail->particleCount(), 10u);
    float lo = 1e9f, hi = -1e9f;
    for (const Particle& p : trail->particles()) {
        lo = std::min(lo, p.position.x);
        hi = std::max(hi, p.position.x);
    }
    // Spread evenly, ten particles over 6 units lie 0.6 apart, the first near 0.6 and the last at
    // the node's new place. Heaped at the end, the lowest would be 6 as well.
    EXPECT_LT(lo, 1.0f);
    EXPECT_NEAR(hi, 6.0f, 1e-3f);
}

TEST_F(ParticleSystemTest, GravityModifierAndDragShapeTheFlight) {
    ParticleSettings s = still();
    // A single particle with a life well beyond the test, so index 0 stays valid and means the
    // same particle throughout.
    s.bursts = {{0.0f, 1}};
    s.startLifetime = {5.0f, 5.0f};
    s.space = ParticleSettings::Space::World;
    s.gravityModifier = 0.5f;
    ParticleSystem* falling = effect(s, {0, 10, 0});
    // The settings are reused for the second effect: gravity off, drag on and a start speed of 4,
    // which the box shape sends straight up.
    s.gravityModifier = 0.0f;
    s.drag = 2.0f;
    s.startSpeed = {4.0f, 4.0f};
    ParticleSystem* braking = effect(s, {0, 10, 0});
    falling->play();
    braking->play();
    seconds(1.0f);
    // Half of g for one second: about 2.45 units down, 4.9 units a second.
    EXPECT_NEAR(falling->particles()[0].position.y, 10.0f - 0.5f * 0.5f * 9.81f, 0.1f);
    // The tolerances leave room for integrating in frame steps rather than by the exact formula.
    EXPECT_NEAR(falling->particles()[0].velocity.y, -0.5f * 9.81f, 0.05f);
    // v(t) = 4 exp(-2t): slowed to about 0.54 after a second, having gone 2(1 - exp(-2)) ≈ 1.73.
    EXPECT_NEAR(braking->particles()[0].velocity.y, 4.0f * std::exp(-2.0f), 0.05f);
    // Expected height is 10 + 1.73 = 11.73. The integral of 4 exp(-2t) over the first second gives
    // the distance travelled.
    EXPECT_NEAR(braking->particles()[0].position.y, 10.0f + 2.0f * (1.0f - std::exp(-2.0f)), 0.1f);
}

TEST_F(ParticleSystemTest, ShapesEmitFromTheirVolumeInTheirDirection) {
    struct ShapeCase {
        ParticleSettings::Shape shape;
        // Checks one freshly born particle against the shape's volume and direction.
        bool (*ok)(const Particle&);
    };
    const ShapeCase cases[] = {
        {ParticleSettings::Shape::Sphere,
         [](const Particle& p) {
             // Inside the ball, and flying straight away from its centre: a dot product of unit
             // vectors above 0.999 allows less than 3 degrees between them.
             return glm::length(p.position) <= 0.5f + 1e-4f &&
                    glm::dot(glm::normalize(p.velocity), glm::normalize(p.position)) > 0.999f;
         }},
        {ParticleSettings::Shape::Hemisphere,
         [](const Particle& p) { return glm::length(p.position) <= 0.5f + 1e-4f && p.velocity.y >= 0.0f; }},
        {ParticleSettings::Shape::Cone,
         [](const Particle& p) {
             // The y of the unit velocity is the cosine of its angle to the cone's upward axis.
             // The setting is therefore measured from the axis to the side, not across the whole
             // cone, and particles start on the flat disc at the base.
             const float angle = glm::degrees(std::acos(glm::normalize(p.velocity).y));
             return std::abs(p.position.y) < 1e-5f && glm::length(p.position) <= 0.5f + 1e-4f && angle <= 30.0f + 1e-3f;
         }},
        {ParticleSettings::Shape::Box,
         [](const Particle& p) {
             // The box is centred on the node, so the limits are half of its size {2, 1, 3}. Its
             // particles all fly along +y.
             return std::abs(p.position.x) <= 1.0f && std::abs(p.position.y) <= 0.5f && std::abs(p.position.z) <= 1.5f &&
                    glm::normalize(p.velocity).y > 0.999f;
         }},
    };
    for (const ShapeCase& c : cases) {
        ParticleSettings s = still();
        s.shape = c.shape;
        // All shapes get the same radius, angle and box size; each check looks at those that
        // matter to its shape.
        s.radius = 0.5f;
        s.angle = 30.0f;
        s.boxSize = {2, 1, 3};
        s.startSpeed = {1.0f, 1.0f};
        ParticleSystem* system = effect(s);
        // emit makes particles at once, without play and without a frame, so position and velocity
        // are still those of birth.
        system->emit(300);
        ASSERT_EQ(system->particleCount(), 300u);
        // Counted rather than expected one by one, so a broken shape gives one message instead of
        // up to 300.
        int bad = 0;
        glm::vec3 mean(0.0f);
        for (const Particle& p : system->particles()) {
            if (!c.ok(p)) ++bad;
            mean += p.position / 300.0f;
        }
        EXPECT_EQ(bad, 0) << "shape " << static_cast<int>(c.shape);
        // A half ball is not centred on the node: evenly filled with radius 0.5, its mean lies 3/8
        // x 0.5, about 0.19, above the centre, which is over the limit.
        if (c.shape != ParticleSettings::Shape::Hemisphere) {
            EXPECT_LT(glm::length(mean), 0.15f) << "spread evenly, shape " << static_cast<int>(c.shape);
        }
    }
}

TEST_F(ParticleSystemTest, EffectsRepeatWithTheirSeedAndLeaveTheGameRandomSourceAlone) {
    ParticleSettings s = still();
    s.shape = ParticleSettings::Shape::Sphere;
    s.startSpeed = {1.0f, 3.0f};
    s.startColors = {glm::vec4(1, 0, 0, 1), glm::vec4(0, 1, 0, 1), glm::vec4(0, 0, 1, 1)};
    // Take the first value after seeding, then seed again: the next draw gives the same value only
    // if the effects drew nothing from the shared source in between.
    engine::Random::seed(77);
    const float expected = engine::Random::value();
    engine::Random::seed(77);
    ParticleSystem* a = effect(s);
    ParticleSystem* b = effect(s);
    // The seed has to be set before anything is emitted, as the two sequences are compared from
    // the first particle on.
    a->setRandomSeed(5);
    b->setRandomSeed(5);
    a->emit(50);
    b->emit(50);
    EXPECT_EQ(engine::Random::value(), expected);
    int colorsSeen[3] = {0, 0, 0};
    for (size_t i = 0; i < 50; ++i) {
        EXPECT_EQ(a->particles()[i].position, b->particles()[i].position);
        EXPECT_EQ(a->particles()[i].color, b->particles()[i].color);
        // Each start colour has exactly one of red, green and blue at 1, so channel k being 1
        // identifies colour k. The comparison adds 0 or 1.
        for (int k = 0; k < 3; ++k) colorsSeen[k] += a->particles()[i].color[k] == 1.0f;
    }
    // An even pick gives about 17 of 50 each; more than 5 leaves ample room for chance.
    for (int k = 0; k < 3; ++k) EXPECT_GT(colorsSeen[k], 5) << "every start colour is picked";
}

TEST_F(ParticleSystemTest, EmitAtBurstsAroundAWorldPointTintedWhereverTheNodeIs) {
    ParticleSettings s = still();
    s.space = ParticleSettings::Space::World;
    s.shape = ParticleSettings::Shape::Sphere;
    s.radius = 0.5f;
    s.startColors = {glm::vec4(0.5f, 1.0f, 1.0f, 0.8f)};
    // The node is 100 units from the burst, so a burst that used the node's position would miss by
    // far.
    ParticleSystem* fx = effect(s, {100, 0, 0});
    const glm::vec3 at(3, 4, 5);
    fx->emitAt(at, 12, glm::vec4(1.0f, 0.5f, 0.25f, 1.0f));
    ASSERT_EQ(fx->particleCount(), 12u);
    for (const Particle& p : fx->particles()) {
        EXPECT_LE(glm::distance(p.position, at), 0.5f + 1e-4f);
        // Multiplied channel by channel: 0.5 x 1, 1 x 0.5, 1 x 0.25 and 0.8 x 1.
        EXPECT_EQ(p.color, glm::vec4(0.5f, 0.5f, 0.25f, 0.8f)) << "start colour times the tint";
    }
    EXPECT_FALSE(fx->isEmitting()) << "a burst, not a play";
    // The node's own emission still starts where the node is, with its own colours.
    fx->emit(3);
    // New particles are appended, so 12 to 14 are the three from emit; the tint of the earlier
    // burst must not stick to them.
    for (size_t i = 12; i < 15; ++i) {
        EXPECT_LE(glm::distance(fx->particles()[i].position, glm::vec3(100, 0, 0)), 0.5f + 1e-4f);
        EXPECT_EQ(fx->particles()[i].color, s.startColors[0]);
    }
    // A local-space effect has no world point to burst at.
    ParticleSettings local = s;
    local.space = ParticleSettings::Space::Local;
    ParticleSystem* inNode = effect(local);
    // The call is ignored altogether: not even particles at the node appear.
    inNode->emitAt(at, 5);
    EXPECT_EQ(inNode->particleCount(), 0u);
}

TEST_F(ParticleSystemTest, AFullEffectMakesRoomForEveryBurstAtTheCap) {
    ParticleSettings s = still();
    s.space = ParticleSettings::Space::World;
    // Room for exactly five bursts of eight; from the sixth on, older particles have to give way.
    s.maxParticles = 40;
    ParticleSystem* fx = effect(s);
    // Twenty places, eight particles each: far more than the cap holds.
    for (int i = 0; i < 20; ++i) {
        // Places are 10 units apart and the emission box has no size, so a position tells which
        // burst a particle belongs to.
        const glm::vec3 at(static_cast<float>(i * 10), 0, 0);
        fx->emitAt(at, 8);
        ASSERT_LE(fx->particleCount(), 40u);
        // The burst just made is all there, whatever came before it.
        int here = 0;
        for (const Particle& p : fx->particles()) here += glm::distance(p.position, at) < 1e-3f;
        EXPECT_EQ(here, 8) << "burst " << i;
    }
    EXPECT_EQ(fx->particleCount(), 40u);
    // The cap still holds for the node's own emission: nothing is replaced there.
    fx->emit(10);
    // The first burst was at the origin too, where the node is. A count of zero therefore shows
    // both that emit added nothing and that the oldest burst has been replaced.
    int atNode = 0;
    for (const Particle& p : fx->particles()) atNode += glm::length(p.position) < 1e-3f;
    EXPECT_EQ(atNode, 0);
}

TEST(ParticleSettingsTest, CurvesInterpolateBetweenKeysAndHoldBeyondThem) {
    ParticleSettings s;
    // Without keys the curves are neutral: factor 1 and opaque white.
    EXPECT_EQ(s.sizeAt(0.3f), 1.0f);
    EXPECT_EQ(s.colorAt(0.3f), glm::vec4(1.0f));
    // The keys deliberately start after 0 and end before 1, so holding the first and last value is
    // tested inside the normal range as well.
    s.sizeOverLife = {{0.2f, 1.0f}, {0.6f, 3.0f}};
    s.colorOverLife = {{0.0f, glm::vec4(1, 1, 1, 0)}, {0.5f, glm::vec4(1, 0, 0, 1)}, {1.0f, glm::vec4(0, 0, 1, 0)}};
    // At 0.4 the size is half way between its keys: 1 + 0.5 x (3 - 1) = 2. At 0.1 the colour is
    // 0.1 / 0.5 = 0.2 of the way from clear white to red, so green is 0.8 and alpha 0.2. At 1.5
    // both hold their last key.
    const struct {
        float t, size;
        glm::vec4 color;
    } cases[] = {
        {0.0f, 1.0f, {1, 1, 1, 0}},           {0.1f, 1.0f, {1, 0.8f, 0.8f, 0.2f}}, {0.4f, 2.0f, {1, 0.2f, 0.2f, 0.8f}},
        {0.75f, 3.0f, {0.5f, 0, 0.5f, 0.5f}}, {1.0f, 3.0f, {0, 0, 1, 0}},          {1.5f, 3.0f, {0, 0, 1, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(s.sizeAt(c.t), c.size, 1e-5f) << c.t;
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(s.colorAt(c.t)[k], c.color[k], 1e-5f) << c.t;
    }
}

TEST(ParticleSettingsTest, ReadsTheJsonForm) {
    auto s = ParticleSettings::parse(R"({
        "duration": 0.5, "looping": true, "playOnEnable": true, "startLifetime": [0.6, 1.0],
        "startLifetimeMultiplier": 1.2, "startSpeed": 3, "startSize": [0.4, 0.8], "startRotation": [0, 360],
        "rotationSpeed": [-90, 90], "startColor": ["#ff000080", [0, 1, 0]],
        "sizeOverLife": [[0, 0.5], [1, 1.5]], "colorOverLife": [[0, "#ffffff00"], [1, [1, 1, 1, 1]]],
        "gravityModifier": -0.2, "drag": 2, "rateOverTime": 5, "bursts": [[0, 12], [0.25, 3]],
        "maxParticles": 200, "shape": "box", "radius": 0.4, "angle": 25, "boxSize": [1, 2, 3],
        "space": "world", "blend": "additive", "sprite": "chip", "texture": "img/fx/star", "velocityStretch": 0.1
    })",
                                     "all.json");
    EXPECT_EQ(s->duration, 0.5f);
    EXPECT_TRUE(s->looping);
    EXPECT_TRUE(s->playOnEnable);
    EXPECT_EQ(s->startLifetime.min, 0.6f);
    EXPECT_EQ(s->startLifetime.max, 1.0f);
    EXPECT_EQ(s->startLifetimeMultiplier, 1.2f);
    // A single number stands for a range with equal ends.
    EXPECT_EQ(s->startSpeed.min, 3.0f);
    EXPECT_EQ(s->startSpeed.max, 3.0f);
    ASSERT_EQ(s->startColors.size(), 2u);
    // The two notations may be mixed in one list: hex digits with alpha 80, or 128 of 255, and
    // three numbers, which get alpha 1.
    EXPECT_NEAR(s->startColors[0].a, 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(s->startColors[1], glm::vec4(0, 1, 0, 1));
    ASSERT_EQ(s->sizeOverLife.size(), 2u);
    EXPECT_EQ(s->sizeOverLife[1].value, 1.5f);
    ASSERT_EQ(s->colorOverLife.size(), 2u);
    EXPECT_EQ(s->colorOverLife[0].color, glm::vec4(1, 1, 1, 0));
    EXPECT_EQ(s->gravityModifier, -0.2f);
    EXPECT_EQ(s->drag, 2.0f);
    EXPECT_EQ(s->rateOverTime, 5.0f);
    ASSERT_EQ(s->bursts.size(), 2u);
    EXPECT_EQ(s->bursts[1].time, 0.25f);
    EXPECT_EQ(s->bursts[1].count, 3);
    EXPECT_EQ(s->maxParticles, 200);
    EXPECT_EQ(s->shape, ParticleSettings::Shape::Box);
    EXPECT_EQ(s->boxSize, glm::vec3(1, 2, 3));
    EXPECT_EQ(s->space, ParticleSettings::Space::World);
    EXPECT_EQ(s->blend, ParticleSettings::Blend::Additive);
    EXPECT_EQ(s->sprite, ParticleSettings::Sprite::Chip);
    EXPECT_EQ(s->texture, "img/fx/star");
    EXPECT_EQ(s->velocityStretch, 0.1f);
    // The same key also takes one colour directly. An array of plain numbers is read as that
    // colour, not as a list of three.
    EXPECT_EQ(ParticleSettings::parse(R"({"startColor": [1, 0.5, 0]})", "one.json")->startColors,
              std::vector<glm::vec4>{glm::vec4(1, 0.5f, 0, 1)});
}

TEST(ParticleSettingsTest, BadDataFailsWithTheFileAndTheKey) {
    // Besides wrong types and unknown names, the texts cover reversed ranges, curve keys out of
    // order or beyond 1, and counts just past the limit. 4294967297 is 2^32 + 1, which cut to 32
    // bits would become a harmless-looking 1.
    const struct {
        const char* json;
        const char* mentions;
    } cases[] = {
        {R"({"lifetime": 1})", "unknown key \"lifetime\""},
        {R"({"duration": 0})", "\"duration\""},
        {R"({"startLifetime": [1, 0.5]})", "\"startLifetime\""},
        {R"({"startLifetime": [1, 2, 3]})", "\"startLifetime\""},
        {R"({"startSize": -1})", "\"startSize\""},
        {R"({"startColor": "white"})", "\"startColor\""},
        {R"({"startColor": []})", "\"startColor\""},
        {R"({"sizeOverLife": [[0.5, 1], [0.2, 2]]})", "\"sizeOverLife\""},
        {R"({"colorOverLife": [[2, "#ffffff"]]})", "\"colorOverLife\""},
        {R"({"bursts": [[0, 1.5]]})", "\"bursts\""},
        {R"({"bursts": [0, 5]})", "\"bursts\""},
        {R"({"maxParticles": -3})", "\"maxParticles\""},
        // A count past int would wrap; one past the limit is a loop of that many steps a frame.
        {R"({"bursts": [[0, 100001]]})", "counts from 0 to 100000"},
        {R"({"bursts": [[0, 4294967297]]})", "counts from 0 to 100000"},
        {R"({"maxParticles": 4294967297})", "\"maxParticles\""},
        {R"({"shape": "torus"})", "\"shape\""},
        {R"({"space": 1})", "\"space\""},
        {R"({"angle": 120})", "\"angle\""},
        {R"({"texture": "../up"})", "\"texture\""},
        {R"({"looping": 1})", "\"looping\""},
        {R"([])", "object"},
        {R"({"duration": )", "JSON"},
    };
    for (const auto& c : cases) {
        try {
            // As in the table's other checks of text, returning normally is the failure; the loop
            // then goes on with the next row.
            ParticleSettings::parse(c.json, "bad.json");
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const std::runtime_error& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("bad.json"), std::string::npos) << message;
            EXPECT_NE(message.find(c.mentions), std::string::npos) << c.json << " -> " << message;
        }
    }
}

// The effects the game ships, run as the level runs them.
class ShippedEffects : public ParticleSystemTest {
protected:
    // Parses the file directly, without the resource system, and passes the path as the name so
    // that an error points at the shipped file. The result is a copy the test may change.
    ParticleSettings load(const std::string& name) {
        const std::string path = sourceFile("resources/fx/" + name + ".json");
        return *ParticleSettings::parse(readFile(path), path);
    }
};

TEST_F(ShippedEffects, SmokePuffsBurstOnceAndAreGoneWhenTheLevelReusesThem) {
    ParticleSettings s = load("smoke");
    EXPECT_FALSE(s.looping);
    // The wait used below is multiplier plus duration. It covers the longest life only while the
    // unscaled maximum is at most 1.
    EXPECT_LE(s.startLifetime.max, 1.0f) << "the multiplier must be the longest life";
    ParticleSystem* puff = effect(s, {2, 0, 2});
    puff->play();
    frames(2);
    EXPECT_GE(puff->particleCount(), 8u);
    // Compared with the count ten frames later: a higher one would mean continued emission, a
    // lower one lives too short to be seen as a puff.
    const size_t first = puff->particleCount();
    frames(10);
    EXPECT_EQ(puff->particleCount(), first) << "a puff, not a stream";
    // Counted from here, after twelve frames have already run, so the wait ends later than the
    // level's own.
    seconds(puff->startLifetimeMultiplier() + puff->duration());
    EXPECT_FALSE(puff->isPlaying());
}

TEST_F(ShippedEffects, TheWinBurstShootsManyColoursUpAndFallsBack) {
    ParticleSettings s = load("confetti");
    EXPECT_GE(s.startColors.size(), 4u);
    ParticleSystem* burst = effect(s);
    burst->play();
    seconds(0.3f);
    EXPECT_GE(burst->particleCount(), 100u);
    // Starts at the height of the node, so particles that only fall leave it at 0 and fail the
    // check.
    float highest = 0.0f;
    for (const Particle& p : burst->particles()) highest = std::max(highest, p.position.y);
    EXPECT_GT(highest, 2.0f) << "it rises";
    seconds(burst->startLifetimeMultiplier() + burst->duration());
    EXPECT_FALSE(burst->isPlaying());
}

TEST_F(ShippedEffects, SparksAreAdditiveStreaksThatDieQuickly) {
    ParticleSettings s = load("sparks");
    EXPECT_EQ(s.blend, ParticleSettings::Blend::Additive);
    EXPECT_GT(s.velocityStretch, 0.0f);
    ParticleSystem* sparks = effect(s);
    sparks->play();
    frames(2);
    EXPECT_GT(sparks->particleCount(), 20u);
    // Both emission and the last streak have to be over after this second, not just the emission.
    seconds(1.0f);
    EXPECT_FALSE(sparks->isPlaying());
}

TEST_F(ShippedEffects, BreakBurstsScatterDustAndTumblingPiecesThatFallAndFade) {
    struct Case {
        const char* name;
        // Set for the chips alone: they have to spin and drop, while the dust is only checked for
        // spreading.
        bool falls;
    };
    for (const Case& c : {Case{"break_dust", false}, Case{"break_chips", true}}) {
        SCOPED_TRACE(c.name);
        const ParticleSettings s = load(c.name);
        // The level bursts them wherever boxes break and never plays them.
        EXPECT_EQ(s.space, ParticleSettings::Space::World);
        EXPECT_FALSE(s.looping);
        EXPECT_FALSE(s.playOnEnable);
        EXPECT_LE(s.maxParticles, 500) << "a swing through many boxes stays cheap";
        ParticleSystem* fx = effect(s);
        const glm::vec3 at(0, 5, 0);
        // The node is at the origin, so the burst goes to its own point 5 units up, leaving the
        // pieces room to fall.
        fx->emitAt(at, 8);
        ASSERT_EQ(fx->particleCount(), 8u);
        frames(3);
        float spin = 0.0f, spread = 0.0f;
        for (const Particle& p : fx->particles()) {
            // Pieces turn either way, so the size of the speed counts, not its sign.
            spin = std::max(spin, std::abs(p.rotationSpeed));
            spread = std::max(spread, glm::distance(p.position, at));
        }
        EXPECT_GT(spread, 0.0f) << "they fly out";
        if (c.falls) {
            EXPECT_GT(spin, 90.0f) << "pieces tumble";
            seconds(0.4f);
            // Starts at the height of the burst; one piece more than half a unit below it is
            // enough, as some may still be flying upwards.
            float lowest = at.y;
            for (const Particle& p : fx->particles()) lowest = std::min(lowest, p.position.y);
            EXPECT_LT(lowest, at.y - 0.5f) << "pieces fall";
        }
        // Every particle fades out rather than vanishing at full strength.
        EXPECT_LT(s.colorAt(1.0f).a, 0.05f);
        // Counted after the frames already run, so even the particle with the longest possible
        // life has ended. Nothing refills the effect, because emitAt does not start it playing.
        seconds(s.startLifetime.max * s.startLifetimeMultiplier + 0.1f);
        EXPECT_EQ(fx->particleCount(), 0u) << "gone within their longest life";
    }
}

// Needs an engine with a resource folder of its own, so it builds one here instead of using the
// fixture.
TEST(ParticleSettingsLoadTest, SettingsLoadThroughResourcesAndReachClonesMadeBeforeTheyArrive) {
    const auto root = std::filesystem::temp_directory_path() / ("vh-fx-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "fx");
    std::ofstream(root / "fx" / "puff.json") << R"({"duration": 0.25, "bursts": [[0, 7]], "rateOverTime": 0})";
    {
        engine::EngineConfig config;
        config.headless = true;
        engine::Engine engine(config);
        // The variable above shares the namespace's name. This still compiles because a name
        // before :: is looked up among namespaces and types, not variables.
        engine::EngineSetup setup = engine::EngineSetup::none();
        setup.resources = root;
        engine::addStandardSystems(engine, setup);
        engine::Node* original = engine.world().createNode("puff");
        auto* system = original->addComponent<ParticleSystem>();
        system->loadSettings("fx/puff");
        // loadSettings returns before the file has been read; the settings arrive during a later
        // frame.
        EXPECT_TRUE(system->settingsPending());
        // Cloned while the load is still pending, so the copy cannot simply inherit finished
        // settings and has to receive them itself.
        engine::Node* copy = original->clone(nullptr);
        // Capturing starts before the load that fails, so that its message is caught.
        engine::LogCapture log;
        auto* missing = engine.world().createNode("missing")->addComponent<ParticleSystem>();
        missing->loadSettings("fx/none");
        for (int i = 0; i < 3; ++i) engine.frame(1.0f / 60.0f);
        // The original and its copy have to pass the same checks; the file's duration, 0.25,
        // differs from the default of 1.
        for (ParticleSystem* s : {system, copy->getComponent<ParticleSystem>()}) {
            EXPECT_FALSE(s->settingsPending());
            EXPECT_EQ(s->duration(), 0.25f);
            s->play();
        }
        engine.frame(1.0f / 60.0f);
        // The file sets the rate to 0, so the seven can only come from its burst at time 0.
        EXPECT_EQ(copy->getComponent<ParticleSystem>()->particleCount(), 7u);
        // A failed load has to end the pending state too, or code waiting for the settings would
        // wait forever.
        EXPECT_FALSE(missing->settingsPending());
        EXPECT_EQ(missing->duration(), 1.0f) << "a failed load keeps the settings";
        EXPECT_TRUE(log.contains("fx/none"));
    }
    // The engine and its resources are gone by now, as their scope has closed, so nothing reads
    // the folder while it is deleted.
    std::filesystem::remove_all(root);
}

} // namespace
