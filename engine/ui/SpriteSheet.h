// SpriteSheet: the pictures the UI draws, as a resource ("SpriteSheet", loaded by path without
// extension). Three kinds of file make one, tried in this order (an atlas wins over its image):
//   .atlas  JSON naming an image beside it and the named rectangles in it (the glyph atlas of
//           sprite-drawn numbers): {"image": "num_gold.png", "pixelsPerUnit": 1,
//           "sprites": [{"name": "0", "rect": [x, y, w, h], "border": [l, b, r, t], "pivot": [x, y]}]}
//           rect in image pixels from the top-left corner.
//   .svg    one sprite, authored as vector art and rasterised at the density the screen needs.
//           Its width and height attributes (or its viewBox's) are its native size in canvas
//           units, at most ResourceLimits::SPRITE_SIZE, and ResourceLimits::IMAGE_SIDE pixels
//           once rasterised; optional attributes data-border="top right bottom left" (or one
//           value for all four, canvas units) give the 9-slice borders of a stretchable panel or
//           button, data-pivot="x y" its pivot.
//   .png    one sprite; one pixel is one canvas unit.
//
// Sprites are referred to as "path" (a sheet's only or first sprite) or "path#name".
// A Sprite lives inside its sheet; hold it as std::shared_ptr<const Sprite>, which keeps the
// sheet (and its pixels) alive.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

struct ImageAsset;
class SpriteSheet;
struct TemplateSources;

struct Sprite {
    // Its name in the sheet: a glyph's name is the character it draws.
    std::string name;
    // Where it is in the sheet's image: x, y, width, height in pixels, from the top-left corner.
    glm::vec4 rect{0.0f};
    // Native size, canvas units.
    glm::vec2 size{0.0f};
    // 9-slice borders in canvas units: left, bottom, right, top (all zero: not sliced).
    glm::vec4 border{0.0f};
    glm::vec2 pivot{0.5f};
    const SpriteSheet* sheet = nullptr;

    bool sliced() const { return border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0; }
};

class SpriteSheet {
public:
    SpriteSheet() = default;
    SpriteSheet(const SpriteSheet&) = delete;
    SpriteSheet& operator=(const SpriteSheet&) = delete;

    // The resource path it was loaded from.
    const std::string& path() const { return _path; }
    // The pixels (RGBA, straight alpha); empty when loaded without pixels (headless).
    const std::shared_ptr<const ImageAsset>& image() const { return _image; }
    // The image's size in pixels (also without pixels: the size it would have).
    glm::ivec2 imageSize() const { return _imageSize; }
    const std::vector<Sprite>& sprites() const { return _sprites; }
    // The sprite of that name, or nullptr.
    const Sprite* find(std::string_view name) const;

    // A sprite of sheet that keeps the sheet alive: the named one, or the first when name is
    // empty. Empty when there is no such sprite.
    static std::shared_ptr<const Sprite> sprite(const std::shared_ptr<const SpriteSheet>& sheet, std::string_view name = {});
    // Every sprite of sheet, in the sheet's order.
    static std::vector<std::shared_ptr<const Sprite>> all(const std::shared_ptr<const SpriteSheet>& sheet);

    // Decodes a sheet file (by its extension) for the resource at path. Throws std::runtime_error
    // with the reason on bad data. Any thread.
    static std::shared_ptr<SpriteSheet> decode(const std::vector<uint8_t>& bytes, const std::filesystem::path& file,
                                               std::string path, const TemplateSources& sources);
    // The sheet of a resource path, shared with every other load of the same file at the same
    // density while any of them is alive; empty, with the reason in error, when it cannot be
    // loaded. Any thread.
    static std::shared_ptr<const SpriteSheet> loadShared(std::string_view path, const TemplateSources& sources,
                                                         std::string& error);

private:
    void adopt();

    std::string _path;
    std::shared_ptr<const ImageAsset> _image;
    glm::ivec2 _imageSize{0};
    std::vector<Sprite> _sprites;
};

} // namespace engine
