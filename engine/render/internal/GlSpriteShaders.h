// GLSL sources of the world-sprite pass (GLSL 3.30 core and GLSL ES 3.00, like GlShaders.h): quads
// spanned by two world vectors per instance, a texture region (TEXTURED only), fills cut in the
// fragment stage the way canvas images cut theirs, and the blob shadows' soft disc.
#pragma once

namespace Engine::GlShaders {

inline constexpr const char* kSpriteVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec3 aCentre;
layout(location = 2) in vec3 aRight;
layout(location = 3) in vec3 aUp;
layout(location = 4) in vec4 aColor;
layout(location = 5) in vec4 aUvRect;
layout(location = 6) in vec4 aFill;
uniform mat4 uViewProjection;
uniform vec3 uCameraPosition;
out vec2 vLocal;
out vec2 vUv;
out vec2 vSize;
out vec4 vColor;
out vec4 vFill;
out float vDistance;
void main() {
    vec3 world = aCentre + aRight * aCorner.x + aUp * aCorner.y;
    vLocal = aCorner + 0.5;
    vUv = vec2(mix(aUvRect.x, aUvRect.z, vLocal.x), mix(aUvRect.w, aUvRect.y, vLocal.y));
    vSize = vec2(length(aRight), length(aUp));
    vColor = aColor;
    vFill = aFill;
    vDistance = length(world - uCameraPosition);
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// Fill methods: 1 horizontal (origin 0 left, 1 right), 2 vertical (0 bottom, 1 top), 3 radial (a
// full turn from origin 0 bottom, 1 right, 2 top, 3 left, clockwise when aFill.w is 1).
inline constexpr const char* kSpriteFragment = R"(
in vec2 vLocal;
in vec2 vUv;
in vec2 vSize;
in vec4 vColor;
in vec4 vFill;
in float vDistance;
uniform int uSoftDisc;
out vec4 oColor;
#ifdef TEXTURED
uniform sampler2D uTexture;
#endif
const float kTwoPi = 6.2831853;
bool Filled() {
    int method = int(vFill.x + 0.5);
    float amount = vFill.y;
    bool fromFar = vFill.z > 0.5;
    if (method == 1) return fromFar ? vLocal.x >= 1.0 - amount : vLocal.x <= amount;
    if (method == 2) return fromFar ? vLocal.y >= 1.0 - amount : vLocal.y <= amount;
    if (method == 3 && amount < 1.0) {
        vec2 p = (vLocal - 0.5) * vSize;
        float start = 1.5707963 * (vFill.z - 1.0);
        float turn = mod((atan(p.y, p.x) - start) * (vFill.w > 0.5 ? -1.0 : 1.0), kTwoPi);
        return turn <= amount * kTwoPi;
    }
    return true;
}
void main() {
    if (!Filled()) discard;
    vec4 c = vColor;
#ifdef TEXTURED
    c *= texture(uTexture, vUv);
#endif
    if (uSoftDisc != 0) {
        vec2 p = vLocal * 2.0 - 1.0;
        float edge = max(1.0 - dot(p, p), 0.0);
        c.a *= edge * edge;
    }
    if (uFog != 0) c.rgb = mix(uFogColor, c.rgb, FogKeep(vDistance));
    if (c.a <= 0.002) discard;
    oColor = c;
}
)";

}  // namespace Engine::GlShaders
