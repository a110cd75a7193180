// UiSystem: puts the UI into the frame. It is one of the engine's standard systems
// (addStandardSystems, EngineSetup.h), which adds it after the 3D renderer, so that the UI draws
// on top of the scene:
//   1. (beginFrame) lays the canvases out, then hands this frame's pointer events to the UI
//      (UiEventSystem); Input must come before it (the standard set adds it with the UI)
//   3. (afterUpdate) advances the animation clips, lays out again and brings the controls' looks
//      up to date with their canvas groups
//   4. (prepareDraw, draw; windowed only) lays out and builds the frame's draw list, which tells
//      whether the UI changed since the frame shown; then draws it with its own GL program
// install() also registers the UI's component types for templates and, when the engine has a
// ResourceSystem (add that first), the "Template", "SpriteSheet" and "AnimationClip" resource
// types. Headless, everything but drawing runs the same: layout, taps, clips and templates.
#pragma once

#include <memory>

#include "engine/app/EngineSystem.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiEventSystem.h"

namespace engine {

class Engine;
class UiRenderer;

struct UiOptions {
    // Image pixels per canvas unit that vector sprites are rasterised at. Negative: from the
    // window's size at install (the canvas scale, rounded up to a quarter); headless: 0 (sizes
    // only, no pixels).
    float spriteDensity = -1.0f;
};

class UiSystem : public EngineSystem {
public:
    explicit UiSystem(float spriteDensity);
    ~UiSystem() override;

    static UiSystem* install(Engine& engine, UiOptions options = {});
    // The UI system of the running engine, or nullptr.
    static UiSystem* current();

    UiEventSystem& events() { return _events; }
    float spriteDensity() const { return _spriteDensity; }

    // Lays out every canvas now.
    void layout();
    // Builds what a frame draws, without GL (tests and benchmarks look at it).
    const UiDrawList& buildDrawList();
    // Of the last drawn frame.
    int lastDrawCalls() const { return _drawCalls; }
    // Quads of the list last drawn.
    size_t lastQuadCount() const { return _shownList.quadCount(); }

    void beginFrame() override;
    void afterUpdate(float deltaTime) override;
    // Builds the UI's GL program and draws once with it (UiRenderer::warmUp).
    void warmUp() override;
    bool prepareDraw() override;
    // The changed quads' area when the list pairs with the one shown (UiDrawList::changedArea).
    ScreenArea changedArea(bool changed) const override;
    void draw() override;
    void endFrame() override;
    void shutdown() override;

private:
    void refreshControls();
    // The GL side, made at first need; nullptr when it cannot be (logged once).
    UiRenderer* renderer();

    float _spriteDensity;
    UiEventSystem _events;
    UiDrawList _drawList;
    // What the window shows: the list last drawn and the screen it was drawn on. It holds that
    // frame's images, so no new image can take the address of one it shows and pass for it.
    UiDrawList _shownList;
    glm::ivec2 _shownScreen{0, 0};
    bool _prepared = false;
    std::unique_ptr<UiRenderer> _renderer;
    bool _rendererFailed = false;
    int _drawCalls = 0;
};

} // namespace engine
