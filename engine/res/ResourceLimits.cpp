/*
 * Screens raw JSON text for excessive nesting by counting brackets, with the verdict returned as
 * an error string, and words byte limits for messages.
 */
#include "engine/res/ResourceLimits.h"

namespace engine {

size_t ResourceLimits::jsonDepth(std::string_view text, size_t limit) {
    size_t depth = 0;
    size_t deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // A backslash ending the text moves i past the size, and the loop test still stops.
            if (c == '\\')
                ++i; // the escaped character cannot end the string
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"': inString = true; break;
        case '[':
        case '{':
            if (++depth > deepest) {
                deepest = depth;
                // With limit 2, "[[[[" returns 3 at the third bracket.
                if (deepest > limit) return deepest;
            }
            break;
        case ']':
        case '}':
            // Keeps a stray closer from wrapping the unsigned depth: "][" gives 1.
            if (depth > 0) --depth;
            break;
        default: break;
        }
    }
    return deepest;
}

std::string ResourceLimits::checkJsonDepth(std::string_view text, std::string_view what) {
    if (jsonDepth(text, JSON_DEPTH) <= JSON_DEPTH) return {};
    return std::string(what) + ": arrays and objects nested deeper than " + std::to_string(JSON_DEPTH) + " levels";
}

std::string ResourceLimits::bytesText(uint64_t bytes) {
    // A unit is used only when it divides evenly, so nothing is rounded: 1572864 gives "1536 KiB".
    if (bytes >= MIB && bytes % MIB == 0) return std::to_string(bytes / MIB) + " MiB";
    if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes / 1024) + " KiB";
    return std::to_string(bytes) + " bytes";
}

} // namespace engine
