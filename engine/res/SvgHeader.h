// SvgHeader: the attributes of an SVG file's root <svg> element and the picture's native size
// from them, read by a linear scan of the text (no regular expression, no recursion), so an
// attribute of any length costs only its length. Used by the image decoder, to choose the size
// an SVG is rasterised at, and by sprite sheets, for a sprite's size, borders and pivot.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

namespace engine {

struct SvgHeader {
    // Attribute values by name, as written (entities are not decoded).
    std::map<std::string, std::string, std::less<>> attributes;

    // Reads the attributes of the first <svg> element of text. Throws std::runtime_error when
    // there is none or it does not end. Any thread.
    static SvgHeader read(std::string_view text);

    // The value of an attribute, or "" when it is absent.
    std::string_view value(std::string_view name) const;

    // The native size in canvas units: width and height when both are above 0, else the
    // viewBox's width and height. Throws std::runtime_error when neither gives a size, or when
    // it is beyond ResourceLimits::SPRITE_SIZE (which a number too large for a float is).
    glm::vec2 size() const;

    // The numbers of an attribute value, in order: separated by spaces or commas, a unit after
    // a number ("12px") skipped, reading up to the first thing that is not a number. A number
    // too large for a float reads as infinity.
    static std::vector<float> numbersIn(std::string_view text);
};

} // namespace engine
