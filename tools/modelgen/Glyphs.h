// Glyphs: a 5 x 7 pixel font for the text shape of the model recipes (letters on buildings).
#pragma once

#include <array>
#include <string_view>

namespace modelgen {

inline constexpr int GLYPH_WIDTH = 5;
inline constexpr int GLYPH_HEIGHT = 7;

// Rows top to bottom, '#' for a voxel; nullptr for a character the font lacks. Every glyph is
// one piece joined through shared faces down to its bottom row, so letters standing on a plinth
// do not fall apart at the first swing. Letters are upper case; lower case maps to them. A space
// is an empty glyph.
const std::array<std::string_view, GLYPH_HEIGHT>* glyph(char c);

} // namespace modelgen
