// BoxCollider: a box-shaped collider, the shape of every voxel box, the base, the hammer head
// and the recycle volumes. The box is aligned with its node's axes; the node's scale applies to
// its size and centre.
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
public:
    // Full edge lengths in the node's local units (not half extents).
    const glm::vec3& size() const { return _size; }
    void setSize(const glm::vec3& size);

protected:
    glm::vec3 boxSize() const override { return _size; }

private:
    glm::vec3 _size{1.0f};
};

} // namespace engine
