/*
 * Keeps vertex, index and shade data on the GPU per mesh address and refreshes them when the
 * mesh's version differs from the uploaded one. A draw goes through bind(), which creates or
 * updates the copy and leaves its vertex array bound, then bindInstances(), which writes the
 * instance pointers into that same vertex array. collect() later drops entries by the frame number
 * that bind() stamped on them.
 */
#include "engine/render/GpuMeshCache.h"

#include "engine/render/Gl.h"

#include "engine/render/Mesh.h"

namespace engine {
namespace {

void freeMesh(GpuMesh& gpu) {
    glDeleteVertexArrays(1, &gpu.vao);
    glDeleteBuffers(1, &gpu.vbo);
    glDeleteBuffers(1, &gpu.ibo);
    if (gpu.shades) glDeleteTextures(1, &gpu.shades);
    // Zeroed names make the entry look new again, which is what bind() tests through vao.
    gpu = {};
}

// Brings the texture in line with shades: deletes it when they are empty, otherwise creates it on
// first need and replaces its storage, so the size may change between versions.
void uploadShades(GpuMesh& gpu, const CellShades& shades) {
    if (shades.empty()) {
        if (gpu.shades) glDeleteTextures(1, &gpu.shades);
        gpu.shades = 0;
        return;
    }
    if (!gpu.shades) glGenTextures(1, &gpu.shades);
    // Unit 0 holds the material's texture while meshes are drawn; do not disturb it.
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glActiveTexture(GL_TEXTURE0 + GpuMeshCache::SHADES_UNIT);
    glBindTexture(GL_TEXTURE_3D, gpu.shades);
    // Four bytes a texel keep each row a multiple of 4 bytes, which fits GL's default unpack
    // alignment.
    glTexImage3D(GL_TEXTURE_3D, 0, GL_RGBA8, shades.size.x, shades.size.y, shades.size.z, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 shades.texels.data());
    // Read with texelFetch, one texel per cell: no filtering, no mipmaps.
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAX_LEVEL, 0);
    glActiveTexture(static_cast<GLenum>(active));
    gpu.shadesOrigin[0] = shades.origin.x;
    gpu.shadesOrigin[1] = shades.origin.y;
    gpu.shadesOrigin[2] = shades.origin.z;
}

} // namespace

GpuMeshCache::~GpuMeshCache() {
    for (auto& [mesh, gpu] : _meshes) freeMesh(gpu);
}

const GpuMesh& GpuMeshCache::bind(const Mesh& mesh, int64_t frame) {
    // An unknown mesh gets a zeroed entry here, so vao is 0 and the setup below runs. References
    // into an unordered_map survive rehashing, so the returned one holds until collect() erases
    // the entry.
    GpuMesh& gpu = _meshes[&mesh];
    gpu.lastUsedFrame = frame;
    if (!gpu.vao) {
        glGenVertexArrays(1, &gpu.vao);
        glGenBuffers(1, &gpu.vbo);
        glGenBuffers(1, &gpu.ibo);
        glBindVertexArray(gpu.vao);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
        const auto stride = static_cast<GLsizei>(sizeof(Vertex));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(Vertex, color)));
        // The divisor advances these five attributes once per instance instead of once per vertex.
        // They have no pointer yet; bindInstances() must supply it before a draw.
        for (GLuint i = 4; i <= 8; ++i) {
            glEnableVertexAttribArray(i);
            glVertexAttribDivisor(i, 1);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
    } else {
        glBindVertexArray(gpu.vao);
    }
    // Mesh::nextVersion() starts at 1, so data set through it differs from a new entry's 0 and
    // gets uploaded.
    if (gpu.version != mesh.version()) {
        gpu.version = mesh.version();
        glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices().size() * sizeof(Vertex)),
                     mesh.vertices().data(), GL_STATIC_DRAW);
        // The element buffer is part of the vertex array's state, which is bound.
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices().size() * sizeof(uint32_t)),
                     mesh.indices().data(), GL_STATIC_DRAW);
        gpu.indexCount = static_cast<int>(mesh.indices().size());
        gpu.vertexCount = static_cast<int>(mesh.vertices().size());
        // Testing gpu.shades as well lets a mesh that has lost its shades reach the branch that
        // deletes the old texture.
        if (!mesh.cellShades().empty() || gpu.shades) uploadShades(gpu, mesh.cellShades());
    }
    return gpu;
}

void GpuMeshCache::bindInstances(unsigned buffer, size_t byteOffset) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // Five vec4s make up the stride: with byteOffset 160, the matrix columns start at 160, 176,
    // 192 and 208 and the tint at 224.
    const auto stride = static_cast<GLsizei>(INSTANCE_STRIDE);
    for (GLuint i = 0; i < 5; ++i)
        glVertexAttribPointer(4 + i, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(byteOffset + i * 4 * sizeof(float)));
}

void GpuMeshCache::collect(int64_t frame, int64_t keepFrames) {
    for (auto it = _meshes.begin(); it != _meshes.end();) {
        // With keepFrames 60, a copy last bound in frame 100 survives frame 160 and is freed in
        // frame 161.
        if (frame - it->second.lastUsedFrame > keepFrames) {
            freeMesh(it->second);
            it = _meshes.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace engine
