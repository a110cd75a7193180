// BillboardRenderer: draws the transparent quads of the scene in one render pass after the
// opaque meshes: every particle, label and sprite of the frame's DrawList (the scene binding
// submits those of the active ParticleSystems, TextLabel3Ds and SpriteRenderers). Alpha-blended quads are sorted back to front across all of them, so a label
// behind a smoke puff is seen through it; additive ones (sparks) follow in any order; quads that
// ignore depth come last, over everything. Consecutive quads with the same texture and blending
// are one draw call; particles share one texture of sprites drawn in code (soft dot, disc,
// chip), so a frame of effects is a handful of calls.
//
// It is one of the engine's standard systems (addStandardSystems, EngineSetup.h): a windowed
// engine with a Renderer gets one right after the Renderer, and it adds itself to that Renderer as
// a pass. Being a system added after the Renderer, it is torn down after the scenes and before the
// Renderer and the window, so it can still free its GL objects. Headless engines get none; their
// effects simulate all the same.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/app/EngineSystem.h"
#include "engine/render/RenderPass.h"

namespace engine {

class Renderer;
struct ImageAsset;
struct LabelDraw;
struct Material;
struct ParticleDraw;
struct SpriteDraw;

class BillboardRenderer final : public EngineSystem, public RenderPass {
public:
    struct Stats {
        int quads = 0;
        int drawCalls = 0;
    };

    explicit BillboardRenderer(Renderer& renderer);
    ~BillboardRenderer() override;
    BillboardRenderer(const BillboardRenderer&) = delete;
    BillboardRenderer& operator=(const BillboardRenderer&) = delete;

    int queue() const override { return QUEUE_TRANSPARENT; }
    void render(const RenderContext& context) override;
    // Gathers the frame's quads (render() then draws those) and adds them and their textures.
    bool fingerprint(const RenderContext& context, Fingerprint& hash) override;
    // Draws a quad of no area in each of the three groups' states, with the sprite atlas and
    // with a texture made as labels' and sprites' are.
    void warmUpPass() override;

    // What the last drawn frame held.
    const Stats& lastFrameStats() const { return _stats; }

    // The sprites drawn in code, side by side in one RGBA image: for each ParticleSettings::Sprite
    // a white shape on transparent, 64 pixels square (public for tests and tools).
    static std::shared_ptr<const ImageAsset> spriteAtlas();

private:
    struct Gl;
    struct Vertex {
        glm::vec3 position;
        glm::vec2 uv;
        glm::u8vec4 color;
    };
    // One quad to draw: how it sorts and what it is drawn with.
    struct Item {
        int group; // 0 alpha, depth-tested; 1 additive, depth-tested; 2 alpha over everything
        float depth;
        unsigned texture;
        unsigned quad;
    };

    // The camera's axes and place, as the quads of a frame face it.
    struct Facing {
        explicit Facing(const RenderContext& context);
        // How far in front of the camera a point is.
        float depthOf(const glm::vec3& p) const { return glm::dot(p - eye, forward); }
        glm::vec3 right, up, forward, eye;
        float nearClip;
    };

    bool ensureGl();
    // Fills _quads and _items from the frame's draw list; false when there is nothing to draw.
    bool prepare(const RenderContext& context);
    // A quad for each particle, label and sprite in front of the camera.
    void addParticles(const Facing& camera, const std::vector<ParticleDraw>& effects);
    void addLabels(const Facing& camera, const std::vector<LabelDraw>& labels);
    void addSprites(const Facing& camera, const std::vector<SpriteDraw>& sprites);
    void addQuad(int group, float depth, unsigned texture, const glm::vec3 corners[4], const glm::vec4& uv,
                 const glm::vec4& color);
    unsigned particleTexture(const std::string& path);

    Renderer* _renderer;
    std::unique_ptr<Gl> _gl;
    bool _glFailed = false;
    Stats _stats;
    int64_t _frames = 0;
    // The quads of this frame are gathered already (by fingerprint()), and whether any are drawn.
    bool _gathered = false;
    bool _anything = false;
    // Per-frame scratch, kept for its capacity.
    std::vector<Vertex> _quads;
    std::vector<Item> _items;
    std::vector<Vertex> _upload;
    // Materials naming the texture resources of particle settings, by path.
    std::map<std::string, std::shared_ptr<Material>> _particleMaterials;
};

} // namespace engine
