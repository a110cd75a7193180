// SpriteRenderer: a flat picture in the world (a glyph of a sprite-drawn number, a marker): a
// textured quad of `size` world units (times the node's scale) around the node, drawn by the
// BillboardRenderer with the other transparent quads, sorted by distance.
//
// The picture is an image resource (PNG or SVG, loaded the first time it is drawn, so it shows
// from a later frame on) or an image in memory, optionally a part of it (uvRect, for sprite
// sheets). A billboard sprite always faces the camera; otherwise it lies in its node's x/y plane
// and reads the right way round for a camera turned like its node (looking along the node's
// +z, the image's right is the node's -x, as it is on the camera's screen); it is seen from both
// sides.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Component.h"

namespace engine {

struct ImageAsset;
struct Material;

class SpriteRenderer : public Component {
public:
    SpriteRenderer() = default;
    SpriteRenderer(const SpriteRenderer& other);
    ~SpriteRenderer() override;

    void onEnable() override;
    void onDisable() override;

    // An image resource path ("img/fx/star"); empty shows nothing.
    const std::string& sprite() const { return _sprite; }
    void setSprite(std::string path);
    // An image in memory, used instead of the resource.
    void setImage(std::shared_ptr<const ImageAsset> image);
    const std::shared_ptr<const ImageAsset>& image() const { return _image; }
    // The part of the image shown: x, y of its top-left corner and width, height, as fractions
    // of the image (y down from the top row); the whole image by default. For an image in memory
    // it is drawn half a texel in from its edges, so neighbouring parts of a sheet never bleed in.
    glm::vec4 uvRect{0.0f, 0.0f, 1.0f, 1.0f};

    glm::vec4 color{1.0f};
    // World units, before the node's scale.
    glm::vec2 size{1.0f};
    // The point of the quad on the node: (0, 0) bottom-left, (0.5, 0.5) centre.
    glm::vec2 pivot{0.5f, 0.5f};
    bool billboard = false;
    // Off: drawn over everything, after the depth-tested effects.
    bool depthTest = true;

    // What the renderer draws: a material naming the resource or holding the image; nullptr when
    // there is no picture.
    const std::shared_ptr<const Material>& material() const { return _material; }

    // Every sprite renderer enabled on an active node, in no particular order.
    static const std::vector<SpriteRenderer*>& active();

private:
    std::string _sprite;
    std::shared_ptr<const ImageAsset> _image;
    std::shared_ptr<const Material> _material;
    int _slot = -1;
};

} // namespace engine
