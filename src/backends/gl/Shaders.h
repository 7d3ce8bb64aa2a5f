#pragma once
// The renderer's shaders, in the common subset of GLSL 3.30 core and GLSL
// ES 3.00 (the preamble comes from shaderPreamble()).

namespace backends::gl::shaders {

// The lights of lit meshes, for both stages: the vertex stage finds where
// the key light reaches inside a hollow, the fragment stage shades.
inline constexpr const char* kMeshLights = R"(
const vec3 kKeyDir = vec3(-0.419, 0.7382, -0.5287);  // toward the light: up, left, in front
const vec3 kKeyColor = vec3(1.05, 1.0, 0.92);
const vec3 kFillDir = vec3(0.6217, -0.1805, -0.7621);
const vec3 kFillColor = vec3(0.12, 0.14, 0.19);
const vec3 kSky = vec3(0.39, 0.41, 0.48);
const vec3 kGround = vec3(0.17, 0.14, 0.15);
)";

// Lit meshes, instanced: one instance per renderer carries its model and
// normal matrices, colour and shading parameters, so that renderers that
// share a mesh and a texture draw in one call whatever their materials.
// HOLLOW is the variant for the inside of a hollow (iParams.z: its mouth's
// radius, in z = 0 about the mesh's z axis): a vertex sees the key light if
// the way toward it leaves through the mouth, so the lip's shadow falls on
// the wall and floor on the light's side. Other meshes pay nothing for it.
inline constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iModel0;  // the model matrix's rows (its last row is 0 0 0 1)
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec3 iNormal0;
layout(location = 7) in vec3 iNormal1;
layout(location = 8) in vec3 iNormal2;
layout(location = 9) in vec4 iColor;
layout(location = 10) in vec4 iParams;  // x: gloss, y: 1 for unlit, z: a hollow's mouth
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
#ifdef HOLLOW
layout(location = 11) in float aOcclusion;
out vec2 vLight;  // x: the vertex's occlusion, y: how much of the key reaches it
#endif
flat out vec4 vColor;
flat out vec4 vParams;
void main() {
  vec4 p = vec4(aPosition, 1.0);
  vec4 world = vec4(dot(iModel0, p), dot(iModel1, p), dot(iModel2, p), 1.0);
  vWorld = world.xyz;
  vNormal = mat3(iNormal0, iNormal1, iNormal2) * aNormal;
  vUv = aUv;
#ifdef HOLLOW
  // The key's direction in the mesh's own space (the model's rows turn it back).
  vec3 l = normalize(iModel0.xyz * kKeyDir.x + iModel1.xyz * kKeyDir.y + iModel2.xyz * kKeyDir.z);
  float t = -aPosition.z * l.z / max(l.z * l.z, 1e-6);  // along l up to the mouth's plane
  float exitRadius = length(aPosition.xy + t * l.xy);
  float keyLit = t < 0.0 ? 0.0 : 1.0 - smoothstep(iParams.z * 0.96, iParams.z * 1.08, exitRadius);
  vLight = vec2(aOcclusion, keyLit);
#endif
  vColor = iColor;
  vParams = iParams;
  gl_Position = uViewProj * world;
}
)";

// Soft glossy silicone: a warm key light wrapped round the terminator (the
// material lets light in), a cool sky over a warm ground, a low fill from
// the other side, a broad sheen plus a tighter highlight that grows with
// gloss, and a fresnel rim of sky. Low in a hollow, occlusion takes away
// the light that comes from around (the sky's, the fill's, some of the
// key's) and the lip's shadow most of the key's; what the shadow leaves is
// the light that comes through the silicone. Lighting runs in linear light
// (gamma 2, which software GL shades far faster than 2.2 and the eye cannot
// tell).
inline constexpr const char* kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
#ifdef HOLLOW
in vec2 vLight;
#endif
flat in vec4 vColor;
flat in vec4 vParams;
uniform sampler2D uTexture;
uniform vec3 uCameraPos;
layout(location = 0) out vec4 fragColor;

void main() {
#ifdef TEXTURED
  vec4 base = vColor * texture(uTexture, vUv);
#else
  vec4 base = vColor;  // no texture to sample: software GL samples one per MSAA sample
#endif
  if (vParams.y > 0.5) {
    fragColor = base;
    return;
  }
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 v = normalize(uCameraPos - vWorld);
  float gloss = clamp(vParams.x, 0.0, 1.0);
  vec3 albedo = base.rgb * base.rgb;

  float ndl = dot(n, kKeyDir);
  float wrapped = max((ndl + 0.45) / 1.45, 0.0);
  float diffuse = wrapped * (wrapped * 0.35 + 0.65);
  // Light scattered under the skin: a saturated glow along the terminator.
  float scatter = smoothstep(-0.45, 0.1, ndl) * (1.0 - smoothstep(0.1, 0.7, ndl));
  vec3 hemi = mix(kGround, kSky, n.y * 0.5 + 0.5);
  float fill = max(dot(n, kFillDir), 0.0);

  vec3 h = normalize(kKeyDir + v);
  float ndh = max(dot(n, h), 0.0);
  float f = 1.0 - max(dot(n, v), 0.0);
  float f2 = f * f;
  float fresnel = 0.04 + 0.96 * f2 * f2 * f;
  float ndh2 = ndh * ndh, ndh4 = ndh2 * ndh2;
  float tight = mix(24.0, 180.0, gloss);
  float highlight = ndh4 * ndh4 * ndh2 * 0.07 + exp2(tight * log2(max(ndh, 1e-4))) * (tight + 8.0) * 0.0035 * gloss;

#ifdef HOLLOW
  float ao = vLight.x, lit = vLight.y;
#else
  const float ao = 1.0, lit = 1.0;  // in the open
#endif
  float key = mix(0.15, 1.0, lit) * (0.4 + 0.6 * ao);
  vec3 color = albedo * (kKeyColor * (diffuse * key) + (hemi + kFillColor * fill) * ao) +
               albedo * albedo * (kKeyColor * (scatter * 0.45 * key + (1.0 - lit) * 0.4 * ao));
  color += kKeyColor * (highlight * max(ndl + 0.1, 0.0) * lit);
  color += kSky * (fresnel * (0.35 + 0.6 * gloss) * ao);
  // A gentle shoulder keeps bright pastels from clipping flat.
  color = color / (1.0 + max(color - 0.75, 0.0) * 0.8);
  fragColor = vec4(sqrt(color), base.a);
}
)";

// UI quads: screen pixels with the origin at the top left; rounded corners
// from a signed distance to the rectangle, antialiased over one pixel.
inline constexpr const char* kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aShape;  // xy: offset from the rectangle's centre, zw: half size
layout(location = 4) in float aRadius;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec4 vShape;
out float vRadius;
void main() {
  vUv = aUv;
  vColor = aColor;
  vShape = aShape;
  vRadius = aRadius;
  gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

inline constexpr const char* kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec4 vShape;
in float vRadius;
uniform sampler2D uTexture;
layout(location = 0) out vec4 fragColor;
void main() {
  vec4 c = vColor * texture(uTexture, vUv);
  if (vRadius > 0.0) {
    vec2 q = abs(vShape.xy) - vShape.zw + vRadius;
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vRadius;
    c.a *= clamp(0.5 - d, 0.0, 1.0);
  }
  fragColor = c;
}
)";

// The backdrop behind everything: a soft vertical wash of the camera's
// clear colour with a glow behind the middle, dithered against banding.
inline constexpr const char* kBackgroundVertex = R"(
out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline constexpr const char* kBackgroundFragment = R"(
in vec2 vUv;
uniform vec3 uTop;
uniform vec3 uBottom;
uniform vec2 uAspect;
layout(location = 0) out vec4 fragColor;
void main() {
  vec3 c = mix(uBottom, uTop, smoothstep(0.0, 1.0, vUv.y));
  vec2 d = (vUv - vec2(0.5, 0.56)) * uAspect;
  c += vec3(0.06, 0.05, 0.05) * exp(-dot(d, d) * 3.0);
  c *= 1.0 - 0.10 * dot(vUv - 0.5, vUv - 0.5);
  float noise = fract(sin(dot(gl_FragCoord.xy, vec2(12.9898, 78.233))) * 43758.5453);
  fragColor = vec4(c + (noise - 0.5) / 255.0, 1.0);
}
)";

}  // namespace backends::gl::shaders
