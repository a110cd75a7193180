// SceneDrawBinding: the scene's side of drawing. Each drawn frame it fills the Renderer's
// DrawList from the components that draw: the main Camera's view, every enabled MeshRenderer and
// VoxelGridRenderer (rebuilding the grids' changed chunks first), and the ParticleSystems,
// TextLabel3Ds and SpriteRenderers the BillboardRenderer draws. It reads nodes and components and
// hands on only meshes, materials, transforms and bounds, so the Renderer stays free of the scene.
// installRenderer gives the Renderer one. Without a main camera it submits nothing.
#pragma once

#include "engine/render/DrawList.h"

namespace engine {

class SceneDrawBinding final : public DrawSource {
public:
    void submit(DrawList& list) override;

private:
    // One kind of component each, in the order they are submitted.
    static void submitMeshes(DrawList& list);
    static void submitGrids(DrawList& list);
    static void submitParticles(DrawList& list);
    static void submitLabels(DrawList& list);
    static void submitSprites(DrawList& list);
};

} // namespace engine
