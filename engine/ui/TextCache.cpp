/*
 * Renders text to RGBA images with SDL_ttf and keeps them in a map ordered by last use. The list
 * holds pointers to the map's keys and each entry holds its place in the list, so the two must
 * change together. get() moves a hit to the front; on a miss it calls render(), stores the result
 * and drops entries from the back until the budget holds. render() itself touches no cache state.
 */
#include "engine/ui/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstring>
#include <functional>
#include <string>

#include "engine/res/ImageAsset.h"
#include "engine/text/FontLibrary.h"

namespace engine {
namespace {

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

SDL_Surface* renderLines(TTF_Font* font, const std::string& text, const glm::u8vec4& color, int wrap, int align) {
    // The alignment is state of the font, so it is set before each rendering rather than left from
    // an earlier one.
    TTF_SetFontWrappedAlign(font, align == 1   ? TTF_WRAPPED_ALIGN_CENTER
                                  : align == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                               : TTF_WRAPPED_ALIGN_LEFT);
    const SDL_Color c{color.r, color.g, color.b, color.a};
    // A negative width would turn into a huge unsigned one, hence the clamp to 0, which breaks
    // only at newlines.
    return TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), c, static_cast<Uint32>(std::max(wrap, 0)));
}

void hashIn(size_t& seed, size_t value) { seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2); }

// Opaque red {255, 0, 0, 255} gives 0xFF0000FF. Alpha is widened first because 255 << 24 does not
// fit a signed int.
uint32_t pack(const glm::u8vec4& c) { return c.r | (c.g << 8) | (c.b << 16) | (static_cast<uint32_t>(c.a) << 24); }

} // namespace

TextCache::TextCache(size_t byteBudget) : _budget(byteBudget) {}

TextCache& TextCache::shared() {
    static TextCache cache;
    return cache;
}

size_t TextCache::KeyHash::operator()(const Key& key) const {
    size_t h = std::hash<std::string>()(key.text);
    const TextStyle& s = key.style;
    hashIn(h, std::hash<std::string>()(s.family));
    // Bold and alignment add at most 7 + 2 = 9, less than the step of 31 between pixel sizes, so
    // these sums do not collide for valid styles.
    hashIn(h, static_cast<size_t>(s.pixelSize) * 31 + static_cast<size_t>(s.bold) * 7 + static_cast<size_t>(s.lineAlign));
    hashIn(h, static_cast<size_t>(s.outline) * 131 + static_cast<size_t>(s.wrapWidth));
    // Apart: size_t has 32 bits in the browser build.
    hashIn(h, pack(s.fill));
    hashIn(h, pack(s.outlineColor));
    return h;
}

// Images still held by callers survive, and the hit and miss counts go on.
void TextCache::clear() {
    _entries.clear();
    _lru.clear();
    _bytes = 0;
}

std::shared_ptr<const ImageAsset> TextCache::get(std::string_view text, const TextStyle& style) {
    if (text.empty()) return nullptr;
    Key key{std::string(text), style};
    if (auto it = _entries.find(key); it != _entries.end()) {
        ++_hits;
        // splice() moves the element without invalidating iterators, so the entry's stored
        // position stays right.
        _lru.splice(_lru.begin(), _lru, it->second.lru);
        return it->second.image;
    }
    ++_misses;
    std::shared_ptr<const ImageAsset> image = render(text, style);
    // Failures are kept too (as empty entries), so a text no font draws is not retried every frame.
    auto [it, inserted] = _entries.emplace(std::move(key), Entry{});
    // The address of a key in an unordered_map survives rehashing and is good until its entry is
    // erased.
    _lru.push_front(&it->first);
    it->second.lru = _lru.begin();
    it->second.image = image;
    // Failed renderings have a cost too, so they count towards the budget and get evicted like the
    // others.
    it->second.bytes = (image ? image->pixels.size() : 0) + sizeof(Entry) + it->first.text.size();
    _bytes += it->second.bytes;
    // The newest entry stays even when it alone exceeds the budget.
    while (_bytes > _budget && _lru.size() > 1) {
        const Key* oldest = _lru.back();
        // The key pointed to lives inside the map entry, so it is looked up before the entry is
        // erased.
        auto victim = _entries.find(*oldest);
        _bytes -= victim->second.bytes;
        _lru.pop_back();
        _entries.erase(victim);
    }
    return image;
}

std::shared_ptr<const ImageAsset> TextCache::render(std::string_view text, const TextStyle& style) {
    if (text.empty()) return nullptr;
    FontLibrary& fonts = FontLibrary::instance();
    const FontFace face = fonts.faceFor(style.family, style.bold, text);
    TTF_Font* font = fonts.font(face, style.pixelSize, 0, style.bold);
    if (!font) return nullptr;
    const std::string s(text);
    const glm::u8vec4 fill = style.outline > 0 ? style.fill : glm::u8vec4(255);
    SurfacePtr surface(renderLines(font, s, fill, style.wrapWidth, style.lineAlign));
    if (!surface) return nullptr;
    if (style.outline > 0) {
        // Without an outlined font or its rendering, the plain fill is the result.
        if (TTF_Font* outlined = fonts.font(face, style.pixelSize, style.outline, style.bold)) {
            // Outlined lines are wider by the outline on both sides; the extra room keeps line
            // breaks in step with the fill: 300 and 3 give 306.
            const int wrap = style.wrapWidth > 0 ? style.wrapWidth + 2 * style.outline : 0;
            SurfacePtr back(renderLines(outlined, s, style.outlineColor, wrap, style.lineAlign));
            if (back) {
                // Blending mixes the fill's soft glyph edges with the outline beneath instead of
                // overwriting it.
                SDL_SetSurfaceBlendMode(surface.get(), SDL_BLENDMODE_BLEND);
                SDL_Rect at{style.outline, style.outline, surface->w, surface->h};
                SDL_BlitSurface(surface.get(), nullptr, back.get(), &at);
                surface = std::move(back);
            }
        }
    }
    // RGBA32 means the byte order R, G, B, A on any endianness.
    SurfacePtr rgba(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) return nullptr;
    auto image = std::make_shared<ImageAsset>();
    image->width = rgba->w;
    image->height = rgba->h;
    // A surface's pitch may exceed width * 4, so rows are copied one by one into a tightly packed
    // image.
    const size_t row = static_cast<size_t>(rgba->w) * 4;
    image->pixels.resize(row * static_cast<size_t>(rgba->h));
    if (SDL_MUSTLOCK(rgba.get())) SDL_LockSurface(rgba.get());
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(image->pixels.data() + row * static_cast<size_t>(y),
                    static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(rgba->pitch) * static_cast<size_t>(y),
                    row);
    if (SDL_MUSTLOCK(rgba.get())) SDL_UnlockSurface(rgba.get());
    return image;
}

} // namespace engine
