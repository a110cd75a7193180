// The GLSL sources of the Renderer's programs (internal to engine/render). Written without a
// #version line in the subset that GLSL 3.30 core and GLSL ES 3.00 both accept; ShaderProgram
// adds the version. Vertex inputs: 0 position, 1 normal, 2 uv, 3 colour (rgb tint, a ambient
// occlusion), 4-7 model matrix columns, 8 instance tint.
#pragma once

namespace engine::shaders {

// Lit, textured, shadowed meshes.
extern const char* const LIT_VERTEX;
extern const char* const LIT_FRAGMENT;
// Depth only, into the sun's shadow map.
extern const char* const SHADOW_VERTEX;
extern const char* const SHADOW_FRAGMENT;
// The sky gradient behind everything: one triangle covering the screen.
extern const char* const SKY_VERTEX;
extern const char* const SKY_FRAGMENT;

} // namespace engine::shaders
