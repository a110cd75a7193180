/*
 * Keeps a canvas fitted to the screen and lists the enabled ones in sort order. refresh takes a
 * scale from the reference resolution, puts it on the node and divides the screen size by it for
 * the RectTransform, so that size times scale fills the screen.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/app/Screen.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Node.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// In the order the canvases were enabled; emptied handles are dropped when listed.
std::vector<Handle<Canvas>>& enabledCanvases() {
    static std::vector<Handle<Canvas>> list;
    return list;
}

} // namespace

void Canvas::awake() {
    // refresh does nothing without a RectTransform, so it is added first.
    if (!getComponent<RectTransform>()) node()->addComponent<RectTransform>();
    refresh();
}

void Canvas::onEnable() { enabledCanvases().emplace_back(this); }

void Canvas::onDisable() {
    auto& list = enabledCanvases();
    std::erase_if(list, [this](const Handle<Canvas>& h) { return !h || h.get() == this; });
}

glm::vec2 Canvas::size() const {
    const RectTransform* rt = getComponent<RectTransform>();
    return rt ? rt->size() : glm::vec2(0.0f);
}

float Canvas::scaleFor(const glm::ivec2& screen) const {
    const float wRatio = static_cast<float>(screen.x) / std::max(referenceResolution.x, 1.0f);
    const float hRatio = static_cast<float>(screen.y) / std::max(referenceResolution.y, 1.0f);
    // For a 1000x500 reference on a 2000x2000 screen the ratios are 2 and 4: Expand gives 2
    // (canvas 1000x1000), Shrink 4 (500x500), and a match of 0.5 their geometric mean, about 2.83.
    switch (scaleMode) {
    case ScaleMode::Expand: return std::min(wRatio, hRatio);
    case ScaleMode::Shrink: return std::max(wRatio, hRatio);
    case ScaleMode::MatchWidthOrHeight: {
        const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
        return std::exp2(std::log2(wRatio) * (1.0f - m) + std::log2(hRatio) * m);
    }
    }
    return 1.0f;
}

void Canvas::refresh() {
    RectTransform* rt = getComponent<RectTransform>();
    if (!rt) return;
    const glm::ivec2 screen = Screen::size();
    // The floor keeps the division finite for a screen of size 0.
    const float scale = std::max(scaleFor(screen), 1e-4f);
    const glm::vec2 size = glm::vec2(screen) / scale;
    // sizeDelta is compared too, so a size changed from outside is set back.
    if (scale == _scale && screen == _screen && rt->sizeDelta() == size) return;
    _scale = scale;
    _screen = screen;
    Node* n = node();
    n->setLocalPosition({glm::vec2(screen) * 0.5f, 0.0f});
    n->setLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    n->setLocalScale({scale, scale, 1.0f});
    rt->setPivot({0.5f, 0.5f});
    rt->setSizeDelta(size);
}

std::vector<Canvas*> Canvas::active() {
    auto& list = enabledCanvases();
    std::erase_if(list, [](const Handle<Canvas>& h) { return !h; });
    std::vector<Canvas*> result;
    result.reserve(list.size());
    for (auto& h : list) result.push_back(h.get());
    // Stable, so canvases of equal sortOrder stay in the order they were enabled.
    std::stable_sort(result.begin(), result.end(), [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
    return result;
}

} // namespace engine
