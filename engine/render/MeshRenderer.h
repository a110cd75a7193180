// MeshRenderer: draws a mesh with a material at its node's world transform. Renderers that share
// a mesh and a material are drawn together as one instanced draw call, so a thousand loose boxes
// cost one call. Only renderers that are enabled on an active node are drawn (hiding the node
// hides it); without a material the renderer draws in a neutral grey. Meshes and materials are
// shared and never changed through the renderer.
//
// A mirroring scale (a negative component on the node or a parent) turns the mesh inside out;
// bake mirrors into the mesh with Mesh::merge instead.
#pragma once

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"

namespace engine {

class MeshRenderer : public Component {
public:
    MeshRenderer() = default;
    MeshRenderer(std::shared_ptr<const Mesh> mesh, std::shared_ptr<const Material> material)
        : _mesh(std::move(mesh)), _material(std::move(material)) {}
    MeshRenderer(const MeshRenderer& other);
    ~MeshRenderer() override;

    void onEnable() override;
    void onDisable() override;

    const std::shared_ptr<const Mesh>& mesh() const { return _mesh; }
    void setMesh(std::shared_ptr<const Mesh> mesh) { _mesh = std::move(mesh); }
    const std::shared_ptr<const Material>& material() const { return _material; }
    void setMaterial(std::shared_ptr<const Material> material) { _material = std::move(material); }

    // Multiplies the material's colour for this renderer alone (a flash, a fade to dark);
    // costs nothing extra: it travels with the instance data.
    const glm::vec4& tint() const { return _tint; }
    void setTint(const glm::vec4& tint) { _tint = tint; }

    // Whether it throws a shadow from the sun. Every surface receives shadows. Turn it off for
    // the ground and for what nothing can stand under: the shadow map has less to draw.
    bool castShadows() const { return _castShadows; }
    void setCastShadows(bool cast) { _castShadows = cast; }

    // Every renderer enabled on an active node, in no particular order (what SceneDrawBinding submits).
    static const std::vector<MeshRenderer*>& active();

private:
    std::shared_ptr<const Mesh> _mesh;
    std::shared_ptr<const Material> _material;
    glm::vec4 _tint{1.0f};
    bool _castShadows = true;
    // Index in active(); -1 while not enabled.
    int _slot = -1;
};

} // namespace engine
