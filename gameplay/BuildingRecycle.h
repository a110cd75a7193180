// BuildingRecycle: a trigger volume below or around the building that loose boxes fall into.
// Of the loose boxes that enter it, recycle percent are taken out of play ("BOX_RECYCLE", then
// reset and hidden until the next level build); the others stay in play and count as a ground
// contact ("BOX_GROUND", after their recycleCounter was raised). Standing boxes, recycled ones,
// frozen debris (kinematic, see LooseBoxBudget) and anything that is not a box are ignored. The level scene has one volume of each sort: a ground
// layer that reports the dust of landing boxes (recycle 0) and the ground beyond the base, which
// takes fallen boxes away (recycle 100).
#pragma once

#include <cstdint>

#include "engine/scene/Component.h"

class BuildingRecycle : public engine::Component {
public:
    // Percentage of entering loose boxes that are recycled, 0 to 100.
    int32_t recycle = 100;

    void onTriggerEnter(engine::Collider& other) override;
};
