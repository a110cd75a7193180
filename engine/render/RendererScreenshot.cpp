// Reading the finished frame back and writing it as PNG.
#include <SDL.h>
#include <SDL_image.h>
#include "engine/render/Gl.h"

#include <cstring>

#include "engine/app/Engine.h"
#include "engine/app/Window.h"
#include "engine/log/Log.h"
#include "engine/render/RendererFrame.h"
#include "engine/res/ImageAsset.h"

namespace engine {

// Only queues the request; the pixels are read in beforePresent(). When there is no window or GL
// has failed, done is called with false before this returns, so a caller must be ready for its
// callback to run inside the call.
void Renderer::saveScreenshot(std::string path, std::function<void(bool)> done) {
    Engine* engine = Engine::current();
    if (!engine || !engine->window()) {
        Log::error("screenshot \"" + path + "\": there is no window to read (headless?)");
        if (done) done(false);
        return;
    }
    if (_glFailed) {
        Log::error("screenshot \"" + path + "\": nothing is drawn (no usable OpenGL 3.3)");
        if (done) done(false);
        return;
    }
    _shots.push_back({std::move(path), std::move(done)});
}

// Answers every queued request with false. The queue is emptied before the callbacks run, so one
// that calls saveScreenshot() cannot change the vector being walked.
void Renderer::failShots() {
    std::vector<PendingShot> shots = std::move(_shots);
    _shots.clear();
    for (PendingShot& shot : shots) {
        Log::error("screenshot \"" + shot.path + "\": nothing is drawn (no usable OpenGL 3.3)");
        if (shot.done) shot.done(false);
    }
}

// Returns null without GL objects or a window. A side of 0 is raised to 1, so the buffers are
// never empty.
std::shared_ptr<ImageAsset> Renderer::readPixels() const {
    if (!_gl || !_window) return nullptr;
    const int width = std::max(_window->width(), 1), height = std::max(_window->height(), 1);
    const size_t row = static_cast<size_t>(width) * 4;
    // Holds the rows as GL delivers them. With a height of 3, image row 0 is copied from row 2
    // here, row 1 from row 1 and row 2 from row 0.
    std::vector<uint8_t> bottomUp(row * static_cast<size_t>(height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // Rows must follow each other without padding, since the copy below finds row y at exactly y *
    // width * 4 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    auto image = std::make_shared<ImageAsset>();
    image->width = width;
    image->height = height;
    image->pixels.resize(bottomUp.size());
    // GL reads the bottom row first; images keep the top row first.
    for (int y = 0; y < height; ++y)
        std::memcpy(image->pixels.data() + row * static_cast<size_t>(y),
                    bottomUp.data() + row * static_cast<size_t>(height - 1 - y), row);
    // The window's alpha is not part of the picture.
    for (size_t i = 3; i < image->pixels.size(); i += 4) image->pixels[i] = 255;
    return image;
}

// Rejects a picture whose pixel data is shorter than its size claims, because SDL would read past
// the end: 2 by 2 pixels need at least 16 bytes.
bool Renderer::writePng(const ImageAsset& image, const std::string& path) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() < static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) {
        Log::error("screenshot \"" + path + "\": empty image");
        return false;
    }
    // The surface borrows the image's pixels instead of copying them, so the image has to outlive
    // it, and freeing the surface leaves them alone. The const_cast is only for SDL's signature;
    // saving just reads.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.pixels.data()), image.width,
                                                              image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        Log::error("screenshot \"" + path + "\": " + SDL_GetError());
        return false;
    }
    const bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
    if (!ok) Log::error("screenshot \"" + path + "\" could not be written: " + SDL_GetError());
    SDL_FreeSurface(surface);
    return ok;
}

// One read of the framebuffer serves all the waiting requests, each written to its own path. If
// the read gives null, each callback gets false.
void Renderer::beforePresent() {
    if (_shots.empty()) return;
    // Moved out first: a callback may ask for another screenshot, which then takes the next frame.
    std::vector<PendingShot> shots = std::move(_shots);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly before callbacks
    // can add to it.
    _shots.clear();
    std::shared_ptr<ImageAsset> image = readPixels();
    for (PendingShot& shot : shots) {
        const bool ok = image && writePng(*image, shot.path);
        if (shot.done) shot.done(ok);
    }
}

} // namespace engine
