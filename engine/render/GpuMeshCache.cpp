/*
 * Uploads meshes to GL buffers on demand and frees the copies that have gone unused. bind()
 * creates or refreshes a copy and leaves its vertex array bound; bindInstances() then changes that
 * bound array, so it must come after bind() and before the draw. collect() relies on the frame
 * numbers that bind() stamps. Each call needs the GL context current.
 */
#include "engine/render/GpuMeshCache.h"

#include <epoxy/gl.h>

#include "engine/render/Mesh.h"

namespace engine {
namespace {

// Resetting the entry to zeros makes vao 0 again, which bind() reads as not yet created.
void freeMesh(GpuMesh& gpu) {
    glDeleteVertexArrays(1, &gpu.vao);
    glDeleteBuffers(1, &gpu.vbo);
    glDeleteBuffers(1, &gpu.ibo);
    gpu = {};
}

} // namespace

GpuMeshCache::~GpuMeshCache() {
    for (auto& [mesh, gpu] : _meshes) freeMesh(gpu);
}

const GpuMesh& GpuMeshCache::bind(const Mesh& mesh, int64_t frame) {
    // A missing mesh gets a zeroed entry here, so vao 0 marks it as new.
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
        // Each attribute pointer records the buffer bound to GL_ARRAY_BUFFER at this moment, so
        // vbo has to be bound first.
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(Vertex, color)));
        // Divisor 1 advances these five attributes once per instance instead of once per vertex;
        // their pointers stay unset until bindInstances().
        for (GLuint i = 4; i <= 8; ++i) {
            glEnableVertexAttribArray(i);
            glVertexAttribDivisor(i, 1);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
    } else {
        glBindVertexArray(gpu.vao);
    }
    // Versions from Mesh::nextVersion() start at 1, so the 0 in a new entry forces the first
    // upload.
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
    }
    return gpu;
}

void GpuMeshCache::bindInstances(unsigned buffer, size_t byteOffset) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const auto stride = static_cast<GLsizei>(INSTANCE_STRIDE);
    // Five vec4s of 16 bytes each, at offsets 0, 16, 32, 48 and 64, fill the 80-byte stride.
    for (GLuint i = 0; i < 5; ++i)
        glVertexAttribPointer(4 + i, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(byteOffset + i * 4 * sizeof(float)));
}

void GpuMeshCache::collect(int64_t frame, int64_t keepFrames) {
    for (auto it = _meshes.begin(); it != _meshes.end();) {
        // With keepFrames 60 at frame 100, a copy last used at frame 40 stays and one from frame
        // 39 is freed.
        if (frame - it->second.lastUsedFrame > keepFrames) {
            freeMesh(it->second);
            it = _meshes.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace engine
