/*
 * Keeps a child renderer's mesh matched to the node's local scale: start builds it, and lateUpdate
 * calls refresh again once the scale differs from the one last built for.
 */
#include "gameplay/BaseSlab.h"

#include <algorithm>

#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Node.h"

namespace {
float inverseOrZero(float v) { return v == 0.0f ? 0.0f : 1.0f / v; }
} // namespace

void BaseSlab::start() { refresh(); }

void BaseSlab::lateUpdate() {
    if (node()->localScale() != _builtScale) refresh();
}

void BaseSlab::refresh() {
    const glm::vec3 s = node()->localScale();
    _builtScale = s;
    if (!_look) {
        engine::Node* child = node()->createChild("slab");
        _look = child->addComponent<engine::MeshRenderer>(nullptr, material);
        // Nothing stands under the base.
        _look->setCastShadows(false);
    }
    engine::Node* child = _look->node();
    // The offset is in the node's scaled space: at a y scale of 4 the child sits 2 units down.
    child->setLocalPosition(glm::vec3(0.0f, -0.5f, 0.0f));
    child->setLocalScale(glm::vec3(inverseOrZero(s.x), inverseOrZero(s.y), inverseOrZero(s.z)));
    const glm::vec3 size = glm::abs(s);
    if (size.x <= 0.0f || size.y <= 0.0f || size.z <= 0.0f) {
        _look->setMesh(nullptr);
        return;
    }
    // The caps keep the chamfer within a small base: size 1 x 2 x 1 gives min(0.35, 0.25, 0.25, 1)
    // = 0.25.
    const float b = std::min({bevel, size.x * 0.25f, size.z * 0.25f, size.y * 0.5f});
    _look->setMesh(std::make_shared<engine::Mesh>(engine::Mesh::slab(size, b)));
}
