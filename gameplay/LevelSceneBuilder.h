// LevelSceneBuilder: builds the level scene "level" in code: the controller, the camera, the
// ground and the base, the building body with a template box of each kind and the grid that
// draws the standing boxes, the hammer (hanging node, head, chain), the hit marker, the loss
// label and smoke pools, the break bursts, the win effect, the camera's shake and the two
// recycle volumes. The values set here are the scene's tuning: masses, pushes, the hinge, the
// debris budget, the camera's field of view.
//
//   LevelSceneBuilder::install(engine);        // resource types, the builder under "level"
//   engine.world().loadScene("level");  // (the index screen does this in the game)
//
// The building is made at the first "LEVEL_RESTART", from the current level of MrData, which
// must have loaded by then.
#pragma once

namespace engine {
class Engine;
class Scene;
} // namespace engine

class LevelSceneBuilder {
public:
    static constexpr const char* NAME = "level";
    // Particle settings of the win burst and of the pooled smoke.
    static constexpr const char* WIN_FX = "fx/confetti";
    static constexpr const char* SMOKE_FX = "fx/smoke";
    // The burst of a broken box: its dust and its flying pieces.
    static constexpr const char* BREAK_DUST_FX = "fx/break_dust";
    static constexpr const char* BREAK_CHIPS_FX = "fx/break_chips";
    // Sparks of the hammer's first hit in a swing.
    static constexpr const char* HIT_SPARKS_FX = "fx/sparks";

    // Adds what the scene needs to the engine (the hammer model and material resource types when
    // the engine has resources) and registers the builder under NAME. The engine must have its
    // physics world (addStandardSystems adds it unless told not to).
    static void install(engine::Engine& engine);
    // The builder: fills the scene being loaded.
    static void build(engine::Scene& scene);
};
