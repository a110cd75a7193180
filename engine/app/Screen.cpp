/*
 * Answers size questions from the running engine's window if it has one, else from a stored
 * virtual size.
 */
#include "engine/app/Screen.h"

#include <algorithm>

#include "engine/app/Engine.h"
#include "engine/app/Window.h"

namespace engine {

bool Screen::hasWindow() {
    Engine* engine = Engine::current();
    return engine && engine->window();
}

glm::ivec2 Screen::size() {
    // Asked afresh on every call, so nothing here needs a resize event.
    if (Engine* engine = Engine::current())
        if (Window* window = engine->window()) return {std::max(window->width(), 1), std::max(window->height(), 1)};
    return _virtualSize;
}

void Screen::setVirtualSize(int width, int height) { _virtualSize = {std::max(width, 1), std::max(height, 1)}; }

} // namespace engine
