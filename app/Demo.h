// Demo scenes: small scenes that show a piece of the engine working on its own, before the game
// uses it. `voxel-hammer --demo NAME` loads the scene "demo-NAME" instead of the game's start
// scene. The one we have:
//   physics  a tower of boxes on a lit base, knocked over by a pendulum swinging on a hinge;
//            dust rises where boxes land, a label floats above (physics, shadows, particles,
//            3D text).
#pragma once

#include <string>
#include <vector>

namespace engine {
class World;
}

// The NAMEs --demo accepts.
const std::vector<std::string>& demoNames();
// The scene a demo is registered under ("demo-physics").
std::string demoSceneName(const std::string& demo);
// Registers every demo scene with the world.
void registerDemoScenes(engine::World& world);
