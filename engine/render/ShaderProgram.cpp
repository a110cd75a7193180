/*
 * Builds a GL program from a vertex and a fragment source, owns it, and sets its uniforms by name.
 * compile() must succeed before the object is useful, and use() has to precede set(), because the
 * glUniform calls write to whichever program is current. Uniform locations are looked up once and
 * cached until the program is released. Moving hands over both the program and the cache, leaving
 * the source without a program.
 */
#include "engine/render/ShaderProgram.h"

#include "engine/render/Gl.h"

#include <algorithm>

#include <glm/gtc/type_ptr.hpp>

#include "engine/log/Log.h"

namespace engine {
namespace {

// Serves shaders and programs alike, whose queries differ only in the GL function. Trailing
// terminators and newlines are trimmed so the text ends cleanly in a log line.
std::string infoLog(GLuint object, bool program) {
    GLint length = 0;
    if (program)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // GL's length counts the terminating zero and is 0 when there is no log; at least one byte is
    // kept so the buffer is never empty.
    std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
    if (program)
        glGetProgramInfoLog(object, length, nullptr, log.data());
    else
        glGetShaderInfoLog(object, length, nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
    return log;
}

// Returns 0 after logging the compiler's message; otherwise the caller owns the shader and must
// delete it.
GLuint compileStage(GLenum stage, std::string_view name, std::string_view source) {
    GLuint shader = glCreateShader(stage);
    // The version line goes in as a separate first string because GLSL wants it ahead of
    // everything else, so sources must not bring their own. Length -1 means zero-terminated; the
    // source passes its real length, as a string_view need not be terminated.
    const char* parts[2] = {ShaderProgram::versionLine(), source.data()};
    const GLint lengths[2] = {-1, static_cast<GLint>(source.size())};
    glShaderSource(shader, 2, parts, lengths);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        Log::error("render: " + std::string(name) + (stage == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                   " shader does not compile: " + infoLog(shader, false));
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

ShaderProgram::~ShaderProgram() { release(); }

ShaderProgram::ShaderProgram(ShaderProgram&& other) noexcept
    : _program(other._program), _locations(std::move(other._locations)) {
    // Without this both objects would delete the same program.
    other._program = 0;
}

ShaderProgram& ShaderProgram::operator=(ShaderProgram&& other) noexcept {
    if (this != &other) {
        release();
        _program = other._program;
        _locations = std::move(other._locations);
        other._program = 0;
    }
    return *this;
}

// The cached locations are cleared too, since they hold only for the program they were asked from.
void ShaderProgram::release() {
    if (_program) glDeleteProgram(_program);
    _program = 0;
    _locations.clear();
}

const char* ShaderProgram::versionLine() {
#ifdef __EMSCRIPTEN__
    return "#version 300 es\n";
#else
    return "#version 330 core\n";
#endif
}

// The old program is released first, so after a failure the object holds none rather than the
// previous one.
bool ShaderProgram::compile(std::string_view name, std::string_view vertexSource, std::string_view fragmentSource) {
    release();
    GLuint vs = compileStage(GL_VERTEX_SHADER, name, vertexSource);
    // The fragment stage is not tried once the vertex stage has failed, so only one error is
    // logged.
    GLuint fs = vs ? compileStage(GL_FRAGMENT_SHADER, name, fragmentSource) : 0;
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Attached shaders are only marked for deletion here; GL frees them once the program no longer
    // holds them.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        Log::error("render: " + std::string(name) + " program does not link: " + infoLog(program, true));
        glDeleteProgram(program);
        return false;
    }
    _program = program;
    return true;
}

void ShaderProgram::use() const { glUseProgram(_program); }

// A name the program does not use is cached as -1, so GL is asked about it only once and set()
// skips it from then on.
int ShaderProgram::location(const char* name) {
    auto it = _locations.find(name);
    if (it != _locations.end()) return it->second;
    const int location = glGetUniformLocation(_program, name);
    _locations.emplace(name, location);
    return location;
}

// Sampler uniforms go through this overload with their texture unit, as in warmUp(), where
// u_shadowMap is 1.
void ShaderProgram::set(const char* name, int value) {
    if (int l = location(name); l >= 0) glUniform1i(l, value);
}
void ShaderProgram::set(const char* name, float value) {
    if (int l = location(name); l >= 0) glUniform1f(l, value);
}
void ShaderProgram::set(const char* name, const glm::vec2& value) {
    if (int l = location(name); l >= 0) glUniform2fv(l, 1, glm::value_ptr(value));
}
void ShaderProgram::set(const char* name, const glm::vec3& value) {
    if (int l = location(name); l >= 0) glUniform3fv(l, 1, glm::value_ptr(value));
}
void ShaderProgram::set(const char* name, const glm::vec4& value) {
    if (int l = location(name); l >= 0) glUniform4fv(l, 1, glm::value_ptr(value));
}
// No transpose is needed: glm stores matrices column by column, as GL expects.
void ShaderProgram::set(const char* name, const glm::mat4& value) {
    if (int l = location(name); l >= 0) glUniformMatrix4fv(l, 1, GL_FALSE, glm::value_ptr(value));
}

} // namespace engine
