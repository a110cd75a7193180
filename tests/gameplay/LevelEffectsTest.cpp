// What a player sees and hears of a strike besides the physics: the burst of every broken box, the
// camera's shake and the crunch and rumble of breaking; and that none of it changes the game (the
// same swing breaks the same boxes in the same frames with the effects as without them).
#include <algorithm>
#include <string>
#include <vector>

#include "LevelFixture.h"
#include "core/MrAudio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/ParticleSystem.h"
#include "engine/time/Random.h"
#include "gameplay/CameraShake.h"

using namespace testing_support;

namespace {

// Particles of an effect within radius of a point.
int particlesNear(const engine::ParticleSystem& fx, const glm::vec3& at, float radius) {
    int n = 0;
    for (const engine::Particle& p : fx.particles()) n += glm::distance(fx.worldPosition(p), at) <= radius;
    return n;
}

} // namespace

class LevelEffectsTest : public LevelFixture {
protected:
    // A 6 × 6 × 6 block of boxes of strength 1 that no collapse takes down (minCount 1), and a
    // hammer strong enough for a few dozen of them.
    void startBlock(double power = 40) {
        writeModelRecord("m", solidBlock(6, 6, 6), glm::vec3(6));
        LevelSpec spec;
        spec.hp = 216;
        spec.minCount = 1;
        start(content({spec}, power));
        restart();
        ASSERT_FALSE(level->grainBreakDust->settingsPending());
        ASSERT_FALSE(level->grainBreakChips->settingsPending());
    }

    // Strikes the building's centre and runs frames until the swing is decided.
    void strike() {
        const glm::vec2 point = screenOf(level->tranBuildingBody->position());
        EventRecorder events;
        level->breakBuilding(point);
        ASSERT_TRUE(runUntil([&] { return events.count(GameEvent::LEVEL_CONTINUE) > 0; }));
    }
};

TEST_F(LevelEffectsTest, EveryBoxTheHammerBreaksBurstsWithDustAndPiecesWhereItStood) {
    startBlock();
    int broken = 0;
    std::vector<std::string> missing;
    EventHandler<BuildingBox&> check(this, 0, [&](BuildingBox& box) {
        // Heard after the level's own handler, which has burst by then.
        ++broken;
        const glm::vec3 at = box.node()->position();
        if (particlesNear(*level->grainBreakChips, at, 0.5f) < 4 || particlesNear(*level->grainBreakDust, at, 0.6f) < 4)
            missing.push_back(box.node()->name());
    });
    // Caps this small fill up within a few boxes, as a swing through a large building fills
    // the shipped ones: every later box still shows its burst.
    level->grainBreakChips->settings().maxParticles = 40;
    level->grainBreakDust->settings().maxParticles = 30;
    MrEvent::GetInstance()->on<BuildingBox>(GameEvent::BOX_BROKEN, check);
    strike();
    MrEvent::GetInstance()->off<BuildingBox>(GameEvent::BOX_BROKEN, check);
    ASSERT_GT(broken, 30);
    EXPECT_TRUE(missing.empty()) << missing.size() << " of " << broken << " boxes without a burst, first "
                                 << missing.front();
    EXPECT_LE(level->grainBreakChips->particleCount(), 40u);
    EXPECT_LE(level->grainBreakDust->particleCount(), 30u);
}

TEST_F(LevelEffectsTest, TheFirstHitSparksAndShakesThePictureWhichSettlesToExactlyNoShakeLeavingThePlacementAlone) {
    startBlock();
    engine::Camera* camera = level->mainCamera.get();
    CameraShake* shake = level->cameraShake.get();
    ASSERT_NE(shake, nullptr);
    float strongest = 0.0f;
    int shakenFrames = 0;
    int firstBreakFrame = -1;
    int sparksAtFirst = 0;
    size_t mostSparksLater = 0;
    EventHandler<BuildingBox&> first(this, 0, [&](BuildingBox& box) {
        const engine::ParticleSystem& sparks = *level->grainHitSparks;
        if (firstBreakFrame < 0) {
            firstBreakFrame = static_cast<int>(engine::Time::frameCount());
            sparksAtFirst = particlesNear(sparks, box.node()->position(), 0.2f);
        } else {
            mostSparksLater = std::max(mostSparksLater, sparks.particleCount());
        }
    });
    MrEvent::GetInstance()->on<BuildingBox>(GameEvent::BOX_BROKEN, first);
    const glm::vec2 point = screenOf(level->tranBuildingBody->position());
    EventRecorder events;
    level->breakBuilding(point);
    ASSERT_TRUE(runUntil([&] {
        if (camera->shake() != glm::vec3(0.0f)) {
            ++shakenFrames;
            strongest = std::max(strongest, glm::length(camera->shake()));
            // Only the picture turns: the conversions the game aims with keep the placement.
            EXPECT_NE(camera->drawViewMatrix(), camera->viewMatrix());
        }
        return events.count(GameEvent::LEVEL_CONTINUE) > 0;
    }));
    MrEvent::GetInstance()->off<BuildingBox>(GameEvent::BOX_BROKEN, first);
    ASSERT_GE(firstBreakFrame, 0);
    // Sparks fly where the head first strikes, and only there.
    EXPECT_GE(sparksAtFirst, 10);
    EXPECT_LE(mostSparksLater, static_cast<size_t>(sparksAtFirst));
    // A short jolt of a degree or so, for a few frames of the swing only.
    EXPECT_GT(strongest, 0.05f);
    EXPECT_LT(strongest, 0.05f * camera->fieldOfView());
    EXPECT_GT(shakenFrames, 3);
    EXPECT_LE(shakenFrames, static_cast<int>(shake->duration * 60.0f) + 2);
    EXPECT_FALSE(shake->isShaking());
    EXPECT_EQ(camera->shake(), glm::vec3(0.0f));
    EXPECT_EQ(camera->drawViewMatrix(), camera->viewMatrix());
    // Once the camera is back, it stands exactly where the overview places it.
    ASSERT_TRUE(runUntil([&] { return !level->isLookAniming; }));
    EXPECT_EQ(camera->node()->position(), level->placementPosition(level->initCameraPos()));
}

TEST_F(LevelEffectsTest, AShakeDiesAwayAndAStrongerKickTakesOverAWeakerOne) {
    startBlock();
    CameraShake* shake = level->cameraShake.get();
    engine::Camera* camera = level->mainCamera.get();
    const float fov = camera->fieldOfView();
    // The envelope: strongest at the blow, zero from the end on (also for any strength).
    for (float strength : {0.3f, 1.0f, 2.0f}) {
        SCOPED_TRACE(strength);
        EXPECT_GT(glm::length(shake->offsetAt(0.0f, strength, fov)), 0.0f);
        EXPECT_EQ(shake->offsetAt(shake->duration, strength, fov), glm::vec3(0.0f));
        EXPECT_EQ(shake->offsetAt(shake->duration + 5.0f, strength, fov), glm::vec3(0.0f));
        EXPECT_LT(glm::length(shake->offsetAt(shake->duration * 0.8f, strength, fov)),
                  glm::length(shake->offsetAt(0.0f, strength, fov)));
    }
    EXPECT_EQ(shake->offsetAt(0.0f, 0.0f, fov), glm::vec3(0.0f));

    shake->kick(1.0f);
    frames(1);
    const glm::vec3 blow = camera->shake();
    EXPECT_EQ(blow, shake->offsetAt(0.0f, 1.0f, fov)) << "the first frame shows the blow";
    frames(3);
    // A weaker kick is lost in the running shake; the shake goes on as it was.
    shake->kick(0.1f);
    frames(1);
    EXPECT_EQ(camera->shake(), shake->offsetAt(4.0f * FRAME, 1.0f, fov));
    // A stronger one starts again from its blow.
    shake->kick(1.5f);
    frames(1);
    EXPECT_EQ(camera->shake(), shake->offsetAt(0.0f, 1.5f, fov));
    frames(static_cast<int>(shake->duration / FRAME) + 2);
    EXPECT_EQ(camera->shake(), glm::vec3(0.0f));
    EXPECT_FALSE(shake->isShaking());
}

// What a swing does, frame by frame from the strike: the hammer's and the level's events and the
// boxes broken, with their frames, and where the hammer's head and the camera stood. (Where the
// debris lands is left out: Bullet's pair order follows its object ids, which a second scene in
// the same process does not repeat, so loose boxes may come down a step apart from one run to
// the next.)
struct SwingRecord {
    std::vector<std::string> dispatches;
    std::vector<glm::vec3> head;
    std::vector<glm::vec3> camera;
};

TEST_F(LevelEffectsTest, TheSameSwingRunsFrameForFrameTheSameWithTheEffectsAndWithout) {
    writeModelRecord("m", solidBlock(6, 6, 6), glm::vec3(6));
    LevelSpec spec;
    spec.hp = 216;
    spec.minCount = 60;
    start(content({spec}, 40));
    // Frames one physics step long: each runs exactly one step, so both swings see their steps on
    // the same frames whatever the frames before them were.
    constexpr float STEP = engine::Time::fixedDeltaTime;
    const auto swing = [&](bool effects) {
        SwingRecord r;
        // A fresh scene each time, so that both swings start from the same world.
        world().loadSceneNow(LevelSceneBuilder::NAME);
        level = SceneLevel::PeekInstance();
        if (!effects) {
            level->grainBreakDust = {};
            level->grainBreakChips = {};
            level->grainHitSparks = {};
            level->cameraShake = {};
        }
        engine::Random::seed(11);
        MrEvent::GetInstance()->dispatch(GameEvent::LEVEL_RESTART);
        for (int i = 0; i < 600 && !(level->isModelShown() && !level->isLookAniming); ++i) frames(1, STEP);
        const int64_t from = engine::Time::frameCount();
        MrEvent::setDispatchObserver([&](const std::string& key) {
            if (key.rfind("BOX_GROUND", 0) != 0 && key.rfind("BOX_RECYCLE", 0) != 0)
                r.dispatches.push_back(std::to_string(engine::Time::frameCount() - from) + " " + key);
        });
        level->breakBuilding(screenOf(level->tranBuildingBody->position()));
        // The swing, its end and the camera's way back.
        for (int i = 0; i < 400; ++i) {
            frames(1, STEP);
            r.head.push_back(level->hammerHead->node()->position());
            r.camera.push_back(level->mainCamera->node()->position());
        }
        MrEvent::setDispatchObserver({});
        return r;
    };
    const SwingRecord with = swing(true);
    const SwingRecord without = swing(false);
    const auto count = [&](const char* key) {
        return std::count_if(with.dispatches.begin(), with.dispatches.end(),
                             [key](const std::string& d) { return d.find(key) != std::string::npos; });
    };
    ASSERT_GT(count("BOX_BROKEN"), 20);
    ASSERT_EQ(count("HAMMER_BALANCE"), 1);
    ASSERT_EQ(count("HAMMER_END"), 1);
    ASSERT_EQ(count("LEVEL_CONTINUE") + count("LEVEL_FINISH"), 1);
    EXPECT_EQ(with.dispatches, without.dispatches);
    EXPECT_EQ(with.head, without.head);
    EXPECT_EQ(with.camera, without.camera) << "the shake never moves the camera's placement";
}

TEST_F(LevelEffectsTest, TheEffectsOfABreakAndOfAShakeDrawNothingFromTheGamesRandomSource) {
    startBlock();
    engine::Random::seed(23);
    const float expected = engine::Random::value();
    engine::Random::seed(23);
    // The level's bookkeeping and effects of a hammer hit, without the box's own release (which
    // draws its push).
    level->breakBox(*boxAt({2, 5, 2}));
    level->breakBox(*boxAt({3, 5, 2}));
    level->cameraShake->kick(1.0f);
    for (int i = 0; i < 30; ++i) level->cameraShake->update();
    EXPECT_EQ(engine::Random::value(), expected);
    EXPECT_GT(level->grainBreakChips->particleCount(), 0u) << "the bursts were made";
}

// One swing through a 6 × 6 × 6 block, heard: later hits crunch, a collapse rumbles (and raises its
// dust).
class LevelSoundsTest : public LevelEffectsTest {
protected:
    struct Case {
        int32_t minCount;
        bool collapses;
    };
    void hearSwing(const Case& c) {
        writeModelRecord("m", solidBlock(6, 6, 6), glm::vec3(6));
        LevelSpec spec;
        spec.hp = 216;
        spec.minCount = c.minCount;
        start(content({spec}, 40));
        restart();
        // Finer than the game's pace, so that even a quick swing through this small block crunches.
        level->crunchInterval = 0.02f;
        std::vector<float> breaks;
        EventHandler<BuildingBox&> broken(this, 1, [&](BuildingBox&) { breaks.push_back(engine::Time::time()); });
        MrEvent::GetInstance()->on<BuildingBox>(GameEvent::BOX_BROKEN, broken);
        // The clips the sound sources start, in order: a source taken for a play becomes the
        // current one (two plays landing in one frame would count as one).
        std::vector<std::string> played;
        const engine::AudioSource* last = MrAudio::GetInstance()->currSound.get();
        bool shakingAtCollapse = false;
        // The dust born with the collapse, spread over what gave way.
        glm::vec3 dustLow(1e9f), dustHigh(-1e9f);
        EventHandler<> balance(this, 0, [&] {
            shakingAtCollapse = level->cameraShake->isShaking();
            for (const engine::Particle& p : level->grainBreakDust->particles())
                if (p.age == 0.0f) {
                    dustLow = glm::min(dustLow, p.position);
                    dustHigh = glm::max(dustHigh, p.position);
                }
        });
        EventRecorder events;
        frames(1);
        level->breakBuilding(screenOf(level->tranBuildingBody->position()));
        MrEvent::GetInstance()->on(GameEvent::HAMMER_BALANCE, balance);
        // Clips arrive a few frames after they are asked for: listen on a little past the end.
        int after = 0;
        ASSERT_TRUE(runUntil([&] {
            const engine::AudioSource* now = MrAudio::GetInstance()->currSound.get();
            if (now != last && now && now->clip()) played.push_back(now->clip()->name());
            last = now;
            if (events.count(GameEvent::HAMMER_END) > 0) ++after;
            return after > 30;
        }));
        MrEvent::GetInstance()->off(GameEvent::HAMMER_BALANCE, balance);
        MrEvent::GetInstance()->off<BuildingBox>(GameEvent::BOX_BROKEN, broken);
        ASSERT_GT(breaks.size(), 20u);
        const auto count = [&](const char* clip) { return std::count(played.begin(), played.end(), std::string(clip)); };
        // Not one per box: at most one per interval over the time the hammer broke boxes.
        const float hammering = breaks.back() - breaks.front();
        ASSERT_GT(hammering, 2.0f * level->crunchInterval);
        EXPECT_GE(count("audio/sound/crunch"), 1);
        EXPECT_LE(count("audio/sound/crunch"), static_cast<long>(hammering / level->crunchInterval) + 1);
        EXPECT_LT(count("audio/sound/crunch"), static_cast<long>(breaks.size()) / 2);
        EXPECT_EQ(count("audio/sound/collapse"), c.collapses ? 1 : 0);
        if (c.collapses) {
            EXPECT_TRUE(shakingAtCollapse) << "the collapse kicks the camera again";
            // Over the whole block, not only the band the hammer went through.
            EXPECT_GT(dustHigh.y - dustLow.y, 4.0f);
            EXPECT_GT(dustHigh.x - dustLow.x, 4.0f);
        }
    }
};

TEST_F(LevelSoundsTest, LaterHitsCrunchAtAMeasuredPaceAndABuildingThatHoldsDoesNotRumble) { hearSwing({1, false}); }

TEST_F(LevelSoundsTest, ALargeCollapseRumblesOnceRaisesItsDustAndShakesTheCameraAgain) { hearSwing({1000, true}); }
