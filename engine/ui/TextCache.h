// TextCache: rendered text, by text and style. A Text asks for its bitmap only when its text,
// style or the canvas scale changed, and screens show the same strings again and again (labels,
// numbers counting up and down), so bitmaps are kept by key, least recently used dropped first
// once the cache holds more than its byte budget. A bitmap in use stays alive with its users.
// Main thread only.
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

struct TextStyle {
    std::string family = "sans-serif";
    int pixelSize = 36;
    bool bold = false;
    // Outline thickness in pixels; 0 draws none. With an outline the fill colour is baked into
    // the bitmap (white otherwise, tinted when drawn).
    int outline = 0;
    glm::u8vec4 fill{255, 255, 255, 255};
    glm::u8vec4 outlineColor{0, 0, 0, 255};
    // Width in pixels at which lines wrap; 0 breaks only at '\n'.
    int wrapWidth = 0;
    // Alignment of the lines of a text of several lines: 0 left, 1 centre, 2 right.
    int lineAlign = 0;

    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

class TextCache {
public:
    explicit TextCache(size_t byteBudget = size_t{48} << 20);
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // The cache the UI's texts share.
    static TextCache& shared();

    // The text rendered in a style (RGBA, straight alpha, lines laid out); empty for an empty
    // text or when no font can draw it.
    std::shared_ptr<const ImageAsset> get(std::string_view text, const TextStyle& style);
    // Renders without the cache.
    static std::shared_ptr<const ImageAsset> render(std::string_view text, const TextStyle& style);

    size_t entryCount() const { return _entries.size(); }
    size_t bytes() const { return _bytes; }
    uint64_t hits() const { return _hits; }
    uint64_t misses() const { return _misses; }
    void clear();

private:
    struct Key {
        std::string text;
        TextStyle style;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        size_t operator()(const Key& key) const;
    };
    struct Entry {
        std::shared_ptr<const ImageAsset> image;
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
