// The OpenGL backend: uploads what changed of a frame's draw data and draws it with few draw
// calls, only inside the damaged rectangles where the framebuffer keeps an earlier picture.
#include "gl/renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <glm/gtc/type_ptr.hpp>
#include <initializer_list>
#include <vector>

#include "gl/shaders.h"
#include "gl/util.h"

namespace vantrel {
namespace {

// Ambient reflectance of materials that set only a diffuse colour.
constexpr glm::vec4 kDefaultMaterialAmbient{0.2f, 0.2f, 0.2f, 1.0f};
// Damage rectangles closer than this many pixels are drawn as one.
constexpr int kJoinDistance = 16;
constexpr std::size_t kMaxRects = 8;

// One float vertex attribute of an interleaved buffer: its location, number of components and
// byte offset in the vertex.
struct TFloatAttribute {
  GLuint Index;
  GLint Size;
  std::size_t Offset;
};

// Points the bound vertex array's attributes at the buffer bound to GL_ARRAY_BUFFER, `stride`
// bytes per vertex (or per instance, with divisor 1), from byte `base` on.
void FloatAttributes(GLsizei stride, std::initializer_list<TFloatAttribute> attributes,
                     GLuint divisor = 0, std::size_t base = 0) {
  for (const TFloatAttribute& a : attributes) {
    glEnableVertexAttribArray(a.Index);
    glVertexAttribPointer(a.Index, a.Size, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(base + a.Offset));
    if (divisor != 0) glVertexAttribDivisor(a.Index, divisor);
  }
}

void MeshAttributes(GLuint vbo) {
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  FloatAttributes(sizeof(TMeshVertex), {{0, 3, offsetof(TMeshVertex, Position)},
                                        {1, 3, offsetof(TMeshVertex, Normal)},
                                        {2, 2, offsetof(TMeshVertex, Uv)}});
}

void CubeInstanceAttributes(GLuint buffer) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  FloatAttributes(sizeof(TCubeInstance),
                  {{4, 4, offsetof(TCubeInstance, Model)},
                   {5, 4, offsetof(TCubeInstance, Model) + 16},
                   {6, 4, offsetof(TCubeInstance, Model) + 32},
                   {7, 4, offsetof(TCubeInstance, Model) + 48},
                   {8, 4, offsetof(TCubeInstance, Diffuse)},
                   {9, 1, offsetof(TCubeInstance, Pull)}},
                  1);
}

void OverlayAttributes(std::size_t firstQuad) {
  FloatAttributes(sizeof(TOverlayQuad),
                  {{0, 4, offsetof(TOverlayQuad, P0)},
                   {1, 4, offsetof(TOverlayQuad, Uv0)},
                   {2, 4, offsetof(TOverlayQuad, Color)}},
                  1, firstQuad * sizeof(TOverlayQuad));
}

glm::mat3 NormalMatrix(const glm::mat4& model) {
  return glm::transpose(glm::inverse(glm::mat3(model)));
}

TScreenRect Union(const TScreenRect& a, const TScreenRect& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return {std::min(a.X0, b.X0), std::min(a.Y0, b.Y0), std::max(a.X1, b.X1), std::max(a.Y1, b.Y1)};
}

bool Near(const TScreenRect& a, const TScreenRect& b) {
  return a.X0 <= b.X1 + kJoinDistance && b.X0 <= a.X1 + kJoinDistance &&
         a.Y0 <= b.Y1 + kJoinDistance && b.Y0 <= a.Y1 + kJoinDistance;
}

struct TLitUniforms {
  GLint ViewProjection, MaterialAmbient, SceneAmbient, LightOn, LightPosition, LightAmbient,
      LightDiffuse, Attenuation, Textured, Texture, Model, NormalMatrix, Diffuse, Eye;

  void Find(GLuint p) {
    ViewProjection = glGetUniformLocation(p, "uViewProjection");
    MaterialAmbient = glGetUniformLocation(p, "uMaterialAmbient");
    SceneAmbient = glGetUniformLocation(p, "uSceneAmbient");
    LightOn = glGetUniformLocation(p, "uLightOn");
    LightPosition = glGetUniformLocation(p, "uLightPosition");
    LightAmbient = glGetUniformLocation(p, "uLightAmbient");
    LightDiffuse = glGetUniformLocation(p, "uLightDiffuse");
    Attenuation = glGetUniformLocation(p, "uAttenuation");
    Textured = glGetUniformLocation(p, "uTextured");
    Texture = glGetUniformLocation(p, "uTexture");
    Model = glGetUniformLocation(p, "uModel");
    NormalMatrix = glGetUniformLocation(p, "uNormalMatrix");
    Diffuse = glGetUniformLocation(p, "uDiffuse");
    Eye = glGetUniformLocation(p, "uEye");
  }
};

}  // namespace

struct TGLRenderer::TImpl {
  // A sea's lit samples on the GPU, uploaded again when their digest changes.
  struct TSeaGpu {
    GLuint Texture = 0;
    std::uint64_t Digest = 0;
    bool Uploaded = false;
    int Width = 0, Height = 0;
  };
  // The damage of one frame drawn (or the whole framebuffer).
  struct TFrameDamage {
    bool Whole = true;
    std::size_t Count = 0;
    std::array<TScreenRect, kMaxRects + 1> Rects{};
  };

  GLuint litProgram = 0, litInstancedProgram = 0, seaProgram = 0, lineProgram = 0, flameProgram = 0,
         overlayProgram = 0;
  TLitUniforms lit{}, litInstanced{};
  GLint seaViewProjection = -1, seaModel = -1, seaExtent = -1, seaHeight = -1, seaLit = -1,
        seaSamples = -1, seaOrigin = -1, seaStep = -1;
  GLint lineView = -1, lineProjection = -1, lineViewport = -1;
  GLint flameView = -1, flameProjection = -1, flameBase = -1, flameSize = -1, flameInner = -1,
        flameOuter = -1, flameTime = -1, flameIntensity = -1;
  GLint overlayViewport = -1, overlayTextureSize = -1, overlayTexture = -1;
  GLuint linearSampler = 0, nearestSampler = 0;

  GLuint meshIbo = 0, meshVao = 0, cubeInstancedVao = 0, nodeCubeVao = 0, lineVao = 0,
         overlayVao = 0, emptyVao = 0;
  gl::TDigestedBuffer meshBuffer, cubeBuffer, nodeCubeBuffer, segmentBuffer, overlayBuffer;
  std::vector<TSeaGpu> seaGpus;
  std::vector<GLuint> pictureTextures;  // the texture of each of the frame's pictures
  gl::TTextureCache textures;

  const TDrawData* data = nullptr;
  std::array<TFrameDamage, kMaxBufferAge> history{};  // [0] this frame's, [1] the one before...
  std::vector<TScreenRect> rects;                     // what this frame draws
  bool hasFrame = false;
  bool invalidated = true;  // the next frame is drawn whole
  glm::mat4 projection{1.0f}, view{1.0f};
  int viewWidth = 1, viewHeight = 1, framebufferHeight = 1;
  TRenderStats stats;

  TImpl();
  ~TImpl();

  void Upload();
  void SetFrameUniforms();
  void DrawScene(const TScreenRect& clip);
  void DrawSea(std::size_t index);
  void DrawMesh(const TMeshDraw& d);
  void DrawCubes(GLuint vao, std::size_t count);
  void DrawLines();
  void DrawFlames(const TScreenRect& clip);
  void DrawOverlays();
  void Remember(const TDrawData& d);
  bool Gather(int bufferAge);
  void AddRect(TScreenRect r);
};

TGLRenderer::TImpl::TImpl() {
  litProgram = gl::BuildProgram("lit", gl::kLitVertexShader, gl::kLitFragmentShader,
                                "#define INSTANCED 0\n");
  litInstancedProgram = gl::BuildProgram("instanced lit", gl::kLitVertexShader,
                                         gl::kLitFragmentShader, "#define INSTANCED 1\n");
  seaProgram = gl::BuildProgram("sea", gl::kSeaVertexShader, gl::kSeaFragmentShader);
  lineProgram = gl::BuildProgram("line", gl::kLineVertexShader, gl::kLineFragmentShader);
  flameProgram = gl::BuildProgram("flame", gl::kFlameVertexShader, gl::kFlameFragmentShader);
  overlayProgram =
      gl::BuildProgram("overlay", gl::kOverlayVertexShader, gl::kOverlayFragmentShader);
  // Every program is built: the compiler's resources (Mesa keeps several megabytes of built-in
  // functions for it) may go.
  gl::ReleaseShaderCompiler();
  lit.Find(litProgram);
  litInstanced.Find(litInstancedProgram);
  seaViewProjection = glGetUniformLocation(seaProgram, "uViewProjection");
  seaModel = glGetUniformLocation(seaProgram, "uModel");
  seaExtent = glGetUniformLocation(seaProgram, "uExtent");
  seaHeight = glGetUniformLocation(seaProgram, "uHeight");
  seaLit = glGetUniformLocation(seaProgram, "uLit");
  seaSamples = glGetUniformLocation(seaProgram, "uSamples");
  seaOrigin = glGetUniformLocation(seaProgram, "uOrigin");
  seaStep = glGetUniformLocation(seaProgram, "uStep");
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
    glUniform4fv(u->MaterialAmbient, 1, glm::value_ptr(kDefaultMaterialAmbient));
    glUniform1i(u->Textured, 0);
  }
  glUseProgram(overlayProgram);
  glUniform1i(overlayTexture, 0);
  glUseProgram(seaProgram);
  glUniform1i(seaLit, 0);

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

  meshBuffer.Create();
  cubeBuffer.Create();
  nodeCubeBuffer.Create();
  segmentBuffer.Create();
  overlayBuffer.Create();
  glGenBuffers(1, &meshIbo);

  glGenVertexArrays(1, &meshVao);
  glBindVertexArray(meshVao);
  MeshAttributes(meshBuffer.Id());
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshIbo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(kMeshIndices), kMeshIndices, GL_STATIC_DRAW);

  // Solid cubes and node cubes: the unit cube of the mesh buffer, one instance each.
  for (const auto& [vao, buffer] : {std::pair{&cubeInstancedVao, cubeBuffer.Id()},
                                    std::pair{&nodeCubeVao, nodeCubeBuffer.Id()}}) {
    glGenVertexArrays(1, vao);
    glBindVertexArray(*vao);
    MeshAttributes(meshBuffer.Id());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshIbo);
    CubeInstanceAttributes(buffer);
  }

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

  glGenVertexArrays(1, &overlayVao);
  glBindVertexArray(overlayVao);
  glBindBuffer(GL_ARRAY_BUFFER, overlayBuffer.Id());
  OverlayAttributes(0);

  // Seas and flames take their corners from the vertex index alone.
  glGenVertexArrays(1, &emptyVao);
  glBindVertexArray(0);
}

TGLRenderer::TImpl::~TImpl() {
  for (const TSeaGpu& g : seaGpus) glDeleteTextures(1, &g.Texture);
  const GLuint vaos[] = {meshVao, cubeInstancedVao, nodeCubeVao, lineVao, overlayVao, emptyVao};
  glDeleteVertexArrays(6, vaos);
  glDeleteBuffers(1, &meshIbo);
  const GLuint samplers[] = {linearSampler, nearestSampler};
  glDeleteSamplers(2, samplers);
  for (GLuint p :
       {litProgram, litInstancedProgram, seaProgram, lineProgram, flameProgram, overlayProgram}) {
    glDeleteProgram(p);
  }
}

// ---- Uploading -----------------------------------------------------------------------------

void TGLRenderer::TImpl::Upload() {
  const TDrawData& d = *data;
  const auto upload = [this](gl::TDigestedBuffer& buffer, const auto& v, std::uint64_t digest) {
    if (!v.empty() && buffer.Update(v.data(), v.size() * sizeof(v[0]), digest)) {
      ++stats.BufferUploads;
    }
  };
  if (d.HasCamera) {
    upload(meshBuffer, d.MeshVertices, d.MeshVerticesDigest);
    upload(cubeBuffer, d.Cubes, d.CubesDigest);
    upload(nodeCubeBuffer, d.NodeCubes, d.NodeCubesDigest);
    upload(segmentBuffer, d.Segments, d.SegmentsDigest);
    if (seaGpus.size() < d.Seas.size()) seaGpus.resize(d.Seas.size());
    for (std::size_t i = 0; i < d.Seas.size(); ++i) {
      const TSeaDraw& sea = d.Seas[i];
      TSeaGpu& g = seaGpus[i];
      if (g.Uploaded && g.Digest == sea.Digest) continue;
      if (g.Texture == 0) glGenTextures(1, &g.Texture);
      glBindTexture(GL_TEXTURE_2D, g.Texture);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
      if (g.Width != sea.Columns || g.Height != 2 * sea.Rows) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, sea.Columns, 2 * sea.Rows, 0, GL_RGBA, GL_FLOAT,
                     sea.Lit);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        g.Width = sea.Columns;
        g.Height = 2 * sea.Rows;
      } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, sea.Columns, 2 * sea.Rows, GL_RGBA, GL_FLOAT,
                        sea.Lit);
      }
      g.Digest = sea.Digest;
      g.Uploaded = true;
      ++stats.TextureUploads;
    }
  }
  upload(overlayBuffer, d.Quads, d.QuadsDigest);
  pictureTextures.clear();
  for (const TPictureRef& p : d.Pictures) {
    pictureTextures.push_back(textures.Get(p, stats.TextureUploads));
  }
}

// The uniforms that stay the same through the frame, set once before its rectangles.
void TGLRenderer::TImpl::SetFrameUniforms() {
  const TDrawData& d = *data;
  if (!d.HasCamera) return;
  const glm::mat4 viewProjection = projection * view;
  for (const auto& [p, u] :
       {std::pair{litProgram, &lit}, std::pair{litInstancedProgram, &litInstanced}}) {
    glUseProgram(p);
    glUniformMatrix4fv(u->ViewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3fv(u->Eye, 1, glm::value_ptr(d.Eye));
    glUniform4fv(u->SceneAmbient, 1, glm::value_ptr(d.SceneAmbient));
    glUniform1i(u->LightOn, d.Light.On ? 1 : 0);
    glUniform3fv(u->LightPosition, 1, glm::value_ptr(d.Light.Position));
    glUniform4fv(u->LightAmbient, 1, glm::value_ptr(d.Light.Ambient));
    glUniform4fv(u->LightDiffuse, 1, glm::value_ptr(d.Light.Diffuse));
    glUniform3fv(u->Attenuation, 1, glm::value_ptr(d.Light.Attenuation));
  }
  glUseProgram(seaProgram);
  glUniformMatrix4fv(seaViewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
  glUseProgram(lineProgram);
  glUniformMatrix4fv(lineView, 1, GL_FALSE, glm::value_ptr(view));
  glUniformMatrix4fv(lineProjection, 1, GL_FALSE, glm::value_ptr(projection));
  glUniform2f(lineViewport, static_cast<float>(viewWidth), static_cast<float>(viewHeight));
  glUseProgram(flameProgram);
  glUniformMatrix4fv(flameView, 1, GL_FALSE, glm::value_ptr(view));
  glUniformMatrix4fv(flameProjection, 1, GL_FALSE, glm::value_ptr(projection));
  glUseProgram(overlayProgram);
  glUniform2f(overlayViewport, static_cast<float>(viewWidth), static_cast<float>(viewHeight));
}

// ---- Drawing -------------------------------------------------------------------------------

void TGLRenderer::TImpl::DrawSea(std::size_t index) {
  const TSeaDraw& sea = data->Seas[index];
  if (sea.Columns < 2 || sea.Rows < 2) return;
  const float x0 = sea.Xs[0], x1 = sea.Xs[sea.Columns - 1];
  const float y0 = sea.Ys[0], y1 = sea.Ys[sea.Rows - 1];
  glUniformMatrix4fv(seaModel, 1, GL_FALSE, glm::value_ptr(sea.Model));
  glUniform4f(seaExtent, x0, y0, x1, y1);
  glUniform1f(seaHeight, sea.Height);
  glUniform2i(seaSamples, sea.Columns, sea.Rows);
  glUniform2f(seaOrigin, x0, y0);
  glUniform2f(seaStep, (x1 - x0) / static_cast<float>(sea.Columns - 1),
              (y1 - y0) / static_cast<float>(sea.Rows - 1));
  glBindTexture(GL_TEXTURE_2D, seaGpus[index].Texture);
  if (sea.TwoSided) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
  }
  glDrawArrays(GL_TRIANGLES, 0, 6);
  ++stats.DrawCalls;
}

void TGLRenderer::TImpl::DrawMesh(const TMeshDraw& d) {
  const GLuint texture = d.Picture >= 0 ? pictureTextures[static_cast<std::size_t>(d.Picture)] : 0;
  glUniformMatrix4fv(lit.Model, 1, GL_FALSE, glm::value_ptr(d.Model));
  glUniformMatrix3fv(lit.NormalMatrix, 1, GL_FALSE, glm::value_ptr(NormalMatrix(d.Model)));
  glUniform4fv(lit.Diffuse, 1, glm::value_ptr(d.Diffuse));
  glUniform1i(lit.Textured, texture != 0 ? 1 : 0);
  if (texture != 0) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindSampler(0, linearSampler);
  }
  glDrawElementsBaseVertex(GL_TRIANGLES, kMeshIndexCount, GL_UNSIGNED_SHORT, nullptr,
                           d.FirstVertex);
  ++stats.DrawCalls;
}

void TGLRenderer::TImpl::DrawCubes(GLuint vao, std::size_t count) {
  if (count == 0) return;
  glBindVertexArray(vao);
  glDrawElementsInstanced(GL_TRIANGLES, kMeshIndexCount, GL_UNSIGNED_SHORT, nullptr,
                          static_cast<GLsizei>(count));
  ++stats.DrawCalls;
}

void TGLRenderer::TImpl::DrawLines() {
  if (data->Segments.empty()) return;
  glUseProgram(lineProgram);
  glBindVertexArray(lineVao);
  // The rectangles turn either way depending on the segment's direction on screen.
  glDisable(GL_CULL_FACE);
  glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(data->Segments.size()));
  ++stats.DrawCalls;
}

void TGLRenderer::TImpl::DrawFlames(const TScreenRect& clip) {
  if (data->Flames.empty()) return;
  glUseProgram(flameProgram);
  glBindVertexArray(emptyVao);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  for (const TFlameDraw& f : data->Flames) {
    if (!f.Rect.Meets(clip)) continue;
    glUniform3fv(flameBase, 1, glm::value_ptr(f.Base));
    glUniform2fv(flameSize, 1, glm::value_ptr(f.Size));
    glUniform4fv(flameInner, 1, glm::value_ptr(f.InnerColor));
    glUniform4fv(flameOuter, 1, glm::value_ptr(f.OuterColor));
    glUniform1f(flameTime, f.Time);
    glUniform1f(flameIntensity, f.Intensity);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    ++stats.DrawCalls;
  }
  glDisable(GL_BLEND);
}

void TGLRenderer::TImpl::DrawOverlays() {
  const TDrawData& d = *data;
  if (d.Batches.empty()) return;
  glUseProgram(overlayProgram);
  glBindVertexArray(overlayVao);
  glBindBuffer(GL_ARRAY_BUFFER, overlayBuffer.Id());
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glBindSampler(0, nearestSampler);
  for (const TOverlayBatch& b : d.Batches) {
    if (b.Picture >= 0) {
      const TPictureRef& p = d.Pictures[static_cast<std::size_t>(b.Picture)];
      glBindTexture(GL_TEXTURE_2D, pictureTextures[static_cast<std::size_t>(b.Picture)]);
      glUniform2f(overlayTextureSize, static_cast<float>(p.Width), static_cast<float>(p.Height));
    }
    if (b.Blend) {
      glEnable(GL_BLEND);
    } else {
      glDisable(GL_BLEND);
    }
    // OpenGL 3.3 has no first instance: the attributes start at the batch's first quad.
    OverlayAttributes(b.FirstQuad);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(b.QuadCount));
    ++stats.DrawCalls;
  }
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
}

void TGLRenderer::TImpl::DrawScene(const TScreenRect& clip) {
  const TDrawData& d = *data;
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_BLEND);
  if (d.HasCamera) {
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    // What lies wholly outside the rectangle being drawn is left out: the software rasteriser
    // would shade its vertices only to clip them away.
    glUseProgram(seaProgram);
    glBindVertexArray(emptyVao);
    glBindSampler(0, nearestSampler);
    for (std::size_t i = 0; i < d.Seas.size(); ++i) {
      if (d.Seas[i].Rect.Meets(clip)) DrawSea(i);
    }
    glEnable(GL_CULL_FACE);
    glUseProgram(litProgram);
    glBindVertexArray(meshVao);
    for (const TMeshDraw& m : d.Meshes) {
      if (m.Rect.Meets(clip)) DrawMesh(m);
    }
    glUseProgram(litInstancedProgram);
    DrawCubes(cubeInstancedVao, d.Cubes.size());
    // Lines and the cubes at their nodes are seen where no surface is in front of them, but
    // leave the depth of the surfaces under them, which picking reads.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    DrawLines();
    glDisable(GL_BLEND);
    glUseProgram(litInstancedProgram);
    glEnable(GL_CULL_FACE);
    DrawCubes(nodeCubeVao, d.NodeCubes.size());
    DrawFlames(clip);
    glDepthMask(GL_TRUE);
  }
  DrawOverlays();
}

// ---- Damage over frames --------------------------------------------------------------------

void TGLRenderer::TImpl::Remember(const TDrawData& d) {
  std::rotate(history.rbegin(), history.rbegin() + 1, history.rend());
  TFrameDamage& now = history[0];
  now.Whole = d.FullRedraw || d.Damage.size() > now.Rects.size();
  now.Count = 0;
  if (now.Whole) return;
  for (const TScreenRect& r : d.Damage) now.Rects[now.Count++] = r;
}

void TGLRenderer::TImpl::AddRect(TScreenRect r) {
  if (r.Empty()) return;
  // Join with every rectangle it comes near, until it meets none.
  for (std::size_t i = 0; i < rects.size();) {
    if (Near(rects[i], r)) {
      r = Union(r, rects[i]);
      rects[i] = rects.back();
      rects.pop_back();
      i = 0;
    } else {
      ++i;
    }
  }
  rects.push_back(r);
  if (rects.size() > kMaxRects) {
    TScreenRect all;
    for (const TScreenRect& x : rects) all = Union(all, x);
    rects.clear();
    rects.push_back(all);
  }
}

// What a framebuffer holding the frame drawn bufferAge frames ago needs drawn: the damage of
// every frame since. False: the whole framebuffer.
bool TGLRenderer::TImpl::Gather(int bufferAge) {
  rects.clear();
  if (bufferAge < 1 || bufferAge > kMaxBufferAge) return false;
  for (int i = 0; i < bufferAge; ++i) {
    const TFrameDamage& f = history[static_cast<std::size_t>(i)];
    if (f.Whole) return false;
    for (std::size_t k = 0; k < f.Count; ++k) AddRect(f.Rects[k]);
  }
  return true;
}

// ---- The renderer --------------------------------------------------------------------------

TGLRenderer::TGLRenderer() : impl_(std::make_unique<TImpl>()) {
  impl_->rects.reserve(kMaxRects + 1);
}
TGLRenderer::~TGLRenderer() = default;

bool TGLRenderer::HasFrame() const {
  return impl_->hasFrame;
}
const TRenderStats& TGLRenderer::LastFrameStats() const {
  return impl_->stats;
}
void TGLRenderer::Invalidate() {
  impl_->invalidated = true;
}

void TGLRenderer::Render(const TDrawData& data, int framebufferWidth, int framebufferHeight,
                         int bufferAge) {
  TImpl& r = *impl_;
  r.stats = TRenderStats{};
  r.data = &data;
  if (framebufferHeight != r.framebufferHeight) r.invalidated = true;
  r.Remember(data);
  // A framebuffer whose picture was lost is drawn whole, and so is any that holds a frame from
  // before this one.
  if (r.invalidated) r.history[0].Whole = true;
  r.invalidated = false;
  r.viewWidth = data.ViewWidth;
  r.viewHeight = data.ViewHeight;
  r.framebufferHeight = framebufferHeight;
  r.projection = data.Projection;
  r.view = data.View;
  r.hasFrame = true;
  r.stats.CubeInstances = static_cast<int>(data.Cubes.size() + data.NodeCubes.size());
  r.stats.LineSegments = static_cast<int>(data.Segments.size());
  r.stats.Flames = static_cast<int>(data.Flames.size());
  r.stats.OverlayQuads = static_cast<int>(data.Quads.size());
  const bool part = r.Gather(bufferAge);
  // Nothing changed: the framebuffer still shows this very frame.
  if (part && r.rects.empty()) return;

  glViewport(0, framebufferHeight - r.viewHeight, r.viewWidth, r.viewHeight);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  const glm::vec4& bg = data.Background;
  glClearColor(bg.r, bg.g, bg.b, bg.a);
  glClearDepth(1.0);
  glDepthFunc(GL_LESS);  // of two surfaces at the same depth, the one drawn first stays
  glFrontFace(GL_CCW);
  glCullFace(GL_BACK);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glActiveTexture(GL_TEXTURE0);
  r.Upload();
  r.SetFrameUniforms();
  if (!part) {
    // The whole framebuffer, also where it reaches beyond the view.
    glDisable(GL_SCISSOR_TEST);
    r.stats.Rectangles = 1;
    r.stats.DamagedPixels = static_cast<long long>(framebufferWidth) * framebufferHeight;
    r.DrawScene(TScreenRect{0, 0, r.viewWidth, r.viewHeight});
  } else {
    glEnable(GL_SCISSOR_TEST);
    for (const TScreenRect& d : r.rects) {
      glScissor(d.X0, framebufferHeight - d.Y1, d.X1 - d.X0, d.Y1 - d.Y0);
      r.stats.DamagedPixels += d.Area();
      ++r.stats.Rectangles;
      r.DrawScene(d);
    }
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
