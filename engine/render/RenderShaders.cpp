/*
 * GLSL sources for three kinds of draw: lit meshes, the depth-only shadow map those meshes are lit
 * against, and the sky behind them. The shadow pair writes depth from the light's view, and the
 * lit fragment shader compares its own light-space depth with that map, so the matrices given to
 * both must describe the same light. The strings carry no #version line, yet use layout locations
 * and in/out variables, so a suitable version has to be put ahead of them before compiling.
 */
#include "engine/render/RenderShaders.h"

namespace engine::shaders {

// The model matrix arrives as four column attributes, so it can differ per instance. Only the
// tint's rgb is used: v_color.a stays the vertex's own alpha, which LIT_FRAGMENT reads as
// occlusion, not opacity. Stepping half a unit back along the normal puts v_cell inside the cell
// that owns the face: a +x face at x = 3.5 gives 3.0, well away from the boundary with the next
// cell.
const char* const LIT_VERTEX = R"GLSL(
precision highp float;
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
layout(location = 4) in vec4 a_model0;
layout(location = 5) in vec4 a_model1;
layout(location = 6) in vec4 a_model2;
layout(location = 7) in vec4 a_model3;
layout(location = 8) in vec4 a_tint;

uniform mat4 u_viewProjection;
uniform mat4 u_shadowMatrix;
uniform float u_shadowNormalOffset;

out vec3 v_worldPosition;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_shadowPosition;
// Mesh-space centre of the unit cell a voxel face belongs to, for its cell shade.
out vec3 v_cell;

void main() {
    mat4 model = mat4(a_model0, a_model1, a_model2, a_model3);
    vec4 world = model * vec4(a_position, 1.0);
    // The cofactor matrix turns normals like the inverse transpose does (up to a scale that the
    // normalisation removes), at three cross products instead of an inverse per vertex.
    mat3 m = mat3(model);
    vec3 n = cross(m[1], m[2]) * a_normal.x + cross(m[2], m[0]) * a_normal.y + cross(m[0], m[1]) * a_normal.z;
    n = normalize(n);
    v_worldPosition = world.xyz;
    v_normal = n;
    v_uv = a_uv;
    v_cell = a_position - 0.5 * a_normal;
    v_color = vec4(a_color.rgb * a_tint.rgb, a_color.a);
    // Looking the shadow up a little off the surface keeps lit faces from shadowing themselves.
    v_shadowPosition = u_shadowMatrix * vec4(world.xyz + n * u_shadowNormalOffset, 1.0);
    gl_Position = u_viewProjection * world;
}
)GLSL";

// Points outside the shadow map count as lit. The cell index is clamped because texelFetch outside
// the texture is undefined. With u_faceEdges 0.04, a pixel covering 0.01 uv gives the edge band
// full strength, one covering 0.04 half, and one covering 0.08 none. Occlusion scales ambient
// fully but takes at most a quarter off direct sun. Faces turned from the sun get visible = 0,
// which also removes their highlight. Emissive is added after lighting, so shadow does not dim it,
// but fog still covers it. u_toSun must be unit length, as it is used unnormalised.
const char* const LIT_FRAGMENT = R"GLSL(
precision highp float;
precision highp sampler2DShadow;
precision highp sampler3D;

in vec3 v_worldPosition;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
in vec4 v_shadowPosition;
in vec3 v_cell;

uniform vec4 u_color;
uniform sampler2D u_texture;
uniform float u_hasTexture;
uniform vec2 u_textureScale;
uniform vec3 u_emissive;
uniform float u_specular;
uniform float u_shininess;
uniform float u_faceEdges;
uniform sampler3D u_cellShades;
uniform float u_hasCellShades;
uniform vec3 u_cellShadesOrigin;

uniform vec3 u_toSun;
uniform vec3 u_sunColor;
uniform vec3 u_ambientSky;
uniform vec3 u_ambientGround;
uniform sampler2DShadow u_shadowMap;
uniform float u_shadowsOn;
uniform float u_shadowTexel;
uniform vec3 u_cameraPosition;
uniform vec3 u_fogColor;
uniform float u_fogDensity;

layout(location = 0) out vec4 o_color;

float sunVisibility() {
    vec3 p = v_shadowPosition.xyz;
    if (u_shadowsOn < 0.5 || p.x <= 0.0 || p.y <= 0.0 || p.x >= 1.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    // Four bilinear comparisons: a soft edge about three texels wide.
    float t = u_shadowTexel * 0.75;
    float sum = texture(u_shadowMap, vec3(p.xy + vec2(-t, -t), p.z));
    sum += texture(u_shadowMap, vec3(p.xy + vec2(t, -t), p.z));
    sum += texture(u_shadowMap, vec3(p.xy + vec2(-t, t), p.z));
    sum += texture(u_shadowMap, vec3(p.xy + vec2(t, t), p.z));
    return sum * 0.25;
}

void main() {
    vec3 albedo = u_color.rgb * v_color.rgb;
    if (u_hasTexture > 0.5) albedo *= texture(u_texture, v_uv * u_textureScale).rgb;
    if (u_hasCellShades > 0.5) {
        ivec3 cell = ivec3(floor(v_cell + 0.5 - u_cellShadesOrigin));
        albedo *= texelFetch(u_cellShades, clamp(cell, ivec3(0), textureSize(u_cellShades, 0) - 1), 0).rgb;
    }
    if (u_faceEdges > 0.0) {
        // Darken a band along the face's border, so boxes side by side read as separate boxes.
        // The band is at least a pixel and a half wide, and fades out where a face is so small
        // on screen that the band would shrink below a pixel: far away it would only flicker.
        // It repeats at every whole uv unit: a merged quad of voxel faces has uv 0..n.
        vec2 f = fract(v_uv);
        vec2 d = min(f, 1.0 - f);
        vec2 pixel = max(fwidth(v_uv), vec2(1e-6));
        vec2 k = smoothstep(vec2(0.0), max(vec2(u_faceEdges), pixel * 1.5), d);
        float strength = clamp(u_faceEdges / max(pixel.x, pixel.y) - 0.5, 0.0, 1.0);
        albedo *= mix(1.0, mix(0.6, 1.0, min(k.x, k.y)), strength);
    }
    vec3 n = normalize(v_normal);
    float facing = dot(n, u_toSun);
    float visible = facing > 0.0 ? sunVisibility() : 0.0;
    float occlusion = v_color.a;
    vec3 ambient = mix(u_ambientGround, u_ambientSky, n.y * 0.5 + 0.5) * occlusion;
    vec3 direct = u_sunColor * max(facing, 0.0) * visible * mix(0.75, 1.0, occlusion);
    vec3 color = albedo * (ambient + direct);
    if (u_specular > 0.0) {
        vec3 toEye = normalize(u_cameraPosition - v_worldPosition);
        vec3 halfway = normalize(u_toSun + toEye);
        color += u_sunColor * u_specular * pow(max(dot(n, halfway), 0.0), u_shininess) * visible;
    }
    color += u_emissive;
    float fog = 1.0 - exp(-u_fogDensity * length(v_worldPosition - u_cameraPosition));
    o_color = vec4(mix(color, u_fogColor, fog), 1.0);
}
)GLSL";

// Position and model columns keep the locations they have in LIT_VERTEX, so the same vertex layout
// can feed both programs. Changing a location in one means changing it in the other.
const char* const SHADOW_VERTEX = R"GLSL(
precision highp float;
layout(location = 0) in vec3 a_position;
layout(location = 4) in vec4 a_model0;
layout(location = 5) in vec4 a_model1;
layout(location = 6) in vec4 a_model2;
layout(location = 7) in vec4 a_model3;
uniform mat4 u_lightViewProjection;
void main() {
    gl_Position = u_lightViewProjection * (mat4(a_model0, a_model1, a_model2, a_model3) * vec4(a_position, 1.0));
}
)GLSL";

// The rasteriser supplies the depth, so there is no colour to compute, but OpenGL ES still needs a
// fragment shader to link the program.
const char* const SHADOW_FRAGMENT = R"GLSL(
precision mediump float;
void main() {}
)GLSL";

// Needs no vertex buffer: ids 0, 1, 2 give (-1,-1), (3,-1), (-1,3). With z equal to w the depth
// lands on the far plane at 1.0, so against a depth buffer cleared to 1.0 the sky passes GL_LEQUAL
// but would fail GL_LESS.
const char* const SKY_VERTEX = R"GLSL(
precision highp float;
out vec2 v_ndc;
void main() {
    // Vertices 0, 1, 2 make a triangle that covers the whole screen.
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    v_ndc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)GLSL";

// Subtracting the unprojected near point from the far one leaves the pixel's view direction. The h
// >= 0 test also keeps pow away from a negative base, where it is undefined. The top colour is
// reached at about h = 0.48, the bottom one at h = -0.5.
const char* const SKY_FRAGMENT = R"GLSL(
precision highp float;
in vec2 v_ndc;
uniform mat4 u_inverseViewProjection;
uniform vec3 u_skyTop;
uniform vec3 u_skyHorizon;
uniform vec3 u_skyBottom;
uniform vec3 u_toSun;
uniform vec3 u_sunColor;
layout(location = 0) out vec4 o_color;
void main() {
    vec4 nearPoint = u_inverseViewProjection * vec4(v_ndc, -1.0, 1.0);
    vec4 farPoint = u_inverseViewProjection * vec4(v_ndc, 1.0, 1.0);
    vec3 dir = normalize(farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w);
    float h = dir.y;
    // Smooth on both sides of the horizon, so it shows no seam.
    vec3 color = h >= 0.0 ? mix(u_skyHorizon, u_skyTop, smoothstep(0.0, 0.6, pow(h, 0.7)))
                          : mix(u_skyHorizon, u_skyBottom, smoothstep(0.0, 0.5, -h));
    // A soft glow around the sun.
    float sun = max(dot(dir, u_toSun), 0.0);
    color += u_sunColor * (pow(sun, 48.0) * 0.35 + pow(sun, 6.0) * 0.08);
    o_color = vec4(color, 1.0);
}
)GLSL";

} // namespace engine::shaders
