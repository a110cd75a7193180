// The sun's shadow map: fitting it to what the camera sees, and drawing the casters into it.
#include "engine/render/Gl.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/CameraView.h"
#include "engine/render/Mesh.h"
#include "engine/render/RendererFrame.h"

namespace engine {
namespace {

// Beyond this distance from the camera nothing receives shadows (world units); the game's
// farthest view of the building is about 100 units away.
constexpr float SHADOW_DISTANCE = 250.0f;
// The map's side snaps up to a multiple of this (world units), so its texel size only changes
// when the scene's extent changes by that much, and shadow edges do not crawl as boxes move.
constexpr float SIZE_STEP = 4.0f;

bool overlapsXY(const Bounds& a, const Bounds& b) {
    return a.min.x <= b.max.x && a.max.x >= b.min.x && a.min.y <= b.max.y && a.max.y >= b.min.y;
}

} // namespace

void Renderer::fitShadows(Frame& frame) {
    RenderContext& ctx = frame.context;
    ctx.shadowTexture = 0;
    if (!_lighting.shadows || frame.casters.empty() || frame.visibleBounds.empty()) return;

    // Light space: looking along the sunlight, -z into the scene.
    const glm::vec3 toSun = Frame::toSun(_lighting);
    const glm::vec3 up = std::abs(toSun.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    const glm::mat4 lightView = glm::lookAt(glm::vec3(0.0f), -toSun, up);

    // Receivers: what the camera sees, no farther than the shadow distance.
    const CameraView& camera = *ctx.camera;
    const glm::vec2 screen(ctx.screenSize);
    Bounds slice;
    for (float depth : {camera.nearClip, std::min(camera.farClip, SHADOW_DISTANCE)})
        for (const glm::vec2& corner : {glm::vec2(0, 0), glm::vec2(screen.x, 0), glm::vec2(0, screen.y), screen})
            slice.include(camera.screenToWorldPoint({corner.x, corner.y, depth}));
    Bounds receivers(glm::max(frame.visibleBounds.min, slice.min), glm::min(frame.visibleBounds.max, slice.max));
    if (receivers.empty()) return;
    const Bounds lightReceivers = receivers.transformed(lightView);

    // Casters: those whose shadow can fall on the receivers. In light space a shadow covers the
    // same x, y as its caster, so a caster off the receivers' x-y rectangle can be left out (the
    // hammer parked far above the scene is).
    Bounds span;
    for (const Frame::Caster& caster : frame.casters) {
        const Bounds light = caster.world.transformed(lightView);
        if (!overlapsXY(light, lightReceivers)) continue;
        span.include(light);
        frame.addShadowInstance(caster.mesh, caster.model);
        ++_stats.shadowCasters;
    }
    if (span.empty()) return;

    glm::vec2 lo = glm::max(glm::vec2(span.min), glm::vec2(lightReceivers.min));
    glm::vec2 hi = glm::min(glm::vec2(span.max), glm::vec2(lightReceivers.max));
    if (lo.x >= hi.x || lo.y >= hi.y) return;
    // A square map with a size that changes in steps and a texel grid fixed in light space.
    const float size = std::ceil((std::max(hi.x - lo.x, hi.y - lo.y) + 1.0f) / SIZE_STEP) * SIZE_STEP;
    const float texel = size / static_cast<float>(_gl->shadowSize);
    const glm::vec2 centre = glm::floor((lo + hi) * 0.5f / texel) * texel;
    lo = centre - size * 0.5f;
    hi = centre + size * 0.5f;
    // Light space looks along -z: the nearest caster has the largest z.
    const float nearDistance = -span.max.z - 1.0f;
    const float farDistance = std::max(-lightReceivers.min.z, -span.min.z) + 1.0f;
    const glm::mat4 projection = glm::ortho(lo.x, hi.x, lo.y, hi.y, nearDistance, farDistance);
    frame.lightViewProjection = projection * lightView;
    // From clip space [-1, 1] to texture and depth coordinates [0, 1].
    const glm::mat4 bias(glm::vec4(0.5f, 0, 0, 0), glm::vec4(0, 0.5f, 0, 0), glm::vec4(0, 0, 0.5f, 0),
                         glm::vec4(0.5f, 0.5f, 0.5f, 1.0f));
    ctx.shadowMatrix = bias * frame.lightViewProjection;
    ctx.shadowTexture = _gl->shadowTexture;
    frame.shadowNormalOffset = texel * 1.5f;
}

void Renderer::drawShadows(Frame& frame) {
    if (!frame.context.shadowTexture) {
        _shadowMapValid = false;
        return;
    }
    // While nothing that casts a shadow moves (the player aiming at a standing building), the
    // map from the last frame is still right.
    const uint64_t fingerprint = frame.shadowFingerprint();
    if (_shadowMapValid && fingerprint == _shadowFingerprint) {
        _stats.shadowMapReused = true;
        return;
    }
    _shadowMapValid = true;
    _shadowFingerprint = fingerprint;
    glBindFramebuffer(GL_FRAMEBUFFER, _gl->shadowFbo);
    glViewport(0, 0, _gl->shadowSize, _gl->shadowSize);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    // The surfaces facing away from the sun go into the map: lit faces are then far from the
    // depth they are compared with, which keeps them free of self-shadowing stripes.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, 2.0f);

    ShaderProgram& shadow = _gl->shadow;
    shadow.use();
    shadow.set("u_lightViewProjection", frame.lightViewProjection);
    for (const Frame::Batch* batch : frame.shadowBatches()) {
        const GpuMesh& gpu = _gl->meshes.bind(*batch->mesh, _frameNumber);
        GpuMeshCache::bindInstances(_gl->instanceBuffer, batch->firstInstance * GpuMeshCache::INSTANCE_STRIDE);
        const auto count = static_cast<GLsizei>(batch->instances.size());
        glDrawElementsInstanced(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr, count);
        ++_stats.shadowDrawCalls;
        ++_stats.drawCalls;
        _stats.vertices += static_cast<int64_t>(gpu.vertexCount) * count;
        _stats.triangles += static_cast<int64_t>(gpu.indexCount / 3) * count;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glCullFace(GL_BACK);
    glBindVertexArray(0);
}

} // namespace engine
