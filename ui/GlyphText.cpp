/*
 * Splits UTF-8 text into characters and looks each one up in a map from sprite name to sprite. A
 * layout must call refreshSpriteMap before glyph, which only reads the map as last built.
 */
#include "ui/GlyphText.h"

#include <algorithm>

GlyphText::GlyphText(const GlyphText& other)
    : engine::Component(other), texture(other.texture), sprites(other.sprites), spriteMap(other.spriteMap),
      _text(other._text), _mapBuilt(other._mapBuilt), _mapBuiltFrom(other._mapBuiltFrom) {}

// The views point into text, so its buffer has to outlive the result.
std::vector<std::string_view> GlyphText::characters(std::string_view text) {
    std::vector<std::string_view> result;
    size_t i = 0;
    while (i < text.size()) {
        // The lead byte gives the length: 0xC3 of "é" yields 2, 0xE2 of "€" yields 3. A stray
        // continuation byte (0x80 to 0xBF) passes as a character of its own.
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t length = 1;
        if (lead >= 0xF0)
            length = 4;
        else if (lead >= 0xE0)
            length = 3;
        else if (lead >= 0xC0)
            length = 2;
        // A sequence cut short at the end still counts as one character.
        length = std::min(length, text.size() - i);
        result.push_back(text.substr(i, length));
        i += length;
    }
    return result;
}

bool GlyphText::refreshSpriteMap() {
    if (_mapBuilt && _mapBuiltFrom == sprites.size()) return false;
    spriteMap.clear();
    for (const auto& sprite : sprites)
        if (sprite) spriteMap.emplace(sprite->name, sprite);
    _mapBuilt = true;
    _mapBuiltFrom = sprites.size();
    return true;
}

std::shared_ptr<const engine::Sprite> GlyphText::glyph(std::string_view character) const {
    auto it = spriteMap.find(character);
    return it == spriteMap.end() ? nullptr : it->second;
}
