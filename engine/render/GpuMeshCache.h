// GpuMeshCache: the GPU copies of the meshes the Renderer draws (internal to engine/render).
// A mesh is uploaded the first time it is drawn and again when its version changes (a voxel
// chunk rebuilt in place keeps its buffers); copies not drawn for a while are freed, which is
// how meshes that were destroyed leave the GPU. Keyed by the mesh's address: a new mesh at a
// freed mesh's address has a new version, so it never reuses stale data.
//
// Each vertex array reads the mesh's vertices at locations 0-3 (position, normal, uv, colour)
// and per-instance data at 4-8 (model matrix columns, tint) from whatever instance buffer and
// offset bindInstances() names before the draw. A mesh with cell shades gets a 3D texture of
// them beside its buffers (uploaded, changed and freed with them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace engine {

class Mesh;

struct GpuMesh {
    unsigned vao = 0, vbo = 0, ibo = 0;
    // The mesh's cell shades as an RGBA8 3D texture, 0 when it has none; shadesOrigin is their
    // CellShades::origin.
    unsigned shades = 0;
    int shadesOrigin[3] = {0, 0, 0};
    int indexCount = 0;
    int vertexCount = 0;
    uint64_t version = 0;
    int64_t lastUsedFrame = 0;
};

class GpuMeshCache {
public:
    // Bytes of one instance: a 4 × 4 model matrix and an RGBA tint, as floats.
    static constexpr size_t INSTANCE_STRIDE = sizeof(float) * 20;
    // The texture unit cell shades are bound to when drawn (0: material texture, 1: shadow map).
    static constexpr int SHADES_UNIT = 2;

    GpuMeshCache() = default;
    // Frees every buffer; the GL context must still be current.
    ~GpuMeshCache();
    GpuMeshCache(const GpuMeshCache&) = delete;
    GpuMeshCache& operator=(const GpuMeshCache&) = delete;

    // The GPU copy of mesh, uploading it when new or changed; binds its vertex array.
    const GpuMesh& bind(const Mesh& mesh, int64_t frame);
    // Points the bound vertex array's instance attributes at buffer, starting at byteOffset.
    static void bindInstances(unsigned buffer, size_t byteOffset);
    // Frees the copies not drawn in the last keepFrames frames.
    void collect(int64_t frame, int64_t keepFrames);
    size_t size() const { return _meshes.size(); }

private:
    std::unordered_map<const Mesh*, GpuMesh> _meshes;
};

} // namespace engine
