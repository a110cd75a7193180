/*
 * Each frame is prepared before it is drawn: prepareFrame() turns the source's list into instanced
 * batches and hashes what they will look like, and draw() compares that hash with the last drawn
 * one to decide between rendering and copying a kept picture. Both work on the shared _frame and
 * _stats, and draw() prepares by itself when nobody has done so. The GL objects live in _gl, which
 * the drawing methods use unchecked because _frameReady is only set once ensureGl() has succeeded.
 * Within drawScene() the order is fixed: sort, upload, shadows, background, opaque meshes, sky,
 * passes.
 */
#include "engine/render/Renderer.h"

#include "engine/render/Gl.h"

#include <algorithm>
#include <string>

#include "engine/app/Engine.h"
#include "engine/app/Screen.h"
#include "engine/app/Window.h"
#include "engine/log/Log.h"
#include "engine/render/Fingerprint.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RendererFrame.h"
#include "engine/render/RenderShaders.h"
#include "engine/render/SceneDrawBinding.h"
#include "engine/res/ResourceSystem.h"
#include "engine/time/Time.h"

namespace engine {
namespace {

// Drawn for renderers without a material.
const Material& defaultMaterial() {
    // Built on first use and kept for the whole run, so its address stays the same from frame to
    // frame; batches are keyed by that address.
    static const Material material = [] {
        Material m;
        m.color = {0.72f, 0.72f, 0.72f, 1.0f};
        return m;
    }();
    return material;
}

// GPU copies of meshes not drawn for this many frames are freed.
constexpr int64_t KEEP_UNUSED_FRAMES = 300;

} // namespace

// The checks skip objects that were never made: a Gl dropped halfway through ensureGl() ends here
// too, and the kept picture's objects exist only once sceneCache() has run. These are GL calls, so
// the context must still be current.
Renderer::Gl::~Gl() {
    if (sceneFbo) glDeleteFramebuffers(1, &sceneFbo);
    if (sceneColor) glDeleteRenderbuffers(1, &sceneColor);
    if (sceneDepth) glDeleteRenderbuffers(1, &sceneDepth);
    if (instanceBuffer) glDeleteBuffers(1, &instanceBuffer);
    if (emptyVao) glDeleteVertexArrays(1, &emptyVao);
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    if (shadowTexture) glDeleteTextures(1, &shadowTexture);
}

Renderer::Renderer(RenderOptions options) : _options(std::move(options)), _frame(std::make_unique<Frame>()) {
    // Keeps the texture size usable and the 1 / shadowSize in drawOpaque() finite: 0 becomes 256
    // and 10000 becomes 8192.
    _options.shadowMapSize = std::clamp(_options.shadowMapSize, 256, 8192);
}

Renderer::~Renderer() {
    // The window's callback captures this, so it is taken back before the renderer goes. _window
    // is null if GL was never set up.
    if (_window) _window->setBeforePresent({});
    _gl.reset();
}

Renderer* Renderer::current() {
    Engine* engine = Engine::current();
    return engine ? engine->system<Renderer>() : nullptr;
}

bool Renderer::ready() const { return _gl != nullptr; }

void Renderer::addPass(RenderPass* pass) {
    // Null and repeated passes are ignored, so a pass runs once a frame however often it is added.
    if (pass && std::find(_passes.begin(), _passes.end(), pass) == _passes.end()) _passes.push_back(pass);
}

void Renderer::removePass(RenderPass* pass) { std::erase(_passes, pass); }

void Renderer::setSource(std::unique_ptr<DrawSource> source) { _source = std::move(source); }

void Renderer::afterUpdate(float) {
    if (_options.screenshotPath.empty() || _scheduledShotTaken || Time::time() < _options.screenshotAfter) return;
    // Set before the request, so the updates that follow do not queue the same shot again. With
    // screenshotAfter at 2.0, the first update at 2.0 seconds or later makes the request.
    _scheduledShotTaken = true;
    saveScreenshot(_options.screenshotPath, [path = _options.screenshotPath](bool ok) {
        if (ok) Log::info("screenshot written to " + path);
        // The callback runs later than this update, so the engine is looked up again instead of
        // being captured.
        if (Engine* engine = Engine::current()) engine->quit(ok ? 0 : 1);
    });
}

// Requests still waiting are discarded without calling their done functions.
void Renderer::shutdown() { _shots.clear(); }

// Everything is built in a local Gl that becomes _gl only after the last check, so ready() never
// reports a half-made set. A failure is remembered and not tried again, which also keeps its error
// from being logged every frame.
bool Renderer::ensureGl(Window& window) {
    if (_gl) return true;
    if (_glFailed) return false;
    _glFailed = true; // until everything below has worked
#ifndef __EMSCRIPTEN__
    // (WebGL 2 is OpenGL ES 3.0, which has everything the renderer uses of 3.3 core.)
    if (epoxy_gl_version() < 33) {
        // The version arrives as major times ten plus minor: 31 is printed as "3.1" by the
        // division and the remainder.
        Log::error("render: OpenGL 3.3 is needed, the context offers " + std::to_string(epoxy_gl_version() / 10) + "." +
                   std::to_string(epoxy_gl_version() % 10) + "; nothing will be drawn");
        return false;
    }
#endif
    auto gl = std::make_unique<Gl>();
    if (!gl->lit.compile("lit", shaders::LIT_VERTEX, shaders::LIT_FRAGMENT) ||
        !gl->shadow.compile("shadow", shaders::SHADOW_VERTEX, shaders::SHADOW_FRAGMENT) ||
        !gl->sky.compile("sky", shaders::SKY_VERTEX, shaders::SKY_FRAGMENT))
        return false;
    glGenBuffers(1, &gl->instanceBuffer);
    // A core profile context does not draw without a vertex array bound, so the sky triangle,
    // which has no vertex buffers, gets an empty one.
    glGenVertexArrays(1, &gl->emptyVao);

    gl->shadowSize = _options.shadowMapSize;
    glGenTextures(1, &gl->shadowTexture);
    glBindTexture(GL_TEXTURE_2D, gl->shadowTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, gl->shadowSize, gl->shadowSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    // Linear filtering of a comparison texture gives four compared texels blended: soft edges.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // A lookup just beyond the map reuses the edge texel instead of wrapping round to the opposite
    // side.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Sampling now returns the outcome of "reference <= stored depth" rather than the depth: 0.4
    // against a stored 0.5 passes, 0.6 fails.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &gl->shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, gl->shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, gl->shadowTexture, 0);
    // There is no colour attachment, so drawing to and reading from one is switched off; desktop
    // GL 3.3 would otherwise call the framebuffer incomplete.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        Log::error("render: the shadow map framebuffer is incomplete; nothing will be drawn");
        return false;
    }
    _gl = std::move(gl);
    _glFailed = false;
    _window = &window;
    window.setBeforePresent([this] { beforePresent(); });
    return true;
}

// The steps depend on each other: the source fills the list, the camera in it gives the matrices,
// and collect() culls with those. Hashing comes after collect() and fitShadows(), so it covers the
// values that will really be drawn.
bool Renderer::prepareFrame() {
    Engine* engine = Engine::current();
    Window* window = engine ? engine->window() : nullptr;
    if (!window || !ensureGl(*window)) return false;
    Frame& frame = *_frame;
    frame.reset();
    _stats = {};

    RenderContext& ctx = frame.context;
    // A window of zero width or height counts as one pixel, so the viewport and the kept picture
    // have a valid size.
    ctx.screenSize = {std::max(window->width(), 1), std::max(window->height(), 1)};
    ctx.lighting = &_lighting;
    // The context holds pointers, so whatever a pass counts lands in the same _stats as the
    // meshes.
    ctx.stats = &_stats;
    DrawList& list = frame.list;
    list.clear();
    if (_source) _source->submit(list);
    ctx.items = &list;
    // Points into the list, which must therefore stay untouched until the frame is drawn. Without
    // a camera only the passes draw.
    ctx.camera = list.hasCamera ? &list.camera : nullptr;
    Fingerprint hash;
    hash.add(ctx.screenSize);
    if (ctx.camera) {
        // The picture includes a camera shake; the camera's placement does not.
        ctx.view = ctx.camera->view;
        ctx.projection = ctx.camera->projection;
        ctx.viewProjection = ctx.projection * ctx.view;
        ctx.cameraPosition = ctx.camera->position;
        collect(frame);
        fitShadows(frame);

        // Whatever changes the picture has to be added to the hash. A value left out could change
        // while the scene still counts as at rest, and the old picture would stay on screen.
        const CameraView& camera = *ctx.camera;
        hash.add(ctx.view);
        hash.add(ctx.projection);
        hash.add(ctx.cameraPosition);
        hash.add(static_cast<int>(camera.background));
        hash.add(camera.skyTop);
        hash.add(camera.skyHorizon);
        hash.add(camera.skyBottom);
        hash.add(camera.backgroundColor);
        hash.add(_lighting.sunDirection);
        hash.add(_lighting.sunColor);
        hash.add(_lighting.ambientSky);
        hash.add(_lighting.ambientGround);
        hash.add(_lighting.shadows);
        hash.add(_lighting.fogDensity);
        hash.add(ctx.shadowTexture);
        hash.add(ctx.shadowMatrix);
        hash.add(frame.shadowNormalOffset);
        hash.add(frame.shadowFingerprint());
        frame.addBatches(hash, _gl->textures);
    }
    bool known = true;
    for (RenderPass* pass : _passes) {
        // The address makes adding, removing or reordering passes count as a change, even if the
        // passes themselves add nothing.
        hash.add(static_cast<const void*>(pass));
        // The call stands on the left of && so that each pass is asked, also after an earlier one
        // has answered false.
        known = pass->fingerprint(ctx, hash) && known;
    }
    hash.add(_gl->textures.uploads());
    _fingerprint = hash.value();
    _fingerprintKnown = known;
    return true;
}

bool Renderer::prepareDraw() {
    // Tells draw() to use this preparation. If the frame is skipped the flag stays set, but the
    // next call here prepares afresh anyway.
    _prepared = true;
    _frameReady = prepareFrame();
    // A screenshot needs a drawn frame; without GL, draw() fails it.
    if (!_shots.empty() || !_frameReady) return true;
    return !atRest();
}

ScreenArea Renderer::changedArea(bool changed) const {
    // Reads the size prepareFrame() has just stored, so this belongs after prepareDraw(). A kept
    // picture of another size cannot be copied and has to be redrawn.
    const bool kept = _sceneCached && _gl && _gl->sceneSize == _frame->context.screenSize;
    if (changed || !_frameReady || !_shots.empty() || !atRest() || !kept) return ScreenArea::all();
    return {};
}

unsigned Renderer::sceneCache(glm::ivec2 size) {
    Gl& gl = *_gl;
    if (gl.sceneFbo && gl.sceneSize == size) return gl.sceneFbo;
    if (_sceneCacheFailed) return 0;
    // The names are made once; after a resize only their storage is specified anew, below.
    if (!gl.sceneFbo) {
        glGenFramebuffers(1, &gl.sceneFbo);
        glGenRenderbuffers(1, &gl.sceneColor);
        glGenRenderbuffers(1, &gl.sceneDepth);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, gl.sceneColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
    glBindRenderbuffer(GL_RENDERBUFFER, gl.sceneDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, gl.sceneFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, gl.sceneColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, gl.sceneDepth);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        Log::warning("render: the framebuffer for a scene at rest is incomplete; the scene is drawn every frame");
        _sceneCacheFailed = true;
        return 0;
    }
    // Recorded only once the framebuffer is complete, since a matching size is what lets the early
    // return above hand it out.
    gl.sceneSize = size;
    return gl.sceneFbo;
}

void Renderer::draw() {
    if (!_prepared) prepareDraw();
    _prepared = false;
    if (!_frameReady) {
        failShots();
        return;
    }
    ++_frameNumber;
    Frame& frame = *_frame;
    const glm::ivec2 size = frame.context.screenSize;
    // The scene is the one drawn last time: the first such frame draws it into the kept
    // picture, the next ones only copy that picture to the window.
    const bool still = atRest();
    // Any change makes the kept picture stale, even if its size still fits.
    if (!still) _sceneCached = false;
    unsigned cache = 0;
    // With known fingerprints A, B, B, B the first two frames go straight to the window, the third
    // fills the picture and copies it, and the fourth only copies. A scene in motion thus never
    // pays for the extra copy. If sceneCache() returns 0, the frame falls through to drawing into
    // the window.
    if (still && !(_sceneCached && _gl->sceneSize == size)) {
        cache = sceneCache(size);
        if (cache) {
            drawScene(frame, cache);
            _sceneCached = true;
            _cachedStats = _stats;
        }
    }
    if (still && _sceneCached) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, _gl->sceneFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Source and target rectangles are equal, so the pixels are copied one to one. Only colour
        // is copied; the window's depth buffer does not receive the scene's depth.
        glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // A nonzero cache means the picture was drawn in this very frame, so _stats already holds
        // its counts.
        if (!cache) {
            _stats = _cachedStats;
            _stats.sceneReused = true;
        }
    } else {
        drawScene(frame, 0);
    }
    _shownStats = _stats;
    // Stored at the end because atRest() above still had to compare with the frame before.
    _drawnFingerprint = _fingerprint;
    _drawnKnown = _fingerprintKnown;

    // A mesh last drawn in frame 10 is still kept at frame 300 and goes at frame 360. Frames that
    // only copy the kept picture count as well but do not run drawOpaque(), so the meshes of a
    // scene long at rest can be freed too.
    if (_frameNumber % 60 == 0) {
        _gl->meshes.collect(_frameNumber, KEEP_UNUSED_FRAMES);
        _gl->textures.collect();
    }
}

void Renderer::drawScene(Frame& frame, unsigned framebuffer) {
    // Kept in a member so that runPasses() can bind the right framebuffer again for each pass.
    _target = framebuffer;
    RenderContext& ctx = frame.context;
    glBindFramebuffer(GL_FRAMEBUFFER, _target);
    glViewport(0, 0, ctx.screenSize.x, ctx.screenSize.y);
    if (_target) {
        // The window's frame starts cleared by the frame loop; the kept picture starts alike.
        glClearColor(Window::CLEAR_COLOR[0], Window::CLEAR_COLOR[1], Window::CLEAR_COLOR[2], 1.0f);
        // glClear leaves depth alone while depth writes are masked off, so they are switched on
        // first.
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    if (ctx.camera) {
        // Sorting has to precede the upload, which copies the instances in their present order and
        // records where each batch starts.
        frame.sortBatches();
        frame.uploadInstances(_gl->instanceBuffer);
        drawShadows(frame);
        // The shadow pass draws into a framebuffer of its own size, so target and viewport are set
        // back here.
        glBindFramebuffer(GL_FRAMEBUFFER, _target);
        glViewport(0, 0, ctx.screenSize.x, ctx.screenSize.y);
        clearBackground(frame);
        drawOpaque(frame);
        drawSky(frame);
    }
    runPasses(frame);
    glBindVertexArray(0);
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    _target = 0;
}

void Renderer::collect(Frame& frame) {
    const Frustum frustum(frame.context.viewProjection);
    const bool shadows = _lighting.shadows;
    const glm::vec3 eye = frame.context.cameraPosition;
    const glm::vec3 forward = frame.context.camera->forward;
    // How far in front of the camera a box's nearest corner is, for sorting near to far.
    auto depthOf = [&](const Bounds& box) {
        // Along each axis the side facing the camera is taken. Looking down -z from the origin at
        // a box from z -10 to -4, it picks -4 and the depth is 4. A box reaching behind the eye
        // gives a negative depth and sorts first.
        const glm::vec3 corner(forward.x >= 0 ? box.min.x : box.max.x, forward.y >= 0 ? box.min.y : box.max.y,
                               forward.z >= 0 ? box.min.z : box.max.z);
        return glm::dot(corner - eye, forward);
    };
    for (const MeshDraw& item : frame.list.meshes) {
        const bool casts = shadows && item.shadow;
        if (!item.mesh && !casts) continue;
        const Bounds world = item.bounds.transformed(item.model);
        if (item.mesh && frustum.intersects(world)) {
            frame.addInstance(item.mesh, item.material ? item.material : &defaultMaterial(), item.model, item.tint,
                              depthOf(world));
            frame.visibleBounds.include(world);
        }
        // Not tied to the frustum test: an object outside the view can still throw its shadow into
        // it.
        if (casts) frame.casters.push_back({item.shadow, item.model, world});
    }
}

void Renderer::clearBackground(Frame& frame) {
    // The frame loop has cleared colour and depth already; the sky fills whatever the scene
    // leaves uncovered, so only a plain background colour needs a clear of its own.
    const CameraView& camera = *frame.context.camera;
    if (camera.background != CameraBackground::Color) return;
    glClearColor(camera.backgroundColor.r, camera.backgroundColor.g, camera.backgroundColor.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

void Renderer::drawSky(Frame& frame) {
    const CameraView& camera = *frame.context.camera;
    if (camera.background != CameraBackground::Sky) return;
    // Drawn after the opaque meshes at the far plane: only the pixels nothing covers get shaded.
    glEnable(GL_DEPTH_TEST);
    // The sky lies at the depth a cleared buffer holds, so a strict "less" would reject it
    // everywhere.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    ShaderProgram& sky = _gl->sky;
    sky.use();
    sky.set("u_inverseViewProjection", glm::inverse(frame.context.viewProjection));
    sky.set("u_skyTop", camera.skyTop);
    sky.set("u_skyHorizon", camera.skyHorizon);
    sky.set("u_skyBottom", camera.skyBottom);
    sky.set("u_toSun", frame.toSun(_lighting));
    sky.set("u_sunColor", _lighting.sunColor);
    glBindVertexArray(_gl->emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++_stats.drawCalls;
    _stats.vertices += 3;
    // Depth writes must be back on, or later depth clears would have no effect.
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
}

void Renderer::drawOpaque(Frame& frame) {
    const RenderContext& ctx = frame.context;
    const CameraView& camera = *ctx.camera;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);

    ShaderProgram& lit = _gl->lit;
    lit.use();
    lit.set("u_viewProjection", ctx.viewProjection);
    lit.set("u_shadowMatrix", ctx.shadowMatrix);
    lit.set("u_shadowNormalOffset", frame.shadowNormalOffset);
    lit.set("u_toSun", frame.toSun(_lighting));
    lit.set("u_sunColor", _lighting.sunColor);
    lit.set("u_ambientSky", _lighting.ambientSky);
    lit.set("u_ambientGround", _lighting.ambientGround);
    // When shadows are off the map is still bound below, and the shader is told through this
    // switch instead.
    lit.set("u_shadowsOn", ctx.shadowTexture ? 1.0f : 0.0f);
    lit.set("u_shadowTexel", 1.0f / static_cast<float>(_gl->shadowSize));
    lit.set("u_cameraPosition", ctx.cameraPosition);
    // Fog fades to the colour behind the meshes, so distant ones merge with the background.
    lit.set("u_fogColor", camera.background == CameraBackground::Sky ? camera.skyHorizon : camera.backgroundColor);
    lit.set("u_fogDensity", _lighting.fogDensity);
    lit.set("u_texture", 0);
    lit.set("u_shadowMap", 1);
    // Set even when no mesh has cell shades: unset samplers all point at unit 0, and GL refuses to
    // draw while a 2D and a 3D sampler share a unit.
    lit.set("u_cellShades", GpuMeshCache::SHADES_UNIT);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, _gl->shadowTexture);
    // The loop's glBindTexture calls act on the active unit, so unit 0 must be active again before
    // it starts.
    glActiveTexture(GL_TEXTURE0);

    const Material* current = nullptr;
    for (Frame::Batch* batch : frame.sortedBatches()) {
        // Batches come sorted by distance, so a material can return later; only neighbouring
        // batches with the same one save these calls.
        if (batch->material != current) {
            current = batch->material;
            const unsigned texture = _gl->textures.get(*current);
            glBindTexture(GL_TEXTURE_2D, texture);
            lit.set("u_hasTexture", texture ? 1.0f : 0.0f);
            lit.set("u_color", current->color);
            lit.set("u_textureScale", current->textureScale);
            lit.set("u_emissive", current->emissive);
            lit.set("u_specular", current->specular);
            lit.set("u_shininess", current->shininess);
        }
        lit.set("u_faceEdges", batch->mesh->faceEdges());
        const GpuMesh& gpu = _gl->meshes.bind(*batch->mesh, _frameNumber);
        // Voxel meshes whose merged faces take each cell's colour from a texture.
        lit.set("u_hasCellShades", gpu.shades ? 1.0f : 0.0f);
        if (gpu.shades) {
            glActiveTexture(GL_TEXTURE0 + GpuMeshCache::SHADES_UNIT);
            glBindTexture(GL_TEXTURE_3D, gpu.shades);
            glActiveTexture(GL_TEXTURE0);
            lit.set("u_cellShadesOrigin", glm::vec3(gpu.shadesOrigin[0], gpu.shadesOrigin[1], gpu.shadesOrigin[2]));
        }
        // All batches share one buffer, and GL ES 3.0 has no draw call with a first instance, so
        // the instance attributes are pointed at the batch's byte offset. This follows bind(),
        // because the pointers are recorded in the vertex array bound at the time.
        GpuMeshCache::bindInstances(_gl->instanceBuffer, batch->firstInstance * GpuMeshCache::INSTANCE_STRIDE);
        const auto count = static_cast<GLsizei>(batch->instances.size());
        glDrawElementsInstanced(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr, count);
        ++_stats.drawCalls;
        _stats.instances += count;
        // Widened before multiplying so large scenes do not overflow 32 bits. A mesh of 24
        // vertices and 36 indices drawn 10 times adds 240 vertices and 120 triangles.
        _stats.vertices += static_cast<int64_t>(gpu.vertexCount) * count;
        _stats.triangles += static_cast<int64_t>(gpu.indexCount / 3) * count;
    }
    glBindVertexArray(0);
}

void Renderer::runPasses(Frame& frame) {
    if (_passes.empty()) return;
    // Sorted copy: a pass may add or remove passes while it runs.
    std::vector<RenderPass*> passes = _passes;
    // Lower queue values run first, and passes with equal values keep the order they were added
    // in.
    std::stable_sort(passes.begin(), passes.end(), [](RenderPass* a, RenderPass* b) { return a->queue() < b->queue(); });
    for (RenderPass* pass : passes) {
        // A pass removed by an earlier one may already be destroyed, so it is checked by address
        // before it is touched. One added meanwhile first runs with the next drawn scene.
        if (std::find(_passes.begin(), _passes.end(), pass) == _passes.end()) continue;
        // Target and state are set anew for each pass, so none depends on what the one before left
        // behind.
        glBindFramebuffer(GL_FRAMEBUFFER, _target);
        glViewport(0, 0, frame.context.screenSize.x, frame.context.screenSize.y);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        pass->render(frame.context);
    }
}

Renderer* installRenderer(Engine& engine, const RenderOptions& options) {
    Screen::setVirtualSize(options.virtualScreenWidth, options.virtualScreenHeight);
    if (Resources* resources = ResourceSystem::current())
        if (!resources->hasType<Material>()) Material::registerResourceType(*resources);
    // The engine owns the renderer; the pointer returned is only borrowed.
    Renderer* renderer = engine.addSystem(std::make_unique<Renderer>(options));
    renderer->setSource(std::make_unique<SceneDrawBinding>());
    return renderer;
}

} // namespace engine
