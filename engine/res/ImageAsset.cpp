#include "engine/res/ImageAsset.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/res/ResourceLimits.h"
#include "engine/res/SvgHeader.h"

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

std::string sideText(double pixels) {
    return std::isfinite(pixels) && pixels < 1e9 ? std::to_string(static_cast<int64_t>(pixels)) : std::string("too many");
}

// The pixel size an SVG is rasterised at: the size asked for, with a missing side taken from the
// picture's aspect ratio, or the picture's own size. Worked out here rather than in SDL_image,
// which converts the file's float sizes to int unchecked.
std::pair<int, int> svgPixels(const std::vector<uint8_t>& bytes, const LoadOptions& options) {
    const int side = ResourceLimits::IMAGE_SIDE;
    if (options.width > side || options.height > side)
        throw std::runtime_error("an SVG rasterised at " + std::to_string(options.width) + " by " +
                                 std::to_string(options.height) + " pixels is over the limit of " + std::to_string(side));
    if (options.width > 0 && options.height > 0) return {options.width, options.height};
    const glm::vec2 size = SvgHeader::read(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))
                               .size();
    double w = size.x, h = size.y;
    if (options.width > 0) {
        h = std::ceil(size.y * options.width / static_cast<double>(size.x));
        w = options.width;
    } else if (options.height > 0) {
        w = std::ceil(size.x * options.height / static_cast<double>(size.y));
        h = options.height;
    }
    if (!(w <= side && h <= side))
        throw std::runtime_error("an SVG rasterised at " + sideText(w) + " by " + sideText(h) +
                                 " pixels is over the limit of " + std::to_string(side));
    return {std::max(1, static_cast<int>(std::lround(w))), std::max(1, static_cast<int>(std::lround(h)))};
}

// The size in a PNG's header, checked before anything is decoded: a small file can claim a
// picture of gigabytes.
void checkPngHeader(const std::vector<uint8_t>& bytes) {
    static const uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < 24 || std::memcmp(bytes.data(), SIGNATURE, 8) != 0 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0)
        throw std::runtime_error("not a PNG file (only PNG and SVG pictures are read)");
    auto bigEndian = [&](size_t at) {
        return (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) | (uint32_t(bytes[at + 2]) << 8) |
               uint32_t(bytes[at + 3]);
    };
    const uint32_t width = bigEndian(16), height = bigEndian(20);
    const uint32_t side = ResourceLimits::IMAGE_SIDE;
    if (width > side || height > side)
        throw std::runtime_error("a PNG of " + std::to_string(width) + " by " + std::to_string(height) +
                                 " pixels is over the limit of " + std::to_string(side));
}

} // namespace

std::shared_ptr<ImageAsset> ImageAsset::decode(const std::vector<uint8_t>& bytes, const std::filesystem::path& file,
                                               const LoadOptions& options) {
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
        throw std::runtime_error("image file too large");
    const bool svg = isSvgFile(file);
    std::pair<int, int> pixels{0, 0};
    if (svg)
        pixels = svgPixels(bytes, options);
    else
        checkPngHeader(bytes);
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) fail("cannot read image bytes");
    SurfacePtr loaded;
    if (svg)
        loaded.reset(IMG_LoadSizedSVG_RW(rw, pixels.first, pixels.second));
    else
        loaded.reset(IMG_Load_RW(rw, 0));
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
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(image->pixels.data() + rowBytes * static_cast<size_t>(y),
                    source + static_cast<size_t>(rgba->pitch) * static_cast<size_t>(y), rowBytes);
    if (SDL_MUSTLOCK(rgba.get())) SDL_UnlockSurface(rgba.get());
    return image;
}

} // namespace engine
