// Internal to engine/ui: draws a UiDrawList with OpenGL (3.3 core, shaders kept GLES 3.0
// compatible): one program, textured quads with a tint and a per-quad clip rectangle, one draw
// call per run of quads on one texture, blended with premultiplied alpha above whatever was drawn
// before (the 3D scene). Textures are uploaded at first use (premultiplied) and freed once their
// image is gone. Sprites of up to 512 pixels share 2048-pixel atlas pages (edges extruded against
// bleeding), so that a screen of many different sprites still draws in a few calls; larger
// images (and the glyph atlases) get a mipmapped texture of their own, as do text bitmaps, which
// come and go too often to pack. Needs the GL context current; used inside the UI system's draw.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/UiDrawList.h"

namespace engine {

struct ImageAsset;

class UiRenderer {
public:
    UiRenderer();
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // False when the program could not be built (logged).
    bool valid() const { return _program != 0; }
    // Draws a quad of no area into the bound framebuffer with each kind of texture the UI uses
    // (an atlas page, an image's own mipmapped texture), with draw()'s state: the driver then
    // has its shaders ready before the first frame.
    void warmUp();
    // Draws the list over the whole screen (pixels). Returns the draw calls made.
    int draw(const UiDrawList& list, const glm::ivec2& screen);
    size_t textureCount() const { return _textures.size(); }

    size_t atlasPageCount() const { return _pages.size(); }

private:
    // Where an image is: a texture, and the part of it that the image's coordinates map to.
    struct Placement {
        unsigned texture = 0;
        glm::vec2 offset{0.0f};
        glm::vec2 scale{1.0f};
        int page = -1; // atlas page, or -1 for a texture of its own
    };
    struct Texture {
        std::weak_ptr<const ImageAsset> image;
        Placement placement;
    };
    struct Page {
        unsigned texture = 0;
        int cursorX = 0, shelfY = 0, shelfHeight = 0;
        int live = 0; // images placed and still alive
    };

    Placement place(const std::shared_ptr<const ImageAsset>& image, bool packable);
    bool pack(const ImageAsset& image, Placement& placement);
    void collect();
    unsigned _program = 0;
    int _screenLocation = -1;
    int _textureLocation = -1;
    unsigned _vao = 0, _vbo = 0, _ibo = 0;
    size_t _indexQuads = 0;
    unsigned _white = 0;
    std::unordered_map<const ImageAsset*, Texture> _textures;
    std::vector<Page> _pages;
    // The frame's vertices with their texture coordinates moved into the atlas pages.
    std::vector<UiVertex> _vertices;
    int _frames = 0;
};

} // namespace engine
