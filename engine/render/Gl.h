// Gl: the OpenGL API the engine draws with. On the desktop it is OpenGL 3.3 core, its functions
// loaded through epoxy; in the browser it is OpenGL ES 3.0, which WebGL 2 provides. The engine
// keeps to what both have (the shaders are written for GLES 3 and get their version line from
// ShaderProgram::versionLine()). Include this instead of a loader's header.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
