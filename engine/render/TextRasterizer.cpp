/*
 * Draws styled text into RGBA bitmaps and caches them under a byte budget. get() looks a text and
 * style up in _entries and, on a miss, calls render(), which draws the fill and the outline as
 * separate surfaces and blends them with a shadow into one image. _lru orders the same entries by
 * last use, and each entry holds its place in that list, so a hit moves it to the front and the
 * eviction loop takes from the back. _entries, _lru and _bytes must always change together.
 */
#include "engine/render/TextRasterizer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "engine/log/Log.h"
#include "engine/res/ImageAsset.h"
#include "engine/text/FontLibrary.h"

namespace engine {
namespace {

// Transparent pixels around the text, so that filtering never reaches the bitmap's edge.
constexpr int MARGIN = 2;

// The text drawn by one font in one colour, as RGBA32; nullptr when SDL2_ttf fails.
SDL_Surface* renderRgba(TTF_Font* font, const std::string& text, glm::u8vec4 color) {
    // The alignment is a setting of the font object, so it is made before each drawing. The wrap
    // length of 0 breaks lines only at newlines.
    TTF_SetFontWrappedAlign(font, TTF_WRAPPED_ALIGN_CENTER);
    SDL_Surface* drawn = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), SDL_Color{color.r, color.g, color.b, color.a},
                                                        0);
    if (!drawn) return nullptr;
    // RGBA32 means the bytes R, G, B, A in memory on either endianness, which drawOver() relies
    // on. The caller frees the result, which is nullptr if the conversion fails.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(drawn);
    return rgba;
}

// Draws src over dst at (x, y), straight alpha. With silhouette, src's coverage is drawn in that
// colour instead of its own (the shadow).
void drawOver(ImageAsset& dst, const SDL_Surface* src, int x, int y, const glm::u8vec4* silhouette = nullptr) {
    for (int row = 0; row < src->h; ++row) {
        const int dy = y + row;
        if (dy < 0 || dy >= dst.height) continue;
        // Rows lie pitch bytes apart, which can be more than w * 4.
        const auto* in = static_cast<const uint8_t*>(src->pixels) + row * src->pitch;
        for (int col = 0; col < src->w; ++col) {
            const int dx = x + col;
            if (dx < 0 || dx >= dst.width) continue;
            const uint8_t* s = in + col * 4;
            float sa = s[3] / 255.0f;
            float sc[3] = {s[0] / 255.0f, s[1] / 255.0f, s[2] / 255.0f};
            if (silhouette) {
                sa *= silhouette->a / 255.0f;
                for (int k = 0; k < 3; ++k) sc[k] = (*silhouette)[k] / 255.0f;
            }
            // Skipping clear pixels also keeps oa above zero for the division below.
            if (sa <= 0.0f) continue;
            uint8_t* d = dst.pixels.data() +
                         (static_cast<size_t>(dy) * static_cast<size_t>(dst.width) + static_cast<size_t>(dx)) * 4;
            const float da = d[3] / 255.0f;
            // Colours are weighted by their alpha and divided by the combined alpha. White at
            // coverage 128 over opaque black gives oa = 1 and c = 0.502, stored as 128.
            const float oa = sa + da * (1.0f - sa);
            for (int k = 0; k < 3; ++k) {
                const float c = (sc[k] * sa + d[k] / 255.0f * da * (1.0f - sa)) / oa;
                d[k] = static_cast<uint8_t>(std::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f);
            }
            d[3] = static_cast<uint8_t>(std::clamp(oa, 0.0f, 1.0f) * 255.0f + 0.5f);
        }
    }
}

} // namespace

// Key's equality decides a match, so a collision costs time but never returns the wrong bitmap:
// shadow offsets (1, 0) and (0, 131) both mix in 131, for instance.
size_t TextRasterizer::KeyHash::operator()(const Key& key) const {
    size_t h = std::hash<std::string>()(key.text);
    auto mix = [&h](size_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
    const LabelStyle& s = key.style;
    mix(std::hash<std::string>()(s.family));
    mix(static_cast<size_t>(s.bold));
    mix(static_cast<size_t>(s.pixelSize));
    mix(static_cast<size_t>(s.outline));
    mix(static_cast<size_t>(s.outlineColor.r) << 24 | static_cast<size_t>(s.outlineColor.g) << 16 |
        static_cast<size_t>(s.outlineColor.b) << 8 | s.outlineColor.a);
    mix(static_cast<size_t>(s.shadowOffset.x * 131 + s.shadowOffset.y));
    mix(static_cast<size_t>(s.shadowColor.r) << 24 | static_cast<size_t>(s.shadowColor.g) << 16 |
        static_cast<size_t>(s.shadowColor.b) << 8 | s.shadowColor.a);
    return h;
}

TextRasterizer::TextRasterizer(size_t byteBudget) : _budget(byteBudget) {}

TextRasterizer::~TextRasterizer() = default;

TextRasterizer& TextRasterizer::shared() {
    static TextRasterizer rasterizer;
    return rasterizer;
}

void TextRasterizer::clear() {
    _entries.clear();
    _lru.clear();
    _bytes = 0;
}

std::shared_ptr<const TextBitmap> TextRasterizer::get(std::string_view text, const LabelStyle& style) {
    if (text.empty()) return nullptr;
    Key key{std::string(text), style};
    if (auto it = _entries.find(key); it != _entries.end()) {
        ++_hits;
        // splice relinks the node, so the iterator kept in the entry stays valid.
        _lru.splice(_lru.begin(), _lru, it->second.lru);
        return it->second.bitmap;
    }
    ++_misses;
    std::shared_ptr<const TextBitmap> bitmap = render(text, style);
    // A failure is not cached: the next call for the same text renders again and counts another
    // miss.
    if (!bitmap) return nullptr;
    const size_t bytes = bitmap->image->pixels.size();
    auto [it, inserted] = _entries.emplace(std::move(key), Entry{bitmap, {}, bytes});
    // The list points at the key inside the map's node, whose address survives rehashing, so the
    // text is not stored twice.
    _lru.push_front(&it->first);
    it->second.lru = _lru.begin();
    _bytes += bytes;
    // Drop the least recently used, never the one just made.
    while (_bytes > _budget && _lru.size() > 1) {
        // This key belongs to the entry about to go, so it is used for the lookup before erase()
        // destroys it. Whoever still holds the bitmap keeps it alive.
        const Key* oldest = _lru.back();
        _lru.pop_back();
        auto victim = _entries.find(*oldest);
        _bytes -= victim->second.bytes;
        _entries.erase(victim);
    }
    return bitmap;
}

std::string TextRasterizer::fontFileFor(std::string_view family, bool bold, std::string_view utf8) {
    return FontLibrary::instance().faceFor(family, bold, utf8).file;
}

std::shared_ptr<const TextBitmap> TextRasterizer::render(std::string_view text, const LabelStyle& style) {
    if (text.empty() || style.pixelSize <= 0) return nullptr;
    FontLibrary& fonts = FontLibrary::instance();
    // Bold is drawn by SDL2_ttf only where the face is not bold itself.
    const FontFace face = fonts.faceFor(style.family, style.bold, text);
    TTF_Font* fill = fonts.font(face, style.pixelSize, 0, style.bold);
    if (!fill) return nullptr;
    const int outline = std::max(style.outline, 0);
    TTF_Font* rim = outline > 0 ? fonts.font(face, style.pixelSize, outline, style.bold) : nullptr;
    const std::string utf8(text);

    SDL_Surface* fillSurface = renderRgba(fill, utf8, {255, 255, 255, 255});
    SDL_Surface* rimSurface = rim ? renderRgba(rim, utf8, style.outlineColor) : nullptr;
    // An outline font that was found but could not draw fails the whole text, and whichever
    // surface exists is freed.
    if (!fillSurface || (rim && !rimSurface)) {
        Log::error(std::string("labels: SDL2_ttf could not draw a text: ") + TTF_GetError());
        if (fillSurface) SDL_FreeSurface(fillSurface);
        if (rimSurface) SDL_FreeSurface(rimSurface);
        return nullptr;
    }
    // The text with its outline is the content; the shadow is the content's silhouette, offset.
    const SDL_Surface* content = rimSurface ? rimSurface : fillSurface;
    const glm::ivec2 shadow = style.shadowOffset;
    const bool hasShadow = shadow != glm::ivec2(0) && style.shadowColor.a > 0;
    const int cw = std::max(content->w, fillSurface->w + 2 * outline),
              ch = std::max(content->h, fillSurface->h + 2 * outline);
    // A shadow to the left or up pushes the text right or down to make room. With a content width
    // of 108 and shadow.x = 3, ox is 2, the shadow starts at 5 and the image is 115 wide; with -3,
    // ox is 5, the shadow starts at 2 and the width is the same.
    const int ox = MARGIN + std::max(0, hasShadow ? -shadow.x : 0), oy = MARGIN + std::max(0, hasShadow ? -shadow.y : 0);

    auto image = std::make_shared<ImageAsset>();
    image->width = cw + 2 * MARGIN + (hasShadow ? std::abs(shadow.x) : 0);
    image->height = ch + 2 * MARGIN + (hasShadow ? std::abs(shadow.y) : 0);
    image->pixels.assign(static_cast<size_t>(image->width) * static_cast<size_t>(image->height) * 4, 0);
    // Back to front: shadow, outline, then the fill, set in by the outline's thickness so that the
    // rim shows evenly around it.
    if (hasShadow) drawOver(*image, content, ox + shadow.x, oy + shadow.y, &style.shadowColor);
    if (rimSurface) drawOver(*image, rimSurface, ox, oy);
    drawOver(*image, fillSurface, ox + outline, oy + outline);
    SDL_FreeSurface(fillSurface);
    if (rimSurface) SDL_FreeSurface(rimSurface);

    auto bitmap = std::make_shared<TextBitmap>();
    // At least 1, because TextLabel3D::worldSize() divides by it.
    bitmap->lineHeight = std::max(TTF_FontLineSkip(fill), 1);
    bitmap->image = std::move(image);
    return bitmap;
}

} // namespace engine
