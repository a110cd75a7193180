#include "gameplay/LevelTapStrike.h"

#include "engine/app/Input.h"
#include "gameplay/SceneLevel.h"

void LevelTapStrike::update() {
    engine::Input* input = engine::Input::current();
    SceneLevel* level = SceneLevel::PeekInstance();
    // While the camera moves a launch would wait for it, and further taps would queue up swings.
    if (!input || !level || !input->pointerUp() || !level->isReadyToBreak() || level->isLookAniming) return;
    for (const engine::PointerEvent& e : input->pointerEvents()) {
        if (e.phase != engine::PointerPhase::Up) continue;
        level->breakBuilding(e.position);
        return;
    }
}
