#include "gameplay/BuildingRecycle.h"

#include "core/GameEvent.h"
#include "core/MrEvent.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Node.h"
#include "engine/time/Random.h"
#include "gameplay/BuildingBox.h"

void BuildingRecycle::onTriggerEnter(engine::Collider& other) {
    BuildingBox* box = other.node()->getComponent<BuildingBox>();
    // Loose boxes that move under physics only: a frozen box is kinematic, and one that goes
    // down into a volume is settled debris the budget is already sinking out of play.
    if (!box || !box->isReleased() || box->isFrozen()) return;
    const int r = engine::Random::range(0, 100);
    if (r < recycle) {
        MrEvent::GetInstance()->dispatch<BuildingBox>(GameEvent::BOX_RECYCLE, *box);
        box->resetBox();
        box->node()->setActive(false);
    } else {
        ++box->recycleCounter;
        MrEvent::GetInstance()->dispatch<BuildingBox>(GameEvent::BOX_GROUND, *box);
    }
}
