/*
 * Runs the UI's share of each frame over the active canvases. Layout and input come first, then
 * animation and control states, and then buildDrawList() fills _drawList. prepareDraw() compares
 * that list with _shownList, changedArea() narrows the difference, and draw() renders it and swaps
 * the two, so both questions must be asked before draw().
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/app/Engine.h"
#include "engine/app/Input.h"
#include "engine/app/Screen.h"
#include "engine/res/ResourceSystem.h"
#include "engine/ui/Animation.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Template.h"
#include "engine/ui/UiComponentTypes.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiRenderer.h"
#include "engine/ui/UiTraversal.h"

namespace engine {

UiSystem::UiSystem(float spriteDensity) : _spriteDensity(spriteDensity) {}

UiSystem::~UiSystem() = default;

UiSystem* UiSystem::install(Engine& engine, UiOptions options) {
    registerUiComponentTypes();
    float density = options.spriteDensity;
    if (density < 0) {
        if (engine.headless()) {
            density = 0;
        } else {
            // The scale a default canvas gets in that window.
            const float scale = std::min(static_cast<float>(engine.config().windowWidth) / 1080.0f,
                                         static_cast<float>(engine.config().windowHeight) / 1920.0f);
            // Rounded up to a quarter: a 1280 x 720 window has scale 0.375, times 4 is 1.5, up to
            // 2, giving 0.5.
            density = std::clamp(std::ceil(scale * 4.0f) / 4.0f, 0.25f, 4.0f);
        }
    }
    if (Resources* resources = ResourceSystem::current()) Template::registerResourceTypes(*resources, density);
    return engine.addSystem(std::make_unique<UiSystem>(density));
}

UiSystem* UiSystem::current() {
    Engine* engine = Engine::current();
    return engine ? engine->system<UiSystem>() : nullptr;
}

void UiSystem::layout() {
    for (Canvas* canvas : Canvas::active()) UiLayout::update(*canvas);
}

void UiSystem::refreshControls() {
    for (Canvas* canvas : Canvas::active())
        detail::visitCanvas(*canvas, [](const detail::UiVisit& v) {
            if (Selectable* s = v.parts->selectable.get()) s->refreshState(v.interactable);
        });
}

const UiDrawList& UiSystem::buildDrawList() {
    layout();
    _drawList.clear();
    for (Canvas* canvas : Canvas::active())
        detail::visitCanvas(*canvas, [this](const detail::UiVisit& v) {
            // Controls are refreshed again here, before their node's graphic is added, so the list
            // holds their current look even when called outside a frame.
            if (Selectable* s = v.parts->selectable.get()) s->refreshState(v.interactable);
            Graphic* g = v.parts->graphic.get();
            if (g && g->enabled()) g->populate(_drawList, v.draw);
        });
    return _drawList;
}

void UiSystem::beginFrame() {
    layout();
    if (Input* input = Input::current()) _events.process(input->pointerEvents());
}

void UiSystem::afterUpdate(float deltaTime) {
    Animation::advanceAll(deltaTime);
    layout();
    refreshControls();
}

bool UiSystem::prepareDraw() {
    buildDrawList();
    // Tells draw() that the list is already built; without it, draw() builds one itself.
    _prepared = true;
    if (_rendererFailed) return false;
    return !(_drawList == _shownList) || Screen::size() != _shownScreen;
}

ScreenArea UiSystem::changedArea(bool changed) const {
    if (!changed) return {};
    glm::ivec4 area;
    // A new screen size or lists that do not pair leave no usable area, so the whole screen is
    // redrawn.
    if (Screen::size() != _shownScreen || !_drawList.changedArea(_shownList, area)) return ScreenArea::all();
    return {false, {area.x, area.y}, {area.z, area.w}};
}

// The swap also happens without a renderer; _drawCalls then keeps its old value.
void UiSystem::draw() {
    if (!_prepared) buildDrawList();
    _prepared = false;
    _shownScreen = Screen::size();
    if (UiRenderer* gl = renderer()) _drawCalls = gl->draw(_drawList, Screen::size());
    // The list drawn becomes the one shown; the next frame rebuilds _drawList from empty into the
    // old one's storage, so no frame copies a whole list.
    std::swap(_shownList, _drawList);
}

// A failure is remembered, so the shaders are not compiled and logged again every frame.
UiRenderer* UiSystem::renderer() {
    if (_rendererFailed) return nullptr;
    if (!_renderer) {
        _renderer = std::make_unique<UiRenderer>();
        if (!_renderer->valid()) {
            _renderer.reset();
            _rendererFailed = true;
        }
    }
    return _renderer.get();
}

void UiSystem::warmUp() {
    if (UiRenderer* gl = renderer()) gl->warmUp();
}

void UiSystem::endFrame() { _events.endFrame(); }

// Clearing both lists also lets go of the images they hold.
void UiSystem::shutdown() {
    // The GL context is still there while the systems shut down; the textures go with it.
    _renderer.reset();
    _drawList.clear();
    _shownList.clear();
}

} // namespace engine
