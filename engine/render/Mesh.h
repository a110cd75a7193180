// Mesh: indexed triangles in CPU memory, with the generated shapes the game is built from (unit
// box, base slab, cylinder, chain link, sphere) and merging of several meshes into one with their
// transforms applied (the chain's links become one mesh). The renderer uploads a mesh to the GPU
// the first time it draws it and again whenever its data changes (windowed mode only), so a
// headless run only ever holds the CPU side. Meshes are shared as std::shared_ptr<const Mesh>;
// one mesh drawn by many renderers with one material is one instanced draw call.
//
// Triangles wind counter-clockwise seen from outside. Texture coordinates of the box faces span
// 0..1 over each face, which the lit shader uses to darken the face edges (faceEdges()), so that
// boxes standing side by side still read as separate boxes. The band repeats at every whole uv
// unit, so one quad standing for several faces in a row (uv 0..n) shows the n faces' edges.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Bounds.h"

namespace engine {

struct Vertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    glm::vec2 uv{0.0f};
    // rgb multiplies the material colour; a is ambient occlusion (255: open, 0: fully occluded),
    // not transparency: meshes are opaque.
    glm::u8vec4 color{255, 255, 255, 255};
};

// Colours of the unit cells a voxel mesh is made of: the lit shader multiplies the colour of a
// fragment by the texel of the cell it lies on, so that faces merged into one larger quad keep
// each cell's own colour. The cell centred at the integer point c (mesh space) is texel
// c - origin of a block of size.x * size.y * size.z texels, x fastest, then y, then z.
struct CellShades {
    glm::ivec3 origin{0};
    glm::ivec3 size{0};
    std::vector<glm::u8vec4> texels;

    bool empty() const { return texels.empty(); }
};

class Mesh {
public:
    // One mesh of a merge with the transform to apply to it.
    struct Part {
        const Mesh* mesh = nullptr;
        glm::mat4 transform{1.0f};
    };

    Mesh() = default;
    Mesh(std::vector<Vertex> vertices, std::vector<uint32_t> indices);

    const std::vector<Vertex>& vertices() const { return _vertices; }
    // Three per triangle.
    const std::vector<uint32_t>& indices() const { return _indices; }
    size_t triangleCount() const { return _indices.size() / 3; }
    bool empty() const { return _indices.empty(); }
    // Replaces the data; bounds and version follow. Indices must be < vertices.size().
    void setData(std::vector<Vertex> vertices, std::vector<uint32_t> indices);
    void clear() { setData({}, {}); }

    // Local bounds of the vertices; empty for an empty mesh.
    const Bounds& bounds() const { return _bounds; }
    // Unique over all meshes and all changes: the renderer re-uploads when it differs from what
    // it uploaded last.
    uint64_t version() const { return _version; }

    // Width, in texture units (0..1 across a face), of the darkened band along face edges; 0
    // turns it off. Boxes have it on; round shapes, whose uv do not span faces, have it off.
    float faceEdges() const { return _faceEdges; }
    void setFaceEdges(float width) { _faceEdges = width; }

    // Per-cell colours (see CellShades); empty for none. Setting them gives a new version.
    const CellShades& cellShades() const { return _cellShades; }
    void setCellShades(CellShades shades);

    // A cheaper stand-in drawn into the shadow map instead of this mesh (positions only matter):
    // the box's is its 8 corners instead of 24 vertices. Empty: the mesh itself is used.
    const std::shared_ptr<const Mesh>& shadowMesh() const { return _shadowMesh; }
    void setShadowMesh(std::shared_ptr<const Mesh> mesh) { _shadowMesh = std::move(mesh); }

    // One mesh holding every part with its transform applied to positions and normals (a
    // mirroring transform keeps the triangles facing out). Parts without a mesh are skipped.
    // The result has no face edges and no shadow stand-in.
    static Mesh merge(const std::vector<Part>& parts);

    // --- generated shapes, centred on the origin ---------------------------------------
    // A box of that size; each face has its own 4 vertices and uv 0..1. Face edges on.
    static Mesh box(const glm::vec3& size = glm::vec3(1.0f));
    // A slab for the building to stand on: a box whose top edges are chamfered by bevel (world
    // units); top uv are the x/z coordinates, so a texture tiles once per unit. Build it at its
    // real size rather than scaling a unit slab, or the chamfer stretches.
    static Mesh slab(const glm::vec3& size, float bevel);
    // A cylinder along y with caps; smooth sides.
    static Mesh cylinder(float radius, float height, int segments = 24);
    // A chain link: a closed loop lying in the y/z plane, elongated along z (outer length along
    // z, outer width along y), made of a round tube of the given thickness.
    static Mesh chainLink(float length, float width, float thickness, int pathSegments = 24, int tubeSegments = 8);
    // A UV sphere.
    static Mesh sphere(float radius, int rings = 12, int segments = 24);

    // Shared instances of the shapes with their default sizes, by name: "box" (1 × 1 × 1),
    // "slab" (1 × 1 × 1, bevel 0.05), "cylinder" (radius 0.5, height 1), "chainLink" (length 2.4,
    // width 1.2, thickness 0.3), "sphere" (radius 0.5). nullptr for any other name.
    static std::shared_ptr<const Mesh> builtin(std::string_view name);

private:
    static uint64_t nextVersion();

    std::vector<Vertex> _vertices;
    std::vector<uint32_t> _indices;
    Bounds _bounds;
    uint64_t _version = nextVersion();
    float _faceEdges = 0.0f;
    CellShades _cellShades;
    std::shared_ptr<const Mesh> _shadowMesh;
};

} // namespace engine
