/*
 * Gives drawn UI components their default size and hit test, both taken from the node's
 * RectTransform, and the step that turns a local rectangle into a screen quad. addRect transforms
 * the corners, drops quads wholly outside the clip and passes the rest to the draw list.
 */
#include "engine/ui/Graphic.h"

#include <limits>

#include "engine/scene/Node.h"
#include "engine/ui/UiDrawList.h"

namespace engine {

RectTransform* Graphic::rectTransform() const { return getComponent<RectTransform>(); }

glm::vec2 Graphic::preferredSize() const {
    const RectTransform* rt = rectTransform();
    return rt ? rt->size() : glm::vec2(0.0f);
}

bool Graphic::hitTest(const glm::vec2& local) const {
    const RectTransform* rt = rectTransform();
    return rt && rt->rect().contains(local);
}

void Graphic::addRect(UiDrawList& out, const UiDrawState& state, const Rect& local, const glm::vec4& uv,
                      const std::shared_ptr<const ImageAsset>& texture, uint32_t color, bool packable) {
    if (local.size.x <= 0 || local.size.y <= 0) return;
    const glm::vec2 lo = local.min, hi = local.max();
    // The corners run lower-left, upper-left, upper-right, lower-right, and uvs below must keep
    // that order.
    const glm::vec2 points[4] = {lo, {lo.x, hi.y}, hi, {hi.x, lo.y}};
    glm::vec2 corners[4];
    glm::vec2 minCorner(std::numeric_limits<float>::max()), maxCorner(-std::numeric_limits<float>::max());
    for (int i = 0; i < 4; ++i) {
        corners[i] = glm::vec2(state.world * glm::vec4(points[i], 0.0f, 1.0f));
        // Rotation can make any corner the outermost, so the bounds are taken over all four.
        minCorner = glm::min(minCorner, corners[i]);
        maxCorner = glm::max(maxCorner, corners[i]);
    }
    // Entirely clipped away: not worth a quad.
    if (maxCorner.x <= state.clip.x || maxCorner.y <= state.clip.y || minCorner.x >= state.clip.z ||
        minCorner.y >= state.clip.w)
        return;
    // The lower corners take uv.w because v grows downwards.
    const glm::vec2 uvs[4] = {{uv.x, uv.w}, {uv.x, uv.y}, {uv.z, uv.y}, {uv.z, uv.w}};
    out.addQuad(texture, corners, uvs, color, state.clip, packable);
}

} // namespace engine
