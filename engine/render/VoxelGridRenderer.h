// VoxelGridRenderer: draws many unit boxes standing on an integer grid (the standing building) as
// meshes of only the faces that no neighbouring cell of the same grid covers. A solid 20³ block is
// 2,400 faces instead of 48,000; the software renderer is bound by vertices, so this is what keeps
// a large building affordable. Faces get per-vertex ambient occlusion from the cells around their
// corners and uv 0..1 per face, so the lit shader can darken the edges and every box still reads
// as a box of its own.
//
// Neighbouring faces that would look the same drawn apart are merged into one larger quad (greedy
// meshing, within a chunk): same direction and plane, same material, and occlusion that the quad
// interpolates exactly as the faces did (all four corners alike, or alike along the direction of
// the merge). The quad's uv run 0..n over n faces, and the edge band repeats at every whole unit;
// each cell's colour comes from the mesh's cell shades (a texture of the chunk's colours) when the
// cells of a mesh differ in colour, from the vertices when they are all alike. So the picture is
// the one the separate faces gave, at a fraction of the vertices (the shipped fortress: 36,006
// faces, 6,901 quads). A material with a texture merges only when its textureScale is whole, so
// that the texture repeats once per face as before.
//
// Cell p (integer coordinates) is the unit box centred at p in the node's local space; move,
// turn or scale the node to place the grid. Each cell has a material index into the grid's
// palette (the key box and the diamond box look different from the bricks) and a colour that
// multiplies the material's colour. A hidden cell is drawn as if it were absent, and uncovers its
// neighbours' faces; showing it again covers them.
//
// The grid is cut into chunks of 16³ cells, each with its own meshes (one per material used in
// it): each mesh is a draw call, and the software renderer's cost per call outweighs the larger
// rebuilds (the fortress: 132 calls a frame with its shadows, 504 with chunks of 8³). Changing a
// cell marks its chunk dirty, and the neighbouring chunks when the cell lies on a chunk border
// (their faces and shading depend on it); the scene binding rebuilds dirty chunks once per drawn
// frame before drawing, so many changes in one frame cost one rebuild per chunk. Rebuilding needs
// no GL and runs the same way headless (tests count faces there).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"

namespace engine {

class VoxelGridRenderer : public Component {
public:
    static constexpr int CHUNK_SIZE = 16;

    // One mesh to draw: the faces of one chunk that use one material.
    struct ChunkMesh {
        std::shared_ptr<const Mesh> mesh;
        uint8_t material = 0;
    };

    VoxelGridRenderer() = default;
    // A copy has the same cells and palette and builds its own meshes.
    VoxelGridRenderer(const VoxelGridRenderer& other);
    ~VoxelGridRenderer() override;

    void onEnable() override;
    void onDisable() override;

    // --- palette -----------------------------------------------------------------------
    // The material of index; a cell whose index has no material is drawn in neutral grey.
    void setMaterial(uint8_t index, std::shared_ptr<const Material> material);
    std::shared_ptr<const Material> material(uint8_t index) const;

    // --- cells -------------------------------------------------------------------------
    // Adds the cell, or changes its look when it exists; either way it is shown.
    void setCell(const glm::ivec3& cell, uint8_t material = 0, const glm::u8vec4& color = {255, 255, 255, 255});
    // False when there was no such cell.
    bool removeCell(const glm::ivec3& cell);
    // Hides or shows an existing cell; does nothing for a cell that is not there.
    void setCellVisible(const glm::ivec3& cell, bool visible);
    bool hasCell(const glm::ivec3& cell) const;
    bool isCellVisible(const glm::ivec3& cell) const;
    // Removes every cell.
    void clear();
    // Cells held, shown or hidden.
    size_t cellCount() const { return _cellCount; }

    // Merging of neighbouring faces into larger quads (on by default). Off, every face is a quad
    // of its own with its cell's colour in its vertices, as a reference to compare with.
    bool mergeFaces() const { return _mergeFaces; }
    void setMergeFaces(bool merge);

    bool castShadows() const { return _castShadows; }
    void setCastShadows(bool cast) { _castShadows = cast; }

    // --- meshes ------------------------------------------------------------------------
    // Rebuilds the meshes of the chunks changed since the last call; cheap when nothing changed.
    void updateMeshes();
    // The meshes to draw, as of the last updateMeshes(); vertices are in the node's local space.
    const std::vector<ChunkMesh>& meshes() const { return _drawList; }
    // One positions-only mesh per chunk (shared corners merged), for the shadow map.
    const std::vector<std::shared_ptr<const Mesh>>& shadowMeshes() const { return _shadowList; }
    // Square faces drawn (one per exposed side of a shown cell), as of the last updateMeshes().
    size_t faceCount() const { return _faceCount; }
    // Quads those faces were merged into (two triangles each), as of the last updateMeshes().
    size_t quadCount() const { return _quadCount; }
    // Chunk rebuilds so far (for tests and benchmarks).
    uint64_t chunkRebuilds() const { return _chunkRebuilds; }

    // Every grid enabled on an active node (what SceneDrawBinding submits).
    static const std::vector<VoxelGridRenderer*>& active();

private:
    struct Cell {
        bool present = false;
        bool visible = false;
        uint8_t material = 0;
        glm::u8vec4 color{255};
    };
    struct Chunk {
        std::array<Cell, CHUNK_SIZE * CHUNK_SIZE * CHUNK_SIZE> cells{};
        int count = 0;
        bool dirty = true;
        // Owned here and changed in place on rebuild; handed out as const.
        std::vector<std::pair<uint8_t, std::shared_ptr<Mesh>>> meshes;
        std::shared_ptr<Mesh> shadow;
        size_t faces = 0;
        size_t quads = 0;
    };
    struct ChunkHash {
        size_t operator()(const glm::ivec3& c) const {
            return static_cast<size_t>(c.x) * 73856093u ^ static_cast<size_t>(c.y) * 19349663u ^
                   static_cast<size_t>(c.z) * 83492791u;
        }
    };

    static glm::ivec3 chunkOf(const glm::ivec3& cell);
    static int indexInChunk(const glm::ivec3& cell);
    const Cell* findCell(const glm::ivec3& cell) const;
    // Marks the chunks whose meshes depend on this cell: its own and those it borders.
    void markAround(const glm::ivec3& cell);
    void markAll();
    // Builds the chunk's meshes anew from its cells and its neighbours' (ChunkBuilder's steps).
    void rebuildChunk(const glm::ivec3& key, Chunk& chunk);
    struct ChunkBuilder;
    // Whether faces of this material may merge (its texture, if any, repeats once per face).
    bool mergeable(uint8_t material) const;

    // Work buffers of rebuildChunk, kept so that rebuilds do not grow fresh vectors each time.
    struct Build {
        std::vector<Vertex> vertices;
        std::vector<uint32_t> indices;
        uint8_t material = 0;
        // The colour every cell of this material in the chunk has, until one differs (mixed):
        // then the colours go into cell shades and the vertices stay white.
        glm::u8vec3 color{255};
        bool mixed = false;
    };
    struct Scratch {
        std::vector<Build> builds;
        std::vector<Vertex> shadowVertices;
        std::vector<uint32_t> shadowIndices;
        std::array<glm::u8vec4, (CHUNK_SIZE + 2) * (CHUNK_SIZE + 2) * (CHUNK_SIZE + 2)> colors;
        CellShades shades;
    };

    std::unordered_map<glm::ivec3, Chunk, ChunkHash> _chunks;
    Scratch _scratch;
    std::vector<std::shared_ptr<const Material>> _palette;
    std::vector<ChunkMesh> _drawList;
    std::vector<std::shared_ptr<const Mesh>> _shadowList;
    size_t _cellCount = 0;
    size_t _faceCount = 0;
    size_t _quadCount = 0;
    uint64_t _chunkRebuilds = 0;
    bool _anyDirty = false;
    bool _castShadows = true;
    bool _mergeFaces = true;
    int _slot = -1;
};

} // namespace engine
