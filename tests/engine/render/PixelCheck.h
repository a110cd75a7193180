// PixelCheck: what the pixel tests of the transparent effects and the demo share: a decoded
// screenshot with colour look-ups in screen points, where screenshots go, and the choice of video
// driver (Xvfb when there is a display, SDL's offscreen driver otherwise).
#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <glm/glm.hpp>

namespace pixel_check {

struct Rgb {
    float r = 0, g = 0, b = 0;
    float luminance() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
};

// Without a display, SDL's offscreen driver gives Mesa's software OpenGL all the same.
inline void chooseVideoDriver() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) setenv("SDL_VIDEODRIVER", "offscreen", 0);
}

inline std::string outputFile(const std::string& name) {
    const char* dir = std::getenv("VH_BINARY_DIR");
    std::filesystem::path folder = dir && *dir ? std::filesystem::path(dir) / "render-checks"
                                               : std::filesystem::temp_directory_path() / "vh-render-checks";
    std::filesystem::create_directories(folder);
    return (folder / name).string();
}

// A decoded PNG, RGBA, top row first.
class Picture {
public:
    explicit Picture(const std::string& file) {
        SDL_Surface* loaded = IMG_Load(file.c_str());
        if (!loaded) return;
        _surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
    }
    ~Picture() {
        if (_surface) SDL_FreeSurface(_surface);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    bool valid() const { return _surface != nullptr; }
    int width() const { return _surface->w; }
    int height() const { return _surface->h; }
    // The pixel in column x of row y, rows counted from the top.
    Rgb pixel(int x, int y) const {
        x = std::clamp(x, 0, _surface->w - 1);
        y = std::clamp(y, 0, _surface->h - 1);
        const auto* p = static_cast<const uint8_t*>(_surface->pixels) + y * _surface->pitch + x * 4;
        return {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
    }
    // Mean colour of the 3 × 3 pixels around a screen point (pixels, bottom-left origin).
    Rgb at(const glm::vec2& screen) const {
        const int cx = static_cast<int>(screen.x), cy = _surface->h - 1 - static_cast<int>(screen.y);
        Rgb sum;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const Rgb p = pixel(cx + dx, cy + dy);
                sum.r += p.r / 9.0f;
                sum.g += p.g / 9.0f;
                sum.b += p.b / 9.0f;
            }
        return sum;
    }
    // The fraction of the pixels of a rectangle (columns x0..x1, rows y0..y1 from the top, ends
    // excluded) for which test(pixel) holds.
    template <class Test>
    float fraction(int x0, int x1, int y0, int y1, Test test) const {
        int hits = 0, all = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++all)
                if (test(pixel(x, y))) ++hits;
        return all ? static_cast<float>(hits) / static_cast<float>(all) : 0.0f;
    }

private:
    SDL_Surface* _surface = nullptr;
};

} // namespace pixel_check
