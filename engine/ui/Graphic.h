// Graphic: the base of everything the UI draws on a node (Image, Text). It has a colour (its
// alpha fades it; canvas groups above multiply in), takes part in pointer hit-tests when it is a
// raycast target, and tells layouts the size its content would like. One graphic per node.
#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "engine/scene/Component.h"
#include "engine/ui/RectTransform.h"

namespace engine {

struct ImageAsset;
class UiDrawList;

// What a graphic needs to know to draw itself, gathered on the way down the tree.
struct UiDrawState {
    glm::mat4 world{1.0f}; // the node's local-to-world matrix (UI world space is screen pixels)
    float alpha = 1.0f;    // the product of the canvas groups above
    glm::vec4 clip{0.0f};  // x0, y0, x1, y1 in screen pixels
    float scale = 1.0f;    // screen pixels per canvas unit
};

class Graphic : public Component {
public:
    const glm::vec4& color() const { return _color; }
    void setColor(const glm::vec4& color) { _color = color; }
    float alpha() const { return _color.a; }
    void setAlpha(float alpha) { _color.a = alpha; }
    // A second colour multiplied in when drawn, owned by the control the graphic belongs to (its
    // pressed and disabled looks), so it never fights with fades of the colour itself.
    const glm::vec4& tint() const { return _tint; }
    void setTint(const glm::vec4& tint) { _tint = tint; }
    // The colour drawn: colour × tint.
    glm::vec4 drawColor() const { return _color * _tint; }

    // Whether taps can hit it. A hit graphic blocks everything below it, controls or not.
    bool raycastTarget = true;

    // The node's RectTransform (nullptr on a node without one: then nothing is drawn).
    RectTransform* rectTransform() const;
    // The size its content would like, canvas units; the rectangle's size when it has no content
    // of its own.
    virtual glm::vec2 preferredSize() const;
    // Whether a point in the node's local space (origin at the pivot) hits it.
    virtual bool hitTest(const glm::vec2& local) const;
    // Adds its quads to the frame.
    virtual void populate(UiDrawList& out, const UiDrawState& state) = 0;

protected:
    // Adds one quad covering a local rectangle; uv = u0, v0, u1, v1 (v0 the top edge).
    // packable: the texture lives long (a sprite), see UiDrawBatch.
    static void addRect(UiDrawList& out, const UiDrawState& state, const Rect& local, const glm::vec4& uv,
                        const std::shared_ptr<const ImageAsset>& texture, uint32_t color, bool packable = false);

    glm::vec4 _color{1.0f};
    glm::vec4 _tint{1.0f};
};

} // namespace engine
