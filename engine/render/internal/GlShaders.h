// GLSL sources of the GL device, written to compile both as GLSL 3.30 core and GLSL ES 3.00
// (the device puts the version line and the feature defines in front).
#pragma once

namespace Engine::GlShaders {

// The scene's linear fog, put in front of every fragment shader that fogs: how much of a surface's
// own colour stays at `distance` from the camera (all of it up to the start, none from the end on).
inline constexpr const char* kFog = R"(
uniform int uFog;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
float FogKeep(float distance) {
    return clamp((uFogRange.y - distance) / max(uFogRange.y - uFogRange.x, 1e-4), 0.0, 1.0);
}
)";

// Meshes: LIT shades with lambert, HULL pushes the surface out along its normals, TEXTURED samples
// a texture (a variant of its own, so untextured draws pay nothing for it). Textures are projected along each face's main axis in the renderer's own axes at world size (so a pattern
// keeps its size on walls of any length), repeated `aParams.zw` times per unit and centred on the
// renderer's origin; each face reads upright seen from outside.
inline constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 aSmoothNormal;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aColor;
layout(location = 8) in vec4 aParams;
uniform mat4 uViewProjection;
uniform vec3 uCameraPosition;
uniform int uSmoothOutlines;
out vec3 vNormal;
out vec4 vColor;
out vec3 vFromCamera;  // interpolated exactly, unlike a distance: the fog of a large floor stays right across it
#ifdef TEXTURED
out vec2 vUv;
#endif
vec3 ToWorldNormal(mat4 model, vec3 n) {
    // Exact for rotation × scale: divide by the squared axis scales before rotating.
    vec3 s2 = vec3(dot(model[0].xyz, model[0].xyz), dot(model[1].xyz, model[1].xyz), dot(model[2].xyz, model[2].xyz));
    return normalize(mat3(model) * (n / s2));
}
#ifdef TEXTURED
vec2 FaceUv(mat4 model, vec3 p, vec3 n) {
    vec3 q = p * vec3(length(model[0].xyz), length(model[1].xyz), length(model[2].xyz));
    vec3 a = abs(n);
    if (a.y >= a.x && a.y >= a.z) return vec2(q.x, n.y > 0.0 ? -q.z : q.z);
    if (a.x >= a.z) return vec2(n.x > 0.0 ? q.z : -q.z, -q.y);
    return vec2(n.z > 0.0 ? -q.x : q.x, -q.y);
}
#endif
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
#ifdef HULL
    vec3 n = uSmoothOutlines != 0 ? aSmoothNormal : aNormal;
    world.xyz += ToWorldNormal(model, n) * aParams.x;
#endif
    vNormal = ToWorldNormal(model, aNormal);
    vColor = aColor;
#ifdef TEXTURED
    vUv = FaceUv(model, aPosition, aNormal) * aParams.zw + 0.5;
#endif
    vFromCamera = world.xyz - uCameraPosition;
    gl_Position = uViewProjection * world;
}
)";

// See-through draws keep the alpha (colour × texture); additive ones fade into fog instead of
// taking its colour, as particles do.
inline constexpr const char* kMeshFragment = R"(
in vec3 vNormal;
in vec4 vColor;
in vec3 vFromCamera;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform int uAdditive;
out vec4 oColor;
#ifdef TEXTURED
in vec2 vUv;
uniform sampler2D uTexture;
#endif
void main() {
    vec4 base = vColor;
#ifdef TEXTURED
    base *= texture(uTexture, vUv);
#endif
    vec3 c = base.rgb;
    float a = base.a;
#ifdef LIT
    float ndl = max(dot(normalize(vNormal), -uLightDirection), 0.0);
    c *= uAmbient + uLightColor * ndl;
#endif
    if (uFog != 0) {
        float f = FogKeep(length(vFromCamera));
        if (uAdditive != 0) a *= f; else c = mix(uFogColor, c, f);
    }
    oColor = vec4(c, a);
}
)";

// Particles: camera-facing squares with a soft round edge.
inline constexpr const char* kParticleVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aCentreSize;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec3 uCameraPosition;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec2 vCorner;
out vec4 vColor;
out float vDistance;
void main() {
    vec3 world = aCentreSize.xyz + (uCameraRight * aCorner.x + uCameraUp * aCorner.y) * aCentreSize.w;
    vCorner = aCorner;
    vColor = aColor;
    vDistance = length(world - uCameraPosition);
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

inline constexpr const char* kParticleFragment = R"(
in vec2 vCorner;
in vec4 vColor;
in float vDistance;
uniform int uAdditive;
out vec4 oColor;
void main() {
    float d = length(vCorner) * 2.0;
    float a = vColor.a * (1.0 - smoothstep(0.45, 1.0, d));
    vec3 c = vColor.rgb;
    if (uFog != 0) {
        float f = FogKeep(vDistance);
        if (uAdditive != 0) a *= f; else c = mix(uFogColor, c, f);
    }
    if (a <= 0.002) discard;
    oColor = vec4(c, a);
}
)";

// UI: pixel positions (origin bottom-left) to clip space; font atlases carry coverage in alpha.
inline constexpr const char* kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreenSize;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition / uScreenSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline constexpr const char* kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform int uAlphaOnly;
out vec4 oColor;
void main() {
    vec4 t = texture(uTexture, vUv);
    oColor = uAlphaOnly != 0 ? vec4(vColor.rgb, vColor.a * t.a) : vColor * t;
}
)";

}  // namespace Engine::GlShaders
