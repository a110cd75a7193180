#include "screens/UiIndex.h"

#include "data/MrData.h"
#include "engine/scene/Scene.h"
#include "gameplay/SceneLevel.h"
#include "engine/scene/World.h"
#include "ui/MrUi.h"
#include "ui/proxies/UiGameProxy.h"

void UiIndex::onUiOpenFinish() {
    engine::World* world = engine::World::current();
    if (!world) return;
    startRoutine(showTitleScene());
    for (const engine::Scene* scene : world->scenes())
        if (scene->name() == LEVEL_SCENE) return;
    world->loadScene(LEVEL_SCENE);
}

engine::Routine UiIndex::showTitleScene() {
    // The scene comes in a later frame; the data is there before the first screen opens, but a
    // start-up that failed to load it leaves nothing to build.
    while (!SceneLevel::PeekInstance()) co_await engine::nextFrame();
    if (!MrData::GetInstance()->isDataLoaded) co_return;
    // A big building's boxes are copied a slice a frame first: built at once, the fortress's
    // title would stall for some 60 ms on the copies.
    co_await SceneLevel::waitForPools();
    if (SceneLevel* level = SceneLevel::PeekInstance()) level->showTitle();
}

void UiIndex::openGame() {
    if (uiState() != UiState::Resume) return;
    close();
    MrUi::GetInstance()->open<UiGameProxy>(UiLayer::NormalAlert);
}
