// GLSL 3.30 sources of the renderer's programs (the version line is added when they are built).
#pragma once

namespace vantrel::gl {

// Lit solids: cubes, frustums and height fields, lit per vertex like the fixed pipeline (scene
// ambient plus one positional light with attenuation, Lambert diffuse, no specular). With
// INSTANCED the model matrix and diffuse colour come per instance; otherwise from uniforms,
// and height fields may take their vertex colour as ambient and diffuse. Two-sided surfaces
// get a second colour lit with the flipped normal for their back faces. A texture is applied
// as a decal: its own colour wherever it is opaque. An instance may be pulled towards the eye
// along its rays by a fraction of its distance, as lines are (see below).
inline constexpr const char* kLitVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
#if INSTANCED
layout(location = 4) in mat4 aModel;
layout(location = 8) in vec4 aDiffuse;
layout(location = 9) in float aPull;
#else
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform vec4 uDiffuse;
uniform bool uVertexColor;
#endif
uniform mat4 uViewProjection;
uniform vec3 uEye;
uniform vec4 uMaterialAmbient;
uniform vec4 uSceneAmbient;
uniform bool uLightOn;
uniform vec3 uLightPosition;
uniform vec4 uLightAmbient;
uniform vec4 uLightDiffuse;
uniform vec3 uAttenuation;
uniform bool uTwoSided;

out vec4 vFront;
out vec4 vBack;
out vec2 vUv;

vec4 Shade(vec3 n, vec3 p, vec4 ambient, vec4 diffuse) {
  vec3 c = uSceneAmbient.rgb * ambient.rgb;
  if (uLightOn) {
    vec3 toLight = uLightPosition - p;
    float d = length(toLight);
    float k = 1.0 / max(uAttenuation.x + uAttenuation.y * d + uAttenuation.z * d * d, 1e-6);
    float lambert = max(dot(n, toLight / max(d, 1e-6)), 0.0);
    c += k * (uLightAmbient.rgb * ambient.rgb + lambert * uLightDiffuse.rgb * diffuse.rgb);
  }
  return vec4(clamp(c, 0.0, 1.0), diffuse.a);
}

void main() {
#if INSTANCED
  mat4 model = aModel;
  mat3 normalMatrix = transpose(inverse(mat3(aModel)));
  vec4 ambient = uMaterialAmbient;
  vec4 diffuse = aDiffuse;
#else
  mat4 model = uModel;
  mat3 normalMatrix = uNormalMatrix;
  vec4 ambient = uVertexColor ? aColor : uMaterialAmbient;
  vec4 diffuse = uVertexColor ? aColor : uDiffuse;
#endif
  vec4 world = model * vec4(aPosition, 1.0);
  vec3 n = normalize(normalMatrix * aNormal);
  vFront = Shade(n, world.xyz, ambient, diffuse);
  vBack = uTwoSided ? Shade(-n, world.xyz, ambient, diffuse) : vFront;
  vUv = aUv;
#if INSTANCED
  // Node cubes move towards the eye with their lines, so that the lines do not cover them.
  world.xyz = uEye + (world.xyz - uEye) * (1.0 - aPull);
#endif
  gl_Position = uViewProjection * world;
}
)";

inline constexpr const char* kLitFragmentShader = R"(
in vec4 vFront;
in vec4 vBack;
in vec2 vUv;
uniform bool uTextured;
uniform sampler2D uTexture;
out vec4 fragColor;

void main() {
  vec4 c = gl_FrontFacing ? vFront : vBack;
  if (uTextured) {
    vec4 t = texture(uTexture, vUv);
    c.rgb = mix(c.rgb, t.rgb, t.a);
  }
  fragColor = c;
}
)";

// Line segments of any width in pixels, one instance per segment expanded into a screen-space
// rectangle with square caps (so that the corners of an outline close). A rectangle takes the
// depth of its centre line, so on a surface seen at a slant the surface would cover the half of
// a wide line that lies nearer to the viewer: the ends are therefore pulled towards the eye
// along their rays, which leaves them on the same pixels, by the fraction aPull of their
// distance. An end behind the camera is first moved along the segment to just in front of it.
inline constexpr const char* kLineVertexShader = R"(
layout(location = 0) in vec3 aP0;
layout(location = 1) in vec3 aP1;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aWidth;
layout(location = 4) in float aPull;
uniform mat4 uView;
uniform mat4 uProjection;
uniform vec2 uViewport;
out vec4 vColor;

const vec2 kCorners[6] = vec2[6](vec2(0.0, -1.0), vec2(1.0, -1.0), vec2(1.0, 1.0),
                                 vec2(0.0, -1.0), vec2(1.0, 1.0), vec2(0.0, 1.0));

void main() {
  const float kNearW = 1e-4;
  vec4 e0 = uView * vec4(aP0, 1.0);
  vec4 e1 = uView * vec4(aP1, 1.0);
  e0.xyz *= 1.0 - aPull;
  e1.xyz *= 1.0 - aPull;
  vec4 c0 = uProjection * e0;
  vec4 c1 = uProjection * e1;
  vColor = aColor;
  if (c0.w < kNearW && c1.w < kNearW) {
    gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
    return;
  }
  if (c0.w < kNearW) c0 = mix(c0, c1, (kNearW - c0.w) / (c1.w - c0.w));
  if (c1.w < kNearW) c1 = mix(c1, c0, (kNearW - c1.w) / (c0.w - c1.w));
  vec2 halfView = 0.5 * uViewport;
  vec2 s0 = c0.xy / c0.w * halfView;
  vec2 s1 = c1.xy / c1.w * halfView;
  vec2 d = s1 - s0;
  float len = length(d);
  d = len > 1e-6 ? d / len : vec2(1.0, 0.0);
  vec2 n = vec2(-d.y, d.x);
  vec2 corner = kCorners[gl_VertexID];
  vec4 c = corner.x < 0.5 ? c0 : c1;
  float along = corner.x < 0.5 ? -1.0 : 1.0;
  vec2 offsetPixels = (d * along + n * corner.y) * (0.5 * aWidth);
  c.xy += offsetPixels / halfView * c.w;
  gl_Position = c;
}
)";

inline constexpr const char* kColorFragmentShader = R"(
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// The flame: one camera-facing quad standing on its base, uSize world units wide and high,
// shaded as a flickering tongue from the inner colour in its heart to the outer colour at its
// rim, more transparent towards the rim and the tip.
inline constexpr const char* kFlameVertexShader = R"(
uniform mat4 uView;
uniform mat4 uProjection;
uniform vec3 uBase;
uniform vec2 uSize;
out vec2 vUv;

const vec2 kCorners[6] = vec2[6](vec2(-1.0, 0.0), vec2(1.0, 0.0), vec2(1.0, 1.0),
                                 vec2(-1.0, 0.0), vec2(1.0, 1.0), vec2(-1.0, 1.0));

void main() {
  vec2 corner = kCorners[gl_VertexID];
  vec4 base = uView * vec4(uBase, 1.0);
  vec3 up = mat3(uView) * vec3(0.0, 1.0, 0.0);
  vec4 p = base + vec4(corner.x * 0.5 * uSize.x, 0.0, 0.0, 0.0) + vec4(up * corner.y * uSize.y, 0.0);
  gl_Position = uProjection * p;
  vUv = corner;
}
)";

inline constexpr const char* kFlameFragmentShader = R"(
in vec2 vUv;
uniform vec4 uInnerColor;
uniform vec4 uOuterColor;
uniform float uTime;
uniform float uIntensity;
out vec4 fragColor;

void main() {
  float y = vUv.y;
  float sway = 0.12 * y * sin(uTime * 9.0 + y * 6.0);
  float flicker = 1.0 + 0.08 * sin(uTime * 23.0 + y * 11.0) + 0.05 * sin(uTime * 37.0);
  // A drop: round at the bottom third, tapering to the tip.
  float halfWidth = (y < 0.3 ? sqrt(max(1.0 - pow((0.3 - y) / 0.3, 2.0), 0.0))
                             : 1.0 - (y - 0.3) / 0.7 * 0.85) * 0.9 * flicker;
  float d = length(vec2((vUv.x - sway) / max(halfWidth, 0.05), (y - 0.3) / (y < 0.3 ? 0.3 : 0.7)));
  if (d >= 1.0) discard;
  vec4 c = mix(uInnerColor, uOuterColor, d * d);
  fragColor = vec4(c.rgb, c.a * uIntensity * (1.0 - d * d));
}
)";

// 2-D overlays in pixels, y down, snapped to whole pixels so that glyphs and skin tiles stay
// crisp with nearest sampling. Texture coordinates are in pixels of the picture; a negative one
// marks a plain quad that takes its colour only.
inline constexpr const char* kOverlayVertexShader = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uViewport;
out vec2 vUv;
out vec4 vColor;

void main() {
  vec2 p = floor(aPosition + 0.5);
  gl_Position = vec4(p.x / uViewport.x * 2.0 - 1.0, 1.0 - p.y / uViewport.y * 2.0, 0.0, 1.0);
  vUv = aUv;
  vColor = aColor;
}
)";

inline constexpr const char* kOverlayFragmentShader = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform vec2 uTextureSize;
out vec4 fragColor;

void main() {
  vec4 t = vUv.x < 0.0 ? vec4(1.0) : texture(uTexture, vUv / uTextureSize);
  fragColor = t * vColor;
}
)";

}  // namespace vantrel::gl
