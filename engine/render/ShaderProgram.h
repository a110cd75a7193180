// ShaderProgram: a linked vertex + fragment program and its uniforms, for the renderer and for
// the passes that others add on top of it (particles, labels, sprites, the UI). Sources are
// written without a #version line, in the subset of GLSL that both "#version 330 core" and
// "#version 300 es" accept: attributes and fragment outputs with layout(location = N), no
// layout(binding), no features beyond GLES 3.0, precision statements included. compile() puts
// the desktop version line in front, so porting to GLES is a one-line change.
//
// Needs a current GL context: create and use it only inside draw() or a pass.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include <glm/glm.hpp>

namespace engine {

class ShaderProgram {
public:
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;
    ShaderProgram(ShaderProgram&& other) noexcept;
    ShaderProgram& operator=(ShaderProgram&& other) noexcept;

    // The line put in front of every source: "#version 330 core\n" on the desktop, "#version
    // 300 es\n" in the browser (WebGL 2); the sources themselves are the same.
    static const char* versionLine();

    // Compiles and links; false, with the compiler's log sent to Log::error under name, when
    // that fails (the program then stays empty).
    bool compile(std::string_view name, std::string_view vertexSource, std::string_view fragmentSource);
    bool valid() const { return _program != 0; }
    unsigned id() const { return _program; }
    void use() const;

    // Uniform setters for the program in use; a name the program does not have is ignored
    // (the compiler may have removed an unused uniform).
    void set(const char* name, int value);
    void set(const char* name, float value);
    void set(const char* name, const glm::vec2& value);
    void set(const char* name, const glm::vec3& value);
    void set(const char* name, const glm::vec4& value);
    void set(const char* name, const glm::mat4& value);
    int location(const char* name);

private:
    void release();

    unsigned _program = 0;
    std::unordered_map<std::string, int> _locations;
};

} // namespace engine
