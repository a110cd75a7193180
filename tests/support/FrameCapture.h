// FrameCapture: the pixels of the last frame a window drew, read back just before the swap
// (install with window->setBeforePresent([&] { capture.grab(*window); })), for pixel tests.
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/app/Window.h"

namespace testing_support {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

class FrameCapture {
public:
    void grab(engine::Window& window) {
        width = window.width();
        height = window.height();
        pixels.assign(static_cast<size_t>(width) * height * 4, 0);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }

    // A pixel at a screen point (bottom-left origin), as the last frame drew it.
    Rgb at(glm::vec2 p) const {
        const int x = std::clamp(static_cast<int>(p.x), 0, width - 1), y = std::clamp(static_cast<int>(p.y), 0, height - 1);
        const uint8_t* px = &pixels[(static_cast<size_t>(y) * width + x) * 4];
        return {px[0], px[1], px[2]};
    }

    // Writes the frame as a PNG, top row first.
    bool savePng(const std::filesystem::path& file) const {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
        for (int y = 0; y < height; ++y)
            std::memcpy(static_cast<uint8_t*>(s->pixels) + (height - 1 - y) * s->pitch,
                        &pixels[static_cast<size_t>(y) * width * 4], static_cast<size_t>(width) * 4);
        const bool ok = IMG_SavePNG(s, file.string().c_str()) == 0;
        SDL_FreeSurface(s);
        return ok;
    }

    std::vector<uint8_t> pixels; // RGBA, bottom row first, as GL reads them
    int width = 0, height = 0;
};

} // namespace testing_support
