/*
 * Stores the box's size and reports real changes through shapeChanged().
 */
#include "engine/physics/BoxCollider.h"

namespace engine {

void BoxCollider::setSize(const glm::vec3& size) {
    if (size == _size) return;
    _size = size;
    shapeChanged();
}

} // namespace engine
