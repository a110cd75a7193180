// ImageText: a number (or any short text) drawn on the UI with one Image per character, the
// glyphs lined up by a horizontal layout group and the node sized to them by a content size
// fitter (both added on the first text when missing). The first child of the node is the glyph
// template; one is made when the node has none. A character without a glyph leaves its image
// without a sprite: a blank the size that image had before.
#pragma once

#include <string_view>

#include "engine/ui/ComponentRegistry.h"
#include "ui/GlyphText.h"

class ImageText : public GlyphText {
public:
    // Template properties: "texture" (a sheet), "sprites" (a sheet path: all of its sprites, or a
    // list), "text" (laid out when the component starts, once the template's glyph child exists).
    template <class T>
    static void describe(engine::TypeBuilder<T>& t) {
        t.prop("texture", &GlyphText::texture)
            .prop("sprites", &GlyphText::sprites)
            .custom("text", engine::PropertyKind::Value,
                    // j is the template's JSON value: generic, since its type is complete only
                    // where the component types are registered.
                    [](T& self, const auto& j, engine::BindContext&) -> std::string {
                        if (!j.is_string()) return "expected a string";
                        self.setTextLater(j.template get<std::string>());
                        return {};
                    });
    }

    // Lays the glyphs out now: a glyph image per character, surplus glyph nodes hidden.
    void setText(std::string_view text) override;
    // Stores text and lays it out at start (for templates, whose children do not exist yet).
    void setTextLater(std::string_view text);

    void start() override;

private:
    // The layout group and the fitter that line the glyphs up and size the node to them.
    void ensureLayout();

    bool _layoutPending = false;
};
