// SceneLevel: the controller of the level scene "level", a scene-bound singleton. It builds the
// current level's building on "LEVEL_RESTART" (one box per voxel of the model, linked to its face
// neighbours, the hit points shared out over the boxes, revealed layer by layer), turns an aimed
// screen point into a hammer launch or a miss, keeps the books when boxes break (hit points, keys,
// the floating loss label), lets parts that lost their hold on the ground collapse, raises dust
// where boxes land, bursts dust and pieces from every box the hammer breaks (with sparks, a camera
// shake and sounds marking the blow), decides at the end of each swing whether the level goes on
// or is over, and moves the camera between the overview and the side view. The screens hear of
// all this through the event bus.
//
// Split by concern: SceneLevel.cpp (data, subscriptions, the build and reveal),
// SceneLevelBreak.cpp (launch, breaking and its effects, collapse, dust, end of swing),
// SceneLevelCamera.cpp (camera framing and moves). The work it hands out lives in units of its
// own: BuildingAssembly (the box pools, their growth, placement and links), CollapseWalk (what
// lost its hold on the ground), HpChangeLabelPool and SmokePool.
//
// It owns the maps of standing boxes and the pools of labels and smoke; the boxes are children of
// tranBuildingBody, reused from level to level and never destroyed here.
#pragma once

#include <array>
#include <cstdint>
#include <cstddef>
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "core/ISingleton.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextLabel3D.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Handle.h"
#include "gameplay/BoxMap.h"
#include "gameplay/BuildingAssembly.h"
#include "gameplay/CollapseWalk.h"
#include "gameplay/HpChangeLabelPool.h"
#include "gameplay/SmokePool.h"
#include "gameplay/SwingViewFraming.h"

class BuildingBox;
class CameraShake;
class HammerHead;
class LooseBoxBudget;
class ProtoLevel;

class SceneLevel : public ISingleton<SceneLevel> {
public:
    // --- scene references ---------------------------------------------------------------
    // The square base under the building; scaled per level.
    engine::Handle<engine::Node> tranBuildingBase;
    // Parent of every box; holds at least one template of each kind.
    engine::Handle<engine::Node> tranBuildingBody;
    engine::Handle<HammerHead> hammerHead;
    // Marker shown at the struck point during a swing.
    engine::Handle<engine::Node> anchorTarget;
    // Container of the floating hit-point-loss labels (pooled in HpChangeLabelPool).
    engine::Handle<engine::Node> connHpChange;
    // Played when the building is cleared.
    engine::Handle<engine::ParticleSystem> grainWin;

    // Every standing box of the current building, and those of them at grid y 0.
    BoxMap cachedBoxMap;
    BoxMap cachedGroundBoxMap;
    // Smallest grounded group that stays up; the level's minCount at each reset.
    int32_t baseBuildingCount = 1000;
    // Height of the hammer's hanging point above the model's top.
    float hammerHangShrink = 30;
    // Margin added to the model's footprint diagonal to size the base.
    float buildingBaseShrink = 2;
    // Weight of the model height against its width when fitting the camera.
    float modelWidthxHeight = 0.75f;
    // World position of the hammer's hanging point for the current level.
    glm::vec3 hammerHangPos{0.0f};
    // Swings left in the current level.
    int32_t currHammerCount = 0;
    // Hit points lost since the last floating label, and where the next one starts (the zero
    // vector: no start yet).
    double cachedHpChange = 0;
    glm::vec3 cachedHpAnimStart{0.0f};
    // Ground-contact gate: percentage, interval (s) and the time it last opened.
    int32_t p_vibrate = 5;
    float vibrateDuration = 0.01f;
    float vibrateEnd = 0;
    // Container of the smoke effects (pooled in SmokePool).
    engine::Handle<engine::Node> connSmoke;
    // Dust and flying pieces that burst from every box the hammer or its chain breaks. One effect
    // of each serves every box (ParticleSystem::emitAt), so a swing through a hundred boxes costs
    // no more than the effects' particle caps. Either may be empty: no burst of that kind.
    engine::Handle<engine::ParticleSystem> grainBreakDust;
    engine::Handle<engine::ParticleSystem> grainBreakChips;
    // Sparks where the head first strikes in a swing. Empty: no sparks.
    engine::Handle<engine::ParticleSystem> grainHitSparks;
    // The level camera's shake: kicked by the first hit of a swing and, more gently, by a large
    // collapse. Empty: no shake.
    engine::Handle<CameraShake> cameraShake;
    // Later hits of a swing crunch at most this often (seconds): the swing through a building
    // sounds like rubble without a sound per box crowding the few sound sources.
    float crunchInterval = 0.09f;
    // Overview placement (yaw, pitch, distance) added to the fitted distance; side view of a swing.
    glm::vec3 initCameraPosOffset{200, 15, 10};
    glm::vec3 showCameraPos{230, 30, 100};
    engine::Handle<engine::Camera> mainCamera;
    // Fitted camera distance of the current level, as (0, 0, D).
    glm::vec3 initBaseCameraPos{0.0f};
    // Seconds of every camera move and of the hanging point's lift.
    float changeCamreaTime = 1;
    // Where the camera looked and stood after its last completed move.
    glm::vec3 cachedCameraTarget{0.0f};
    glm::vec3 cachedCameraPos{0.0f};
    // A camera move is running.
    bool isLookAniming = false;
    // Picks the camera's field of view for each building, the scene's choice: the swing view
    // stands at a fixed distance, so the field of view is what makes a small building large.
    SwingViewFraming swingViewFraming;
    // The field of view (vertical, degrees) of the current level; the camera glides to it with
    // the first move after a build and keeps it for the whole level.
    float cameraFieldOfView = 60;

    // --- read by the screens ------------------------------------------------------------
    int32_t totalBoxCount() const { return _totalBoxCount; }
    double buildingUnitHp() const { return _buildingUnitHp; }
    // Boxes still standing.
    int32_t currBoxCount() const { return static_cast<int32_t>(cachedBoxMap.size()); }
    // Swings and boxes left and the hammer hanging: an aim may start.
    bool isReadyToBreak() const;
    // The overview placement: initCameraPosOffset + initBaseCameraPos.
    glm::vec3 initCameraPos() const { return initCameraPosOffset + initBaseCameraPos; }

    void awake() override;
    void onDestroy() override;
    // Marks the frames in which aiming starts again (see PlayPhase).
    void update() override;
    void start() override;

    // --- building (SceneLevel.cpp) ------------------------------------------------------
    // Builds the current level's building; handler of "LEVEL_RESTART".
    void resetLevel();
    // The picture behind the title: the current level's building as resetLevel builds it, with
    // the hammer hanging still above it on its chain (frozen, so nothing moves once the reveal
    // is over). The level itself starts with the next "LEVEL_RESTART", which parks the hammer.
    void showTitle();
    // Dresses the boxes with the level's material, then reveals them (routine).
    engine::Routine doResetModel(std::vector<BuildingBox*> boxes);
    // Hides the boxes, then shows them one layer per frame from the bottom (routine).
    engine::Routine playModelAnim(std::vector<BuildingBox*> boxes);

    // --- breaking (SceneLevelBreak.cpp) --------------------------------------------------
    // Launches a swing at a screen point (pixels, bottom-left origin).
    void breakBuilding(glm::vec2 screenPos);
    engine::Routine doBreakBuilding(glm::vec2 screenPos);
    // Handler of "BOX_BROKEN": hit points, keys, the maps.
    void breakBox(BuildingBox& box);
    void checkHpChange(BuildingBox& box);
    void playHpChangeAnim();
    // Handler of "BOX_GROUND": dust at a box's first ground contact.
    void groundBox(BuildingBox& box);
    engine::Routine playBoxSmokeAnim(glm::vec3 pos);
    // Handler of "HAMMER_BALANCE": every part not held by a large enough grounded group breaks.
    void breakGroup();
    // Handler of "HAMMER_END".
    void onHammerEnd();
    void eventMiss();
    void delayFinish();

    // --- camera (SceneLevelCamera.cpp) --------------------------------------------------
    // Moves the camera to the placement value (yaw°, pitch°, distance) around the body in
    // changeCamreaTime seconds; callback (may be empty) runs once the move has ended.
    void lookAt(glm::vec3 value, std::function<void()> callback = {});
    // The distance D at which a building of baseWidth and bodyHeight fits a screen of that size
    // with a vertical field of view of fovDegrees.
    static float fittedCameraDistance(float baseWidth, float bodyHeight, float modelWidthxHeight, int screenWidth,
                                      int screenHeight, float fovDegrees);
    // Where a placement (yaw°, pitch°, distance) puts the camera and what it looks at.
    glm::vec3 placementPosition(glm::vec3 value) const;
    glm::vec3 placementTarget() const;
    // Sets cameraFieldOfView for boxes centred on positions[i] - half in the body, as seen from
    // showCameraPos; the body must stand where the build put it.
    void frameSwingView(const std::vector<glm::vec3>& positions, const glm::vec3& half);

    // The building body's debris budget, when it has one.
    LooseBoxBudget* looseBudget() const;
    // The last reveal has shown every layer.
    bool isModelShown() const { return _modelShown; }

    // How high the hammer's hanging point waits out of sight: before the first launch of a level
    // and between swings.
    static constexpr float HAMMER_PARK_HEIGHT = 10000.0f;
    // Behind the title: the hammer head's gap above the building's top, and its chain's length,
    // as shares of the building's height (a share of at least one unit).
    static constexpr float TITLE_HAMMER_GAP = 0.35f;
    static constexpr float TITLE_CHAIN_LENGTH = 0.6f;

    // The phase of play the level's frames belong to, for the frame log (--frame-log): the build
    // and reveal of a level until the camera stands, aiming, a swing from its launch to the
    // hammer's end, the collapse after it until aiming can start again, the end of a level.
    // Ready: the level could be aimed at, but the aiming display is not up (the start screen
    // covers it).
    enum class PlayPhase { None, Start, Ready, Aim, Swing, Collapse, End };
    PlayPhase playPhase() const { return _playPhase; }
    // The aiming display is up in this frame; it says so every frame it is.
    void noteAimingShown();

    // The body still lacks boxes that the current level or the next one builds with, and they
    // are being copied a slice a frame (growPools). A build before then copies the rest at once,
    // in its own frame: the title waits for this before it asks for the first build.
    bool isGrowingPools() const { return _assembly.poolsShort() && !_growRoutine.isDone(); }
    // Copies of a box made per frame while the pools grow: some 3-4 ms of a frame here.
    static constexpr int POOL_GROWTH_PER_FRAME = 1500;
    // A routine for a screen that asks for a first build: awaited (co_await), it ends once the
    // level scene's pools have grown, at once when they have, or after two seconds at 60 Hz
    // (some 180,000 boxes), so that nothing the pools do can hold the game.
    static engine::Routine waitForPools();

    // The building's assembly: the body's box pools and the links of the building built last.
    BuildingAssembly& assembly() { return _assembly; }

private:
    void setPlayPhase(PlayPhase phase);

    // --- the steps of resetLevel, in their order ------------------------------------------
    // Ends what the last build and swing left running: the reveal, the swing's flags, the debris.
    void stopLastBuild();
    // Scales the base to the model's footprint diagonal; the base's width.
    float sizeBase(engine::Node& base, const glm::vec3& size) const;
    // Stands the body on the base, bodyHeight high, offset and turned as the level says.
    void placeBody(engine::Node& body, const engine::Node& base, const ProtoLevel* level, float bodyHeight) const;
    // Sets hammerHangPos over the model's top and parks the hammer out of sight until the first
    // launch.
    void placeHangingPoint(const engine::Node& base, const glm::vec3& size);
    // The field of view this building is shown with, and the overview's distance fitted with it.
    void frameCamera(const std::vector<glm::vec3>& positions, const glm::vec3& size, float baseWidth, float bodyHeight);
    // Takes the last building down and puts the boxes of this one on positions; sets the totals.
    // The boxes in placement order.
    std::vector<BuildingBox*> assembleBuilding(engine::Node& body, const ProtoLevel* level,
                                               const std::vector<glm::vec3>& positions, const glm::vec3& size,
                                               bool keyToFind);
    // No marker, no labels, no loss booked for a label.
    void clearSwingMarks();

    // Grows the pools towards the boxes the current level and the next one want, outside play
    // only (routine, endless).
    engine::Routine growPools();
    void playHpChangeWhenDue();
    // The burst and sound of a box the hammer or the chain broke; the first of a swing also
    // shakes the camera.
    void playBreakEffects(BuildingBox& box);
    // Keeps a collapsing box's place for the collapse's dust, when it is one of the sample.
    void sampleCollapseDust(BuildingBox& box);
    // The dust and rumble of a collapse that broke count boxes.
    void playCollapseEffects(size_t count);
    // A box's colour as it stands: its material's times its shade.
    static glm::vec4 boxColor(const BuildingBox& box);

    BuildingAssembly _assembly;
    CollapseWalk _collapseWalk;
    HpChangeLabelPool _hpChangeLabels;
    SmokePool _smokePool;
    // Counts the breaks breakBox has booked (see breakGroup).
    uint64_t _bookedBreaks = 0;

    int32_t _totalBoxCount = 0;
    double _buildingUnitHp = 0;
    bool _modelShown = false;
    PlayPhase _playPhase = PlayPhase::None;
    int64_t _aimingShownFrame = -2;
    // The end of the last launch has been handled: a further "HAMMER_END" before the next
    // launch belongs to no swing and decides nothing.
    bool _swingEndHandled = false;
    engine::RoutineHandle _resetRoutine;
    engine::RoutineHandle _growRoutine;
    // Game time at which the pending loss label is due; the label waits for the last break.
    float _hpChangeDue = 0;
    bool _hpChangePending = false;
    // breakGroup is breaking boxes: they fall whole, without a burst of their own.
    bool _collapsing = false;
    // The next box broken outside a collapse is the first hit of the last launch.
    bool _firstHitPending = false;
    // Game time of the last crunch of a later hit.
    float _lastCrunch = 0;
    // The sampled places of the boxes of the running collapse (see sampleCollapseDust).
    struct CollapseDust {
        glm::vec3 position;
        glm::vec4 color;
    };
    std::vector<CollapseDust> _collapseDust;
    size_t _collapseSeen = 0;
    size_t _collapseStride = 1;
};
