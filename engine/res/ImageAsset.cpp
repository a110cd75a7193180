/*
 * Decodes image bytes with SDL_image, converts the surface to RGBA and copies it into tightly
 * packed rows. The file's extension only decides between SVG rendering and detection by content.
 * Each failure throws, and surfaces are released by their owning pointers on every way out.
 */
#include "engine/res/ImageAsset.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

namespace engine {
namespace {

bool isSvgFile(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    // The lambda takes unsigned char because tolower is undefined for negative char values.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".svg";
}

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

[[noreturn]] void fail(const char* what) {
    // SDL keeps its error text per thread, so this is the reason of this decode.
    throw std::runtime_error(std::string(what) + ": " + SDL_GetError());
}

} // namespace

std::shared_ptr<ImageAsset> ImageAsset::decode(const std::vector<uint8_t>& bytes, const std::filesystem::path& file,
                                               const LoadOptions& options) {
    // SDL takes the size as an int, so a larger buffer would be cut by the cast below.
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
        throw std::runtime_error("image file too large");
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) fail("cannot read image bytes");
    SurfacePtr loaded;
    // Negative sizes become 0, which leaves that dimension to the SVG.
    if (isSvgFile(file))
        loaded.reset(IMG_LoadSizedSVG_RW(rw, std::max(options.width, 0), std::max(options.height, 0)));
    else
        loaded.reset(IMG_Load_RW(rw, 0));
    // The 0 passed to IMG_Load_RW leaves the stream open, so it is closed here, whether or not
    // decoding worked.
    SDL_RWclose(rw);
    if (!loaded) fail("cannot decode image");

    // RGBA32 names the byte order in memory (R, G, B, A); on little-endian machines it is the packed
    // format ABGR8888. Texture uploads take exactly these bytes.
    SurfacePtr rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) fail("cannot convert image to RGBA");

    auto image = std::make_shared<ImageAsset>();
    image->width = rgba->w;
    image->height = rgba->h;
    const size_t rowBytes = static_cast<size_t>(rgba->w) * 4;
    image->pixels.resize(rowBytes * static_cast<size_t>(rgba->h));
    if (SDL_MUSTLOCK(rgba.get())) SDL_LockSurface(rgba.get());
    const auto* source = static_cast<const uint8_t*>(rgba->pixels);
    // Copied row by row because pitch may include padding: at width 3 a row holds 12 bytes, but
    // the next may start further on.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(image->pixels.data() + rowBytes * static_cast<size_t>(y),
                    source + static_cast<size_t>(rgba->pitch) * static_cast<size_t>(y), rowBytes);
    if (SDL_MUSTLOCK(rgba.get())) SDL_UnlockSurface(rgba.get());
    return image;
}

} // namespace engine
