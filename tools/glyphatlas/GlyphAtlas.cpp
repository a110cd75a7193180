// glyphatlas: draws the sprite font of the game's numbers from a system font into a glyph atlas,
// a PNG and the .atlas file that names each glyph's rectangle in it ("SpriteSheet" resources,
// one sprite per character, named by the character). Each style is a fill gradient, a thick
// outline and a drop shadow, so that amounts read like a game's numbers at any size.
//
//   glyphatlas <output resources folder>
// writes ui/font/num_gold.{png,atlas} and ui/font/num_white.{png,atlas} below it. The build runs
// it into the generated resources; it needs only fontconfig's bold sans face (DejaVu Sans Bold).
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

// Digits, signs, separators, the multiplier and the unit letters (K, M, B, T, AA to AK, ##).
const char* const GLYPHS = "0123456789+-.,x:/%KMBTACDEFGHIJ#";

// Font pixels per canvas unit: glyphs are drawn large and shown at about 60% of that.
constexpr double PIXELS_PER_UNIT = 1.6;
constexpr int FONT_PIXELS = 96;
constexpr int OUTLINE = 9;
constexpr int SHADOW = 7;

struct Rgb {
    float r, g, b;
};

struct Style {
    const char* name;
    Rgb top, bottom; // fill gradient
    Rgb outline;
    float shadowAlpha;
};

const Style STYLES[] = {
    {"num_gold", {1.00f, 0.97f, 0.62f}, {1.00f, 0.62f, 0.10f}, {0.36f, 0.16f, 0.03f}, 0.45f},
    {"num_white", {1.00f, 1.00f, 1.00f}, {0.80f, 0.89f, 1.00f}, {0.13f, 0.20f, 0.42f}, 0.45f},
};

std::string boldSansFile() {
    FcInit();
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:bold"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string file;
    FcChar8* path = nullptr;
    if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) file = reinterpret_cast<const char*>(path);
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return file;
}

// Alpha of a rendered glyph at (x, y), 0 outside it.
float alphaAt(SDL_Surface* s, int x, int y) {
    if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return 0;
    const auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
    return p[3] / 255.0f;
}

struct Glyph {
    std::string name;
    int width = 0, height = 0;
    std::vector<float> rgba; // premultiplied while composing
};

// Source-over of a flat colour with coverage a onto a premultiplied pixel.
void over(float* px, const Rgb& c, float a) {
    px[0] = c.r * a + px[0] * (1 - a);
    px[1] = c.g * a + px[1] * (1 - a);
    px[2] = c.b * a + px[2] * (1 - a);
    px[3] = a + px[3] * (1 - a);
}

Glyph drawGlyph(TTF_Font* fill, TTF_Font* outline, Uint32 ch, const Style& style) {
    const SDL_Color white{255, 255, 255, 255};
    // The rendered glyphs are converted to RGBA, then freed: only the converted copies are used.
    auto renderRgba = [&](TTF_Font* font) -> SDL_Surface* {
        SDL_Surface* rendered = TTF_RenderGlyph32_Blended(font, ch, white);
        if (!rendered) return nullptr;
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(rendered);
        return converted;
    };
    SDL_Surface* f = renderRgba(fill);
    SDL_Surface* o = renderRgba(outline);
    Glyph g;
    g.name = std::string(1, static_cast<char>(ch));
    if (!f || !o) {
        SDL_FreeSurface(f);
        SDL_FreeSurface(o);
        return g;
    }
    g.width = o->w;
    g.height = o->h + SHADOW;
    g.rgba.assign(static_cast<size_t>(g.width) * g.height * 4, 0.0f);
    // The ink's vertical extent, for the gradient to run over the glyph rather than the line box.
    int inkTop = f->h, inkBottom = 0;
    for (int y = 0; y < f->h; ++y)
        for (int x = 0; x < f->w; ++x)
            if (alphaAt(f, x, y) > 0.1f) {
                inkTop = std::min(inkTop, y);
                inkBottom = std::max(inkBottom, y);
            }
    const float span = std::max(1, inkBottom - inkTop);
    const Rgb shadow{0.05f, 0.03f, 0.08f};
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) {
            float* px = &g.rgba[(static_cast<size_t>(y) * g.width + x) * 4];
            over(px, shadow, alphaAt(o, x, y - SHADOW) * style.shadowAlpha);
            over(px, style.outline, alphaAt(o, x, y));
            const float fa = alphaAt(f, x - OUTLINE, y - OUTLINE);
            if (fa > 0) {
                const float t = std::clamp((y - OUTLINE - inkTop) / span, 0.0f, 1.0f);
                Rgb c{style.top.r + (style.bottom.r - style.top.r) * t, style.top.g + (style.bottom.g - style.top.g) * t,
                      style.top.b + (style.bottom.b - style.top.b) * t};
                // A soft shine across the upper third.
                const float shine = t < 0.38f ? 0.35f * (1.0f - t / 0.38f) : 0.0f;
                c = {c.r + (1 - c.r) * shine, c.g + (1 - c.g) * shine, c.b + (1 - c.b) * shine};
                over(px, c, fa);
            }
        }
    SDL_FreeSurface(f);
    SDL_FreeSurface(o);
    return g;
}

// Cuts every glyph down to the rows any glyph has ink in (so all share one baseline and height)
// and to its own inked columns plus a margin (so numbers set tight, as games set them).
void crop(std::vector<Glyph>& glyphs) {
    constexpr float INK = 0.02f;
    constexpr int MARGIN = 2;
    int top = 1 << 30, bottom = -1;
    for (const Glyph& g : glyphs)
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x)
                if (g.rgba[(static_cast<size_t>(y) * g.width + x) * 4 + 3] > INK) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
    if (bottom < top) return;
    for (Glyph& g : glyphs) {
        int left = g.width, right = -1;
        for (int y = top; y <= bottom; ++y)
            for (int x = 0; x < g.width; ++x)
                if (g.rgba[(static_cast<size_t>(y) * g.width + x) * 4 + 3] > INK) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        if (right < left) continue;
        left = std::max(0, left - MARGIN);
        right = std::min(g.width - 1, right + MARGIN);
        const int w = right - left + 1, h = bottom - top + 1;
        std::vector<float> cut(static_cast<size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y)
            std::copy_n(&g.rgba[(static_cast<size_t>(y + top) * g.width + left) * 4], static_cast<size_t>(w) * 4,
                        &cut[static_cast<size_t>(y) * w * 4]);
        g.rgba = std::move(cut);
        g.width = w;
        g.height = h;
    }
}

bool writeStyle(const fs::path& folder, const Style& style, TTF_Font* fill, TTF_Font* outline) {
    std::vector<Glyph> glyphs;
    for (const char* c = GLYPHS; *c; ++c) glyphs.push_back(drawGlyph(fill, outline, static_cast<unsigned char>(*c), style));
    crop(glyphs);
    // Shelf packing into an atlas 1024 wide.
    const int width = 1024, pad = 2;
    int x = pad, y = pad, shelf = 0;
    std::vector<SDL_Rect> rects;
    for (const Glyph& g : glyphs) {
        if (x + g.width + pad > width) {
            x = pad;
            y += shelf + pad;
            shelf = 0;
        }
        rects.push_back({x, y, g.width, g.height});
        x += g.width + pad;
        shelf = std::max(shelf, g.height);
    }
    int height = 1;
    while (height < y + shelf + pad) height *= 2;
    SDL_Surface* atlas = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(atlas, nullptr, 0);
    nlohmann::ordered_json sprites = nlohmann::ordered_json::array();
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const Glyph& g = glyphs[i];
        const SDL_Rect& r = rects[i];
        for (int gy = 0; gy < g.height; ++gy)
            for (int gx = 0; gx < g.width; ++gx) {
                const float* px = &g.rgba[(static_cast<size_t>(gy) * g.width + gx) * 4];
                auto* out = static_cast<uint8_t*>(atlas->pixels) + (r.y + gy) * atlas->pitch + (r.x + gx) * 4;
                const float a = px[3];
                // Stored straight (not premultiplied), as PNG pixels are.
                for (int k = 0; k < 3; ++k)
                    out[k] = static_cast<uint8_t>(std::lround(std::clamp(a > 0 ? px[k] / a : 0.0f, 0.0f, 1.0f) * 255));
                out[3] = static_cast<uint8_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255));
            }
        sprites.push_back({{"name", g.name}, {"rect", {r.x, r.y, r.w, r.h}}});
    }
    const fs::path png = folder / (std::string(style.name) + ".png");
    const bool saved = IMG_SavePNG(atlas, png.string().c_str()) == 0;
    SDL_FreeSurface(atlas);
    if (!saved) {
        std::fprintf(stderr, "glyphatlas: cannot write %s: %s\n", png.c_str(), IMG_GetError());
        return false;
    }
    nlohmann::ordered_json j;
    j["image"] = png.filename().string();
    j["pixelsPerUnit"] = PIXELS_PER_UNIT;
    j["sprites"] = sprites;
    std::ofstream(folder / (std::string(style.name) + ".atlas")) << j.dump(1) << "\n";
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: glyphatlas <output resources folder>\n");
        return 2;
    }
    const fs::path folder = fs::path(argv[1]) / "ui" / "font";
    std::error_code ec;
    fs::create_directories(folder, ec);
    const std::string file = boldSansFile();
    if (file.empty() || TTF_Init() != 0) {
        std::fprintf(stderr, "glyphatlas: no bold sans font (fontconfig) or SDL2_ttf failed\n");
        return 1;
    }
    TTF_Font* fill = TTF_OpenFont(file.c_str(), FONT_PIXELS);
    TTF_Font* outline = TTF_OpenFont(file.c_str(), FONT_PIXELS);
    if (!fill || !outline) {
        std::fprintf(stderr, "glyphatlas: cannot open %s: %s\n", file.c_str(), TTF_GetError());
        return 1;
    }
    TTF_SetFontOutline(outline, OUTLINE);
    bool ok = true;
    for (const Style& style : STYLES) ok = writeStyle(folder, style, fill, outline) && ok;
    TTF_CloseFont(fill);
    TTF_CloseFont(outline);
    TTF_Quit();
    return ok ? 0 : 1;
}
