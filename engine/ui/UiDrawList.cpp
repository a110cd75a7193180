/*
 * Packs colours and appends quads, opening a new batch only when the texture differs from the last
 * batch's.
 */
#include "engine/ui/UiDrawList.h"

#include <algorithm>
#include <cmath>

namespace engine {

uint32_t packColor(const glm::vec4& color) {
    // Clamps first, then rounds to nearest: 0.5 gives 127.5, stored as 128.
    auto byte = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return byte(color.r) | (byte(color.g) << 8) | (byte(color.b) << 16) | (byte(color.a) << 24);
}

void UiDrawList::clear() {
    _vertices.clear();
    _batches.clear();
}

void UiDrawList::addQuad(const std::shared_ptr<const ImageAsset>& texture, const glm::vec2 corners[4],
                         const glm::vec2 uvs[4], uint32_t color, const glm::vec4& clip, bool packable) {
    // Taken before the vertices are pushed: with 8 stored, this is quad 2.
    const uint32_t quad = static_cast<uint32_t>(_vertices.size() / 4);
    if (_batches.empty() || _batches.back().texture != texture) _batches.push_back({texture, packable, quad, 0});
    ++_batches.back().quadCount;
    for (int i = 0; i < 4; ++i) _vertices.push_back({corners[i], uvs[i], color, clip});
}

} // namespace engine
