/*
 * Draws a string as one textured rectangle, with a second one under it for a shadow. populate()
 * asks bitmap() for an image at the screen's scale, divides its pixel size by that scale to return
 * to canvas units, then aligns it and snaps it to pixels. bitmap() goes through text(), which
 * refreshes the string from the catalogue, and remembers its last result in mutable members, so
 * const calls such as preferredSize() update them too.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/res/ImageAsset.h"
#include "engine/scene/Node.h"
#include "engine/text/Catalogue.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiDrawList.h"

namespace engine {
namespace {

glm::u8vec4 bytesOf(const glm::vec4& c) {
    auto b = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

} // namespace

const std::string& Text::text() const {
    if (!_key.empty()) {
        const Catalogue* catalogue = Catalogue::current();
        // One lookup per catalogue revision; between changes the cached _text is returned.
        if (catalogue && catalogue->revision() != _keyRevision) {
            _text = catalogue->text(_key);
            _keyRevision = catalogue->revision();
        }
    }
    return _text;
}

void Text::setKey(std::string key) {
    if (key.empty()) return;
    _key = std::move(key);
    const Catalogue* catalogue = Catalogue::current();
    _text = catalogue ? catalogue->text(_key) : _key;
    // Without a catalogue any later one is news.
    _keyRevision = catalogue ? catalogue->revision() : UINT64_MAX;
}

float Text::canvasScale() const {
    const Canvas* canvas = node() ? node()->getComponentInParent<Canvas>() : nullptr;
    return canvas ? canvas->scaleFactor() : 1.0f;
}

std::shared_ptr<const ImageAsset> Text::bitmap(float scale) const {
    // The call also brings _text up to date, which the lines below read directly.
    if (text().empty()) return nullptr;
    scale = std::max(scale, 1e-3f);
    const int pixelSize = std::max(1, static_cast<int>(std::lround(fontSize * scale)));
    // A thin outline does not round away: 0.4 units at scale 0.5 are 0.2 pixels and become 1.
    const int outline = outlineWidth > 0 ? std::max(1, static_cast<int>(std::lround(outlineWidth * scale))) : 0;
    // 0 means no wrapping to TextStyle, so a wrapped text in a very narrow rectangle gets at least
    // 1.
    int wrapWidth = 0;
    if (wrap)
        if (const RectTransform* rt = rectTransform())
            wrapWidth = std::max(1, static_cast<int>(std::floor(rt->size().x * scale)));
    // Relies on the enum's values running left, centre, right in each row: value 4 gives 1,
    // centre.
    const int lineAlign = static_cast<int>(alignment) % 3;
    // Alpha is left out of the baked fill, since populate() applies it when drawing; a fade then
    // needs no new bitmap. Without an outline both colours are constants, so a colour change does
    // not alter the style.
    const glm::u8vec4 fill = outline > 0 ? bytesOf(glm::vec4(glm::vec3(_color), 1.0f)) : glm::u8vec4(255);
    const glm::u8vec4 edge = outline > 0 ? bytesOf(outlineColor) : glm::u8vec4(0, 0, 0, 255);

    const TextStyle& s = _renderedStyle;
    // _rendered is separate from _bitmap because a null bitmap, from a text that could not be
    // rendered, is a remembered result as well.
    if (_rendered && _renderedText == _text && s.pixelSize == pixelSize && s.outline == outline &&
        s.wrapWidth == wrapWidth && s.lineAlign == lineAlign && s.bold == bold && s.fill == fill && s.outlineColor == edge &&
        s.family == fontFamily)
        return _bitmap;

    TextStyle style;
    style.family = fontFamily;
    style.pixelSize = pixelSize;
    style.bold = bold;
    style.outline = outline;
    style.fill = fill;
    style.outlineColor = edge;
    style.wrapWidth = wrapWidth;
    style.lineAlign = lineAlign;
    _bitmap = TextCache::shared().get(_text, style);
    _renderedStyle = std::move(style);
    _renderedText = _text;
    _rendered = true;
    return _bitmap;
}

glm::vec2 Text::preferredSize() const {
    const float scale = canvasScale();
    auto image = bitmap(scale);
    if (!image) return {0.0f, 0.0f};
    return glm::vec2(image->width, image->height) / scale;
}

void Text::populate(UiDrawList& out, const UiDrawState& state) {
    const RectTransform* rt = rectTransform();
    if (!rt) return;
    const glm::vec4 drawn = drawColor();
    const float alpha = drawn.a * state.alpha;
    // Comes before bitmap(), so an invisible text costs no rendering.
    if (alpha <= 0.0f) return;
    auto image = bitmap(state.scale);
    if (!image || image->width <= 0 || image->height <= 0) return;

    const Rect r = rt->rect();
    glm::vec2 size = glm::vec2(image->width, image->height) / state.scale;
    if (shrinkToFit && (size.x > r.size.x || size.y > r.size.y) && size.x > 0 && size.y > 0)
        size *= std::min(r.size.x / size.x, r.size.y / size.y);
    const glm::vec2 fraction = alignmentFraction(alignment);
    // A text larger than the rectangle makes the difference negative and overhangs by the same
    // fraction.
    glm::vec2 origin = r.min + (r.size - size) * fraction;
    // On whole screen pixels when drawn unrotated, so the glyphs are not resampled in between.
    const glm::mat4& w = state.world;
    // Requiring positive scales also keeps the division below from dividing by zero.
    if (w[0][1] == 0.0f && w[1][0] == 0.0f && w[0][0] > 0.0f && w[1][1] > 0.0f) {
        const glm::vec2 screen = glm::vec2(w * glm::vec4(origin, 0.0f, 1.0f));
        // The correction is measured in screen pixels and taken back to local units: at scale 2, x
        // = 100.4 moves by -0.4 / 2 = -0.2.
        origin += (glm::round(screen) - screen) / glm::vec2(w[0][0], w[1][1]);
    }
    const Rect quad{origin, size};
    const glm::vec4 uv(0.0f, 0.0f, 1.0f, 1.0f);

    // Added first, so it lies under the text; its alpha is multiplied by the text's, so both fade
    // together.
    if (shadowOffset != glm::vec2(0.0f) && shadowColor.a > 0)
        addRect(out, state, {origin + shadowOffset, size}, uv, image,
                packColor({glm::vec3(shadowColor), shadowColor.a * alpha}));
    // An outlined bitmap already holds the text colour, so only _tint is applied to it.
    const glm::vec3 tint = outlineWidth > 0 ? glm::vec3(_tint) : glm::vec3(drawn);
    addRect(out, state, quad, uv, image, packColor({tint, alpha}));
}

} // namespace engine
