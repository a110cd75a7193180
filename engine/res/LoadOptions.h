// LoadOptions: how a load should decode what it reads. Part of the cache key, so the same
// vector image loaded at two sizes is two cached assets.
#pragma once

namespace engine {

struct LoadOptions {
    // Pixel size to render vector images (SVG) at. 0 for both keeps the image's own size; 0 for
    // one of them derives it from the other, keeping the aspect ratio. Raster images ignore it.
    int width = 0;
    int height = 0;

    friend auto operator<=>(const LoadOptions&, const LoadOptions&) = default;
};

} // namespace engine
