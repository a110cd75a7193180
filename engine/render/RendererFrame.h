// The Renderer's per-frame working set and its GL objects (internal to engine/render): the
// batches of instances by (mesh, material), the shadow casters, the view frustum, and the one
// instance buffer every batch of the frame reads its slice of.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Bounds.h"
#include "engine/render/DrawList.h"
#include "engine/render/GpuMeshCache.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/TextureCache.h"

namespace engine {

class Fingerprint;
class Mesh;
struct Material;

struct Renderer::Gl {
    ShaderProgram lit, shadow, sky;
    GpuMeshCache meshes;
    TextureCache textures;
    unsigned instanceBuffer = 0;
    // The sky's triangle has no vertex data, but core profiles need some vertex array bound.
    unsigned emptyVao = 0;
    unsigned shadowFbo = 0, shadowTexture = 0;
    int shadowSize = 0;
    // The picture of a scene at rest, shown again while nothing in it changes: colour and depth
    // of the size of the screen, made when first needed.
    unsigned sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
    glm::ivec2 sceneSize{0, 0};

    ~Gl();
};

// Per-instance data, as the vertex arrays read it at locations 4-8.
struct InstanceData {
    glm::mat4 model;
    glm::vec4 tint;
};
static_assert(sizeof(InstanceData) == GpuMeshCache::INSTANCE_STRIDE);

// The six planes of a view-projection matrix, for culling boxes outside the view.
class Frustum {
public:
    explicit Frustum(const glm::mat4& viewProjection);
    // False only when the box lies wholly outside one of the planes.
    bool intersects(const Bounds& box) const;

private:
    glm::vec4 _planes[6];
};

struct Renderer::Frame {
    struct Batch {
        const Mesh* mesh = nullptr;
        const Material* material = nullptr;
        std::vector<InstanceData> instances;
        // Distance of each instance's centre in front of the camera, for drawing near to far.
        std::vector<float> depths;
        // The nearest of those.
        float nearest = 0.0f;
        // Index of the first instance in the frame's instance buffer.
        size_t firstInstance = 0;
    };
    struct Caster {
        const Mesh* mesh = nullptr;
        glm::mat4 model{1.0f};
        Bounds world;
    };

    // What the source submitted for this frame.
    DrawList list;
    RenderContext context;
    // World bounds of everything the camera sees: where shadows must land.
    Bounds visibleBounds;
    std::vector<Caster> casters;
    float shadowNormalOffset = 0.0f;
    glm::mat4 lightViewProjection{1.0f};

    void reset();
    // depth: the instance's distance in front of the camera.
    void addInstance(const Mesh* mesh, const Material* material, const glm::mat4& model, const glm::vec4& tint, float depth);
    void addShadowInstance(const Mesh* mesh, const glm::mat4& model);
    // The main batches, nearest first, each with its instances nearest first: the software
    // renderer skips shading what a nearer surface already hides, so this order saves most of
    // the fragment work. Call before uploadInstances().
    void sortBatches();
    const std::vector<Batch*>& sortedBatches() const { return _order; }
    const std::vector<Batch*>& shadowBatches();
    // Sums up what the shadow map shows (the light's matrix, every caster's mesh, version and
    // place): equal fingerprints on two frames mean the map can be kept as it is.
    uint64_t shadowFingerprint() const;
    // Adds what the main batches draw: each batch's mesh (its version), its material (every
    // field, and the texture the cache gives it now) and its instances.
    void addBatches(Fingerprint& hash, TextureCache& textures) const;
    // Puts every batch's instances into buffer, one after the other, and notes where each starts.
    void uploadInstances(unsigned buffer);
    // Unit vector towards the sun.
    static glm::vec3 toSun(const Lighting& lighting);

private:
    struct KeyHash {
        size_t operator()(const std::pair<const Mesh*, const Material*>& key) const {
            return std::hash<const void*>()(key.first) * 31u ^ std::hash<const void*>()(key.second);
        }
    };
    Batch& take(std::vector<Batch>& pool, size_t& used);

    // Pools kept from frame to frame, so instance vectors keep their capacity.
    std::vector<Batch> _batches;
    size_t _batchCount = 0;
    std::unordered_map<std::pair<const Mesh*, const Material*>, size_t, KeyHash> _batchIndex;
    std::vector<Batch> _shadowBatches;
    size_t _shadowCount = 0;
    // shadowFingerprint() of this frame, once summed.
    mutable std::optional<uint64_t> _shadowHash;
    std::unordered_map<const Mesh*, size_t> _shadowIndex;
    std::vector<Batch*> _order;
    std::vector<Batch*> _shadowOrder;
    std::vector<InstanceData> _upload;
    std::vector<std::pair<float, uint32_t>> _sortKeys;
    std::vector<InstanceData> _sortScratch;
};

} // namespace engine
