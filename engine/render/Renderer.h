// Renderer: draws a frame's DrawList (windowed mode; frame step 4): the camera's sky, every mesh
// item it sees, lit by one sun with ambient light and shadowed through a shadow map, then the
// render passes others add (particles, labels, sprites, the UI). It knows meshes, materials,
// transforms and bounds, never the scene: its DrawSource fills the list at the start of each
// drawn frame (SceneDrawBinding, from the scene's cameras and renderer components). Items are
// batched by (mesh, material) and each batch is one instanced draw call, so the number of calls
// follows the mesh-material pairs, not the number of objects. The
// software renderer this runs on is bound by vertices: the standing building goes through a
// VoxelGridRenderer (exposed faces only) and the shadow pass draws cheap stand-in meshes. It is
// also short of fill rate: batches are drawn nearest first and the sky last, so most pixels are
// shaded once, and the shadow map is only redrawn in frames where a caster has moved.
//
// The Renderer also takes screenshots (a PNG of the finished frame) and, with RenderOptions,
// one at a given game time after which the program quits (--screenshot FILE --after SECONDS).
//
// A scene at rest costs one copy a frame: the Renderer sums up everything a frame will draw
// (camera, lighting, every instance with its mesh version and material, the shadow casters, what
// each pass draws) before drawing, and when that fingerprint is the one of the frame before it
// draws the scene once into a picture of its own and from then on copies that picture to the
// window until something changes (the UI, which changes more often, is drawn over it anew). It
// also tells the Engine when the whole frame can be skipped (prepareDraw). A pass that cannot
// sum up what it draws has the scene drawn every frame.
//
// Headless, the Renderer is installed all the same and does nothing: there is no GL, and
// draw() is never called. GL objects are made at the first drawn frame.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/app/EngineSystem.h"
#include "engine/render/RenderPass.h"

namespace engine {

class DrawSource;
class Engine;
class Window;
struct ImageAsset;

struct RenderOptions {
    // The screen cameras project onto when there is no window (headless).
    int virtualScreenWidth = 1080;
    int virtualScreenHeight = 1920;
    // When set: write the frame drawn at game time screenshotAfter (seconds) to this PNG file,
    // then quit (exit status 0, or 1 when the file could not be written).
    std::string screenshotPath;
    float screenshotAfter = 0.0f;
    // Texels along each side of the square shadow map, which is fitted to what the camera sees
    // (about 30 texels a unit for the game's buildings). 2048 costs the software renderer about
    // 3 ms more a frame.
    int shadowMapSize = 1024;
};

class Renderer : public EngineSystem {
public:
    explicit Renderer(RenderOptions options = {});
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // The renderer of the running engine, or nullptr when it has none.
    static Renderer* current();

    // The sun and ambient light; change it at any time.
    Lighting& lighting() { return _lighting; }

    // What fills each frame's DrawList (owned); installRenderer gives it a SceneDrawBinding.
    // Without one, only screen-space passes draw.
    void setSource(std::unique_ptr<DrawSource> source);

    // Adds a pass to every drawn frame (not owned); remove it before it is destroyed.
    void addPass(RenderPass* pass);
    void removePass(RenderPass* pass);

    // Writes the next finished frame (all passes drawn, just before it is shown) to a PNG file,
    // then calls done(ok) if given. Without a window it fails at once (logged, done(false)).
    void saveScreenshot(std::string path, std::function<void(bool)> done = {});
    // The pixels drawn so far in this frame's framebuffer (RGBA, top row first); only
    // meaningful while drawing (a pass) or just before present. nullptr without GL.
    std::shared_ptr<ImageAsset> readPixels() const;
    // Writes an image as PNG; false, with the reason logged, when that fails.
    static bool writePng(const ImageAsset& image, const std::string& path);

    // Counts of the last drawn frame; when it showed the kept picture of a scene at rest, the
    // counts of drawing that picture, with sceneReused set.
    const RenderStats& lastFrameStats() const { return _shownStats; }
    // True once GL is set up; false before the first drawn frame, headless, or after a failure.
    bool ready() const;

    void afterUpdate(float deltaTime) override;
    // Compiles the programs, makes the shadow map and the framebuffer of the kept picture, and
    // draws once with each program and state into each framebuffer the frames use (the
    // window's, the kept picture's, the shadow map), nothing of it visible; the passes too.
    void warmUp() override;
    bool prepareDraw() override;
    // Nothing when the scene is at rest and its kept picture is ready (the frame only copies
    // that picture, which keeps to the scissor); the whole window otherwise, also when the kept
    // picture is still to be drawn.
    ScreenArea changedArea(bool changed) const override;
    void draw() override;
    void shutdown() override;

private:
    struct Gl;
    struct Frame;

    bool ensureGl(Window& window);
    // Sets the frame up (camera, instances, shadow fit) and sums it up; false without GL.
    bool prepareFrame();
    // The scene and the passes, drawn into framebuffer (0: the window's).
    void drawScene(Frame& frame, unsigned framebuffer);
    // The framebuffer the picture of a scene at rest is kept in, of the given size; 0 when it
    // cannot be made (logged once; the scene is then drawn every frame).
    unsigned sceneCache(glm::ivec2 size);
    void collect(Frame& frame);
    void fitShadows(Frame& frame);
    void drawShadows(Frame& frame);
    void clearBackground(Frame& frame);
    void drawSky(Frame& frame);
    void drawOpaque(Frame& frame);
    void runPasses(Frame& frame);
    void beforePresent();
    // Completes the pending screenshots as failed.
    void failShots();

    RenderOptions _options;
    Lighting _lighting;
    // The frame being prepared and drawn; the last one shown; the one the kept picture was drawn in.
    RenderStats _stats;
    RenderStats _shownStats;
    RenderStats _cachedStats;
    std::vector<RenderPass*> _passes;
    std::unique_ptr<DrawSource> _source;
    std::unique_ptr<Gl> _gl;
    std::unique_ptr<Frame> _frame;
    Window* _window = nullptr;
    bool _glFailed = false;
    bool _shadowMapValid = false;
    // The frame prepared for drawing, its fingerprint (known: every part could be summed up),
    // and that of the scene last drawn; whether the kept picture shows that scene.
    bool _prepared = false;
    bool _frameReady = false;
    bool _fingerprintKnown = false;
    uint64_t _fingerprint = 0;
    bool _drawnKnown = false;
    uint64_t _drawnFingerprint = 0;
    // The scene to draw is the one drawn last time.
    bool atRest() const { return _fingerprintKnown && _drawnKnown && _fingerprint == _drawnFingerprint; }
    bool _sceneCached = false;
    bool _sceneCacheFailed = false;
    // The framebuffer the scene is being drawn into (0: the window's).
    unsigned _target = 0;
    uint64_t _shadowFingerprint = 0;
    int64_t _frameNumber = 0;
    struct PendingShot {
        std::string path;
        std::function<void(bool)> done;
    };
    std::vector<PendingShot> _shots;
    bool _scheduledShotTaken = false;
};

// Sets up rendering, windowed or headless: the virtual screen size, the "Material" resource type
// (when the engine already has a ResourceSystem) and the Renderer, with the scheduled screenshot
// if the options ask for one. Returns the Renderer. addStandardSystems (EngineSetup.h) calls it
// in its place in the standard order, after the resources.
Renderer* installRenderer(Engine& engine, const RenderOptions& options = {});

} // namespace engine
