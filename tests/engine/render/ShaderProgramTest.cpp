// The renderer's shaders stay in the subset that GLSL ES 3.00 accepts too (the way to phones), and
// a shader that does not compile is reported with its name and the compiler's words.
#include <gtest/gtest.h>

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <string>

#include <sys/wait.h>

#include "engine/app/Engine.h"
#include "engine/log/Log.h"
#include "engine/render/RenderShaders.h"
#include "engine/render/ShaderProgram.h"

namespace {

void useOffscreenWithoutDisplay() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) setenv("SDL_VIDEODRIVER", "offscreen", 0);
}

// Exit status: 0 when every shader compiles as "#version 300 es", 1 when one does not, 2 when
// there is no OpenGL ES 3.0 context to try with.
[[noreturn]] void compileAllAsGlslEs() {
    useOffscreenWithoutDisplay();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) std::_Exit(2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_Window* window = SDL_CreateWindow("es", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window || !SDL_GL_CreateContext(window)) std::_Exit(2);
    using namespace engine::shaders;
    const std::pair<GLenum, const char*> sources[] = {
        {GL_VERTEX_SHADER, LIT_VERTEX},        {GL_FRAGMENT_SHADER, LIT_FRAGMENT}, {GL_VERTEX_SHADER, SHADOW_VERTEX},
        {GL_FRAGMENT_SHADER, SHADOW_FRAGMENT}, {GL_VERTEX_SHADER, SKY_VERTEX},     {GL_FRAGMENT_SHADER, SKY_FRAGMENT},
    };
    int failed = 0;
    for (const auto& [stage, source] : sources) {
        GLuint shader = glCreateShader(stage);
        const char* parts[2] = {"#version 300 es\n", source};
        glShaderSource(shader, 2, parts, nullptr);
        glCompileShader(shader);
        GLint ok = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char log[2048] = {};
            glGetShaderInfoLog(shader, sizeof log, nullptr, log);
            std::fprintf(stderr, "GLSL ES rejects a shader: %s\n", log);
            ++failed;
        }
    }
    std::_Exit(failed ? 1 : 0);
}

TEST(ShaderProgramTest, EveryRendererShaderCompilesAsGlslEs300) {
    // In a child process: an ES context must not share the process with the desktop contexts
    // of the other tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        compileAllAsGlslEs(), [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 1; }, "")
        << "see the compiler's message above";
}

TEST(ShaderProgramTest, ACompileErrorIsLoggedWithTheProgramsName) {
    useOffscreenWithoutDisplay();
    engine::EngineConfig config;
    config.windowWidth = 64;
    config.windowHeight = 64;
    engine::Engine engine(config);
    {
        engine::LogCapture quiet;
        if (!engine.openWindow()) GTEST_SKIP() << "no OpenGL context";
    }
    engine::LogCapture log;
    engine::ShaderProgram program;
    EXPECT_FALSE(program.compile("sparkles", "void main() { gl_Position = vec4(undefinedThing); }",
                                 "out vec4 c; void main() { c = vec4(1.0); }"));
    EXPECT_FALSE(program.valid());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("sparkles vertex shader"), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find("undefinedThing"), std::string::npos) << log.lines()[0];

    EXPECT_TRUE(program.compile("plain", "layout(location = 0) in vec3 p; void main() { gl_Position = vec4(p, 1.0); }",
                                "precision mediump float; layout(location = 0) out vec4 c; uniform vec4 u_tint;"
                                " void main() { c = u_tint; }"));
    EXPECT_GE(program.location("u_tint"), 0);
    EXPECT_EQ(program.location("u_missing"), -1);
}

} // namespace
