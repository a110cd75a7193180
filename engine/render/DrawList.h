// DrawList: everything one frame draws, as the scene binding hands it to the Renderer: the
// camera's view, the meshes (lit, shadow-casting or both), and the sources of the transparent
// quads (particles, labels, sprites) that the BillboardRenderer turns into camera-facing quads.
// It names meshes, materials and images, never a node or a component, so the Renderer and its
// passes know nothing of the scene; SceneDrawBinding fills it from the scene's components.
//
// Pointers in it are borrowed from whoever submitted them and hold for the frame: from the
// Renderer's prepareDraw (where the list is filled) to the end of its draw. Items are drawn
// in no promised order, but the same list gives the same picture.
#pragma once

#include <cstddef>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Bounds.h"
#include "engine/render/CameraView.h"

namespace engine {

class Mesh;
struct Material;
struct Particle;
struct ParticleSettings;

// A mesh at a place: drawn lit, into the shadow map, or both.
struct MeshDraw {
    // Drawn lit (a mesh with triangles); nullptr for an item that only casts a shadow.
    const Mesh* mesh = nullptr;
    // nullptr draws in a neutral grey.
    const Material* material = nullptr;
    // Drawn into the shadow map (a cheaper stand-in, or the mesh itself); nullptr casts none.
    const Mesh* shadow = nullptr;
    // Local to world.
    glm::mat4 model{1.0f};
    // Multiplies the material's colour.
    glm::vec4 tint{1.0f};
    // Local bounds (of mesh, or of shadow when there is no mesh): for culling and for fitting
    // the shadow map.
    Bounds bounds;
};

// The live particles of one effect.
struct ParticleDraw {
    const ParticleSettings* settings = nullptr;
    const Particle* particles = nullptr;
    size_t count = 0;
    // The effect's local to world: where local-space particles are, and how their motion turns.
    glm::mat4 model{1.0f};
};

// A line of text facing the camera.
struct LabelDraw {
    // Holds the text's bitmap.
    const Material* material = nullptr;
    glm::vec3 position{0.0f};
    // World units, the node's scale included.
    glm::vec2 size{0.0f};
    glm::vec2 pivot{0.5f};
    glm::vec4 color{1.0f};
    // Off: drawn over everything.
    bool depthTest = true;
};

// A flat picture, facing the camera or lying in the x/y plane of its model.
struct SpriteDraw {
    // Names the image resource or holds the image.
    const Material* material = nullptr;
    // The pixels of an image in memory (its part is then drawn half a texel in); 0 for a resource.
    glm::ivec2 imageSize{0};
    glm::mat4 model{1.0f};
    // World units before scale; a billboard multiplies them by scale (the node's, unsigned).
    glm::vec2 size{1.0f};
    glm::vec2 scale{1.0f};
    glm::vec2 pivot{0.5f};
    // The part shown: x, y of its top-left corner, width, height, as fractions (y down).
    glm::vec4 uvRect{0.0f, 0.0f, 1.0f, 1.0f};
    glm::vec4 color{1.0f};
    bool billboard = false;
    bool depthTest = true;
};

struct DrawList {
    // Without a camera the list holds nothing else: only screen-space passes draw.
    bool hasCamera = false;
    CameraView camera;
    std::vector<MeshDraw> meshes;
    std::vector<ParticleDraw> particles;
    std::vector<LabelDraw> labels;
    std::vector<SpriteDraw> sprites;

    // Empties the list, keeping the vectors' capacity for the next frame.
    void clear() {
        hasCamera = false;
        meshes.clear();
        particles.clear();
        labels.clear();
        sprites.clear();
    }
    bool anyQuads() const { return !particles.empty() || !labels.empty() || !sprites.empty(); }
};

// What fills the Renderer's DrawList each frame (SceneDrawBinding for the scene's components).
class DrawSource {
public:
    virtual ~DrawSource() = default;
    // Called once per drawn frame, before anything is drawn, with an empty list.
    virtual void submit(DrawList& list) = 0;
};

} // namespace engine
