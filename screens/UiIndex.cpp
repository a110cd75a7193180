/*
 * Gets the level scene loading once the title screen has opened, then swaps that screen for the
 * game screen on the first tap that finds it shown.
 */
#include "screens/UiIndex.h"

#include "engine/scene/Scene.h"
#include "engine/scene/World.h"
#include "ui/MrUi.h"
#include "ui/proxies/UiGameProxy.h"

void UiIndex::onUiOpenFinish() {
    engine::World* world = engine::World::current();
    if (!world) return;
    for (const engine::Scene* scene : world->scenes())
        if (scene->name() == LEVEL_SCENE) return;
    world->loadScene(LEVEL_SCENE);
}

void UiIndex::openGame() {
    if (uiState() != UiState::Resume) return;
    close();
    MrUi::GetInstance()->open<UiGameProxy>(UiLayer::NormalAlert);
}
