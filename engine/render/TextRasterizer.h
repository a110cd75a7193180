// TextRasterizer: turns the texts of 3D labels (TextLabel3D) into bitmaps with SDL2_ttf, and
// keeps them. The floating hit-point losses show the same few strings again and again, so
// bitmaps are cached by text and style (least recently used dropped first past a byte budget);
// a bitmap in use stays alive with its users. The fill is drawn white, so that a label's colour
// tints it without a new bitmap; outline and shadow are baked in their own colours.
//
// Faces come from the shared FontLibrary (the same lookup and CJK fallback as the UI's text), so
// "当前无广告" falls back to a CJK face while Latin text keeps the preferred one.
// Works without a window (headless tests look at the bitmaps). Main thread only: SDL2_ttf is not
// thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include <glm/glm.hpp>

namespace engine {

struct ImageAsset;

struct LabelStyle {
    // A fontconfig family or pattern ("sans-serif", "DejaVu Sans").
    std::string family = "sans-serif";
    bool bold = true;
    // Font size in pixels: the resolution of the bitmap, not the label's size in the world.
    int pixelSize = 64;
    // Outline thickness in pixels; 0 for none.
    int outline = 0;
    glm::u8vec4 outlineColor{0, 0, 0, 255};
    // Drop shadow offset in pixels (x right, y down); (0, 0) for none.
    glm::ivec2 shadowOffset{0, 0};
    glm::u8vec4 shadowColor{0, 0, 0, 150};

    friend bool operator==(const LabelStyle&, const LabelStyle&) = default;
};

struct TextBitmap {
    // RGBA, straight alpha, top row first. Lines are centred on each other.
    std::shared_ptr<const ImageAsset> image;
    // Pixels from one line to the next at this resolution: a label scales the bitmap so that
    // this height is its size in the world.
    int lineHeight = 0;
};

class TextRasterizer {
public:
    explicit TextRasterizer(size_t byteBudget = size_t{16} << 20);
    ~TextRasterizer();
    TextRasterizer(const TextRasterizer&) = delete;
    TextRasterizer& operator=(const TextRasterizer&) = delete;

    // The rasterizer the labels share.
    static TextRasterizer& shared();

    // The text in a style, from the cache or rendered now; nullptr for an empty text or when no
    // font can draw it (logged once per family or file).
    std::shared_ptr<const TextBitmap> get(std::string_view text, const LabelStyle& style);
    // Renders without looking at the cache.
    std::shared_ptr<const TextBitmap> render(std::string_view text, const LabelStyle& style);

    size_t entryCount() const { return _entries.size(); }
    size_t bytes() const { return _bytes; }
    uint64_t hits() const { return _hits; }
    uint64_t misses() const { return _misses; }
    void clear();

    // The font file fontconfig gives for a text in a family (for tests and tools); empty when
    // there is none.
    std::string fontFileFor(std::string_view family, bool bold, std::string_view utf8);

private:
    struct Key {
        std::string text;
        LabelStyle style;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        size_t operator()(const Key& key) const;
    };
    struct Entry {
        std::shared_ptr<const TextBitmap> bitmap;
        std::list<const Key*>::iterator lru;
        size_t bytes = 0;
    };

    size_t _budget;
    size_t _bytes = 0;
    uint64_t _hits = 0, _misses = 0;
    std::unordered_map<Key, Entry, KeyHash> _entries;
    std::list<const Key*> _lru; // most recent first
};

} // namespace engine
