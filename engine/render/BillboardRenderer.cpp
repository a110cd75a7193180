/*
 * Draws particles, labels and sprites as textured quads in one pass. prepare() turns the draw list
 * into world-space corners in _quads, with one small sort record per quad in _items; render()
 * sorts the records, copies the vertices into that order, uploads them and issues one draw per run
 * of equal group and texture. fingerprint() may gather ahead of render(), which then uses that
 * result instead of gathering again. The GL objects are made on first need by ensureGl(), and
 * whatever reads _gl relies on that having succeeded.
 */
#include "engine/render/BillboardRenderer.h"

#include "engine/render/Gl.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/app/Engine.h"
#include "engine/log/Log.h"
#include "engine/render/CameraView.h"
#include "engine/render/DrawList.h"
#include "engine/render/Fingerprint.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/TextureCache.h"
#include "engine/res/ImageAsset.h"

namespace engine {
namespace {

// The blending and depth test of a draw group: 1 adds its light, 2 draws over everything, the
// others blend by the quad's alpha. The framebuffer's alpha stays opaque, so that screenshots keep
// no see-through pixels.
void applyGroupState(int group) {
    // Alpha has factors of its own. Group 1 keeps the framebuffer's alpha untouched; for the
    // others, a quad of alpha 0.3 over an opaque pixel gives 0.3 + 1 * (1 - 0.3) = 1.
    if (group == 1)
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    else
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Both cases are set explicitly, since the state left by the previous group would otherwise
    // carry over.
    if (group == 2)
        glDisable(GL_DEPTH_TEST);
    else
        glEnable(GL_DEPTH_TEST);
}


// The corners arrive in world space, already turned to the camera or the node, so one matrix
// serves every quad of the pass.
const char* const BILLBOARD_VERTEX = R"GLSL(
precision highp float;
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;

uniform mat4 u_viewProjection;

out vec2 v_uv;
out vec4 v_color;

void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = u_viewProjection * vec4(a_position, 1.0);
}
)GLSL";

// The discard threshold lies just above 1/255 (about 0.0039), so the faintest step of an 8-bit
// alpha is dropped as well.
const char* const BILLBOARD_FRAGMENT = R"GLSL(
precision mediump float;

in vec2 v_uv;
in vec4 v_color;

uniform sampler2D u_texture;

layout(location = 0) out vec4 o_color;

void main() {
    vec4 color = texture(u_texture, v_uv) * v_color;
    // Fully transparent texels would still cost blending; the software renderer notices.
    if (color.a < 0.004) discard;
    o_color = color;
}
)GLSL";

// The atlas is one row of square cells, 192 by 64 pixels. The count must agree with the sprite
// kinds drawn in spriteAtlas(), and their enum values must run from 0, as they serve as cell
// numbers.
constexpr int SPRITE_CELL = 64;
constexpr int SPRITE_COUNT = 3;
// Texture regions (u0, v0, u1, v1) of the sprites in the atlas, by ParticleSettings::Sprite.
glm::vec4 spriteUv(ParticleSettings::Sprite sprite) {
    // Cell 1 of the three covers u from 1/3 to 2/3 and the full height.
    const float w = 1.0f / static_cast<float>(SPRITE_COUNT);
    const float u0 = static_cast<float>(static_cast<int>(sprite)) * w;
    return {u0, 0.0f, u0 + w, 1.0f};
}

glm::u8vec4 toBytes(const glm::vec4& c) {
    // Without the clamp, a colour above 1 would not fit a byte. Adding 0.5 rounds to the nearest
    // step: 0.5 becomes 127.5 + 0.5 = 128.
    const glm::vec4 clamped = glm::clamp(c, glm::vec4(0.0f), glm::vec4(1.0f));
    return glm::u8vec4(clamped * 255.0f + 0.5f);
}

} // namespace

struct BillboardRenderer::Gl {
    ShaderProgram program;
    TextureCache textures;
    unsigned vao = 0, vbo = 0, ibo = 0;
    unsigned atlas = 0;
    // Quads the index buffer holds indices for.
    size_t indexedQuads = 0;

    // Names still 0 were never generated and are skipped, so a half-built object can be destroyed
    // too. The GL context must be current here.
    ~Gl() {
        if (atlas) glDeleteTextures(1, &atlas);
        if (ibo) glDeleteBuffers(1, &ibo);
        if (vbo) glDeleteBuffers(1, &vbo);
        if (vao) glDeleteVertexArrays(1, &vao);
    }
};

BillboardRenderer::BillboardRenderer(Renderer& renderer) : _renderer(&renderer) { _renderer->addPass(this); }

BillboardRenderer::~BillboardRenderer() {
    // The renderer holds a plain pointer to this pass, so it has to be taken off the list before
    // the object goes.
    _renderer->removePass(this);
    _gl.reset();
}

std::shared_ptr<const ImageAsset> BillboardRenderer::spriteAtlas() {
    // Painted on the first call and shared by all later ones for the rest of the process.
    static const std::shared_ptr<const ImageAsset> atlas = [] {
        auto image = std::make_shared<ImageAsset>();
        image->width = SPRITE_CELL * SPRITE_COUNT;
        image->height = SPRITE_CELL;
        // Every pixel starts as opaque white and only alpha is written below. Filtering at a rim
        // therefore blends white with white and leaves no dark fringe.
        image->pixels.assign(static_cast<size_t>(image->width) * static_cast<size_t>(image->height) * 4, 255);
        // Shapes stay 2 pixels clear of their cell's edge, so that filtering and the smaller
        // mipmap levels never pull in a neighbour.
        const float half = SPRITE_CELL * 0.5f, reach = half - 2.0f;
        for (int cell = 0; cell < SPRITE_COUNT; ++cell)
            for (int y = 0; y < SPRITE_CELL; ++y)
                for (int x = 0; x < SPRITE_CELL; ++x) {
                    // Distances are measured from pixel centres: columns 31 and 32 lie at -0.5 and
                    // 0.5, which keeps each shape symmetric about its cell.
                    const float dx = static_cast<float>(x) + 0.5f - half, dy = static_cast<float>(y) + 0.5f - half;
                    const float r = std::sqrt(dx * dx + dy * dy);
                    float a = 0.0f;
                    switch (static_cast<ParticleSettings::Sprite>(cell)) {
                    case ParticleSettings::Sprite::Soft: {
                        // Full in the middle, fading smoothly to nothing at the rim: reads as a puff.
                        const float t = std::clamp((reach - r) / (reach * 0.85f), 0.0f, 1.0f);
                        // Smoothstep flattens the ramp at both ends. With reach 30, alpha is 1 up
                        // to r = 4.5, one half at 17.25 and 0 from 30 outwards.
                        a = t * t * (3.0f - 2.0f * t);
                        break;
                    }
                    // The edge is softened over one pixel: full at r = 29.5, half at 30, gone at
                    // 30.5.
                    case ParticleSettings::Sprite::Disc: a = std::clamp(reach - r + 0.5f, 0.0f, 1.0f); break;
                    case ParticleSettings::Sprite::Chip: {
                        // The larger of the two axis distances makes a square. Its edge lies at
                        // 22.5, so a pixel centre at 21.5 is full, one at 22.5 half and one at
                        // 23.5 empty.
                        const float edge = reach * 0.75f;
                        a = std::clamp(edge - std::max(std::abs(dx), std::abs(dy)) + 0.5f, 0.0f, 1.0f);
                        break;
                    }
                    }
                    // Cells lie side by side within each pixel row, so the first pixel of cell 1
                    // is at byte 64 * 4 = 256; the + 3 below picks its alpha.
                    const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(image->width) +
                                       static_cast<size_t>(cell * SPRITE_CELL + x)) *
                                      4;
                    image->pixels[at + 3] = static_cast<uint8_t>(a * 255.0f + 0.5f);
                }
        return image;
    }();
    return atlas;
}

// Builds the GL objects once. A failure is remembered, so a shader that does not compile is not
// tried again every frame.
bool BillboardRenderer::ensureGl() {
    if (_gl) return true;
    if (_glFailed) return false;
    _glFailed = true; // until everything below has worked
    auto gl = std::make_unique<Gl>();
    if (!gl->program.compile("billboard", BILLBOARD_VERTEX, BILLBOARD_FRAGMENT)) return false;
    glGenVertexArrays(1, &gl->vao);
    glGenBuffers(1, &gl->vbo);
    glGenBuffers(1, &gl->ibo);
    glBindVertexArray(gl->vao);
    glBindBuffer(GL_ARRAY_BUFFER, gl->vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, uv)));
    // The colour bytes are normalised, so 255 reaches the shader as 1.0.
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, color)));
    // The index buffer binding belongs to the vertex array. Binding it while the array is bound
    // lets render() and warmUpPass() fill and use it by binding the array alone.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl->ibo);
    glBindVertexArray(0);

    const auto atlas = spriteAtlas();
    glGenTextures(1, &gl->atlas);
    glBindTexture(GL_TEXTURE_2D, gl->atlas);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The atlas is symmetric top to bottom, so its rows need no flip for GL's bottom-up order.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, atlas->width, atlas->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 atlas->pixels.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Four mip levels keep the 2-pixel gutters between the cells.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    _gl = std::move(gl);
    _glFailed = false;
    return true;
}

// An empty path selects the built-in atlas. Other paths get a Material on first use that is kept,
// so later frames hand the texture cache the same object.
unsigned BillboardRenderer::particleTexture(const std::string& path) {
    if (path.empty()) return _gl->atlas;
    std::shared_ptr<Material>& material = _particleMaterials[path];
    if (!material) {
        material = std::make_shared<Material>();
        material->texture = path;
    }
    return _gl->textures.get(*material);
}

void BillboardRenderer::addQuad(int group, float depth, unsigned texture, const glm::vec3 corners[4], const glm::vec4& uv,
                                const glm::vec4& color) {
    const glm::u8vec4 c = toBytes(color);
    // Taken before the pushes below: the number of this quad, whose vertices start at four times
    // that. Sorting can then move the small records and leave the vertices in place.
    const auto quad = static_cast<unsigned>(_quads.size() / 4);
    // Bottom-left, bottom-right, top-right, top-left; uv (u0, v0) is the bottom-left.
    _quads.push_back({corners[0], {uv.x, uv.y}, c});
    _quads.push_back({corners[1], {uv.z, uv.y}, c});
    _quads.push_back({corners[2], {uv.z, uv.w}, c});
    _quads.push_back({corners[3], {uv.x, uv.w}, c});
    _items.push_back({group, depth, texture, quad});
}

BillboardRenderer::Facing::Facing(const RenderContext& ctx) {
    // The camera's axes in the world, from the rows of the view matrix.
    const glm::mat4& view = ctx.view;
    right = glm::vec3(view[0][0], view[1][0], view[2][0]);
    up = glm::vec3(view[0][1], view[1][1], view[2][1]);
    // View space looks down its negative z axis, so the third row points behind the camera and is
    // negated.
    forward = -glm::vec3(view[0][2], view[1][2], view[2][2]);
    eye = ctx.cameraPosition;
    // Needs a camera; prepare() returns before building a Facing when there is none.
    nearClip = ctx.camera->nearClip;
}

void BillboardRenderer::addParticles(const Facing& c, const std::vector<ParticleDraw>& effects) {
    for (const ParticleDraw& effect : effects) {
        const ParticleSettings& s = *effect.settings;
        const unsigned texture = particleTexture(s.texture);
        if (!texture) continue;
        const glm::vec4 uv = s.texture.empty() ? spriteUv(s.sprite) : glm::vec4(0, 0, 1, 1);
        const int group = s.blend == ParticleSettings::Blend::Additive ? 1 : 0;
        const bool local = s.space == ParticleSettings::Space::Local;
        const glm::mat4& model = effect.model;
        // Only the upper 3x3 part, because a velocity must be turned and scaled but not shifted by
        // the node's position.
        const glm::mat3 turn(model);
        for (size_t i = 0; i < effect.count; ++i) {
            const Particle& p = effect.particles[i];
            // A particle without a lifetime counts as being at its end, which also avoids dividing
            // by zero.
            const float life = p.lifetime > 0.0f ? p.age / p.lifetime : 1.0f;
            const glm::vec4 color = p.color * s.colorAt(life);
            const float size = p.size * s.sizeAt(life);
            if (color.a <= 0.0f || size <= 0.0f) continue;
            const glm::vec3 center = local ? glm::vec3(model * glm::vec4(p.position, 1.0f)) : p.position;
            const float depth = c.depthOf(center);
            // The centre alone decides: a particle whose centre is nearer than the near plane is
            // dropped whole.
            if (depth < c.nearClip) continue;
            glm::vec3 axisX, axisY;
            const glm::vec3 velocity = local ? turn * p.velocity : p.velocity;
            // Takes out the part of the motion along the view direction, leaving what shows on the
            // screen.
            const glm::vec3 across = velocity - c.forward * glm::dot(velocity, c.forward);
            const float acrossLength = glm::length(across);
            // The length test guards the division below. A particle flying straight at the camera
            // has no direction on the screen and is drawn as an ordinary rotated quad.
            if (s.velocityStretch > 0.0f && acrossLength > 1e-4f) {
                // Long along the motion as seen on the screen, the size across it.
                const glm::vec3 along = across / acrossLength;
                // The stretch uses the full speed, not just the part across the view. Size 0.2,
                // stretch 0.1 and speed 5 give a length of 0.2 * 1.5 = 0.3.
                const float length = size * (1.0f + s.velocityStretch * glm::length(velocity));
                axisX = along * (0.5f * length);
                axisY = glm::cross(c.forward, along) * (0.5f * size);
            } else {
                // Turns the camera's right and up axes by the particle's angle in degrees. Both
                // axes are half the size long, because the corners lie on either side of the
                // centre.
                const float a = glm::radians(p.rotation), cs = std::cos(a), sn = std::sin(a);
                axisX = (c.right * cs + c.up * sn) * (0.5f * size);
                axisY = (c.up * cs - c.right * sn) * (0.5f * size);
            }
            const glm::vec3 corners[4] = {center - axisX - axisY, center + axisX - axisY, center + axisX + axisY,
                                          center - axisX + axisY};
            addQuad(group, depth, texture, corners, uv, color);
        }
    }
}

void BillboardRenderer::addLabels(const Facing& c, const std::vector<LabelDraw>& labels) {
    for (const LabelDraw& label : labels) {
        const glm::vec2 size = label.size;
        const glm::vec3 at = label.position;
        const float depth = c.depthOf(at);
        if (depth < c.nearClip) continue;
        const unsigned texture = _gl->textures.get(*label.material);
        if (!texture) continue;
        // The pivot is a fraction of the size: (0.5, 0) puts the label's position at the middle of
        // its bottom edge.
        const glm::vec3 origin = at - c.right * (size.x * label.pivot.x) - c.up * (size.y * label.pivot.y);
        const glm::vec3 w = c.right * size.x, h = c.up * size.y;
        const glm::vec3 corners[4] = {origin, origin + w, origin + w + h, origin + h};
        addQuad(label.depthTest ? 0 : 2, depth, texture, corners, {0, 0, 1, 1}, label.color);
    }
}

void BillboardRenderer::addSprites(const Facing& c, const std::vector<SpriteDraw>& sprites) {
    for (const SpriteDraw& sprite : sprites) {
        const glm::mat4& model = sprite.model;
        const glm::vec3 at(model[3]);
        const float depth = c.depthOf(at);
        // Only billboards are dropped by their position. A sprite that lies in its node's plane
        // can reach into view while its pivot is behind the near plane, so its clipping is left to
        // GL.
        if (sprite.billboard && depth < c.nearClip) continue;
        const unsigned texture = _gl->textures.get(*sprite.material);
        if (!texture) continue;
        glm::vec3 w, h;
        if (sprite.billboard) {
            // A billboard takes no rotation from its node, so the scale comes separately; in the
            // other branch the model's columns carry it already.
            w = c.right * (sprite.size.x * sprite.scale.x);
            h = c.up * (sprite.size.y * sprite.scale.y);
        } else {
            // The image's right is the node's -x, as on the screen of a camera turned like it.
            w = -glm::vec3(model[0]) * sprite.size.x;
            h = glm::vec3(model[1]) * sprite.size.y;
        }
        const glm::vec3 origin = at - w * sprite.pivot.x - h * sprite.pivot.y;
        const glm::vec3 corners[4] = {origin, origin + w, origin + w + h, origin + h};
        // Holds x, y, width and height as fractions of the image. After the flip below, the top
        // quarter (0, 0, 1, 0.25) covers v from 0.75 to 1.
        glm::vec4 r = sprite.uvRect;
        if (sprite.imageSize.x > 0 && sprite.imageSize.y > 0) {
            // Half a texel in from the rectangle's edges: filtering then never reaches into the
            // neighbouring part of a sheet, nor round to the image's far edge.
            const glm::vec2 half(0.5f / static_cast<float>(sprite.imageSize.x),
                                 0.5f / static_cast<float>(sprite.imageSize.y));
            // In an image 100 pixels wide, half a texel is 0.005, so x 0.5 with width 0.25 becomes
            // 0.505 with width 0.24. The max keeps a rectangle thinner than a texel from turning
            // inside out.
            r = {r.x + half.x, r.y + half.y, std::max(r.z - 2.0f * half.x, 0.0f), std::max(r.w - 2.0f * half.y, 0.0f)};
        }
        // uvRect counts y down from the top row; texture v counts up from the bottom row.
        addQuad(sprite.depthTest ? 0 : 2, depth, texture, corners, {r.x, 1.0f - (r.y + r.w), r.x + r.z, 1.0f - r.y},
                sprite.color);
    }
}

bool BillboardRenderer::prepare(const RenderContext& ctx) {
    // Cleared ahead of the early returns, so a frame without quads does not keep those of the one
    // before.
    _quads.clear();
    _items.clear();
    if (!ctx.camera || !ctx.items || !ctx.items->anyQuads()) return false;
    if (!ensureGl()) return false;
    ++_frames;
    const Facing facing(ctx);
    addParticles(facing, ctx.items->particles);
    addLabels(facing, ctx.items->labels);
    addSprites(facing, ctx.items->sprites);
    // Counts only the frames that got this far, and runs after the textures of this frame have
    // been looked up.
    if (_frames % 120 == 0) _gl->textures.collect();
    return !_items.empty();
}

bool BillboardRenderer::fingerprint(const RenderContext& ctx, Fingerprint& hash) {
    // The gathering is done here and its result kept, so that render() does not repeat it.
    _anything = prepare(ctx);
    _gathered = true;
    static_assert(sizeof(Vertex) == 6 * 4 && sizeof(Item) == 4 * 4, "hashed as raw bytes: no padding");
    hash.add(static_cast<uint64_t>(_items.size()));
    hash.addBytes(_quads.data(), _quads.size() * sizeof(Vertex));
    hash.addBytes(_items.data(), _items.size() * sizeof(Item));
    // Texture names are reused after collect(): a frame that uploaded anything is a new frame.
    if (_gl) hash.add(_gl->textures.uploads());
    return true;
}

// Draws once with each group's state and both kinds of texture, so that first-use work in the
// driver can happen before a real frame needs it.
void BillboardRenderer::warmUpPass() {
    if (!ensureGl()) return;
    // All four corners are zero, so the triangles have no area and leave no pixels.
    const Vertex nowhere[4] = {};
    glBindVertexArray(_gl->vao);
    glBindBuffer(GL_ARRAY_BUFFER, _gl->vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof nowhere, nowhere, GL_STREAM_DRAW);
    // Only when there are no indices yet: a one-quad buffer put in place of a larger one would no
    // longer match indexedQuads.
    if (_gl->indexedQuads == 0) {
        const uint32_t indices[6] = {0, 1, 2, 2, 3, 0};
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STATIC_DRAW);
        _gl->indexedQuads = 1;
    }
    // A one-pixel image sent through the texture cache, so that its path is exercised as well as
    // the atlas.
    auto white = std::make_shared<ImageAsset>();
    white->width = white->height = 1;
    white->pixels = {255, 255, 255, 255};
    Material made;
    made.image = white;
    const unsigned texture = _gl->textures.get(made);
    ShaderProgram& program = _gl->program;
    program.use();
    program.set("u_viewProjection", glm::mat4(1.0f));
    program.set("u_texture", 0);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LEQUAL);
    // The same states as render() gives each group.
    for (int group = 0; group < 3; ++group)
        for (unsigned t : {_gl->atlas, texture}) {
            applyGroupState(group);
            glBindTexture(GL_TEXTURE_2D, t);
            glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
        }
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glBindVertexArray(0);
}

void BillboardRenderer::render(const RenderContext& ctx) {
    _stats = {};
    const bool anything = _gathered ? _anything : prepare(ctx);
    // The gathered result serves one render only; a later call without a fingerprint gathers
    // afresh.
    _gathered = false;
    if (!anything) return;

    // Far to near within each group; additive quads do not care for order, so they keep their
    // textures together instead.
    std::sort(_items.begin(), _items.end(), [](const Item& a, const Item& b) {
        // Groups run in rising order, so the quads that ignore depth (group 2) are drawn last,
        // over the others.
        if (a.group != b.group) return a.group < b.group;
        if (a.group == 1 && a.texture != b.texture) return a.texture < b.texture;
        return a.depth > b.depth;
    });
    // The vertices are laid out in sorted order, quad i at vertex 4 * i. The fixed index pattern
    // then fits every frame, and a run of records is one contiguous range of indices.
    _upload.resize(_quads.size());
    for (size_t i = 0; i < _items.size(); ++i)
        std::copy_n(_quads.begin() + static_cast<std::ptrdiff_t>(_items[i].quad) * 4, 4,
                    _upload.begin() + static_cast<std::ptrdiff_t>(i) * 4);

    glBindVertexArray(_gl->vao);
    glBindBuffer(GL_ARRAY_BUFFER, _gl->vbo);
    // A new store each frame: the driver need not wait for last frame's draws to finish.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_upload.size() * sizeof(Vertex)), _upload.data(), GL_STREAM_DRAW);
    // The index buffer only grows, and at least doubles: with room for 100 quads, a frame of 101
    // makes room for 200. Its contents depend on the count alone, so smaller frames reuse it.
    if (_gl->indexedQuads < _items.size()) {
        const size_t quads = std::max(_items.size(), _gl->indexedQuads * 2);
        std::vector<uint32_t> indices;
        indices.reserve(quads * 6);
        // Two triangles per quad sharing a diagonal; quad 1 gives 4, 5, 6, 6, 7, 4.
        for (uint32_t q = 0; q < quads; ++q)
            for (uint32_t k : {0u, 1u, 2u, 2u, 3u, 0u}) indices.push_back(q * 4 + k);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                     GL_STATIC_DRAW);
        _gl->indexedQuads = quads;
    }

    ShaderProgram& program = _gl->program;
    program.use();
    program.set("u_viewProjection", ctx.viewProjection);
    program.set("u_texture", 0);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_BLEND);
    // Sprites that lie in their node's plane can be seen from either side, and culling would hide
    // one of them.
    glDisable(GL_CULL_FACE);
    // Quads are tested against the scene's depth but do not write their own, or a see-through quad
    // could hide others drawn after it.
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LEQUAL);

    // Only neighbours are merged, to keep the far-to-near order: textures A, A, B, A within group
    // 0 take three draws.
    for (size_t first = 0; first < _items.size();) {
        size_t end = first + 1;
        while (end < _items.size() && _items[end].group == _items[first].group &&
               _items[end].texture == _items[first].texture)
            ++end;
        applyGroupState(_items[first].group);
        glBindTexture(GL_TEXTURE_2D, _items[first].texture);
        // The last argument is a byte offset into the index buffer: a run starting at quad 3
        // begins at 3 * 6 * 4 = 72.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>((end - first) * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(first * 6 * sizeof(uint32_t)));
        ++_stats.drawCalls;
        first = end;
    }
    _stats.quads = static_cast<int>(_items.size());

    // Puts back the depth, blend and cull state changed above, so that it does not leak into what
    // is drawn next.
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glBindVertexArray(0);
    // Adds to the context's totals, whereas _stats starts from zero on each call.
    if (ctx.stats) {
        ctx.stats->drawCalls += _stats.drawCalls;
        ctx.stats->vertices += static_cast<int64_t>(_stats.quads) * 4;
        ctx.stats->triangles += static_cast<int64_t>(_stats.quads) * 2;
    }
}

} // namespace engine
