// GlyphText: what ImageText (on the UI) and SpriteText (in the 3D world) share: a text drawn one
// sprite per character, each glyph picked by the character itself from the sprites the template
// gives (a glyph's sprite name is the one character it draws: digits, signs, ".", ",", "x", the
// unit letters). Setting text lays the glyphs out anew; glyph nodes are children of the text's
// node, reused and hidden rather than destroyed, cloned only when a text is longer than any before.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/SpriteSheet.h"

class GlyphText : public engine::Component {
public:
    // The glyph atlas, set in the template; the text logic does not read it.
    std::shared_ptr<const engine::SpriteSheet> texture;
    // The glyphs, set in the template. Names must be unique: of two glyphs with one name the first wins.
    std::vector<std::shared_ptr<const engine::Sprite>> sprites;

    const std::string& text() const { return _text; }
    // Stores text and lays the glyphs out (see ImageText and SpriteText).
    virtual void setText(std::string_view text) = 0;

    // Glyph lookup by sprite name, built from sprites on the first text and again whenever the
    // number of sprites changed since.
    std::map<std::string, std::shared_ptr<const engine::Sprite>, std::less<>> spriteMap;

    // The characters of a UTF-8 text, one string each (a glyph name is one character, not one byte).
    static std::vector<std::string_view> characters(std::string_view text);

protected:
    GlyphText() = default;
    GlyphText(const GlyphText& other);

    // Rebuilds spriteMap when it is missing or the number of sprites changed; true when it did.
    bool refreshSpriteMap();
    // The glyph of one character, or nullptr when the map has none.
    std::shared_ptr<const engine::Sprite> glyph(std::string_view character) const;

    std::string _text;

private:
    bool _mapBuilt = false;
    size_t _mapBuiltFrom = 0;
};
