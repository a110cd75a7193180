/*
 * Scans the root element's start tag into an attribute map, then works out a picture size from
 * that map on request. read() moves a single index forward and stops at the tag's '>' or '/', so
 * the drawing's content is not parsed. size() fetches attributes through value() and converts them
 * with numbersIn(), which turns an overflowing number into infinity so that the limit check in
 * size() refuses it. Bad input makes read() and size() throw, while numbersIn() just returns what
 * it has so far.
 */
#include "engine/res/SvgHeader.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <system_error>

#include "engine/res/ResourceLimits.h"
#include "engine/text/NumberChars.h"

namespace engine {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool isNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':'; }

bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// '%' counts as a unit character, so numbersIn() steps over "50%" the way it does over "12px".
bool isAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '%'; }

std::string describe(float value) {
    // Infinity is what numbersIn() yields for an overflowing number, so the message says that
    // instead of printing "inf".
    if (std::isinf(value)) return "a number too large";
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

} // namespace

SvgHeader SvgHeader::read(std::string_view text) {
    size_t start = text.find("<svg");
    // "<svgfoo" is another element; the root is "<svg" followed by a space, '/' or '>'.
    while (start != std::string_view::npos && start + 4 < text.size() && !isSpace(text[start + 4]) &&
           text[start + 4] != '>' && text[start + 4] != '/')
        start = text.find("<svg", start + 4);
    if (start == std::string_view::npos) throw std::runtime_error("no <svg> element");

    SvgHeader header;
    size_t i = start + 4;
    for (;;) {
        while (i < text.size() && isSpace(text[i])) ++i;
        if (i >= text.size()) throw std::runtime_error("unterminated <svg> element");
        if (text[i] == '>' || text[i] == '/') return header;
        if (!isNameStart(text[i])) {
            // Not an attribute: skipped up to the next space, as a lenient reader would.
            while (i < text.size() && !isSpace(text[i]) && text[i] != '>') ++i;
            continue;
        }
        const size_t nameStart = i;
        while (i < text.size() && isNameChar(text[i])) ++i;
        const std::string_view name = text.substr(nameStart, i - nameStart);
        while (i < text.size() && isSpace(text[i])) ++i;
        // The index already stands on the next token, so the loop carries on there; nothing is
        // stored for the bare name.
        if (i >= text.size() || text[i] != '=') continue; // an attribute without a value
        ++i;
        while (i < text.size() && isSpace(text[i])) ++i;
        if (i >= text.size()) throw std::runtime_error("unterminated <svg> element");
        const char quote = text[i];
        if (quote != '"' && quote != '\'') continue; // an unquoted value is not XML; skipped
        const size_t valueStart = i + 1;
        // Only the same quote character ends the value, so a '>' or the other kind of quote inside
        // it is kept.
        const size_t valueEnd = text.find(quote, valueStart);
        if (valueEnd == std::string_view::npos) throw std::runtime_error("unterminated attribute in the <svg> element");
        // A repeated attribute overwrites the earlier one: the last value wins.
        header.attributes[std::string(name)] = std::string(text.substr(valueStart, valueEnd - valueStart));
        i = valueEnd + 1;
    }
}

// The view points into the map's string, so it must not outlive this header or a change to that
// attribute.
std::string_view SvgHeader::value(std::string_view name) const {
    auto it = attributes.find(name);
    return it == attributes.end() ? std::string_view() : std::string_view(it->second);
}

glm::vec2 SvgHeader::size() const {
    glm::vec2 size(0.0f);
    if (auto w = numbersIn(value("width")); !w.empty()) size.x = w[0];
    if (auto h = numbersIn(value("height")); !h.empty()) size.y = h[0];
    const char* from = "width and height";
    // One unusable side discards both: width="64" without a height and viewBox="0 0 32 16" gives
    // 32 by 16. The negated comparison also catches NaN.
    if (!(size.x > 0) || !(size.y > 0)) {
        const auto box = numbersIn(value("viewBox"));
        if (box.size() != 4) throw std::runtime_error("an SVG sprite needs width and height (or a viewBox)");
        size = {box[2], box[3]};
        from = "viewBox";
        if (!(size.x > 0) || !(size.y > 0)) throw std::runtime_error("the viewBox of an SVG sprite has no area");
    }
    const float limit = ResourceLimits::SPRITE_SIZE;
    if (!(size.x <= limit) || !(size.y <= limit))
        throw std::runtime_error(std::string("the SVG's ") + from + " (" + describe(size.x) + " by " + describe(size.y) +
                                 ") exceed the limit of " + std::to_string(static_cast<int>(limit)) + " units");
    return size;
}

std::vector<float> SvgHeader::numbersIn(std::string_view text) {
    std::vector<float> values;
    size_t i = 0;
    for (;;) {
        while (i < text.size() && (isSpace(text[i]) || text[i] == ',')) ++i;
        if (i >= text.size()) return values;
        // from_chars takes no leading '+'.
        size_t at = i;
        if (text[at] == '+') ++at;
        float v = 0.0f;
        const auto [end, ec] = floatFromChars(text.data() + at, text.data() + text.size(), v);
        if (ec == std::errc::result_out_of_range) {
            // Too large, or too small to tell from zero: the sign and the magnitude still count.
            const bool negative = text[at] == '-';
            const std::string_view digits = text.substr(at, static_cast<size_t>(end - (text.data() + at)));
            // "1e-60" contains "e-" and becomes 0, while "1e400" does not and becomes infinity.
            const bool tiny = digits.find("e-") != std::string_view::npos || digits.find("E-") != std::string_view::npos;
            v = tiny ? 0.0f : std::numeric_limits<float>::infinity();
            if (negative) v = -v;
        } else if (ec != std::errc()) {
            // Ends the list without an error: "12 auto 5" gives only 12, and "auto" gives an empty
            // list, which sends size() to the viewBox.
            return values;
        }
        values.push_back(v);
        i = static_cast<size_t>(end - text.data());
        // Units such as "px" after a number are skipped.
        while (i < text.size() && isAlpha(text[i])) ++i;
    }
}

} // namespace engine
