/*
 * Polls the keyboard each frame and flips the window's fullscreen state, with the key test kept
 * static so that other code can ask it too.
 */
#include "app/FullscreenKey.h"

#include <SDL.h>

#include "engine/app/Engine.h"
#include "engine/app/Input.h"
#include "engine/app/Window.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"

// Needs a current world. Call it once: a second component would see the same key press and could
// switch straight back.
FullscreenKey* FullscreenKey::install() {
    engine::Node* node = engine::World::current()->createNode("FullscreenKey");
    node->dontDestroyOnLoad();
    return node->addComponent<FullscreenKey>();
}

bool FullscreenKey::asked() {
    const engine::Input* input = engine::Input::current();
    if (!input) return false;
    // Alt counts while held, Enter only when pressed.
    const bool alt = input->keyHeld(SDLK_LALT) || input->keyHeld(SDLK_RALT);
    return input->keyPressed(SDLK_F11) || (alt && (input->keyPressed(SDLK_RETURN) || input->keyPressed(SDLK_KP_ENTER)));
}

void FullscreenKey::update() {
    if (!asked()) return;
    engine::Engine* engine = engine::Engine::current();
    engine::Window* window = engine ? engine->window() : nullptr;
    if (!window) return;
    // Derived from the window's own state, so no flag here can fall out of step.
    window->setFullscreen(!window->fullscreen());
    engine->redraw();
}
