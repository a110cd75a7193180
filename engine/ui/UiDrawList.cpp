/*
 * Collects a frame's quads as four vertices each and finds out how two frames differ. addQuad
 * appends to both the vertex array and the batches, which index it in quads, not vertices.
 * operator== and changedArea first require identical batches, so that quad i of one list can be
 * set against quad i of the other, and then compare vertices as raw bytes.
 */
#include "engine/ui/UiDrawList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

uint32_t packColor(const glm::vec4& color) {
    // Clamping comes first because a component outside 0 to 1 would spill into the neighbouring
    // channels when shifted. Rounding is to nearest: 0.5 gives 127.5, stored as 128, so (1, 0.5,
    // 0, 1) packs to 0xFF0080FF.
    auto byte = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return byte(color.r) | (byte(color.g) << 8) | (byte(color.b) << 16) | (byte(color.a) << 24);
}

void UiDrawList::clear() {
    // Clearing a vector keeps its capacity, so a list refilled every frame soon stops allocating;
    // dropping the batches also releases their hold on the textures.
    _vertices.clear();
    _batches.clear();
}

bool UiDrawList::operator==(const UiDrawList& other) const {
    if (_vertices.size() != other._vertices.size() || _batches.size() != other._batches.size()) return false;
    for (size_t i = 0; i < _batches.size(); ++i) {
        const UiDrawBatch &a = _batches[i], &b = other._batches[i];
        if (a.texture != b.texture || a.packable != b.packable || a.firstQuad != b.firstQuad || a.quadCount != b.quadCount)
            return false;
    }
    // UiVertex has no padding (two vec2, a uint32 and a vec4 of 4-byte parts).
    static_assert(sizeof(UiVertex) == 9 * 4);
    // An empty vector may return a null data pointer, which memcmp must not be given. Bytes are
    // compared, so 0.0 and -0.0 count as different.
    return _vertices.empty() ||
           std::memcmp(_vertices.data(), other._vertices.data(), _vertices.size() * sizeof(UiVertex)) == 0;
}

bool UiDrawList::changedArea(const UiDrawList& other, glm::ivec4& area) const {
    if (_vertices.size() != other._vertices.size() || _batches.size() != other._batches.size()) return false;
    for (size_t i = 0; i < _batches.size(); ++i) {
        const UiDrawBatch &a = _batches[i], &b = other._batches[i];
        if (a.texture != b.texture || a.packable != b.packable || a.firstQuad != b.firstQuad || a.quadCount != b.quadCount)
            return false;
    }
    // Inverted bounds: the first visible quad replaces them, and if they are still inverted at the
    // end nothing visible changed.
    glm::vec2 low(1e9f), high(-1e9f);
    // The pixels a quad covers: those whose centres lie within its corners' bounds and its clip.
    auto include = [&](const UiVertex* quad) {
        glm::vec2 qLow = quad[0].position, qHigh = quad[0].position;
        for (int i = 1; i < 4; ++i) {
            qLow = glm::min(qLow, quad[i].position);
            qHigh = glm::max(qHigh, quad[i].position);
        }
        // Corner 0 speaks for the whole quad, since addQuad gives all four vertices the same clip.
        qLow = glm::max(qLow, glm::vec2(quad[0].clip.x, quad[0].clip.y));
        qHigh = glm::min(qHigh, glm::vec2(quad[0].clip.z, quad[0].clip.w));
        if (qLow.x >= qHigh.x || qLow.y >= qHigh.y) return;
        low = glm::min(low, qLow);
        high = glm::max(high, qHigh);
    };
    for (size_t v = 0; v < _vertices.size(); v += 4) {
        if (std::memcmp(&_vertices[v], &other._vertices[v], 4 * sizeof(UiVertex)) == 0) continue;
        include(&_vertices[v]);
        // Both versions count: a quad that moved uncovers its old place and covers its new one.
        include(&other._vertices[v]);
    }
    // No visible difference is a success with an all-zero area, unlike false, which leaves area
    // unwritten. Otherwise bounds of (10.2, 5) to (20.5, 8) become (9, 4, 22, 9); the result is
    // not cut to the screen and can be negative.
    if (low.x >= high.x || low.y >= high.y) {
        area = glm::ivec4(0);
        return true;
    }
    // A pixel of margin around: rounding in the rasteriser, and texture filtering at the edges.
    area = glm::ivec4(static_cast<int>(std::floor(low.x)) - 1, static_cast<int>(std::floor(low.y)) - 1,
                      static_cast<int>(std::ceil(high.x)) + 1, static_cast<int>(std::ceil(high.y)) + 1);
    return true;
}

void UiDrawList::addQuad(const std::shared_ptr<const ImageAsset>& texture, const glm::vec2 corners[4],
                         const glm::vec2 uvs[4], uint32_t color, const glm::vec4& clip, bool packable) {
    const uint32_t quad = static_cast<uint32_t>(_vertices.size() / 4);
    // Only the last batch is considered, to keep drawing order: textures A, A, B, A give three
    // batches starting at quads 0, 2 and 3. The packable flag is stored when a batch opens, and
    // later quads joining it do not change it.
    if (_batches.empty() || _batches.back().texture != texture) _batches.push_back({texture, packable, quad, 0});
    ++_batches.back().quadCount;
    for (int i = 0; i < 4; ++i) _vertices.push_back({corners[i], uvs[i], color, clip});
}

} // namespace engine
