// Canvas: the root of a UI tree. It scales a layout authored at a reference resolution (1080 ×
// 1920, portrait) to the screen and places its node so that the UI's world space is the screen
// in pixels, origin bottom-left (what Input, UiCamera and Camera::worldToScreenPoint use). Canvas
// units are the reference's pixels: a 1080-unit-wide canvas on a 540-pixel-wide window draws at
// half size.
//
// Scale modes: Expand (default) takes the smaller of the width and height ratios, so the whole
// reference area always fits: on a taller phone the canvas gains height (it matches the width),
// on a wider window or tablet it gains width (it matches the height). MatchWidthOrHeight blends
// the two ratios logarithmically by matchWidthOrHeight (0 width, 1 height); Shrink takes the
// larger ratio.
//
// Canvases draw in ascending sortOrder (then in the order they were enabled); inside a canvas
// the nodes draw in sibling order, depth first, so later siblings cover earlier ones.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Component.h"

namespace engine {

class RectTransform;

class Canvas : public Component {
public:
    enum class ScaleMode { Expand, Shrink, MatchWidthOrHeight };

    glm::vec2 referenceResolution{1080.0f, 1920.0f};
    ScaleMode scaleMode = ScaleMode::Expand;
    float matchWidthOrHeight = 0.0f;
    int sortOrder = 0;

    void awake() override;
    void onEnable() override;
    void onDisable() override;

    // Screen pixels per canvas unit, as of the last refresh.
    float scaleFactor() const { return _scale; }
    // The canvas's size in canvas units, as of the last refresh.
    glm::vec2 size() const;
    // Screen pixels per canvas unit for a screen of the given size.
    float scaleFor(const glm::ivec2& screen) const;
    // Follows the screen (Screen::size()): scale, node placement and rectangle. The UI layout pass
    // calls it every frame.
    void refresh();

    // The enabled canvases in drawing order.
    static std::vector<Canvas*> active();

private:
    float _scale = 1.0f;
    glm::ivec2 _screen{0};
};

} // namespace engine
