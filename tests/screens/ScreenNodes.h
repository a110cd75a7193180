// ScreenNodes: what the screen fixtures ask of a screen's nodes: a UI node's centre as a screen
// point (UI world positions are screen pixels) and a screen's view as its class.
#pragma once

#include <glm/glm.hpp>

#include "engine/scene/Node.h"
#include "engine/ui/RectTransform.h"
#include "ui/BaseUi.h"
#include "ui/BaseUiProxy.h"

namespace screen_nodes {

inline glm::vec2 centreOf(const engine::Node* node) {
    glm::vec3 c[4];
    node->getComponent<engine::RectTransform>()->worldCorners(c);
    return glm::vec2(c[0] + c[2]) * 0.5f;
}

template <class V>
V* viewOf(BaseUiProxy* proxy) {
    return proxy && proxy->baseUi ? dynamic_cast<V*>(proxy->baseUi.get()) : nullptr;
}

} // namespace screen_nodes
