// SpriteText: a number (or any short text) standing in the 3D world, one SpriteRenderer per
// character, the glyphs placed edge to edge from left to right and the whole centred on the node.
// The first child of the node is the glyph template; one is made when the node has none. A glyph
// sprite shows the part of its sheet's image it covers, at its native size divided by
// pixelsPerUnit (world units, before the glyph's own scale). A character without a glyph leaves
// its renderer without a picture: a gap of zero width.
#pragma once

#include <string_view>

#include "engine/ui/ComponentRegistry.h"
#include "ui/GlyphText.h"

namespace engine {
class SpriteRenderer;
}

class SpriteText : public GlyphText {
public:
    // Sprite units (an image pixel at density 1) per world unit.
    float pixelsPerUnit = 100.0f;

    // Template properties as ImageText's, and "pixelsPerUnit".
    template <class T>
    static void describe(engine::TypeBuilder<T>& t) {
        t.prop("texture", &GlyphText::texture)
            .prop("sprites", &GlyphText::sprites)
            .prop("pixelsPerUnit", &SpriteText::pixelsPerUnit)
            .custom("text", engine::PropertyKind::Value,
                    // j is the template's JSON value: generic, since its type is complete only
                    // where the component types are registered.
                    [](T& self, const auto& j, engine::BindContext&) -> std::string {
                        if (!j.is_string()) return "expected a string";
                        self.setTextLater(j.template get<std::string>());
                        return {};
                    });
    }

    // Lays the glyphs out now: a glyph renderer per character, surplus glyph nodes hidden.
    void setText(std::string_view text) override;
    // Stores text and lays it out at start (for templates, whose children do not exist yet).
    void setTextLater(std::string_view text);

    void start() override;

private:
    // Shows sprite on renderer (nothing for none); returns the glyph's width in the text's node.
    float showGlyph(engine::SpriteRenderer& renderer, const std::shared_ptr<const engine::Sprite>& sprite) const;

    bool _layoutPending = false;
};
