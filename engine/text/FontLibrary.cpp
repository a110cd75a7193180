#include "engine/text/FontLibrary.h"

#include <SDL_ttf.h>
#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif

#include "engine/app/Platform.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

#ifndef __EMSCRIPTEN__
// Fonts fontconfig lists for a family; enough to find one for any script the game writes.
constexpr int MAX_CANDIDATES = 24;
#endif

bool isLayoutOnly(char32_t c) { return c < 0x20 || c == 0x20 || c == 0xA0 || c == 0x3000 || (c >= 0x200B && c <= 0x200D); }

#ifdef __EMSCRIPTEN__
// The page has no fontconfig: the fonts packed with it, in the order the desktop's fontconfig
// gives them for sans-serif, which is the only family the game asks for. The regular and the
// bold DejaVu face, then WenQuanYi Micro Hei for the Chinese texts.
struct ShippedFont {
    const char* file;
    bool bold;
};
constexpr ShippedFont SHIPPED_FONTS[] = {
    {"DejaVuSans.ttf", false},
    {"DejaVuSans-Bold.ttf", true},
    {"wqy-microhei.ttc", false},
};
// The size a face is opened at to ask which characters it has (any size answers the same).
constexpr int PROBE_SIZE = 16;
#endif

} // namespace

FontLibrary& FontLibrary::instance() {
    static FontLibrary library;
    return library;
}

FontLibrary::FontLibrary() {
#ifndef __EMSCRIPTEN__
    FcInit();
#endif
    _ttfReady = TTF_WasInit() > 0 || TTF_Init() == 0;
    if (!_ttfReady) Log::error(std::string("fonts: SDL2_ttf failed to start: ") + TTF_GetError());
}

FontLibrary::~FontLibrary() {
    // Someone may have shut SDL2_ttf down already; its fonts are gone with it then.
    if (TTF_WasInit() > 0)
        for (auto& [key, font] : _fonts)
            if (font) TTF_CloseFont(font);
#ifndef __EMSCRIPTEN__
    for (auto& [key, list] : _families)
        for (auto& c : list) FcCharSetDestroy(c.charset);
#endif
}

std::vector<char32_t> FontLibrary::codePoints(std::string_view s) {
    std::vector<char32_t> result;
    result.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The high bits of the lead byte give the sequence length; 0 marks a stray continuation
        // byte or an impossible lead.
        int length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + static_cast<size_t>(length) > s.size()) {
            ++i;
            continue;
        }
        // The shift leaves only the payload bits of the lead byte. For E5 BD 93 the mask is 0x0F,
        // giving 5; the next bytes add six bits each, for 0x17D and then U+5F53.
        char32_t c = length == 1 ? b : b & (0x7F >> length);
        bool ok = true;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((next >> 6) != 0x2) ok = false;
            c = (c << 6) | (next & 0x3F);
        }
        // A broken sequence advances by one byte only, so a valid character inside it is still
        // found: C3 41 drops C3 and keeps "A".
        i += ok ? static_cast<size_t>(length) : 1;
        if (ok) result.push_back(c);
    }
    return result;
}

const std::vector<FontLibrary::Candidate>& FontLibrary::candidates(std::string_view family, bool bold) {
    auto key = std::make_pair(std::string(family), bold);
    if (auto it = _families.find(key); it != _families.end()) return it->second;
    std::vector<Candidate>& list = _families[key];
#ifdef __EMSCRIPTEN__
    // The bold face first when bold is asked for, as fontconfig sorts them.
    for (int pass = 0; pass < 2; ++pass)
        for (const ShippedFont& shipped : SHIPPED_FONTS) {
            if (shipped.bold != (bold == (pass == 0))) continue;
            Candidate c;
            c.face = {std::string(platform::WEB_FONTS) + "/" + shipped.file, 0, shipped.bold};
            if (!font(c.face, PROBE_SIZE, 0, false)) continue;
            list.push_back(std::move(c));
        }
    return list;
#else
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(key.first.c_str()));
    if (!pattern) return list;
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // Sorted best first; the first entry is what FcFontMatch would give. Its character set may
    // not cover the text, which is why the rest are kept.
    FcFontSet* sorted = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
    if (sorted) {
        for (int i = 0; i < sorted->nfont && static_cast<int>(list.size()) < MAX_CANDIDATES; ++i) {
            FcPattern* font = sorted->fonts[i];
            FcChar8* file = nullptr;
            if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) continue;
            int index = 0, weight = FC_WEIGHT_REGULAR;
            FcPatternGetInteger(font, FC_INDEX, 0, &index);
            FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
            FcCharSet* charset = nullptr;
            if (FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch || !charset) continue;
            Candidate c;
            c.face = {reinterpret_cast<const char*>(file), index, weight >= FC_WEIGHT_BOLD};
            c.charset = FcCharSetCopy(charset);
            list.push_back(std::move(c));
        }
        FcFontSetDestroy(sorted);
    }
    FcPatternDestroy(pattern);
    return list;
#endif
}

bool FontLibrary::covers(const Candidate& candidate, char32_t ch) {
#ifdef __EMSCRIPTEN__
    TTF_Font* probe = font(candidate.face, PROBE_SIZE, 0, false);
    return probe && TTF_GlyphIsProvided32(probe, static_cast<Uint32>(ch));
#else
    return FcCharSetHasChar(candidate.charset, ch);
#endif
}

FontFace FontLibrary::faceFor(std::string_view family, bool bold, std::string_view utf8) {
    const auto& list = candidates(family, bold);
    if (list.empty()) {
        if (!_reported[std::string(family)]) {
            _reported[std::string(family)] = true;
            Log::error("fonts: " + std::string(platform::BROWSER ? "the page packs" : "fontconfig has") + " no font for \"" +
                       std::string(family) + "\"");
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
            if (covers(c, ch)) ++covered;
        }
        if (covered == needed) return c.face;
        if (covered > bestCovered) {
            bestCovered = covered;
            best = &c;
        }
    }
    return best->face;
}

_TTF_Font* FontLibrary::font(const FontFace& face, int pixelSize, int outline, bool bold) {
    if (!_ttfReady || !face.valid() || pixelSize <= 0) return nullptr;
    // Part of the key because the style is set on the open font itself, so plain and emboldened
    // uses cannot share one.
    const bool synthetic = bold && !face.bold;
    auto key = std::make_tuple(face, pixelSize, outline, synthetic);
    if (auto it = _fonts.find(key); it != _fonts.end()) return it->second;
    TTF_Font* font = TTF_OpenFontIndex(face.file.c_str(), pixelSize, face.index);
    if (!font) {
        if (!_reported[face.file]) {
            _reported[face.file] = true;
            Log::error("fonts: cannot open font " + face.file + ": " + TTF_GetError());
        }
    } else {
        if (synthetic) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
        if (outline > 0) TTF_SetFontOutline(font, outline);
        TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    }
    // A failed open is stored as nullptr too, so later calls return it without trying the file
    // again.
    _fonts[key] = font;
    return font;
}

} // namespace engine
