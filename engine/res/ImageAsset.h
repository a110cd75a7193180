// ImageAsset: a decoded picture in memory, ready to upload as a texture: PNG files, and SVG files
// rendered at the size the load asks for (LoadOptions). Decoding needs no renderer, so it runs on
// a loader thread like every other decode.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/res/LoadOptions.h"

namespace engine {

struct ImageAsset {
    int width = 0;  // pixels
    int height = 0; // pixels
    // RGBA8, 4 bytes a pixel in the order R, G, B, A; rows top first, no padding (width * 4 per row).
    // Alpha is straight, not premultiplied.
    std::vector<uint8_t> pixels;

    // Decodes a PNG or, for a file ending in .svg, renders the SVG at options' size (or its own).
    // Throws std::runtime_error with the reason on bad data, on any other kind of picture, and on
    // a picture wider or taller than ResourceLimits::IMAGE_SIDE (a PNG's header is checked before
    // it is decoded). Runs on a loader thread.
    static std::shared_ptr<ImageAsset> decode(const std::vector<uint8_t>& bytes, const std::filesystem::path& file,
                                              const LoadOptions& options);
};

} // namespace engine
