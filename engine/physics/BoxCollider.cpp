#include "engine/physics/BoxCollider.h"

#include <algorithm>

#include <btBulletDynamicsCommon.h>

namespace engine {

void BoxCollider::setSize(const glm::vec3& size) {
    if (size == _size) return;
    _size = size;
    shapeChanged();
}

std::unique_ptr<btCollisionShape> BoxCollider::makeShape(const glm::vec3& scale) const {
    const glm::vec3 half = glm::abs(_size * scale) * 0.5f;
    auto shape = std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z));
    // Bullet keeps its collision margin inside the box; a box thinner than two margins would
    // end up with negative inner dimensions, so thin boxes get a thinner margin.
    const float smallest = std::min({half.x, half.y, half.z});
    shape->setMargin(std::clamp(smallest * 0.5f, 0.0f, 0.04f));
    return shape;
}

} // namespace engine
