#include "engine/ui/UiDrawList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

uint32_t packColor(const glm::vec4& color) {
    auto byte = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return byte(color.r) | (byte(color.g) << 8) | (byte(color.b) << 16) | (byte(color.a) << 24);
}

void UiDrawList::clear() {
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
    return _vertices.empty() ||
           std::memcmp(_vertices.data(), other._vertices.data(), _vertices.size() * sizeof(UiVertex)) == 0;
}

void UiDrawList::addQuad(const std::shared_ptr<const ImageAsset>& texture, const glm::vec2 corners[4],
                         const glm::vec2 uvs[4], uint32_t color, const glm::vec4& clip, bool packable) {
    const uint32_t quad = static_cast<uint32_t>(_vertices.size() / 4);
    if (_batches.empty() || _batches.back().texture != texture) _batches.push_back({texture, packable, quad, 0});
    ++_batches.back().quadCount;
    for (int i = 0; i < 4; ++i) _vertices.push_back({corners[i], uvs[i], color, clip});
}

} // namespace engine
