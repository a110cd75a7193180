/*
 * Turns the state of the active components into plain draw items, one function per kind, appended
 * to the list the caller passes in. The main camera comes first, since without one nothing is
 * added. Components with nothing to show, such as empty meshes or fully transparent labels and
 * sprites, are skipped here. Items hold raw pointers to meshes, materials and particle data that
 * the components keep, so the list must be used before those components change or go away.
 */
#include "engine/render/SceneDrawBinding.h"

#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextLabel3D.h"
#include "engine/render/VoxelGridRenderer.h"
#include "engine/res/ImageAsset.h"
#include "engine/scene/Node.h"

namespace engine {

void SceneDrawBinding::submit(DrawList& list) {
    const Camera* camera = Camera::main();
    if (!camera) return;
    list.hasCamera = true;
    list.camera = camera->view();
    submitMeshes(list);
    submitGrids(list);
    submitParticles(list);
    submitLabels(list);
    submitSprites(list);
}

void SceneDrawBinding::submitMeshes(DrawList& list) {
    for (const MeshRenderer* renderer : MeshRenderer::active()) {
        const Mesh* mesh = renderer->mesh().get();
        if (!mesh || mesh->empty()) continue;
        MeshDraw& item = list.meshes.emplace_back();
        item.mesh = mesh;
        item.material = renderer->material().get();
        // A mesh's own shadow mesh takes precedence as caster, otherwise the drawn mesh casts.
        // With casting off, shadow keeps its default.
        if (renderer->castShadows()) item.shadow = mesh->shadowMesh() ? mesh->shadowMesh().get() : mesh;
        item.model = renderer->node()->worldMatrix();
        item.tint = renderer->tint();
        item.bounds = mesh->bounds();
    }
}

// Visible parts and shadow casters go in as separate items: the parts set mesh and material but no
// shadow, the casters set shadow but no mesh. All of them share the grid's one world matrix.
void SceneDrawBinding::submitGrids(DrawList& list) {
    for (VoxelGridRenderer* grid : VoxelGridRenderer::active()) {
        // Has to come before meshes() and shadowMeshes() are read, or the items would show the
        // grid as it was before its latest changes.
        grid->updateMeshes();
        const glm::mat4 model = grid->node()->worldMatrix();
        for (const auto& part : grid->meshes()) {
            MeshDraw& item = list.meshes.emplace_back();
            item.mesh = part.mesh.get();
            item.material = grid->material(part.material).get();
            item.model = model;
            item.bounds = part.mesh->bounds();
        }
        // Only the caster items are left out; the visible parts are already in the list.
        if (!grid->castShadows()) continue;
        for (const auto& stand : grid->shadowMeshes()) {
            MeshDraw& item = list.meshes.emplace_back();
            item.shadow = stand.get();
            item.model = model;
            item.bounds = stand->bounds();
        }
    }
}

// Passes a pointer and a count into the system's own particle storage without copying particles,
// so adding or removing particles before the list is drawn could leave the pointer dangling.
void SceneDrawBinding::submitParticles(DrawList& list) {
    for (const ParticleSystem* system : ParticleSystem::active()) {
        if (system->particles().empty()) continue;
        list.particles.push_back(
            {&system->settings(), system->particles().data(), system->particles().size(), system->node()->worldMatrix()});
    }
}

// A label hands on its node's position and a size from worldSize() rather than a matrix. Labels
// without text, opacity, material or width are dropped.
void SceneDrawBinding::submitLabels(DrawList& list) {
    for (TextLabel3D* label : TextLabel3D::active()) {
        if (label->text().empty() || label->color.a <= 0.0f) continue;
        const glm::vec2 size = label->worldSize();
        const auto material = label->material();
        if (!material || size.x <= 0.0f) continue;
        // The label keeps its material: the pointer holds for the frame.
        list.labels.push_back(
            {material.get(), label->node()->position(), size, label->pivot, label->color, label->depthTest});
    }
}

void SceneDrawBinding::submitSprites(DrawList& list) {
    for (const SpriteRenderer* sprite : SpriteRenderer::active()) {
        if (!sprite->material() || sprite->color.a <= 0.0f) continue;
        SpriteDraw& item = list.sprites.emplace_back();
        item.material = sprite->material().get();
        // A sprite without an image is still submitted, with imageSize at its default.
        if (const ImageAsset* image = sprite->image().get()) item.imageSize = {image->width, image->height};
        item.model = sprite->node()->worldMatrix();
        item.size = sprite->size;
        // Only billboards get a separate scale. The sign is dropped, so a node scaled by (-2, 3)
        // gives (2, 3) and is not mirrored through this field.
        if (sprite->billboard) {
            const glm::vec3 scale = sprite->node()->lossyScale();
            item.scale = {std::abs(scale.x), std::abs(scale.y)};
        }
        item.pivot = sprite->pivot;
        item.uvRect = sprite->uvRect;
        item.color = sprite->color;
        item.billboard = sprite->billboard;
        item.depthTest = sprite->depthTest;
    }
}

} // namespace engine
