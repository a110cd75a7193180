// UiDrawList: what one frame of UI draws, built on the CPU (also headless, for tests and
// benchmarks): screen-space quads in drawing order, grouped into batches of consecutive quads
// that share a texture, so the renderer draws each batch with one call.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

struct ImageAsset;

struct UiVertex {
    glm::vec2 position; // screen pixels, bottom-left origin
    glm::vec2 uv;       // texture coordinates, v = 0 at the image's top row
    uint32_t color;     // RGBA8, R in the lowest byte; straight alpha
    glm::vec4 clip;     // x0, y0, x1, y1 in screen pixels: fragments outside are dropped
};

struct UiDrawBatch {
    // The texture; empty draws plain colour.
    std::shared_ptr<const ImageAsset> texture;
    // Whether the texture lives long and may share an atlas page with others (sprites, not the
    // bitmaps of texts, which come and go).
    bool packable = false;
    uint32_t firstQuad = 0;
    uint32_t quadCount = 0;
};

// No clipping: far beyond any screen, yet small enough for a shader's floats.
inline constexpr glm::vec4 UI_NO_CLIP{-1e9f, -1e9f, 1e9f, 1e9f};

// Packs a colour (components 0 to 1) as RGBA8.
uint32_t packColor(const glm::vec4& color);

class UiDrawList {
public:
    void clear();
    // One quad; corners in the order lower left, upper left, upper right, lower right, each with
    // its texture coordinate.
    void addQuad(const std::shared_ptr<const ImageAsset>& texture, const glm::vec2 corners[4], const glm::vec2 uvs[4],
                 uint32_t color, const glm::vec4& clip, bool packable = false);

    const std::vector<UiVertex>& vertices() const { return _vertices; }
    const std::vector<UiDrawBatch>& batches() const { return _batches; }
    size_t quadCount() const { return _vertices.size() / 4; }
    // The same quads with the same images (the same objects, not equal pixels) in the same order.
    bool operator==(const UiDrawList& other) const;
    // Where on the screen (pixels, bottom-left origin: x0, y0, x1, y1, the ends excluded) the
    // picture of this list may differ from that of other, drawn over the same background: the
    // bounds of every quad that differs, as it is in both lists, clipped. The quads that did not
    // change blend alike outside it. False when the lists do not pair quad for quad (other
    // images, quads added or gone): then the whole screen may differ.
    bool changedArea(const UiDrawList& other, glm::ivec4& area) const;

private:
    std::vector<UiVertex> _vertices;
    std::vector<UiDrawBatch> _batches;
};

} // namespace engine
