// RenderPass: a piece of drawing that runs inside the Renderer's frame, after the scene's opaque
// meshes, in the order of its queue value. Particles, 3D labels, sprite renderers and the UI plug
// in here: implement render(), register with Renderer::addPass, unregister before the pass dies.
//
// What a pass may rely on when render() is called: the frame's framebuffer is bound (the
// window's, or the one the Renderer keeps the picture of a scene at rest in) with the viewport
// set to the whole screen, the depth buffer holds the scene's opaque depth, depth test
// is on (GL_LEQUAL), depth writes are on, blending is off, back faces are culled. A pass may
// change any state; the Renderer sets what it needs again before its own drawing. Passes run
// only in windowed mode.
#pragma once

#include <cstdint>

#include <glm/glm.hpp>

namespace engine {

struct CameraView;
struct DrawList;

// The sun and the ambient light of the scene.
struct Lighting {
    // The direction the sunlight travels (from the sun into the scene); need not be unit length.
    // Down and away from a camera on the -z side, so the faces it sees are lit unevenly (the -z
    // faces brighter than the -x faces) and read as solid.
    glm::vec3 sunDirection{0.35f, -1.0f, 0.6f};
    glm::vec3 sunColor{0.95f, 0.90f, 0.80f};
    // Ambient light from above (faces looking up) and from below (faces looking down).
    glm::vec3 ambientSky{0.58f, 0.62f, 0.70f};
    glm::vec3 ambientGround{0.40f, 0.38f, 0.36f};
    bool shadows = true;
    // Haze towards the camera's horizon colour: the fraction left is exp(-fogDensity × distance).
    float fogDensity = 0.0012f;
};

// What one frame cost; passes add their own draw calls and vertices.
struct RenderStats {
    int drawCalls = 0;
    int shadowDrawCalls = 0;
    // Vertices sent down the pipeline (a mesh's vertices times its instances), shadow pass included.
    int64_t vertices = 0;
    int64_t triangles = 0;
    int instances = 0;
    int shadowCasters = 0;
    // The shadow map was kept from the frame before (no caster moved).
    bool shadowMapReused = false;
    // The scene was not drawn: the picture kept of it was shown again (nothing in it changed).
    bool sceneReused = false;
};

class Fingerprint;

struct RenderContext {
    // The camera of the frame; nullptr when no camera is active (then only screen-space passes
    // have anything to draw).
    const CameraView* camera = nullptr;
    // Everything the frame draws, as submitted (the transparent quads' sources among it);
    // nullptr outside a frame.
    const DrawList* items = nullptr;
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::mat4 viewProjection{1.0f};
    glm::vec3 cameraPosition{0.0f};
    // Pixels.
    glm::ivec2 screenSize{1, 1};
    const Lighting* lighting = nullptr;
    // The sun's depth texture (GL name, a sampler2DShadow with comparison on) and the matrix
    // from world space to its [0, 1] texture and depth coordinates; shadowTexture is 0 when the
    // frame has no shadows.
    unsigned shadowTexture = 0;
    glm::mat4 shadowMatrix{1.0f};
    RenderStats* stats = nullptr;
};

class RenderPass {
public:
    // Queue values: passes run in ascending order, all after the built-in opaque meshes.
    static constexpr int QUEUE_OPAQUE = 1000;
    static constexpr int QUEUE_TRANSPARENT = 3000; // particles, labels, sprites
    static constexpr int QUEUE_OVERLAY = 4000;     // the UI

    virtual ~RenderPass() = default;
    virtual int queue() const { return QUEUE_TRANSPARENT; }
    virtual void render(const RenderContext& context) = 0;
    // Called before anything of the frame is drawn (the context's camera, matrices and screen
    // are set; the GL context is current): adds to hash everything the coming render() will draw
    // (positions, colours, textures), so that the Renderer can show the picture of the scene it
    // kept when no part of it changed. Return false when the pass cannot tell: the default,
    // which has the scene drawn anew every frame.
    virtual bool fingerprint(const RenderContext& /*context*/, Fingerprint& /*hash*/) { return false; }
    // Called once before the first frame with a framebuffer the pass will draw into bound and a
    // one-pixel viewport: draw nothing visible with every combination of GL state render() uses
    // (programs, blending, depth, texture kinds), so the first frame that shows the pass's work
    // does not wait for the driver to compile them.
    virtual void warmUpPass() {}
};

} // namespace engine
