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

    // Decodes PNG (and anything else SDL_image reads from its content) or, for a file ending in
    // .svg, renders the SVG at options' size. Throws std::runtime_error with SDL_image's reason on
    // bad data. Runs on a loader thread.
    static std::shared_ptr<ImageAsset> decode(const std::vector<uint8_t>& bytes, const std::filesystem::path& file,
                                              const LoadOptions& options);
};

} // namespace engine
