/*
 * Turns a UiDrawList into OpenGL draw calls. draw() copies the list's vertices, asks place() where
 * each batch's image lives, moves texture coordinates into atlas pages where needed, and merges
 * neighbouring batches on one texture into a run. place() answers from _textures, keyed by image
 * address, or else makes a new placement through pack() or upload(); pack() fills _pages shelf by
 * shelf. collect() drops entries whose image has died, and placements refer to pages by index, so
 * _pages never shrinks or reorders. If the constructor cannot build the program, _program stays 0
 * and draw() and warmUp() return at once.
 */
#include "engine/ui/UiRenderer.h"

#include "engine/render/Gl.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/render/ShaderProgram.h"
#include "engine/res/ImageAsset.h"
#include "engine/ui/UiDrawList.h"

namespace engine {
namespace {

constexpr int ATLAS_PAGE = 2048; // pixels a side
constexpr int ATLAS_PAD = 2;     // extruded pixels around each image
constexpr int MAX_PACKED = 512;  // larger images get a texture of their own
// A page is 2048 x 2048 x 4 bytes, 16 MiB, so eight bound the atlas at 128 MiB. When they are
// full, pack() returns false and further images get a texture of their own.
constexpr size_t MAX_PAGES = 8;

// Maps pixels to clip space: on a screen 1080 wide, x = 540 gives 0 and x = 1080 gives 1. The tint
// is premultiplied here and texels at upload, so their product is premultiplied too, as the blend
// function expects. The clip is flat, taken from one vertex of each triangle, so the four vertices
// of a quad must carry the same rectangle.
const char* VERTEX = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aClip;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
flat out vec4 vClip;
void main() {
    vUv = aUv;
    vColor = vec4(aColor.rgb * aColor.a, aColor.a);
    vClip = aClip;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Clips against window pixels, whose centres lie at halves: a clip from 10 to 20 keeps pixels 10
// (10.5) to 19 (19.5), so two clips meeting at a whole number never share a pixel. Because the
// rectangle travels with the vertices, quads with different clips can stay in one draw call, which
// a scissor rectangle would split.
const char* FRAGMENT = R"(
precision mediump float;
in vec2 vUv;
in vec4 vColor;
flat in vec4 vClip;
uniform sampler2D uTexture;
layout(location = 0) out vec4 fragColor;
void main() {
    vec2 p = gl_FragCoord.xy;
    if (p.x < vClip.x || p.y < vClip.y || p.x > vClip.z || p.y > vClip.w) discard;
    fragColor = texture(uTexture, vUv) * vColor;
}
)";

// Returns 0 after logging the driver's message when compilation fails; otherwise the caller owns
// the shader. The version line is joined in front because GLSL wants it ahead of any other code.
unsigned compile(GLenum kind, const char* body) {
    const std::string source = std::string(ShaderProgram::versionLine()) + body;
    const GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        Log::error(std::string("UI shader: ") + log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Makes a mipmapped texture, which the caller must delete, from width x height x 4 tightly packed
// bytes. The pixels are copied so that the image itself stays unmultiplied. Multiplying comes
// before glGenerateMipmap: averaging straight colours would let the hidden colour of transparent
// texels tint the edges of the smaller levels.
unsigned upload(const uint8_t* rgba, int width, int height, bool premultiply) {
    std::vector<uint8_t> pixels(rgba, rgba + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    if (premultiply)
        for (size_t i = 0; i < pixels.size(); i += 4) {
            // Adding 127 rounds to the nearest value: 200 at alpha 128 is 25600, plus 127, over
            // 255, giving 100. Alpha 255 leaves a colour unchanged.
            const unsigned a = pixels[i + 3];
            for (size_t k = 0; k < 3; ++k) pixels[i + k] = static_cast<uint8_t>((pixels[i + k] * a + 127) / 255);
        }
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return id;
}

} // namespace

// A failure at any stage leaves _program at 0 and the buffers unmade, which is what valid()
// reports and what the destructor's zero checks allow for.
UiRenderer::UiRenderer() {
    const GLuint vs = compile(GL_VERTEX_SHADER, VERTEX);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, FRAGMENT);
    if (vs && fs) {
        _program = glCreateProgram();
        glAttachShader(_program, vs);
        glAttachShader(_program, fs);
        glLinkProgram(_program);
        GLint ok = 0;
        glGetProgramiv(_program, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[1024] = {};
            glGetProgramInfoLog(_program, sizeof log, nullptr, log);
            Log::error(std::string("UI shader link: ") + log);
            glDeleteProgram(_program);
            _program = 0;
        }
    }
    // Once attached, a shader is only marked for deletion here and goes when the program does. If
    // just one of the two compiled, this frees it.
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    if (!_program) return;
    _screenLocation = glGetUniformLocation(_program, "uScreen");
    _textureLocation = glGetUniformLocation(_program, "uTexture");

    glGenVertexArrays(1, &_vao);
    glGenBuffers(1, &_vbo);
    glGenBuffers(1, &_ibo);
    // The vertex array records the index buffer binding and, at each glVertexAttribPointer call,
    // the buffer then bound to GL_ARRAY_BUFFER. So both buffers are bound first, and later binding
    // _vao alone is enough to reach _ibo.
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
    const GLsizei stride = sizeof(UiVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    // Normalised, so colour bytes 0 to 255 reach the shader as 0 to 1. The attribute numbers must
    // match the layout locations in VERTEX.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(UiVertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, clip)));
    glBindVertexArray(0);

    // Stands in for a missing or empty image: multiplying by opaque white leaves the plain tint,
    // so solid quads need no second program.
    const uint8_t white[4] = {255, 255, 255, 255};
    _white = upload(white, 1, 1, false);
}

UiRenderer::~UiRenderer() {
    // Images in the atlas share their page's texture, so it is deleted once through _pages; only
    // entries with page -1 own theirs.
    for (auto& [key, t] : _textures)
        if (t.placement.page < 0) glDeleteTextures(1, &t.placement.texture);
    for (auto& page : _pages) glDeleteTextures(1, &page.texture);
    if (_white) glDeleteTextures(1, &_white);
    if (_ibo) glDeleteBuffers(1, &_ibo);
    if (_vbo) glDeleteBuffers(1, &_vbo);
    if (_vao) glDeleteVertexArrays(1, &_vao);
    if (_program) glDeleteProgram(_program);
}

void UiRenderer::warmUp() {
    if (!_program) return;
    // All four corners coincide, so no pixel is covered, yet each draw call still goes through the
    // driver with the full state.
    const UiVertex nowhere[4] = {};
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof nowhere, nowhere, GL_STREAM_DRAW);
    // Skipped once an index buffer exists: replacing it with one quad while _indexQuads said more
    // would make draw() read past its end. Binding _vao above also bound _ibo.
    if (_indexQuads == 0) {
        const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STATIC_DRAW);
        _indexQuads = 1;
    }
    // A texture with an atlas page's sampling (no mipmaps); _white has an own texture's.
    GLuint page = 0;
    glGenTextures(1, &page);
    glBindTexture(GL_TEXTURE_2D, page);
    const uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    // The viewport is the one piece of state read back and restored; the rest is set at the end to
    // the fixed values draw() also leaves.
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    glViewport(0, 0, 1, 1);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(_program);
    glUniform2f(_screenLocation, 1.0f, 1.0f);
    glUniform1i(_textureLocation, 0);
    glActiveTexture(GL_TEXTURE0);
    // Images of their own get mipmaps, which the software renderer makes with shaders of its
    // own, compiled at first use for each kind of size (both sides powers of two, neither, one
    // of them: 30-60 ms each): the first text bitmap of the title, the first big image of a
    // level start and the first small icon of a result screen would wait for them.
    std::vector<unsigned> textures{page, _white};
    for (const glm::ivec2 size : {glm::ivec2(64, 64), glm::ivec2(46, 13), glm::ivec2(13, 46), glm::ivec2(16, 28),
                                  glm::ivec2(28, 16), glm::ivec2(21, 21)}) {
        const std::vector<uint8_t> pixels(static_cast<size_t>(size.x) * static_cast<size_t>(size.y) * 4, 255);
        textures.push_back(upload(pixels.data(), size.x, size.y, true));
    }
    for (unsigned texture : textures) {
        glBindTexture(GL_TEXTURE_2D, texture);
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    }
    // The temporary textures go, but _white belongs to the renderer and is used by every later
    // frame.
    for (size_t i = 0; i < textures.size(); ++i)
        if (textures[i] != _white) glDeleteTextures(1, &textures[i]);
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

// Places images left to right on shelves as tall as their tallest block. Padding counts: a
// 512-pixel image takes 516, so three fit on a shelf (1548) and a fourth (2064) starts the next.
// The image must fit an empty page, which place() ensures through MAX_PACKED. Returns false, with
// placement untouched, when no page has room and no more may be made.
bool UiRenderer::pack(const ImageAsset& image, Placement& placement) {
    const int w = image.width + 2 * ATLAS_PAD, h = image.height + 2 * ATLAS_PAD;
    // Moves the page to a new shelf when the current one is too narrow, even if the block then
    // turns out too tall. That is why the search tries it on a copy and stores the copy only on
    // success.
    auto fits = [&](Page& page) {
        if (page.cursorX + w > ATLAS_PAGE) {
            page.shelfY += page.shelfHeight;
            page.cursorX = 0;
            page.shelfHeight = 0;
        }
        return page.shelfY + h <= ATLAS_PAGE;
    };
    int index = -1;
    for (size_t i = 0; i < _pages.size() && index < 0; ++i) {
        // A full page is only skipped: its shelves come back when its images are all gone.
        Page trial = _pages[i];
        if (fits(trial)) {
            _pages[i] = trial;
            index = static_cast<int>(i);
        }
    }
    if (index < 0) {
        if (_pages.size() >= MAX_PAGES) return false;
        Page page;
        glGenTextures(1, &page.texture);
        glBindTexture(GL_TEXTURE_2D, page.texture);
        // The storage starts with undefined contents, which is harmless to sampling because
        // coordinates stay within blocks that have been written.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, ATLAS_PAGE, ATLAS_PAGE, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        _pages.push_back(page);
        index = static_cast<int>(_pages.size() - 1);
    }
    Page& page = _pages[static_cast<size_t>(index)];
    const int x = page.cursorX, y = page.shelfY;
    page.cursorX += w;
    page.shelfHeight = std::max(page.shelfHeight, h);
    ++page.live;

    // The image premultiplied, its edge pixels repeated into the padding so that filtering at
    // its border never reads a neighbour.
    std::vector<uint8_t> block(static_cast<size_t>(w) * h * 4);
    for (int by = 0; by < h; ++by)
        for (int bx = 0; bx < w; ++bx) {
            // Clamping does the extrusion: for an image 10 wide the block is 14 wide, columns 0 to
            // 2 read source column 0 and columns 11 to 13 read column 9.
            const int sx = std::clamp(bx - ATLAS_PAD, 0, image.width - 1),
                      sy = std::clamp(by - ATLAS_PAD, 0, image.height - 1);
            const uint8_t* src = &image.pixels[(static_cast<size_t>(sy) * image.width + sx) * 4];
            uint8_t* dst = &block[(static_cast<size_t>(by) * w + bx) * 4];
            const unsigned a = src[3];
            for (int k = 0; k < 3; ++k) dst[k] = static_cast<uint8_t>((src[k] * a + 127) / 255);
            dst[3] = src[3];
        }
    glBindTexture(GL_TEXTURE_2D, page.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, block.data());
    placement.texture = page.texture;
    placement.page = index;
    // Offset and scale cover the image without its padding. A 64-pixel image whose block starts at
    // x = 68 gets offset 70/2048 and scale 64/2048, so u = 1 lands on 134/2048, its right edge.
    placement.offset = glm::vec2(x + ATLAS_PAD, y + ATLAS_PAD) / static_cast<float>(ATLAS_PAGE);
    placement.scale = glm::vec2(image.width, image.height) / static_cast<float>(ATLAS_PAGE);
    return true;
}

// Finds or makes the image's texture. A null or empty image gets _white with the identity mapping.
// A cached placement is returned whatever packable says this time; the flag counts only when the
// image is first placed.
UiRenderer::Placement UiRenderer::place(const std::shared_ptr<const ImageAsset>& image, bool packable) {
    Placement white;
    white.texture = _white;
    if (!image || image->width <= 0 || image->height <= 0 || image->pixels.empty()) return white;
    auto it = _textures.find(image.get());
    if (it != _textures.end()) {
        // The key is a bare address, which the allocator may reuse, so a hit counts only if the
        // weak pointer still leads to this same image.
        if (it->second.image.lock() == image) return it->second.placement;
        // Same address, but an image that died and another that took its place: upload anew.
        const Placement& old = it->second.placement;
        if (old.page >= 0)
            --_pages[static_cast<size_t>(old.page)].live;
        else
            glDeleteTextures(1, &old.texture);
        _textures.erase(it);
    }
    Placement placement;
    const bool small = image->width <= MAX_PACKED && image->height <= MAX_PACKED;
    // Unpackable, too large and no room left all end here, with a placement whose page stays -1 to
    // mark the texture as its own.
    if (!(packable && small && pack(*image, placement)))
        placement.texture = upload(image->pixels.data(), image->width, image->height, true);
    // Stored weakly, so the cache never keeps an image alive; collect() notices when it is gone.
    _textures[image.get()] = {image, placement};
    return placement;
}

// Frees what dead images held. Shelves cannot give back single blocks, so a page's space returns
// only as a whole. The placement is a reference into the entry, so it must be used before the
// erase.
void UiRenderer::collect() {
    for (auto it = _textures.begin(); it != _textures.end();) {
        if (it->second.image.expired()) {
            const Placement& p = it->second.placement;
            if (p.page >= 0) {
                Page& page = _pages[static_cast<size_t>(p.page)];
                // Every image of the page gone: its space is free again.
                if (--page.live == 0) page.cursorX = page.shelfY = page.shelfHeight = 0;
            } else {
                glDeleteTextures(1, &p.texture);
            }
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

int UiRenderer::draw(const UiDrawList& list, const glm::ivec2& screen) {
    if (!_program) return 0;
    // Runs before the empty-list return, so images are also freed while nothing is shown, and
    // before place() hands out this frame's texture names.
    if (++_frames % 30 == 0) collect();
    if (list.quadCount() == 0) return 0;

    // Indices depend only on the quad's number, so the buffer is rewritten only to grow. Doubling
    // keeps that rare: from 100 quads, a need for 120 makes 200, a need for 500 makes 500.
    if (list.quadCount() > _indexQuads) {
        _indexQuads = std::max(list.quadCount(), _indexQuads * 2);
        std::vector<uint32_t> indices(_indexQuads * 6);
        for (uint32_t q = 0; q < _indexQuads; ++q) {
            // Quad 2 owns vertices 8 to 11 and becomes the triangles 8, 9, 10 and 8, 10, 11, so a
            // list must keep each quad's corners in order around it.
            const uint32_t v = q * 4;
            const uint32_t quad[6] = {v, v + 1, v + 2, v, v + 2, v + 3};
            std::copy(quad, quad + 6, indices.begin() + q * 6);
        }
        glBindVertexArray(_vao);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                     GL_STATIC_DRAW);
    }

    glViewport(0, 0, screen.x, screen.y);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    // The scissor test is left as the frame has it: a frame drawn only where it changed has it on.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    // Texture coordinates into the atlas pages, and runs of batches that share a texture.
    _vertices = list.vertices();
    struct Run {
        unsigned texture;
        uint32_t firstQuad, quadCount;
    };
    std::vector<Run> runs;
    for (const UiDrawBatch& batch : list.batches()) {
        const Placement p = place(batch.texture, batch.packable);
        // A texture of its own has offset 0 and scale 1, so its coordinates already fit.
        if (p.page >= 0)
            for (uint32_t v = batch.firstQuad * 4; v < (batch.firstQuad + batch.quadCount) * 4; ++v)
                _vertices[v].uv = p.offset + _vertices[v].uv * p.scale;
        // Only neighbours are merged, since reordering would change what covers what: textures A,
        // A, B, A give three runs. Extending the count relies on each batch starting where the one
        // before it ended.
        if (!runs.empty() && runs.back().texture == p.texture)
            runs.back().quadCount += batch.quadCount;
        else
            runs.push_back({p.texture, batch.firstQuad, batch.quadCount});
    }

    glUseProgram(_program);
    glUniform2f(_screenLocation, static_cast<float>(screen.x), static_cast<float>(screen.y));
    glUniform1i(_textureLocation, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_vertices.size() * sizeof(UiVertex)), _vertices.data(),
                 GL_STREAM_DRAW);

    for (const Run& run : runs) {
        glBindTexture(GL_TEXTURE_2D, run.texture);
        // The last argument is a byte offset into the index buffer: a run starting at quad 10
        // begins at 10 x 6 x 4 = 240.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(run.quadCount * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(run.firstQuad) * 6 * sizeof(uint32_t)));
    }
    const int calls = static_cast<int>(runs.size());

    // Unbound so that a later index buffer binding elsewhere does not replace _ibo in this vertex
    // array.
    glBindVertexArray(0);
    glUseProgram(0);
    // Back to what the 3D renderer's passes expect at their start.
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    return calls;
}

} // namespace engine
