#include "engine/render/TextRasterizer.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "engine/log/Log.h"
#include "engine/res/ImageAsset.h"

namespace engine {
namespace {

// Fonts fontconfig lists for a family; enough to find one for any script the game writes.
constexpr int MAX_CANDIDATES = 24;
// Transparent pixels around the text, so that filtering never reaches the bitmap's edge.
constexpr int MARGIN = 2;

bool isLayoutOnly(char32_t c) { return c <= 0x20 || c == 0xA0 || c == 0x3000 || (c >= 0x200B && c <= 0x200D); }

// The code points of a UTF-8 text; invalid bytes are skipped.
std::vector<char32_t> codePoints(std::string_view s) {
    std::vector<char32_t> result;
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const int length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + static_cast<size_t>(length) > s.size()) {
            ++i;
            continue;
        }
        char32_t c = length == 1 ? b : b & (0x7F >> length);
        bool ok = true;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((next >> 6) != 0x2) ok = false;
            c = (c << 6) | (next & 0x3F);
        }
        i += ok ? static_cast<size_t>(length) : 1;
        if (ok) result.push_back(c);
    }
    return result;
}

// The text drawn by one font in one colour, as RGBA32; nullptr when SDL2_ttf fails.
SDL_Surface* renderRgba(TTF_Font* font, const std::string& text, glm::u8vec4 color) {
    TTF_SetFontWrappedAlign(font, TTF_WRAPPED_ALIGN_CENTER);
    SDL_Surface* drawn =
        TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), SDL_Color{color.r, color.g, color.b, color.a}, 0);
    if (!drawn) return nullptr;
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
            if (sa <= 0.0f) continue;
            uint8_t* d = dst.pixels.data() + (static_cast<size_t>(dy) * static_cast<size_t>(dst.width) +
                                              static_cast<size_t>(dx)) * 4;
            const float da = d[3] / 255.0f;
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

TextRasterizer::TextRasterizer(size_t byteBudget) : _budget(byteBudget) {
    FcInit();
    _ttfReady = TTF_WasInit() > 0 || TTF_Init() == 0;
    if (!_ttfReady) Log::error(std::string("labels: SDL2_ttf failed to start: ") + TTF_GetError());
}

TextRasterizer::~TextRasterizer() {
    // SDL2_ttf may have been shut down by someone else already; its fonts went with it then.
    if (TTF_WasInit() > 0)
        for (auto& [key, font] : _fonts)
            if (font) TTF_CloseFont(font);
    for (auto& [key, list] : _families)
        for (auto& c : list) FcCharSetDestroy(c.charset);
}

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
        _lru.splice(_lru.begin(), _lru, it->second.lru);
        return it->second.bitmap;
    }
    ++_misses;
    std::shared_ptr<const TextBitmap> bitmap = render(text, style);
    if (!bitmap) return nullptr;
    const size_t bytes = bitmap->image->pixels.size();
    auto [it, inserted] = _entries.emplace(std::move(key), Entry{bitmap, {}, bytes});
    _lru.push_front(&it->first);
    it->second.lru = _lru.begin();
    _bytes += bytes;
    // Drop the least recently used, never the one just made.
    while (_bytes > _budget && _lru.size() > 1) {
        const Key* oldest = _lru.back();
        _lru.pop_back();
        auto victim = _entries.find(*oldest);
        _bytes -= victim->second.bytes;
        _entries.erase(victim);
    }
    return bitmap;
}

const std::vector<TextRasterizer::Candidate>& TextRasterizer::candidates(const std::string& family, bool bold) {
    auto key = std::make_pair(family, bold);
    if (auto it = _families.find(key); it != _families.end()) return it->second;
    std::vector<Candidate>& list = _families[key];
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (!pattern) return list;
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // Best first; the first is what FcFontMatch would give, but its character set may not cover
    // the text, which is why the rest are kept.
    if (FcFontSet* sorted = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result)) {
        for (int i = 0; i < sorted->nfont && static_cast<int>(list.size()) < MAX_CANDIDATES; ++i) {
            FcChar8* file = nullptr;
            FcCharSet* charset = nullptr;
            int index = 0, weight = FC_WEIGHT_REGULAR;
            if (FcPatternGetString(sorted->fonts[i], FC_FILE, 0, &file) != FcResultMatch || !file) continue;
            if (FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &charset) != FcResultMatch || !charset) continue;
            FcPatternGetInteger(sorted->fonts[i], FC_INDEX, 0, &index);
            FcPatternGetInteger(sorted->fonts[i], FC_WEIGHT, 0, &weight);
            list.push_back({{reinterpret_cast<const char*>(file), index, weight >= FC_WEIGHT_BOLD}, FcCharSetCopy(charset)});
        }
        FcFontSetDestroy(sorted);
    }
    FcPatternDestroy(pattern);
    return list;
}

TextRasterizer::Face TextRasterizer::faceFor(const std::string& family, bool bold, std::string_view utf8) {
    const auto& list = candidates(family, bold);
    if (list.empty()) {
        if (!_reported[family]) {
            _reported[family] = true;
            Log::error("labels: fontconfig has no font for \"" + family + "\"");
        }
        return {};
    }
    const std::vector<char32_t> chars = codePoints(utf8);
    const Candidate* best = &list.front();
    size_t bestCovered = 0;
    for (const Candidate& c : list) {
        size_t covered = 0, needed = 0;
        for (char32_t ch : chars) {
            if (isLayoutOnly(ch)) continue;
            ++needed;
            if (FcCharSetHasChar(c.charset, ch)) ++covered;
        }
        if (covered == needed) return c.face;
        if (covered > bestCovered) {
            bestCovered = covered;
            best = &c;
        }
    }
    return best->face;
}

std::string TextRasterizer::fontFileFor(std::string_view family, bool bold, std::string_view utf8) {
    return faceFor(std::string(family), bold, utf8).file;
}

TTF_Font* TextRasterizer::font(const Face& face, int pixelSize, int outline, bool bold) {
    if (!_ttfReady || face.file.empty()) return nullptr;
    auto key = std::make_tuple(face, pixelSize, outline, bold);
    if (auto it = _fonts.find(key); it != _fonts.end()) return it->second;
    TTF_Font* font = TTF_OpenFontIndex(face.file.c_str(), pixelSize, face.index);
    if (!font) {
        if (!_reported[face.file]) {
            _reported[face.file] = true;
            Log::error("labels: cannot open font " + face.file + ": " + TTF_GetError());
        }
    } else {
        // fontconfig was asked for a bold face; when the family has none, SDL2_ttf emboldens.
        if (bold) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
        if (outline > 0) TTF_SetFontOutline(font, outline);
        TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    }
    _fonts[key] = font;
    return font;
}

std::shared_ptr<const TextBitmap> TextRasterizer::render(std::string_view text, const LabelStyle& style) {
    if (text.empty() || style.pixelSize <= 0) return nullptr;
    const Face face = faceFor(style.family, style.bold, text);
    // A face that is bold itself needs no emboldening on top.
    const bool synthetic = style.bold && !face.bold;
    TTF_Font* fill = font(face, style.pixelSize, 0, synthetic);
    if (!fill) return nullptr;
    const int outline = std::max(style.outline, 0);
    TTF_Font* rim = outline > 0 ? font(face, style.pixelSize, outline, synthetic) : nullptr;
    const std::string utf8(text);

    SDL_Surface* fillSurface = renderRgba(fill, utf8, {255, 255, 255, 255});
    SDL_Surface* rimSurface = rim ? renderRgba(rim, utf8, style.outlineColor) : nullptr;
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
    const int cw = std::max(content->w, fillSurface->w + 2 * outline), ch = std::max(content->h, fillSurface->h + 2 * outline);
    const int ox = MARGIN + std::max(0, hasShadow ? -shadow.x : 0), oy = MARGIN + std::max(0, hasShadow ? -shadow.y : 0);

    auto image = std::make_shared<ImageAsset>();
    image->width = cw + 2 * MARGIN + (hasShadow ? std::abs(shadow.x) : 0);
    image->height = ch + 2 * MARGIN + (hasShadow ? std::abs(shadow.y) : 0);
    image->pixels.assign(static_cast<size_t>(image->width) * static_cast<size_t>(image->height) * 4, 0);
    if (hasShadow) drawOver(*image, content, ox + shadow.x, oy + shadow.y, &style.shadowColor);
    if (rimSurface) drawOver(*image, rimSurface, ox, oy);
    drawOver(*image, fillSurface, ox + outline, oy + outline);
    SDL_FreeSurface(fillSurface);
    if (rimSurface) SDL_FreeSurface(rimSurface);

    auto bitmap = std::make_shared<TextBitmap>();
    bitmap->lineHeight = std::max(TTF_FontLineSkip(fill), 1);
    bitmap->image = std::move(image);
    return bitmap;
}

} // namespace engine
