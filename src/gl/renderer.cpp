// The OpenGL backend: uploads the builder's draw data and draws it with few draw calls, only
// inside the damaged rectangles where the framebuffer keeps its picture.
#include "gl/renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <initializer_list>
#include <vector>

#include "engine/draw_builder.h"
#include "engine/fire_fx.h"
#include "engine/gui.h"
#include "engine/picking.h"
#include "engine/viewer.h"
#include "gl/shaders.h"
#include "gl/util.h"

namespace vantrel {
namespace {

// Vertex of cubes and frustums: four per face, so that each face has its own normal and shows
// the whole picture once.
struct TMeshVertex {
  glm::vec3 Position;
  glm::vec3 Normal;
  glm::vec2 Uv;
};
static_assert(sizeof(TMeshVertex) == 32);

struct TOverlayVertex {
  glm::vec2 Position;
  glm::vec2 Uv;
  glm::vec4 Color;
};
static_assert(sizeof(TOverlayVertex) == 32);

// The height field's vertices go to the GPU as they are.
static_assert(sizeof(TGLHeightField::TVertex) == 40);
static_assert(offsetof(TGLHeightField::TVertex, Normal) == 12);
static_assert(offsetof(TGLHeightField::TVertex, Color) == 24);
constexpr int kFaceCount = 6;
constexpr int kMeshVertexCount = 4 * kFaceCount;
constexpr int kMeshIndexCount = 6 * kFaceCount;
constexpr std::uint32_t kRestartIndex = 0xFFFFFFFFu;
// Ambient reflectance of materials that set only a diffuse colour.
constexpr glm::vec4 kDefaultMaterialAmbient{0.2f, 0.2f, 0.2f, 1.0f};

// One float vertex attribute of an interleaved buffer: its location, number of components and
// byte offset in the vertex.
struct TFloatAttribute {
  GLuint Index;
  GLint Size;
  std::size_t Offset;
};

// Points the bound vertex array's attributes at the buffer bound to GL_ARRAY_BUFFER, `stride`
// bytes per vertex (or per instance, with divisor 1).
void FloatAttributes(GLsizei stride, std::initializer_list<TFloatAttribute> attributes,
                     GLuint divisor = 0) {
  for (const TFloatAttribute& a : attributes) {
    glEnableVertexAttribArray(a.Index);
    glVertexAttribPointer(a.Index, a.Size, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(a.Offset));
    if (divisor != 0) glVertexAttribDivisor(a.Index, divisor);
  }
}

// Fills a face from its four corners in counter-clockwise order seen from outside, starting at
// the corner where the picture's bottom-left goes.
void PutFace(TMeshVertex* out, const glm::vec3 (&c)[4], const glm::vec3& fallbackNormal) {
  glm::vec3 n = glm::cross(c[1] - c[0], c[2] - c[0]);
  if (glm::length(n) < 1e-12f) n = glm::cross(c[2] - c[0], c[3] - c[0]);
  n = glm::length(n) < 1e-12f ? fallbackNormal : glm::normalize(n);
  const glm::vec2 uv[4] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}};
  for (int i = 0; i < 4; ++i) out[i] = TMeshVertex{c[i], n, uv[i]};
}

// A unit cube centred on the origin.
void BuildCubeMesh(TMeshVertex (&out)[kMeshVertexCount]) {
  // Outward normal, the picture's right and its up, with right x up = normal.
  const glm::vec3 faces[kFaceCount][3] = {
      {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
  };
  for (int f = 0; f < kFaceCount; ++f) {
    const glm::vec3& n = faces[f][0];
    const glm::vec3& r = faces[f][1];
    const glm::vec3& u = faces[f][2];
    const glm::vec3 corners[4] = {0.5f * (n - r - u), 0.5f * (n + r - u), 0.5f * (n + r + u),
                                  0.5f * (n - r + u)};
    PutFace(&out[4 * f], corners, n);
  }
}

// The truncated pyramid standing on its base at y = 0.
void BuildFrustumMesh(const TGLFrustrum& f, TMeshVertex (&out)[kMeshVertexCount]) {
  const float k = f.ApexHeight > 0.0f ? std::max(0.0f, 1.0f - f.Height / f.ApexHeight) : 1.0f;
  const float bw = 0.5f * f.BaseWidth, bd = 0.5f * f.BaseDepth;
  const float tw = bw * k, td = bd * k, h = f.Height;
  const glm::vec3 b0{-bw, 0, -bd}, b1{bw, 0, -bd}, b2{bw, 0, bd}, b3{-bw, 0, bd};
  const glm::vec3 t0{-tw, h, -td}, t1{tw, h, -td}, t2{tw, h, td}, t3{-tw, h, td};
  const glm::vec3 faces[kFaceCount][4] = {
      {b3, b2, t2, t3}, {b2, b1, t1, t2}, {b1, b0, t0, t1},
      {b0, b3, t3, t0}, {t3, t2, t1, t0}, {b0, b1, b2, b3},
  };
  const glm::vec3 fallback[kFaceCount] = {{0, 0, 1},  {1, 0, 0}, {0, 0, -1},
                                          {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
  for (int i = 0; i < kFaceCount; ++i) PutFace(&out[4 * i], faces[i], fallback[i]);
}

void MeshIndices(std::uint16_t (&out)[kMeshIndexCount]) {
  for (int f = 0; f < kFaceCount; ++f) {
    const auto base = static_cast<std::uint16_t>(4 * f);
    const std::uint16_t tri[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i) out[6 * f + i] = static_cast<std::uint16_t>(base + tri[i]);
  }
}

void MeshAttributes(GLuint vbo) {
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  FloatAttributes(sizeof(TMeshVertex), {{0, 3, offsetof(TMeshVertex, Position)},
                                        {1, 3, offsetof(TMeshVertex, Normal)},
                                        {2, 2, offsetof(TMeshVertex, Uv)}});
}

glm::mat3 NormalMatrix(const glm::mat4& model) {
  return glm::transpose(glm::inverse(glm::mat3(model)));
}

struct TLitUniforms {
  GLint ViewProjection, MaterialAmbient, SceneAmbient, LightOn, LightPosition, LightAmbient,
      LightDiffuse, Attenuation, TwoSided, Textured, Texture, Model, NormalMatrix, Diffuse,
      VertexColor, Eye;

  void Find(GLuint p) {
    ViewProjection = glGetUniformLocation(p, "uViewProjection");
    MaterialAmbient = glGetUniformLocation(p, "uMaterialAmbient");
    SceneAmbient = glGetUniformLocation(p, "uSceneAmbient");
    LightOn = glGetUniformLocation(p, "uLightOn");
    LightPosition = glGetUniformLocation(p, "uLightPosition");
    LightAmbient = glGetUniformLocation(p, "uLightAmbient");
    LightDiffuse = glGetUniformLocation(p, "uLightDiffuse");
    Attenuation = glGetUniformLocation(p, "uAttenuation");
    TwoSided = glGetUniformLocation(p, "uTwoSided");
    Textured = glGetUniformLocation(p, "uTextured");
    Texture = glGetUniformLocation(p, "uTexture");
    Model = glGetUniformLocation(p, "uModel");
    NormalMatrix = glGetUniformLocation(p, "uNormalMatrix");
    Diffuse = glGetUniformLocation(p, "uDiffuse");
    VertexColor = glGetUniformLocation(p, "uVertexColor");
    Eye = glGetUniformLocation(p, "uEye");
  }
};

}  // namespace

struct TGLRenderer::TImpl {
  // GPU copies of objects that have their own buffers.
  struct THeightFieldGpu {
    const TGLHeightField* Field = nullptr;
    GLuint Vao = 0, Vbo = 0, Ibo = 0;
    std::size_t VboCapacity = 0;
    std::uint32_t Version = 0;
    bool Uploaded = false;
    int Columns = -1, Rows = -1;
    GLsizei IndexCount = 0;
  };
  struct TFrustumGpu {
    const TGLFrustrum* Frustum = nullptr;
    GLuint Vao = 0, Vbo = 0;
    glm::vec4 Shape{-1.0f};
  };
  // Whether a batch needs blending, found when its vertices are made.
  struct TBatchState {
    GLuint Texture;
    bool Blend;
  };

  GLuint litProgram = 0, litInstancedProgram = 0, lineProgram = 0, flameProgram = 0,
         overlayProgram = 0;
  TLitUniforms lit{}, litInstanced{};
  GLint lineView = -1, lineProjection = -1, lineViewport = -1;
  GLint flameView = -1, flameProjection = -1, flameBase = -1, flameSize = -1, flameInner = -1,
        flameOuter = -1, flameTime = -1, flameIntensity = -1;
  GLint overlayViewport = -1, overlayTextureSize = -1, overlayTexture = -1;
  GLuint linearSampler = 0, nearestSampler = 0;

  GLuint cubeVbo = 0, meshIbo = 0, cubeVao = 0, cubeInstancedVao = 0, lineVao = 0, overlayVao = 0,
         flameVao = 0;
  gl::TChangeTrackedBuffer cubeInstanceBuffer, segmentBuffer, overlayBuffer;
  std::vector<THeightFieldGpu> heightFieldGpus;
  std::vector<TFrustumGpu> frustumGpus;
  std::vector<std::uint32_t> stripIndices;
  gl::TTextureCache textures;

  TDrawDataBuilder builder;
  TDrawData data;
  std::vector<TOverlayVertex> overlayVertices;
  std::vector<TBatchState> batchStates;
  bool keepsFrame = false;

  bool hasFrame = false;
  glm::mat4 projection{1.0f}, view{1.0f};
  int viewWidth = 1, viewHeight = 1, framebufferHeight = 1;
  TRenderStats stats;

  TImpl();
  ~TImpl();

  void SetLighting(const TLitUniforms& u, const glm::mat4& viewProjection);
  void Upload();
  void DrawScene(const TScreenRect& clip);
  void DrawHeightField(const THeightFieldDraw& d);
  void DrawMesh(const TMeshDraw& d);
  void DrawCubes();
  void DrawLines();
  void DrawFlames(const TScreenRect& clip);
  void DrawOverlays();

  THeightFieldGpu& HeightFieldGpu(const TGLHeightField* field);
  TFrustumGpu& FrustumGpu(const TGLFrustrum* frustum);
};

TGLRenderer::TImpl::TImpl() {
  litProgram = gl::BuildProgram("lit", gl::kLitVertexShader, gl::kLitFragmentShader,
                                "#define INSTANCED 0\n");
  litInstancedProgram = gl::BuildProgram("instanced lit", gl::kLitVertexShader,
                                         gl::kLitFragmentShader, "#define INSTANCED 1\n");
  lineProgram = gl::BuildProgram("line", gl::kLineVertexShader, gl::kColorFragmentShader);
  flameProgram = gl::BuildProgram("flame", gl::kFlameVertexShader, gl::kFlameFragmentShader);
  overlayProgram =
      gl::BuildProgram("overlay", gl::kOverlayVertexShader, gl::kOverlayFragmentShader);
  // Every program is built: the compiler's resources (Mesa keeps several megabytes of built-in
  // functions for it) may go.
  gl::ReleaseShaderCompiler();
  lit.Find(litProgram);
  litInstanced.Find(litInstancedProgram);
  lineView = glGetUniformLocation(lineProgram, "uView");
  lineProjection = glGetUniformLocation(lineProgram, "uProjection");
  lineViewport = glGetUniformLocation(lineProgram, "uViewport");
  flameView = glGetUniformLocation(flameProgram, "uView");
  flameProjection = glGetUniformLocation(flameProgram, "uProjection");
  flameBase = glGetUniformLocation(flameProgram, "uBase");
  flameSize = glGetUniformLocation(flameProgram, "uSize");
  flameInner = glGetUniformLocation(flameProgram, "uInnerColor");
  flameOuter = glGetUniformLocation(flameProgram, "uOuterColor");
  flameTime = glGetUniformLocation(flameProgram, "uTime");
  flameIntensity = glGetUniformLocation(flameProgram, "uIntensity");
  overlayViewport = glGetUniformLocation(overlayProgram, "uViewport");
  overlayTextureSize = glGetUniformLocation(overlayProgram, "uTextureSize");
  overlayTexture = glGetUniformLocation(overlayProgram, "uTexture");
  for (const auto& [p, u] :
       {std::pair{litProgram, &lit}, std::pair{litInstancedProgram, &litInstanced}}) {
    glUseProgram(p);
    glUniform1i(u->Texture, 0);
  }
  glUseProgram(overlayProgram);
  glUniform1i(overlayTexture, 0);

  glGenSamplers(1, &linearSampler);
  glSamplerParameteri(linearSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glSamplerParameteri(linearSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(linearSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(linearSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenSamplers(1, &nearestSampler);
  glSamplerParameteri(nearestSampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glSamplerParameteri(nearestSampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glSamplerParameteri(nearestSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(nearestSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  TMeshVertex cube[kMeshVertexCount];
  BuildCubeMesh(cube);
  std::uint16_t indices[kMeshIndexCount];
  MeshIndices(indices);
  glGenBuffers(1, &cubeVbo);
  glBindBuffer(GL_ARRAY_BUFFER, cubeVbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof(cube), cube, GL_STATIC_DRAW);
  glGenBuffers(1, &meshIbo);
  glBindBuffer(GL_ARRAY_BUFFER, meshIbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof(indices), indices, GL_STATIC_DRAW);

  glGenVertexArrays(1, &cubeVao);
  glBindVertexArray(cubeVao);
  MeshAttributes(cubeVbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshIbo);

  cubeInstanceBuffer.Create();
  glGenVertexArrays(1, &cubeInstancedVao);
  glBindVertexArray(cubeInstancedVao);
  MeshAttributes(cubeVbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshIbo);
  glBindBuffer(GL_ARRAY_BUFFER, cubeInstanceBuffer.Id());
  // The model matrix takes four locations, one column each.
  constexpr std::size_t kColumn = sizeof(glm::vec4);
  FloatAttributes(sizeof(TCubeInstance),
                  {{4, 4, offsetof(TCubeInstance, Model)},
                   {5, 4, offsetof(TCubeInstance, Model) + kColumn},
                   {6, 4, offsetof(TCubeInstance, Model) + 2 * kColumn},
                   {7, 4, offsetof(TCubeInstance, Model) + 3 * kColumn},
                   {8, 4, offsetof(TCubeInstance, Diffuse)},
                   {9, 1, offsetof(TCubeInstance, Pull)}},
                  1);

  segmentBuffer.Create();
  glGenVertexArrays(1, &lineVao);
  glBindVertexArray(lineVao);
  glBindBuffer(GL_ARRAY_BUFFER, segmentBuffer.Id());
  FloatAttributes(sizeof(TSegment),
                  {{0, 3, offsetof(TSegment, P0)},
                   {1, 3, offsetof(TSegment, P1)},
                   {2, 4, offsetof(TSegment, Color)},
                   {3, 1, offsetof(TSegment, Width)},
                   {4, 1, offsetof(TSegment, Pull)}},
                  1);

  overlayBuffer.Create();
  glGenVertexArrays(1, &overlayVao);
  glBindVertexArray(overlayVao);
  glBindBuffer(GL_ARRAY_BUFFER, overlayBuffer.Id());
  FloatAttributes(sizeof(TOverlayVertex), {{0, 2, offsetof(TOverlayVertex, Position)},
                                           {1, 2, offsetof(TOverlayVertex, Uv)},
                                           {2, 4, offsetof(TOverlayVertex, Color)}});
  // The flame's corners come from its vertex index alone.
  glGenVertexArrays(1, &flameVao);
  glBindVertexArray(0);
}

TGLRenderer::TImpl::~TImpl() {
  for (const THeightFieldGpu& g : heightFieldGpus) {
    glDeleteVertexArrays(1, &g.Vao);
    glDeleteBuffers(1, &g.Vbo);
    glDeleteBuffers(1, &g.Ibo);
  }
  for (const TFrustumGpu& g : frustumGpus) {
    glDeleteVertexArrays(1, &g.Vao);
    glDeleteBuffers(1, &g.Vbo);
  }
  const GLuint vaos[] = {cubeVao, cubeInstancedVao, lineVao, overlayVao, flameVao};
  glDeleteVertexArrays(5, vaos);
  const GLuint buffers[] = {cubeVbo, meshIbo};
  glDeleteBuffers(2, buffers);
  const GLuint samplers[] = {linearSampler, nearestSampler};
  glDeleteSamplers(2, samplers);
  for (GLuint p : {litProgram, litInstancedProgram, lineProgram, flameProgram, overlayProgram}) {
    glDeleteProgram(p);
  }
}

// ---- Drawing -------------------------------------------------------------------------------

void TGLRenderer::TImpl::SetLighting(const TLitUniforms& u, const glm::mat4& viewProjection) {
  const TGLLightSource* light = data.Light;
  glUniformMatrix4fv(u.ViewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
  glUniform3fv(u.Eye, 1, glm::value_ptr(data.Eye));
  glUniform4fv(u.MaterialAmbient, 1, glm::value_ptr(kDefaultMaterialAmbient));
  glUniform4fv(u.SceneAmbient, 1, glm::value_ptr(data.SceneAmbient));
  glUniform1i(u.LightOn, light != nullptr ? 1 : 0);
  if (light != nullptr) {
    glUniform3fv(u.LightPosition, 1, glm::value_ptr(data.LightPosition));
    glUniform4fv(u.LightAmbient, 1, glm::value_ptr(light->Ambient));
    glUniform4fv(u.LightDiffuse, 1, glm::value_ptr(light->Diffuse));
    glUniform3f(u.Attenuation, light->ConstAttenuation, light->LinearAttenuation,
                light->QuadraticAttenuation);
  }
  glUniform1i(u.TwoSided, 0);
  glUniform1i(u.Textured, 0);
}

TGLRenderer::TImpl::THeightFieldGpu& TGLRenderer::TImpl::HeightFieldGpu(
    const TGLHeightField* field) {
  for (THeightFieldGpu& g : heightFieldGpus) {
    if (g.Field == field) return g;
  }
  THeightFieldGpu& g = heightFieldGpus.emplace_back();
  g.Field = field;
  glGenVertexArrays(1, &g.Vao);
  glGenBuffers(1, &g.Vbo);
  glGenBuffers(1, &g.Ibo);
  glBindVertexArray(g.Vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.Vbo);
  using V = TGLHeightField::TVertex;
  FloatAttributes(
      sizeof(V),
      {{0, 3, offsetof(V, Position)}, {1, 3, offsetof(V, Normal)}, {3, 4, offsetof(V, Color)}});
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.Ibo);
  return g;
}

void TGLRenderer::TImpl::DrawHeightField(const THeightFieldDraw& d) {
  const TGLHeightField& field = *d.Field;
  const int columns = field.ColumnCount(), rows = field.RowCount();
  if (columns < 2 || rows < 2) return;
  THeightFieldGpu& g = HeightFieldGpu(&field);
  glBindVertexArray(g.Vao);
  if (!g.Uploaded || g.Version != field.MeshVersion()) {
    const auto& vertices = field.Vertices();
    gl::UploadGrowing(g.Vbo, vertices.data(), vertices.size() * sizeof(TGLHeightField::TVertex),
                      g.VboCapacity);
    g.Version = field.MeshVersion();
    g.Uploaded = true;
    ++stats.BufferUploads;
  }
  if (g.Columns != columns || g.Rows != rows) {
    // One strip per pair of rows, joined by the restart index. Each step goes from the upper
    // row to the lower one, so the triangles turn counter-clockwise seen from the side the
    // normals point to.
    stripIndices.clear();
    for (int r = 0; r + 1 < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        stripIndices.push_back(static_cast<std::uint32_t>((r + 1) * columns + c));
        stripIndices.push_back(static_cast<std::uint32_t>(r * columns + c));
      }
      stripIndices.push_back(kRestartIndex);
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(stripIndices.size() * sizeof(std::uint32_t)),
                 stripIndices.data(), GL_STATIC_DRAW);
    g.Columns = columns;
    g.Rows = rows;
    g.IndexCount = static_cast<GLsizei>(stripIndices.size());
    ++stats.BufferUploads;
  }
  glUniformMatrix4fv(lit.Model, 1, GL_FALSE, glm::value_ptr(d.Model));
  glUniformMatrix3fv(lit.NormalMatrix, 1, GL_FALSE, glm::value_ptr(NormalMatrix(d.Model)));
  glUniform1i(lit.VertexColor, 1);
  glUniform1i(lit.TwoSided, field.TwoSided ? 1 : 0);
  glUniform1i(lit.Textured, 0);
  if (field.TwoSided) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
  }
  glDrawElements(GL_TRIANGLE_STRIP, g.IndexCount, GL_UNSIGNED_INT, nullptr);
  ++stats.DrawCalls;
}

TGLRenderer::TImpl::TFrustumGpu& TGLRenderer::TImpl::FrustumGpu(const TGLFrustrum* frustum) {
  for (TFrustumGpu& g : frustumGpus) {
    if (g.Frustum == frustum) return g;
  }
  TFrustumGpu& g = frustumGpus.emplace_back();
  g.Frustum = frustum;
  glGenVertexArrays(1, &g.Vao);
  glGenBuffers(1, &g.Vbo);
  glBindVertexArray(g.Vao);
  MeshAttributes(g.Vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshIbo);
  return g;
}

void TGLRenderer::TImpl::DrawMesh(const TMeshDraw& d) {
  if (d.Object->Kind() == TObjectKind::frustum) {
    const auto* frustum = static_cast<const TGLFrustrum*>(d.Object);
    TFrustumGpu& g = FrustumGpu(frustum);
    const glm::vec4 shape{frustum->BaseWidth, frustum->BaseDepth, frustum->ApexHeight,
                          frustum->Height};
    glBindVertexArray(g.Vao);
    if (shape != g.Shape) {
      TMeshVertex vertices[kMeshVertexCount];
      BuildFrustumMesh(*frustum, vertices);
      glBindBuffer(GL_ARRAY_BUFFER, g.Vbo);
      glBufferData(GL_ARRAY_BUFFER, sizeof(vertices), vertices, GL_STATIC_DRAW);
      g.Shape = shape;
      ++stats.BufferUploads;
    }
  } else {
    glBindVertexArray(cubeVao);
  }
  GLuint texture = 0;
  if (d.Material->Texture) texture = textures.Get(*d.Material->Texture, stats.TextureUploads);
  glUniformMatrix4fv(lit.Model, 1, GL_FALSE, glm::value_ptr(d.Model));
  glUniformMatrix3fv(lit.NormalMatrix, 1, GL_FALSE, glm::value_ptr(NormalMatrix(d.Model)));
  glUniform4fv(lit.Diffuse, 1, glm::value_ptr(d.Material->Diffuse));
  glUniform1i(lit.VertexColor, 0);
  glUniform1i(lit.TwoSided, 0);
  glUniform1i(lit.Textured, texture != 0 ? 1 : 0);
  if (texture != 0) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindSampler(0, linearSampler);
  }
  glEnable(GL_CULL_FACE);
  glDrawElements(GL_TRIANGLES, kMeshIndexCount, GL_UNSIGNED_SHORT, nullptr);
  ++stats.DrawCalls;
}

void TGLRenderer::TImpl::Upload() {
  if (data.HasCamera) {
    glBindVertexArray(cubeInstancedVao);
    if (!data.Cubes.empty() &&
        cubeInstanceBuffer.Update(data.Cubes.data(), data.Cubes.size() * sizeof(TCubeInstance))) {
      ++stats.BufferUploads;
    }
    glBindVertexArray(lineVao);
    if (!data.Segments.empty() &&
        segmentBuffer.Update(data.Segments.data(), data.Segments.size() * sizeof(TSegment))) {
      ++stats.BufferUploads;
    }
  }
  if (data.Batches.empty()) return;
  overlayVertices.clear();
  batchStates.clear();
  for (const TOverlayBatch& b : data.Batches) {
    bool blend = false;
    for (std::size_t i = b.FirstQuad; i < b.FirstQuad + b.QuadCount; ++i) {
      const TOverlayQuad& q = data.Quads[i];
      const TOverlayVertex tl{q.P0, q.Uv0, q.Color};
      const TOverlayVertex tr{{q.P1.x, q.P0.y}, {q.Uv1.x, q.Uv0.y}, q.Color};
      const TOverlayVertex br{q.P1, q.Uv1, q.Color};
      const TOverlayVertex bl{{q.P0.x, q.P1.y}, {q.Uv0.x, q.Uv1.y}, q.Color};
      overlayVertices.insert(overlayVertices.end(), {tl, tr, br, tl, br, bl});
      if (q.Color.a < 1.0f) blend = true;
    }
    bool opaque = true;
    GLuint texture = 0;
    if (b.Texture != nullptr) texture = textures.Get(*b.Texture, stats.TextureUploads, &opaque);
    // Blending costs a read of every covered pixel; skins are opaque and need none of it.
    batchStates.push_back(TBatchState{texture, blend || !opaque});
  }
  glBindVertexArray(overlayVao);
  if (overlayBuffer.Update(overlayVertices.data(),
                           overlayVertices.size() * sizeof(TOverlayVertex))) {
    ++stats.BufferUploads;
  }
}

void TGLRenderer::TImpl::DrawCubes() {
  if (data.Cubes.empty()) return;
  glBindVertexArray(cubeInstancedVao);
  glEnable(GL_CULL_FACE);
  glDrawElementsInstanced(GL_TRIANGLES, kMeshIndexCount, GL_UNSIGNED_SHORT, nullptr,
                          static_cast<GLsizei>(data.Cubes.size()));
  ++stats.DrawCalls;
}

void TGLRenderer::TImpl::DrawLines() {
  if (data.Segments.empty()) return;
  glUseProgram(lineProgram);
  glUniformMatrix4fv(lineView, 1, GL_FALSE, glm::value_ptr(view));
  glUniformMatrix4fv(lineProjection, 1, GL_FALSE, glm::value_ptr(projection));
  glUniform2f(lineViewport, static_cast<float>(viewWidth), static_cast<float>(viewHeight));
  glBindVertexArray(lineVao);
  // The rectangles turn either way depending on the segment's direction on screen.
  glDisable(GL_CULL_FACE);
  glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(data.Segments.size()));
  ++stats.DrawCalls;
}

void TGLRenderer::TImpl::DrawFlames(const TScreenRect& clip) {
  if (data.Flames.empty()) return;
  glUseProgram(flameProgram);
  glUniformMatrix4fv(flameView, 1, GL_FALSE, glm::value_ptr(view));
  glUniformMatrix4fv(flameProjection, 1, GL_FALSE, glm::value_ptr(projection));
  glBindVertexArray(flameVao);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  for (const TFlameDraw& f : data.Flames) {
    if (!f.Rect.Meets(clip)) continue;
    glUniform3fv(flameBase, 1, glm::value_ptr(f.Base));
    glUniform2fv(flameSize, 1, glm::value_ptr(f.Size));
    glUniform4fv(flameInner, 1, glm::value_ptr(f.Fire->InnerColor));
    glUniform4fv(flameOuter, 1, glm::value_ptr(f.Fire->OuterColor));
    glUniform1f(flameTime, f.Time);
    glUniform1f(flameIntensity, f.Intensity);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    ++stats.DrawCalls;
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

void TGLRenderer::TImpl::DrawOverlays() {
  if (data.Batches.empty()) return;
  glUseProgram(overlayProgram);
  glUniform2f(overlayViewport, static_cast<float>(viewWidth), static_cast<float>(viewHeight));
  glBindVertexArray(overlayVao);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glBindSampler(0, nearestSampler);
  for (std::size_t i = 0; i < data.Batches.size(); ++i) {
    const TOverlayBatch& b = data.Batches[i];
    if (b.Texture != nullptr) {
      glBindTexture(GL_TEXTURE_2D, batchStates[i].Texture);
      glUniform2f(overlayTextureSize, static_cast<float>(b.Texture->Width),
                  static_cast<float>(b.Texture->Height));
    }
    if (batchStates[i].Blend) {
      glEnable(GL_BLEND);
    } else {
      glDisable(GL_BLEND);
    }
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(6 * b.FirstQuad),
                 static_cast<GLsizei>(6 * b.QuadCount));
    ++stats.DrawCalls;
  }
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
}

void TGLRenderer::TImpl::DrawScene(const TScreenRect& clip) {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_BLEND);
  if (data.HasCamera) {
    const glm::mat4 viewProjection = projection * view;
    glEnable(GL_DEPTH_TEST);
    // Of two surfaces at the same depth, the one drawn first stays.
    glDepthFunc(GL_LESS);
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    glEnable(GL_PRIMITIVE_RESTART);
    glPrimitiveRestartIndex(kRestartIndex);

    glUseProgram(litProgram);
    SetLighting(lit, viewProjection);
    // What lies wholly outside the rectangle being drawn is left out: the software rasteriser
    // would shade its vertices only to clip them away.
    for (const THeightFieldDraw& d : data.HeightFields) {
      if (d.Rect.Meets(clip)) DrawHeightField(d);
    }
    for (const TMeshDraw& d : data.Meshes) {
      if (d.Rect.Meets(clip)) DrawMesh(d);
    }

    glUseProgram(litInstancedProgram);
    SetLighting(litInstanced, viewProjection);
    DrawCubes();
    DrawLines();
    DrawFlames(clip);
  }
  DrawOverlays();
}

// ---- The renderer --------------------------------------------------------------------------

TGLRenderer::TGLRenderer() : impl_(std::make_unique<TImpl>()) {}
TGLRenderer::~TGLRenderer() = default;

bool TGLRenderer::HasFrame() const {
  return impl_->hasFrame;
}
const TRenderStats& TGLRenderer::LastFrameStats() const {
  return impl_->stats;
}
void TGLRenderer::SetKeepsFrame(bool keeps) {
  impl_->keepsFrame = keeps;
  if (!keeps) impl_->builder.Invalidate();
}
void TGLRenderer::Invalidate() {
  impl_->builder.Invalidate();
}

void TGLRenderer::Render(const TGLFullScreenViewer& viewer, int framebufferWidth,
                         int framebufferHeight) {
  TImpl& r = *impl_;
  r.stats = TRenderStats{};
  if (!r.keepsFrame || framebufferHeight != r.framebufferHeight) r.builder.Invalidate();
  r.builder.Build(viewer, r.data);
  r.viewWidth = r.data.ViewWidth;
  r.viewHeight = r.data.ViewHeight;
  r.framebufferHeight = framebufferHeight;
  r.projection = r.data.Projection;
  r.view = r.data.View;
  r.hasFrame = true;
  r.stats.CubeInstances = static_cast<int>(r.data.Cubes.size());
  r.stats.LineSegments = static_cast<int>(r.data.Segments.size());
  r.stats.Flames = static_cast<int>(r.data.Flames.size());
  r.stats.OverlayQuads = static_cast<int>(r.data.Quads.size());
  // Nothing changed: the framebuffer still shows this very frame.
  if (r.data.Damage.empty()) return;

  glViewport(0, framebufferHeight - r.viewHeight, r.viewWidth, r.viewHeight);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  const glm::vec4& bg = r.data.Background;
  glClearColor(bg.r, bg.g, bg.b, bg.a);
  glClearDepth(1.0);
  glActiveTexture(GL_TEXTURE0);
  r.Upload();
  if (r.data.FullRedraw) {
    // The whole framebuffer, also where it reaches beyond the view.
    glDisable(GL_SCISSOR_TEST);
    r.stats.DamagedPixels = static_cast<long long>(framebufferWidth) * framebufferHeight;
    r.DrawScene(TScreenRect{0, 0, r.viewWidth, r.viewHeight});
  } else {
    glEnable(GL_SCISSOR_TEST);
    // The draw calls of one pass are counted: the others repeat them in other rectangles.
    const int calls = r.stats.DrawCalls;
    int perPass = 0;
    for (std::size_t i = 0; i < r.data.Damage.size(); ++i) {
      const TScreenRect& d = r.data.Damage[i];
      glScissor(d.X0, framebufferHeight - d.Y1, d.X1 - d.X0, d.Y1 - d.Y0);
      r.stats.DamagedPixels += d.Area();
      r.DrawScene(d);
      if (i == 0) perPass = r.stats.DrawCalls - calls;
    }
    r.stats.DrawCalls = calls + perPass;
    glDisable(GL_SCISSOR_TEST);
  }
  glBindVertexArray(0);
}

glm::vec3 TGLRenderer::PixelToWorld(int x, int y) const {
  const TImpl& r = *impl_;
  float depth = 1.0f;
  if (r.hasFrame && x >= 0 && y >= 0 && x < r.viewWidth && y < r.viewHeight) {
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(x, r.framebufferHeight - 1 - y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  }
  return UnprojectPixel(r.projection, r.view, r.viewWidth, r.viewHeight, x, y, depth);
}

}  // namespace vantrel
