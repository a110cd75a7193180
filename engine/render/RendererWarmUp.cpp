// Warming up before the first frame: every program and state combination the frames use, drawn
// once into each framebuffer they draw into. Mesa's software renderer compiles a shader again for
// each new combination of state at its first draw (tens of milliseconds each), which otherwise
// lands on the first frame of the title and on the first start of a level.
#include "engine/render/Gl.h"

#include <algorithm>
#include <vector>

#include "engine/app/Engine.h"
#include "engine/app/Window.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RendererFrame.h"
#include "engine/res/ImageAsset.h"

namespace engine {

void Renderer::warmUp() {
    Engine* engine = Engine::current();
    Window* window = engine ? engine->window() : nullptr;
    if (!window || !ensureGl(*window)) return;
    Gl& gl = *_gl;
    const glm::ivec2 size{std::max(window->width(), 1), std::max(window->height(), 1)};

    // A box whose instance puts every vertex at the origin: its triangles have no area, so
    // nothing is drawn, yet each draw goes through the whole pipeline with its state.
    const auto box = Mesh::builtin("box");
    const InstanceData nowhere{glm::mat4(0.0f), glm::vec4(1.0f)};
    glBindBuffer(GL_ARRAY_BUFFER, gl.instanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof nowhere, &nowhere, GL_STREAM_DRAW);
    auto drawBox = [&] {
        const GpuMesh& gpu = gl.meshes.bind(*box, _frameNumber);
        GpuMeshCache::bindInstances(gl.instanceBuffer, 0);
        glDrawElementsInstanced(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr, 1);
    };
    // A texture made the way material textures are.
    auto white = std::make_shared<ImageAsset>();
    white->width = white->height = 1;
    white->pixels = {255, 255, 255, 255};
    Material textured;
    textured.image = white;
    const unsigned texture = gl.textures.get(textured);

    // The shadow map, with drawShadows' state. It is drawn anew before its first use.
    glBindFramebuffer(GL_FRAMEBUFFER, gl.shadowFbo);
    glViewport(0, 0, 1, 1);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, 2.0f);
    gl.shadow.use();
    gl.shadow.set("u_lightViewProjection", glm::mat4(1.0f));
    drawBox();
    glDisable(GL_POLYGON_OFFSET_FILL);
    glCullFace(GL_BACK);
    _shadowMapValid = false;

    // The window's framebuffer (cleared before every drawn frame) and the kept picture's
    // (cleared before it is drawn into): opaque meshes with and without a texture, the sky,
    // the passes; one pixel of each.
    std::vector<unsigned> targets{0};
    if (const unsigned cache = sceneCache(size)) targets.push_back(cache);
    for (unsigned target : targets) {
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        glViewport(0, 0, 1, 1);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glDisable(GL_BLEND);
        gl.lit.use();
        gl.lit.set("u_texture", 0);
        gl.lit.set("u_shadowMap", 1);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, gl.shadowTexture);
        glActiveTexture(GL_TEXTURE0);
        for (unsigned t : {texture, 0u}) {
            glBindTexture(GL_TEXTURE_2D, t);
            gl.lit.set("u_hasTexture", t ? 1.0f : 0.0f);
            drawBox();
        }
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        gl.sky.use();
        glBindVertexArray(gl.emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glDepthMask(GL_TRUE);
        glEnable(GL_CULL_FACE);
        const std::vector<RenderPass*> passes = _passes;
        for (RenderPass* pass : passes) {
            glBindFramebuffer(GL_FRAMEBUFFER, target);
            glViewport(0, 0, 1, 1);
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
            glDepthMask(GL_TRUE);
            glDisable(GL_BLEND);
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            pass->warmUpPass();
        }
    }
    // The copy of the kept picture to the window.
    if (targets.size() > 1) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, targets[1]);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, 1, 1, 0, 0, 1, 1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindVertexArray(0);
    glUseProgram(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, size.x, size.y);
    // The driver compiles as it draws: wait here rather than in the first frame.
    glFinish();
}

} // namespace engine
