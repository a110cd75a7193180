/*
 * Holds the CPU side of a frame: instances are grouped into batches, hashed, ordered near to far
 * and packed into one GL buffer, with a frustum test for culling. reset() starts a frame, the add
 * methods fill it, and uploadInstances() must follow sortBatches() because it copies the instances
 * in their final order. The batch pools are reused between frames, so only the entries below
 * _batchCount and _shadowCount belong to the current one.
 */
#include "engine/render/RendererFrame.h"

#include "engine/render/Gl.h"

#include <algorithm>
#include <tuple>

#include <glm/gtc/matrix_access.hpp>

#include "engine/render/Fingerprint.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

// A point is inside when -w <= x <= w in clip space, and likewise for y and z, so each sum or
// difference of rows is a plane facing inwards. For the identity matrix the first is (1, 0, 0, 1),
// meaning x >= -1. The planes are not normalised, since only the sign of the distance is used.
Frustum::Frustum(const glm::mat4& m) {
    const glm::vec4 r0 = glm::row(m, 0), r1 = glm::row(m, 1), r2 = glm::row(m, 2), r3 = glm::row(m, 3);
    _planes[0] = r3 + r0;
    _planes[1] = r3 - r0;
    _planes[2] = r3 + r1;
    _planes[3] = r3 - r1;
    _planes[4] = r3 + r2;
    _planes[5] = r3 - r2;
}

bool Frustum::intersects(const Bounds& box) const {
    if (box.empty()) return false;
    for (const glm::vec4& p : _planes) {
        // The corner furthest along the plane's normal.
        const glm::vec3 corner(p.x >= 0 ? box.max.x : box.min.x, p.y >= 0 ? box.max.y : box.min.y,
                               p.z >= 0 ? box.max.z : box.min.z);
        // If even this corner is behind the plane, the whole box is: for plane (1, 0, 0, 1) and a
        // box ending at x = -2 the result is -1. A box outside near a frustum corner may still
        // pass, which costs a draw but loses nothing visible.
        if (glm::dot(glm::vec3(p), corner) + p.w < 0.0f) return false;
    }
    return true;
}

void Renderer::Frame::reset() {
    _shadowHash.reset();
    context = {};
    visibleBounds = {};
    casters.clear();
    shadowNormalOffset = 0.0f;
    // Clearing keeps the vectors' memory for the next frame. It needs the old counts, so they are
    // zeroed afterwards.
    for (size_t i = 0; i < _batchCount; ++i) _batches[i].instances.clear();
    for (size_t i = 0; i < _shadowCount; ++i) _shadowBatches[i].instances.clear();
    _batchCount = 0;
    _shadowCount = 0;
    _batchIndex.clear();
    _shadowIndex.clear();
}

// Growing the pool can move its batches, so a returned reference holds only until the next call;
// the index maps store positions for that reason.
Renderer::Frame::Batch& Renderer::Frame::take(std::vector<Batch>& pool, size_t& used) {
    if (used == pool.size()) pool.emplace_back();
    return pool[used++];
}

void Renderer::Frame::addInstance(const Mesh* mesh, const Material* material, const glm::mat4& model, const glm::vec4& tint,
                                  float depth) {
    // A new pair gets the current count as its index, read before take() raises it; a known pair
    // keeps the index it has.
    auto [it, inserted] = _batchIndex.try_emplace({mesh, material}, _batchCount);
    if (inserted) {
        Batch& batch = take(_batches, _batchCount);
        batch.mesh = mesh;
        batch.material = material;
        batch.depths.clear();
    }
    Batch& batch = _batches[it->second];
    batch.instances.push_back({model, tint});
    batch.depths.push_back(depth);
}

void Renderer::Frame::addShadowInstance(const Mesh* mesh, const glm::mat4& model) {
    auto [it, inserted] = _shadowIndex.try_emplace(mesh, _shadowCount);
    if (inserted) {
        Batch& batch = take(_shadowBatches, _shadowCount);
        batch.mesh = mesh;
        batch.material = nullptr;
    }
    _shadowBatches[it->second].instances.push_back({model, glm::vec4(1.0f)});
}

void Renderer::Frame::sortBatches() {
    _order.clear();
    for (size_t i = 0; i < _batchCount; ++i) {
        Batch& batch = _batches[i];
        if (batch.instances.size() > 1) {
            _sortKeys.clear();
            // Depths 7, 2, 5 give the keys (2,1), (5,2), (7,0), so instances 1, 2, 0 are copied in
            // that order and nearest is 2. The depths themselves stay unsorted, so this may run
            // only once a frame.
            for (size_t k = 0; k < batch.depths.size(); ++k)
                _sortKeys.emplace_back(batch.depths[k], static_cast<uint32_t>(k));
            std::sort(_sortKeys.begin(), _sortKeys.end());
            _sortScratch.clear();
            for (const auto& [depth, k] : _sortKeys) _sortScratch.push_back(batch.instances[k]);
            batch.instances.swap(_sortScratch);
            batch.nearest = _sortKeys.front().first;
        } else {
            batch.nearest = batch.depths.empty() ? 0.0f : batch.depths.front();
        }
        _order.push_back(&batch);
    }
    std::sort(_order.begin(), _order.end(), [](const Batch* a, const Batch* b) {
        // At equal distance batches with the same material end up side by side, which saves
        // material changes while drawing.
        return std::tie(a->nearest, a->material, a->mesh) < std::tie(b->nearest, b->material, b->mesh);
    });
}

const std::vector<Renderer::Frame::Batch*>& Renderer::Frame::shadowBatches() {
    _shadowOrder.clear();
    for (size_t i = 0; i < _shadowCount; ++i) _shadowOrder.push_back(&_shadowBatches[i]);
    return _shadowOrder;
}

uint64_t Renderer::Frame::shadowFingerprint() const {
    // Asked for while the frame is prepared and again when its shadows are drawn: summed once.
    if (_shadowHash) return *_shadowHash;
    Fingerprint hash;
    hash.add(lightViewProjection);
    for (size_t i = 0; i < _shadowCount; ++i) {
        const Batch& batch = _shadowBatches[i];
        hash.add(static_cast<const void*>(batch.mesh));
        hash.add(static_cast<uint64_t>(batch.mesh->version()));
        hash.add(static_cast<uint64_t>(batch.instances.size()));
        for (const InstanceData& instance : batch.instances) hash.add(instance.model);
    }
    // Kept until reset(), so the light matrix and all shadow instances must be in place before the
    // first call.
    _shadowHash = hash.value();
    return *_shadowHash;
}

void Renderer::Frame::addBatches(Fingerprint& hash, TextureCache& textures) const {
    static_assert(sizeof(InstanceData) == 20 * 4, "instances are hashed as raw bytes: no padding");
    hash.add(static_cast<uint64_t>(_batchCount));
    for (size_t i = 0; i < _batchCount; ++i) {
        const Batch& batch = _batches[i];
        // Versions are unique over all meshes and all their changes: a new mesh at an old
        // mesh's address still differs.
        hash.add(batch.mesh->version());
        hash.add(batch.mesh->faceEdges());
        const Material& m = *batch.material;
        hash.add(m.color);
        hash.add(std::string_view(m.texture));
        hash.add(static_cast<const void*>(m.image.get()));
        hash.add(m.textureScale);
        hash.add(m.emissive);
        hash.add(m.specular);
        hash.add(m.shininess);
        // 0 until the texture has arrived; a new upload also counts in the cache's uploads().
        hash.add(textures.get(m));
        // The count marks where one batch's instances end and the next batch begins in the hash.
        hash.add(static_cast<uint64_t>(batch.instances.size()));
        hash.addBytes(batch.instances.data(), batch.instances.size() * sizeof(InstanceData));
    }
}

void Renderer::Frame::uploadInstances(unsigned buffer) {
    _upload.clear();
    auto place = [&](Batch& batch) {
        // Two batches of 3 and 2 instances start at 0 and 3, and the first shadow batch follows at
        // 5.
        batch.firstInstance = _upload.size();
        _upload.insert(_upload.end(), batch.instances.begin(), batch.instances.end());
    };
    for (size_t i = 0; i < _batchCount; ++i) place(_batches[i]);
    for (size_t i = 0; i < _shadowCount; ++i) place(_shadowBatches[i]);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // A fresh store each frame: the driver need not wait for last frame's draws to finish.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_upload.size() * sizeof(InstanceData)), _upload.data(),
                 GL_STREAM_DRAW);
}

glm::vec3 Renderer::Frame::toSun(const Lighting& lighting) {
    const float length = glm::length(lighting.sunDirection);
    // sunDirection is the way the light travels, so it is reversed: (0, -2, 0) gives (0, 1, 0). A
    // direction of almost no length counts as a sun straight above, which avoids dividing by zero.
    return length > 1e-6f ? -lighting.sunDirection / length : glm::vec3(0, 1, 0);
}

} // namespace engine
