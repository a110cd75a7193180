// Text: a line (or a wrapped block) of text drawn with a system font (FontLibrary), aligned in
// the node's rectangle. Sizes are in canvas units and the text is rendered at the screen's
// resolution (font size × canvas scale), so it stays sharp at any window size. Rendered bitmaps
// come from the shared TextCache and are asked for again only when the text, the style or the
// scale changed. An outline bakes the colours into the bitmap; without one the bitmap is white
// and the colour tints it (so a colour fade costs nothing). Texts take no taps by default.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/ui/Alignment.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextCache.h"

namespace engine {

class Text : public Graphic {
public:
    Text() { raycastTarget = false; }

    // The text shown: the catalogue's text of key() when one is set, else what setText() gave.
    const std::string& text() const;
    // Shows text as it is, dropping the key.
    void setText(std::string text) {
        _key.clear();
        _text = std::move(text);
    }
    // Shows the running catalogue's text of key (Catalogue), looked up again when the language
    // changes; without a catalogue the key itself shows. An empty key leaves the text as it is.
    void setKey(std::string key);
    const std::string& key() const { return _key; }

    std::string fontFamily = "sans-serif";
    float fontSize = 40.0f; // canvas units
    bool bold = false;
    Alignment alignment = Alignment::MiddleCenter;
    // Wraps lines at the rectangle's width (otherwise only at '\n').
    bool wrap = false;
    // Scales the text down (never up) to fit the rectangle.
    bool shrinkToFit = false;
    float outlineWidth = 0.0f; // canvas units; 0 for none
    glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
    // A drop shadow under the text; none while the offset is zero.
    glm::vec2 shadowOffset{0.0f}; // canvas units
    glm::vec4 shadowColor{0.0f, 0.0f, 0.0f, 0.5f};

    glm::vec2 preferredSize() const override;
    void populate(UiDrawList& out, const UiDrawState& state) override;

    // The bitmap drawn at a scale (screen pixels per canvas unit), rendered when needed; empty
    // for an empty text.
    std::shared_ptr<const ImageAsset> bitmap(float scale) const;
    // The scale of the canvas above (1 without one).
    float canvasScale() const;

private:
    mutable std::string _text;
    std::string _key;
    // The catalogue revision _text was looked up at.
    mutable uint64_t _keyRevision = 0;
    mutable std::string _renderedText;
    mutable TextStyle _renderedStyle;
    mutable bool _rendered = false;
    mutable std::shared_ptr<const ImageAsset> _bitmap;
};

} // namespace engine
