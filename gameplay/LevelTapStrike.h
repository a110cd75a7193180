// LevelTapStrike: strikes where the player taps, while the level is ready for a swing. It stands
// in for the aiming display wherever that is not open (the sandbox, and before the screens
// exist): a tap or click anywhere hands its screen point to SceneLevel::breakBuilding. Add it to
// any node of the level scene.
#pragma once

#include "engine/scene/Component.h"

class LevelTapStrike : public engine::Component {
public:
    void update() override;
};
