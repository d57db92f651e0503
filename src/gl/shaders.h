// GLSL sources of the renderer's programs, one text for both targets: a header line for the
// dialect is put before them when they are built (kDesktopHeader, kEsHeader). The few places
// where GLSL ES 3.00 lacks what GLSL 3.30 has test GL_ES, which every ES compiler defines.
#pragma once

namespace vantrel::gl {

// Desktop OpenGL 3.3 core.
inline constexpr const char* kDesktopHeader = "#version 330 core\n";
// OpenGL ES 3.0 and WebGL2. Everything is high precision, as on the desktop; the same precision
// in both stages also lets them share the uniform blocks.
inline constexpr const char* kEsHeader =
    "#version 300 es\n"
    "precision highp float;\n"
    "precision highp int;\n"
    "precision highp sampler2D;\n"
    "precision highp usampler2D;\n";

// The uniforms of every program come from uniform blocks in one buffer that the renderer writes
// once per frame: the frame's own block, then one record per draw. Values set with glUniform
// would be copied by the driver into a streaming buffer of a megabyte at each draw.
//
// The frame's block, the same in every program (std140; TFrameBlock in the renderer mirrors
// it).
inline constexpr const char* kFrameBlock = R"(
layout(std140) uniform Frame {
  mat4 uView;
  mat4 uProjection;
  mat4 uViewProjection;
  vec4 uEye;            // xyz
  vec4 uSceneAmbient;
  vec4 uLightPosition;  // xyz; w is 1 when the light is on, 0 when off
  vec4 uLightAmbient;
  vec4 uLightDiffuse;
  vec4 uAttenuation;    // constant, linear, quadratic
  vec4 uMaterialAmbient;
  vec2 uViewport;       // pixels
};
)";

// The corners of a quad drawn as two triangles, by vertex index: (0, 0), (1, 0), (1, 1), (0, 0),
// (1, 1), (0, 1). Worked out from the index's bits rather than read from a constant array: the
// driver copies a shader's constant arrays into a streaming buffer of a megabyte.
inline constexpr const char* kQuadCorner = R"(
vec2 QuadCorner(int i) {
  return vec2(float((0x16 >> i) & 1), float((0x34 >> i) & 1));
}
)";

// A picture's texel as it is drawn: a coverage picture (glyphs) holds one channel, the alpha of
// a white pixel. Done here rather than by the texture's swizzle, which WebGL2 lacks.
inline constexpr const char* kPictureTexel = R"(
vec4 PictureTexel(sampler2D picture, vec2 uv, bool coverage) {
  vec4 t = texture(picture, uv);
  return coverage ? vec4(1.0, 1.0, 1.0, t.r) : t;
}
)";

// Lit solids: cubes and frustums, lit per vertex by Shade, which is LitColor of the draw data
// (engine/draw_data.h) term for term; the seas' samples are lit by LitColor itself, and the two
// differ only in the material's ambient, uMaterialAmbient here, as kDefaultMaterialAmbient
// explains. The model matrix, diffuse colour and pull come per instance, also for a solid drawn on
// its own (one instance of its mesh). A texture is applied as a decal: its own colour wherever it
// is opaque (a coverage picture as white where it covers). An instance may be pulled towards the
// eye along its rays by a fraction of its distance, as lines are (see below).
inline constexpr const char* kLitDrawBlock = R"(
layout(std140) uniform LitDraw {
  int uTextured;  // 1: apply the texture as a decal; 2: the same, of a coverage picture
};
)";

inline constexpr const char* kLitVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 4) in mat4 aModel;
layout(location = 8) in vec4 aDiffuse;
layout(location = 9) in float aPull;

out vec4 vColor;
out vec2 vUv;

vec4 Shade(vec3 n, vec3 p, vec4 ambient, vec4 diffuse) {
  vec3 c = uSceneAmbient.rgb * ambient.rgb;
  if (uLightPosition.w != 0.0) {
    vec3 toLight = uLightPosition.xyz - p;
    float d = length(toLight);
    float k = 1.0 / max(uAttenuation.x + uAttenuation.y * d + uAttenuation.z * d * d, 1e-6);
    float lambert = max(dot(n, toLight / max(d, 1e-6)), 0.0);
    c += k * (uLightAmbient.rgb * ambient.rgb + lambert * uLightDiffuse.rgb * diffuse.rgb);
  }
  return vec4(clamp(c, 0.0, 1.0), diffuse.a);
}

void main() {
  vec4 world = aModel * vec4(aPosition, 1.0);
  vec3 n = normalize(transpose(inverse(mat3(aModel))) * aNormal);
  vColor = Shade(n, world.xyz, uMaterialAmbient, aDiffuse);
  vUv = aUv;
  // Node cubes move towards the eye with their lines, so that the surface does not cover them.
  if (aPull != 0.0) world.xyz = uEye.xyz + (world.xyz - uEye.xyz) * (1.0 - aPull);
  gl_Position = uViewProjection * world;
}
)";

inline constexpr const char* kLitFragmentShader = R"(
in vec4 vColor;
in vec2 vUv;
uniform sampler2D uTexture;
out vec4 fragColor;

void main() {
  vec4 c = vColor;
  if (uTextured != 0) {
    vec4 t = PictureTexel(uTexture, vUv, uTextured == 2);
    c.rgb = mix(c.rgb, t.rgb, t.a);
  }
  fragColor = c;
}
)";

// A flat sea: one rectangle of its plane, coloured as the triangles of its sample grid would be
// with colours lit at the samples and interpolated across each triangle. The fragment finds the
// grid cell and the triangle it lies in (each cell is split along its diagonal from sample
// (i, j) to (i + 1, j + 1)) from its own coordinates in the sea's frame, and weighs the
// triangle's three lit samples barycentrically. uLit holds uSamples.x x uSamples.y front
// colours, then as many rows of back colours, as 16-bit integers (WebGL2 has no 16-bit
// normalised textures): LitSample normalises them with the multiplication by 1 / 65535 that
// Mesa's fetch of a normalised texture makes, so that the desktop's colours are those of a
// 16-bit normalised texture to the bit.
inline constexpr const char* kSeaDrawBlock = R"(
layout(std140) uniform SeaDraw {
  mat4 uModel;
  vec4 uExtent;    // x0, y0, x1, y1 in the sea's frame
  vec2 uOrigin;    // the first sample
  vec2 uStep;      // between samples
  ivec2 uSamples;  // columns, rows
  float uHeight;
};
)";

inline constexpr const char* kSeaVertexShader = R"(
out vec2 vLocal;

void main() {
  vec2 local = mix(uExtent.xy, uExtent.zw, QuadCorner(gl_VertexID));
  vLocal = local;
  gl_Position = uViewProjection * (uModel * vec4(local, uHeight, 1.0));
}
)";

inline constexpr const char* kSeaFragmentShader = R"(
in vec2 vLocal;
uniform usampler2D uLit;
out vec4 fragColor;

vec4 LitSample(ivec2 p) {
  return vec4(texelFetch(uLit, p, 0)) * (1.0 / 65535.0);
}

void main() {
  vec2 g = (vLocal - uOrigin) / uStep;
  ivec2 cell = clamp(ivec2(floor(g)), ivec2(0), uSamples - 2);
  vec2 f = clamp(g - vec2(cell), 0.0, 1.0);
  ivec2 p = ivec2(cell.x, cell.y + (gl_FrontFacing ? 0 : uSamples.y));
  vec4 c00 = LitSample(p);
  vec4 c11 = LitSample(p + ivec2(1, 1));
  if (f.y > f.x) {
    vec4 c01 = LitSample(p + ivec2(0, 1));
    fragColor = (1.0 - f.y) * c00 + (f.y - f.x) * c01 + f.x * c11;
  } else {
    vec4 c10 = LitSample(p + ivec2(1, 0));
    fragColor = (1.0 - f.x) * c00 + (f.x - f.y) * c10 + f.y * c11;
  }
}
)";

// The flame: one camera-facing quad standing on its base, uSize world units wide and high,
// shaded as a flickering tongue from the inner colour in its heart to the outer colour at its
// rim, more transparent towards the rim and the tip.
inline constexpr const char* kFlameDrawBlock = R"(
layout(std140) uniform FlameDraw {
  vec4 uInnerColor;
  vec4 uOuterColor;
  vec3 uBase;
  float uTime;
  vec2 uSize;
  float uIntensity;
};
)";

inline constexpr const char* kFlameVertexShader = R"(
out vec2 vUv;

void main() {
  // From (-1, 0) to (1, 1).
  vec2 corner = QuadCorner(gl_VertexID) * vec2(2.0, 1.0) - vec2(1.0, 0.0);
  vec4 base = uView * vec4(uBase, 1.0);
  vec3 up = mat3(uView) * vec3(0.0, 1.0, 0.0);
  vec4 p = base + vec4(corner.x * 0.5 * uSize.x, 0.0, 0.0, 0.0) + vec4(up * corner.y * uSize.y, 0.0);
  gl_Position = uProjection * p;
  vUv = corner;
}
)";

inline constexpr const char* kFlameFragmentShader = R"(
in vec2 vUv;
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

// Quads expanded in screen space, one instance each, by two programs: the scene's line segments
// (kLines*) and the 2-D overlays (kOverlay*). Each program keeps only what its own quads need:
// llvmpipe compiles every side of a shader's branches into each of its variants, and the
// overlays are the first picture a start shows, so their variants are compiled before it.
//
// A line segment of any width in pixels becomes a screen-space rectangle with square caps (so
// that the corners of an outline close), one pixel wider on every side than the line, where its
// edge is anti-aliased by coverage: the fragment's distance from the line's centre in pixels,
// across and along. A rectangle takes the depth of its centre line, so on a surface seen at a
// slant the surface would cover the half of a wide line that lies nearer to the viewer: the ends
// are therefore pulled towards the eye along their rays, which leaves them on the same pixels,
// by the fraction `pull` of their distance. An end behind the camera is first moved along the
// segment to just in front of it. A segment samples no texture.
//
// The distance from a segment's centre is interpolated linearly on the screen. GLSL ES has no
// noperspective: there the vertex sends the distance multiplied by its w, and w, and the
// fragment divides the one by the other, whose perspective-correct interpolations have the
// same screen-linear quotient (to within rounding: lines' edges may differ by a level).
inline constexpr const char* kLinesVertexShader = R"(
layout(location = 0) in vec4 aA;  // the first end and the width
layout(location = 1) in vec4 aB;  // the second end and the pull
layout(location = 2) in vec4 aColor;
out vec4 vColor;
// Pixels from a segment's middle: along, across.
#ifdef GL_ES
out vec3 vOffsetW;  // times w, and w
#else
noperspective out vec2 vOffset;
#endif
flat out vec2 vHalf;  // half its length with its caps, half its width

// Sends a vertex's offset, once gl_Position is set.
void SetOffset(vec2 offset) {
#ifdef GL_ES
  vOffsetW = vec3(offset * gl_Position.w, gl_Position.w);
#else
  vOffset = offset;
#endif
}

void main() {
  const float kNearW = 1e-4;
  vec4 e0 = uView * vec4(aA.xyz, 1.0);
  vec4 e1 = uView * vec4(aB.xyz, 1.0);
  float pull = aB.w;
  e0.xyz *= 1.0 - pull;
  e1.xyz *= 1.0 - pull;
  vec4 c0 = uProjection * e0;
  vec4 c1 = uProjection * e1;
  vColor = aColor;
  if (c0.w < kNearW && c1.w < kNearW) {
    gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
    SetOffset(vec2(0.0));
    vHalf = vec2(0.0);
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
  // Along: 0 at the first end, 1 at the second; across: -1 on one side, 1 on the other.
  vec2 corner = QuadCorner(gl_VertexID) * vec2(1.0, 2.0) - vec2(0.0, 1.0);
  vec4 c = corner.x < 0.5 ? c0 : c1;
  float along = corner.x < 0.5 ? -1.0 : 1.0;
  float halfWidth = 0.5 * aA.w;
  float reach = halfWidth + 1.0;
  vec2 offsetPixels = (d * along + n * corner.y) * reach;
  c.xy += offsetPixels / halfView * c.w;
  vHalf = vec2(0.5 * len + halfWidth, halfWidth);
  gl_Position = c;
  SetOffset(vec2(along * (0.5 * len + reach), corner.y * reach));
}
)";

inline constexpr const char* kLinesFragmentShader = R"(
in vec4 vColor;
#ifdef GL_ES
in vec3 vOffsetW;
#else
noperspective in vec2 vOffset;
#endif
flat in vec2 vHalf;
out vec4 fragColor;

void main() {
#ifdef GL_ES
  vec2 offset = vOffsetW.xy / vOffsetW.z;
#else
  vec2 offset = vOffset;
#endif
  // The share of the pixel (a unit box around its centre) that a segment covers, per axis.
  vec2 coverage = clamp(vHalf + 0.5 - abs(offset), 0.0, 1.0);
  fragColor = vec4(vColor.rgb, vColor.a * coverage.x * coverage.y);
}
)";

// An overlay is in pixels, y down (corners and texture coordinates of its top-left and
// bottom-right), snapped to whole pixels so that glyphs and skin tiles stay crisp with nearest
// sampling. Texture coordinates are in pixels of the picture; a negative one marks a plain quad
// that takes its colour only. An overlay covers its pixels whole.
inline constexpr const char* kOverlayDrawBlock = R"(
layout(std140) uniform OverlayDraw {
  vec2 uTextureSize;  // pixels of the overlay's picture
  int uCoverage;      // 1: the overlay's picture is a coverage picture
};
)";

inline constexpr const char* kOverlayVertexShader = R"(
layout(location = 0) in vec4 aA;  // P0, P1
layout(location = 1) in vec4 aB;  // Uv0, Uv1
layout(location = 2) in vec4 aColor;
out vec4 vColor;
out vec2 vUv;

void main() {
  vec2 corner = QuadCorner(gl_VertexID);
  vec2 p = floor(mix(aA.xy, aA.zw, corner) + 0.5);
  gl_Position = vec4(p.x / uViewport.x * 2.0 - 1.0, 1.0 - p.y / uViewport.y * 2.0, 0.0, 1.0);
  vUv = mix(aB.xy, aB.zw, corner);
  vColor = aColor;
}
)";

inline constexpr const char* kOverlayFragmentShader = R"(
in vec4 vColor;
in vec2 vUv;
uniform sampler2D uTexture;
out vec4 fragColor;

void main() {
  vec4 t = vUv.x < 0.0 ? vec4(1.0) : PictureTexel(uTexture, vUv / uTextureSize, uCoverage != 0);
  fragColor = t * vColor;
}
)";

// The depth of one pixel of a depth texture, copied into one pixel of an RGBA8 target as the
// four bytes of its float, the most significant in red: each byte b is written as b / 255,
// which the target stores as b again. One triangle covers the target.
inline constexpr const char* kDepthPackVertexShader = R"(
void main() {
  gl_Position = vec4(vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1)) * 4.0 - 1.0, 0.0, 1.0);
}
)";

inline constexpr const char* kDepthPackFragmentShader = R"(
uniform sampler2D uDepth;
uniform ivec2 uPixel;
out vec4 fragColor;

void main() {
  uint bits = floatBitsToUint(texelFetch(uDepth, uPixel, 0).r);
  fragColor = vec4((uvec4(bits) >> uvec4(24u, 16u, 8u, 0u)) & 255u) / 255.0;
}
)";

}  // namespace vantrel::gl
