// BaseSlab: the look of the building's base, a stone slab with chamfered top edges. The level
// controller sizes the base by scaling its node; a scaled slab would stretch its chamfer, so
// this keeps the slab mesh on a child that undoes the scale and rebuilds the mesh at the node's
// real size whenever the scale changes. The base's top face is the node's origin plane (y = 0);
// the slab hangs below it, one unit of the node's y scale deep.
#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "engine/render/Material.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace engine {
class MeshRenderer;
}

class BaseSlab : public engine::Component {
public:
    // Width of the chamfer along the top edges, world units.
    float bevel = 0.35f;
    std::shared_ptr<const engine::Material> material;

    void start() override;
    void lateUpdate() override;
    // Rebuilds the slab for the node's scale now (also done every frame the scale changed).
    void refresh();

private:
    engine::Handle<engine::MeshRenderer> _look;
    glm::vec3 _builtScale{0.0f};
};
