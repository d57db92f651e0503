// The OpenGL backend: uploads what changed of a frame's draw data and draws it with few draw
// calls, only inside the damaged rectangles where the framebuffer keeps an earlier picture.
#include "gl/renderer.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <glm/gtc/type_ptr.hpp>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "gl/buffers.h"
#include "gl/gl_api.h"
#include "gl/packed_depth.h"
#include "gl/programs.h"
#include "gl/shaders.h"
#include "gl/textures.h"
#include "gl/uniform_blocks.h"

namespace vantrel {
namespace {

// Drawn frames for which a picture no frame asks for keeps its texture (a view hidden for a
// while uploads its pictures again when it shows).
constexpr int kKeepUnusedTextureFrames = 600;

// The texture units: the pictures on 0, the seas' lit samples on 1. An integer texture (the
// seas') may stay bound to no unit that a program reads with a float sampler: WebGL refuses
// such a draw.
constexpr GLint kPictureUnit = 0;
constexpr GLint kSeaUnit = 1;

// One float vertex attribute of an interleaved buffer: its location, number of components and
// byte offset in the vertex.
struct TFloatAttribute {
  GLuint index;
  GLint size;
  std::size_t offset;
};

// Points the bound vertex array's attributes at the buffer bound to GL_ARRAY_BUFFER, `stride`
// bytes per vertex (or per instance, with divisor 1), from byte `base` on.
void FloatAttributes(GLsizei stride, std::initializer_list<TFloatAttribute> attributes,
                     GLuint divisor = 0, std::size_t base = 0) {
  for (const TFloatAttribute& a : attributes) {
    glEnableVertexAttribArray(a.index);
    glVertexAttribPointer(a.index, a.size, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(base + a.offset));
    if (divisor != 0) glVertexAttribDivisor(a.index, divisor);
  }
}

// From vertex `first` of the buffer on.
void MeshAttributes(GLuint vbo, std::size_t first = 0) {
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  FloatAttributes(sizeof(TMeshVertex),
                  {{0, 3, offsetof(TMeshVertex, position)},
                   {1, 3, offsetof(TMeshVertex, normal)},
                   {2, 2, offsetof(TMeshVertex, uv)}},
                  0, first * sizeof(TMeshVertex));
}

// The lit program's per-instance attributes: the model matrix's four columns, the diffuse
// colour and the pull towards the eye.
constexpr GLuint kModelAttribute = 4;
constexpr GLuint kDiffuseAttribute = 8;
constexpr GLuint kPullAttribute = 9;

// From instance `first` of the buffer on.
void CubeInstanceAttributes(GLuint buffer, std::size_t first = 0) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  FloatAttributes(sizeof(TCubeInstance),
                  {{kModelAttribute, 4, offsetof(TCubeInstance, model)},
                   {kModelAttribute + 1, 4, offsetof(TCubeInstance, model) + 16},
                   {kModelAttribute + 2, 4, offsetof(TCubeInstance, model) + 32},
                   {kModelAttribute + 3, 4, offsetof(TCubeInstance, model) + 48},
                   {kDiffuseAttribute, 4, offsetof(TCubeInstance, diffuse)},
                   {kPullAttribute, 1, offsetof(TCubeInstance, pull)}},
                  1, first * sizeof(TCubeInstance));
}

void OverlayAttributes(std::size_t firstQuad) {
  FloatAttributes(sizeof(TOverlayQuad),
                  {{0, 4, offsetof(TOverlayQuad, p0)},
                   {1, 4, offsetof(TOverlayQuad, uv0)},
                   {2, 4, offsetof(TOverlayQuad, color)}},
                  1, firstQuad * sizeof(TOverlayQuad));
}

// Builds a program whose stages see the frame's uniform block, its own draw block, QuadCorner
// and PictureTexel; binds the blocks to their binding points and its sampler (if any) to
// texture unit `unit`.
gl::TProgramStart StartBlockProgram(const char* name, const char* vertexSource,
                                    const char* fragmentSource, const char* drawBlock,
                                    IProgramBinaries* binaries, TGLDialect dialect) {
  const std::string blocks =
      std::string(gl::kFrameBlock) + drawBlock + gl::kQuadCorner + gl::kPictureTexel;
  return gl::StartProgram(name, vertexSource, fragmentSource, blocks.c_str(), binaries, dialect);
}

GLuint FinishBlockProgram(const gl::TProgramStart& start, const char* drawBlockName,
                          const char* sampler, GLint unit) {
  const GLuint program = gl::FinishProgram(start);
  const auto bind = [program](const char* block, GLuint binding) {
    const GLuint index = glGetUniformBlockIndex(program, block);
    if (index != GL_INVALID_INDEX) glUniformBlockBinding(program, index, binding);
  };
  bind("Frame", gl::kFrameBinding);
  bind(drawBlockName, gl::kDrawBinding);
  if (sampler != nullptr) {
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, sampler), unit);
  }
  return program;
}

GLuint BuildBlockProgram(const char* name, const char* vertexSource, const char* fragmentSource,
                         const char* drawBlock, const char* drawBlockName, const char* sampler,
                         GLint unit, IProgramBinaries* binaries, TGLDialect dialect) {
  return FinishBlockProgram(
      StartBlockProgram(name, vertexSource, fragmentSource, drawBlock, binaries, dialect),
      drawBlockName, sampler, unit);
}

// Mesa merges the arrays of one buffer into one vertex buffer until their vertex array object has
// been pointed elsewhere between draws a few times; from then on it calls the object dynamic and
// stops merging, which gives the vertex shader another variant (on llvmpipe, 40 to 50 ms of LLVM
// compiling in the middle of a frame). A vertex array object that is pointed elsewhere before
// most of its draws is made dynamic from the start by draws of no instances, which draw and
// compile nothing, so that its draws take one variant from the first frame on. `point` points
// the bound object's arrays at a given first element; the program in use must be one that
// draws with them.
template <typename TPoint>
void SettleArrays(GLuint vao, TPoint point) {
  glBindVertexArray(vao);
  constexpr int kRepoints = 8;
  for (int i = 0; i < kRepoints; ++i) {
    point(static_cast<std::size_t>(i % 2));
    glDrawArraysInstanced(GL_TRIANGLES, 0, 3, 0);
  }
  point(0);
  glBindVertexArray(0);
}

}  // namespace

struct TGLRenderer::TImpl {
  // A sea's lit samples on the GPU, uploaded again when their digest changes.
  struct TSeaGpu {
    GLuint texture = 0;
    std::uint64_t digest = 0;
    bool uploaded = false;
    int width = 0, height = 0;
  };
  // The damage of the frames drawn between two presents (or the whole framebuffer).
  struct TFrameDamage {
    bool whole = true;
    std::vector<TScreenRect> rects;  // joined by AddDamageRect; room kept for kMaxDamageRects + 1
  };

  TGLDialect dialect;
  IProgramBinaries* binaries;  // until every program is built
  GLuint litProgram = 0, seaProgram = 0, linesProgram = 0, overlayProgram = 0, flameProgram = 0;
  // The overlays' program from construction to the first frame: issued, not waited for.
  gl::TProgramStart overlayStart;
  bool compilerReleased = false;
  bool presentedOnce = false;  // a picture was shown: the programs not built yet come next
  GLuint linearSampler = 0, nearestSampler = 0;

  GLuint meshIbo = 0, meshVao = 0, cubeInstancedVao = 0, nodeCubeVao = 0, lineVao = 0,
         overlayVao = 0, clearVao = 0, emptyVao = 0;
  gl::TDigestedBuffer meshBuffer, meshInstanceBuffer, cubeBuffer, nodeCubeBuffer, segmentBuffer,
      overlayBuffer;
  GLuint clearBuffer = 0;  // one overlay quad of the background colour over the whole view
  // The frame's uniform blocks and where each lies in the buffer.
  gl::TUniformArena uniforms;
  std::size_t frameBlock = 0, litPlainBlock = 0, litTexturedBlock = 0, litCoverageBlock = 0,
              clearBlock = 0;
  std::vector<std::size_t> seaBlocks, flameBlocks, batchBlocks;
  std::vector<TSeaGpu> seaGpus;
  std::vector<GLuint> pictureTextures;  // the texture of each of the frame's pictures
  gl::TTextureCache textures;
  gl::TPackedDepth packedDepth;  // the es dialect's picks; created in that dialect only

  const TDrawData* data = nullptr;
  TFrameDamage sincePresent;  // every frame drawn since the last present, this one included
  // What the presents before showed changed: [0] the last present's, [1] the one before...
  std::array<TFrameDamage, kMaxBufferAge - 1> presents{};
  std::vector<TScreenRect> rects;  // what this frame draws
  bool hasFrame = false;
  bool drawnSincePresent = false;
  bool invalidated = true;  // the next frame is drawn whole
  glm::mat4 projection{1.0f}, view{1.0f};
  int viewWidth = 1, viewHeight = 1, framebufferWidth = 1, framebufferHeight = 1;
  // Frames rendered, and the last of them whose draw data went to the GPU (a frame with nothing
  // to draw uploads nothing).
  std::uint64_t frames = 0, uploadedFrame = 0;
  TRenderStats stats;

  TImpl(IProgramBinaries* binaries, TGLDialect dialect, TProgramBuild build);
  ~TImpl();

  void BuildOverlayProgram();
  void BuildLinesProgram();
  void BuildLitProgram();
  void BuildSeaProgram();
  void BuildFlameProgram();
  // The programs the frame in `data` draws with, where not built yet.
  void BuildProgramsFor(const TDrawData& d);
  void BuildAllPrograms();

  void Upload();
  void WriteUniforms();
  void SetFrameState();
  void ClearRect();
  void DrawScene(const TScreenRect& clip, bool part);
  void DrawSurfaces(const TScreenRect& clip);
  void DrawSea(std::size_t index);
  void DrawMesh(std::size_t index);
  void DrawCubes(GLuint vao, std::size_t count);
  void DrawLines();
  void DrawFlames(const TScreenRect& clip);
  void DrawOverlays(const TScreenRect& clip);
  void Remember(const TDrawData& d);
  bool Gather(int bufferAge);
  float PackedDepthAt(int x, int y);
};

TGLRenderer::TImpl::TImpl(IProgramBinaries* store, TGLDialect asked, TProgramBuild build)
    : dialect(VANTREL_GL_ES ? TGLDialect::es : asked), binaries(store), packedDepth(dialect) {
  uniforms.Create();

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
  meshInstanceBuffer.Create();
  cubeBuffer.Create();
  nodeCubeBuffer.Create();
  segmentBuffer.Create();
  overlayBuffer.Create();
  glGenBuffers(1, &meshIbo);

  // A solid drawn on its own: its mesh, one instance (pointed at when drawn).
  glGenVertexArrays(1, &meshVao);
  glBindVertexArray(meshVao);
  MeshAttributes(meshBuffer.Id());
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshIbo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(kMeshIndices), kMeshIndices, GL_STATIC_DRAW);
  CubeInstanceAttributes(meshInstanceBuffer.Id());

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
  static_assert(offsetof(TSegment, width) == offsetof(TSegment, p0) + 12 &&
                offsetof(TSegment, pull) == offsetof(TSegment, p1) + 12);
  FloatAttributes(sizeof(TSegment),
                  {{0, 4, offsetof(TSegment, p0)},  // and the width
                   {1, 4, offsetof(TSegment, p1)},  // and the pull
                   {2, 4, offsetof(TSegment, color)}},
                  1);

  glGenVertexArrays(1, &overlayVao);
  glBindVertexArray(overlayVao);
  glBindBuffer(GL_ARRAY_BUFFER, overlayBuffer.Id());
  OverlayAttributes(0);

  glGenBuffers(1, &clearBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, clearBuffer);
  glBufferData(GL_ARRAY_BUFFER, sizeof(TOverlayQuad), nullptr, GL_DYNAMIC_DRAW);
  glGenVertexArrays(1, &clearVao);
  glBindVertexArray(clearVao);
  OverlayAttributes(0);

  // Seas and flames take their corners from the vertex index alone.
  glGenVertexArrays(1, &emptyVao);
  glBindVertexArray(0);

  overlayStart = StartBlockProgram("overlays", gl::kOverlayVertexShader, gl::kOverlayFragmentShader,
                                   gl::kOverlayDrawBlock, binaries, dialect);
  if (build == TProgramBuild::all) BuildAllPrograms();
  if (build == TProgramBuild::asNeeded) BuildOverlayProgram();
}

// Mesa keeps a third of a megabyte or more per linked program (its intermediate code and the
// software rasteriser's shader state), half a megabyte more for one that samples a texture, so
// the programs are few: one for all lit solids, one for the seas, one for the flame, one for the
// line segments and one for the overlays.
void TGLRenderer::TImpl::BuildOverlayProgram() {
  if (overlayProgram != 0) return;
  const gl::TProgramStart start = std::exchange(overlayStart, {});
  overlayProgram = FinishBlockProgram(start, "OverlayDraw", "uTexture", kPictureUnit);
  // The overlays' arrays start at each batch's first quad.
  if (dialect == TGLDialect::desktop) {
    glUseProgram(overlayProgram);
    SettleArrays(overlayVao, [this](std::size_t first) {
      glBindBuffer(GL_ARRAY_BUFFER, overlayBuffer.Id());
      OverlayAttributes(first);
    });
  }
  glUseProgram(0);
}

void TGLRenderer::TImpl::BuildLinesProgram() {
  if (linesProgram != 0) return;
  linesProgram = BuildBlockProgram("lines", gl::kLinesVertexShader, gl::kLinesFragmentShader, "",
                                   "", nullptr, kPictureUnit, binaries, dialect);
  glUseProgram(0);
}

void TGLRenderer::TImpl::BuildLitProgram() {
  if (litProgram != 0) return;
  litProgram =
      BuildBlockProgram("lit", gl::kLitVertexShader, gl::kLitFragmentShader, gl::kLitDrawBlock,
                        "LitDraw", "uTexture", kPictureUnit, binaries, dialect);
  // A solid drawn on its own points the arrays at its vertices and its instance.
  if (dialect == TGLDialect::desktop) {
    glUseProgram(litProgram);
    SettleArrays(meshVao, [this](std::size_t first) {
      MeshAttributes(meshBuffer.Id(), first);
      CubeInstanceAttributes(meshInstanceBuffer.Id(), first);
    });
  }
  glUseProgram(0);
}

void TGLRenderer::TImpl::BuildSeaProgram() {
  if (seaProgram != 0) return;
  seaProgram = BuildBlockProgram("sea", gl::kSeaVertexShader, gl::kSeaFragmentShader,
                                 gl::kSeaDrawBlock, "SeaDraw", "uLit", kSeaUnit, binaries, dialect);
  glUseProgram(0);
}

void TGLRenderer::TImpl::BuildFlameProgram() {
  if (flameProgram != 0) return;
  flameProgram =
      BuildBlockProgram("flame", gl::kFlameVertexShader, gl::kFlameFragmentShader,
                        gl::kFlameDrawBlock, "FlameDraw", nullptr, kPictureUnit, binaries, dialect);
  glUseProgram(0);
}

void TGLRenderer::TImpl::BuildProgramsFor(const TDrawData& d) {
  BuildOverlayProgram();
  if (!d.hasCamera) return;
  if (!d.meshes.empty() || !d.cubes.empty() || !d.nodeCubes.empty()) BuildLitProgram();
  if (!d.seas.empty()) BuildSeaProgram();
  if (!d.segments.empty()) BuildLinesProgram();
  if (!d.flames.empty()) BuildFlameProgram();
}

void TGLRenderer::TImpl::BuildAllPrograms() {
  if (compilerReleased) return;
  BuildOverlayProgram();
  BuildLitProgram();
  BuildSeaProgram();
  BuildLinesProgram();
  BuildFlameProgram();
  // The es dialect's picks copy depth with a program of their own, built with the others so
  // that a failure shows with theirs, not at the first click.
  if (dialect == TGLDialect::es) packedDepth.Create();
  // Every program is built: the compiler's resources (Mesa keeps several megabytes of built-in
  // functions for it) may go, and so may the store.
  gl::ReleaseShaderCompiler();
  compilerReleased = true;
  binaries = nullptr;
}

TGLRenderer::TImpl::~TImpl() {
  gl::AbandonProgram(overlayStart);
  for (const TSeaGpu& g : seaGpus) glDeleteTextures(1, &g.texture);
  const GLuint vaos[] = {meshVao,    cubeInstancedVao, nodeCubeVao, lineVao,
                         overlayVao, clearVao,         emptyVao};
  glDeleteVertexArrays(7, vaos);
  glDeleteBuffers(1, &meshIbo);
  glDeleteBuffers(1, &clearBuffer);
  const GLuint samplers[] = {linearSampler, nearestSampler};
  glDeleteSamplers(2, samplers);
  for (GLuint p : {litProgram, seaProgram, linesProgram, overlayProgram, flameProgram}) {
    glDeleteProgram(p);
  }
}

// ---- Uploading -----------------------------------------------------------------------------

void TGLRenderer::TImpl::Upload() {
  const TDrawData& d = *data;
  const auto upload = [this](gl::TDigestedBuffer& buffer, const auto& v, std::uint64_t digest) {
    if (!v.empty() && buffer.Update(v.data(), v.size() * sizeof(v[0]), digest)) {
      ++stats.bufferUploads;
    }
  };
  if (d.hasCamera) {
    upload(meshBuffer, d.meshVertices, d.meshVerticesDigest);
    upload(meshInstanceBuffer, d.meshInstances, d.meshInstancesDigest);
    upload(cubeBuffer, d.cubes, d.cubesDigest);
    upload(nodeCubeBuffer, d.nodeCubes, d.nodeCubesDigest);
    upload(segmentBuffer, d.segments, d.segmentsDigest);
    if (seaGpus.size() < d.seas.size()) seaGpus.resize(d.seas.size());
    glActiveTexture(GL_TEXTURE0 + kSeaUnit);
    for (std::size_t i = 0; i < d.seas.size(); ++i) {
      const TSeaDraw& sea = d.seas[i];
      TSeaGpu& g = seaGpus[i];
      if (g.uploaded && g.digest == sea.digest) continue;
      if (g.texture == 0) glGenTextures(1, &g.texture);
      glBindTexture(GL_TEXTURE_2D, g.texture);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
      if (g.width != sea.columns || g.height != 2 * sea.rows) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16UI, sea.columns, 2 * sea.rows, 0, GL_RGBA_INTEGER,
                     GL_UNSIGNED_SHORT, sea.lit);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        g.width = sea.columns;
        g.height = 2 * sea.rows;
      } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, sea.columns, 2 * sea.rows, GL_RGBA_INTEGER,
                        GL_UNSIGNED_SHORT, sea.lit);
      }
      g.digest = sea.digest;
      g.uploaded = true;
      ++stats.textureUploads;
    }
    glActiveTexture(GL_TEXTURE0 + kPictureUnit);
  }
  upload(overlayBuffer, d.quads, d.quadsDigest);
  // The background quad of ClearRect, for a frame drawn in part.
  const TOverlayQuad background{
      glm::vec2(0.0f), glm::vec2(static_cast<float>(viewWidth), static_cast<float>(viewHeight)),
      kPlainUv, kPlainUv, d.background};
  glBindBuffer(GL_ARRAY_BUFFER, clearBuffer);
  glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(background), &background);
  pictureTextures.clear();
  for (const TPictureRef& p : d.pictures) {
    pictureTextures.push_back(textures.Get(p, stats.textureUploads));
  }
  textures.EndFrame(kKeepUnusedTextureFrames);
  stats.texturesHeld = static_cast<int>(textures.Count());
}

// The frame's uniform blocks: written in memory, then uploaded once before the frame draws.
void TGLRenderer::TImpl::WriteUniforms() {
  const TDrawData& d = *data;
  uniforms.Clear();
  gl::TFrameBlock frame;
  frame.view = view;
  frame.projection = projection;
  frame.viewProjection = projection * view;
  frame.eye = glm::vec4(d.eye, 1.0f);
  frame.sceneAmbient = d.sceneAmbient;
  frame.lightPosition = glm::vec4(d.light.position, d.light.on ? 1.0f : 0.0f);
  frame.lightAmbient = d.light.ambient;
  frame.lightDiffuse = d.light.diffuse;
  frame.attenuation = glm::vec4(d.light.attenuation, 0.0f);
  frame.materialAmbient = kDefaultMaterialAmbient;
  frame.viewport = glm::vec2(static_cast<float>(viewWidth), static_cast<float>(viewHeight));
  frameBlock = uniforms.Add(frame);

  gl::TLitDrawBlock lit;
  litPlainBlock = uniforms.Add(lit);
  lit.textured = 1;
  litTexturedBlock = uniforms.Add(lit);
  lit.textured = 2;
  litCoverageBlock = uniforms.Add(lit);

  clearBlock = uniforms.Add(gl::TOverlayDrawBlock{});
  batchBlocks.clear();
  for (const TOverlayBatch& b : d.batches) {
    gl::TOverlayDrawBlock overlay;
    if (b.picture >= 0) {
      const TPictureRef& p = d.pictures[static_cast<std::size_t>(b.picture)];
      overlay.textureSize = glm::vec2(static_cast<float>(p.width), static_cast<float>(p.height));
      overlay.coverage = p.layout == TPixelLayout::coverage ? 1 : 0;
    }
    batchBlocks.push_back(uniforms.Add(overlay));
  }

  seaBlocks.clear();
  for (const TSeaDraw& sea : d.seas) {
    gl::TSeaDrawBlock b;
    if (sea.columns >= 2 && sea.rows >= 2) {
      const float x0 = sea.xs[0], x1 = sea.xs[sea.columns - 1];
      const float y0 = sea.ys[0], y1 = sea.ys[sea.rows - 1];
      b.model = sea.model;
      b.extent = glm::vec4(x0, y0, x1, y1);
      b.origin = glm::vec2(x0, y0);
      b.step = glm::vec2((x1 - x0) / static_cast<float>(sea.columns - 1),
                         (y1 - y0) / static_cast<float>(sea.rows - 1));
      b.samples = glm::ivec2(sea.columns, sea.rows);
      b.height = sea.height;
    }
    seaBlocks.push_back(uniforms.Add(b));
  }

  flameBlocks.clear();
  for (const TFlameDraw& f : d.flames) {
    gl::TFlameDrawBlock b;
    b.innerColor = f.innerColor;
    b.outerColor = f.outerColor;
    b.base = f.base;
    b.time = f.time;
    b.size = f.size;
    b.intensity = f.intensity;
    flameBlocks.push_back(uniforms.Add(b));
  }

  uniforms.Upload();
  uniforms.Bind(gl::kFrameBinding, frameBlock, sizeof(gl::TFrameBlock));
}

// ---- Drawing -------------------------------------------------------------------------------

// Clears the scissor rectangle to the background colour and the far depth. glClear would do it,
// but inside a scissor rectangle this driver clears with a quad drawn by a program of its own,
// which keeps about a megabyte of state; this quad is drawn by the overlays' program, at the
// depth range's far end, whatever is there.
void TGLRenderer::TImpl::ClearRect() {
  glUseProgram(overlayProgram);
  uniforms.Bind(gl::kDrawBinding, clearBlock, sizeof(gl::TOverlayDrawBlock));
  glBindVertexArray(clearVao);
  // The quad samples nothing; with the same texture state each time, the driver builds one
  // variant of the program for it rather than one for each picture left bound.
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindSampler(kPictureUnit, nearestSampler);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_ALWAYS);
  gl::DepthRange(1.0f, 1.0f);
  glDrawArraysInstanced(GL_TRIANGLES, 0, 6, 1);
  ++stats.drawCalls;
  gl::DepthRange(0.0f, 1.0f);
  glDepthFunc(GL_LESS);
}

void TGLRenderer::TImpl::DrawSea(std::size_t index) {
  const TSeaDraw& sea = data->seas[index];
  if (sea.columns < 2 || sea.rows < 2) return;
  uniforms.Bind(gl::kDrawBinding, seaBlocks[index], sizeof(gl::TSeaDrawBlock));
  glBindTexture(GL_TEXTURE_2D, seaGpus[index].texture);  // on the seas' unit
  if (sea.twoSided) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
  }
  glDrawArrays(GL_TRIANGLES, 0, 6);
  ++stats.drawCalls;
}

void TGLRenderer::TImpl::DrawMesh(std::size_t index) {
  const TMeshDraw& d = data->meshes[index];
  const GLuint texture = d.picture >= 0 ? pictureTextures[static_cast<std::size_t>(d.picture)] : 0;
  std::size_t block = litPlainBlock;
  if (texture != 0) {
    const bool coverage =
        data->pictures[static_cast<std::size_t>(d.picture)].layout == TPixelLayout::coverage;
    block = coverage ? litCoverageBlock : litTexturedBlock;
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindSampler(kPictureUnit, linearSampler);
  }
  uniforms.Bind(gl::kDrawBinding, block, sizeof(gl::TLitDrawBlock));
  // OpenGL 3.3 has no first instance, and OpenGL ES 3.0 no base vertex: the attributes start at
  // the solid's own vertices and instance.
  MeshAttributes(meshBuffer.Id(), static_cast<std::size_t>(d.firstVertex));
  CubeInstanceAttributes(meshInstanceBuffer.Id(), index);
  glDrawElementsInstanced(GL_TRIANGLES, kMeshIndexCount, GL_UNSIGNED_SHORT, nullptr, 1);
  ++stats.drawCalls;
}

void TGLRenderer::TImpl::DrawCubes(GLuint vao, std::size_t count) {
  if (count == 0) return;
  uniforms.Bind(gl::kDrawBinding, litPlainBlock, sizeof(gl::TLitDrawBlock));
  glBindVertexArray(vao);
  glDrawElementsInstanced(GL_TRIANGLES, kMeshIndexCount, GL_UNSIGNED_SHORT, nullptr,
                          static_cast<GLsizei>(count));
  ++stats.drawCalls;
}

void TGLRenderer::TImpl::DrawLines() {
  if (data->segments.empty()) return;
  glUseProgram(linesProgram);
  glBindVertexArray(lineVao);
  // The rectangles turn either way depending on the segment's direction on screen.
  glDisable(GL_CULL_FACE);
  glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(data->segments.size()));
  ++stats.drawCalls;
}

void TGLRenderer::TImpl::DrawFlames(const TScreenRect& clip) {
  if (data->flames.empty()) return;
  glUseProgram(flameProgram);
  glBindVertexArray(emptyVao);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  for (std::size_t i = 0; i < data->flames.size(); ++i) {
    if (!data->flames[i].rect.Meets(clip)) continue;
    uniforms.Bind(gl::kDrawBinding, flameBlocks[i], sizeof(gl::TFlameDrawBlock));
    glDrawArrays(GL_TRIANGLES, 0, 6);
    ++stats.drawCalls;
  }
  glDisable(GL_BLEND);
}

void TGLRenderer::TImpl::DrawOverlays(const TScreenRect& clip) {
  const TDrawData& d = *data;
  if (d.batches.empty()) return;
  glUseProgram(overlayProgram);
  glBindVertexArray(overlayVao);
  glBindBuffer(GL_ARRAY_BUFFER, overlayBuffer.Id());
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glBindSampler(kPictureUnit, nearestSampler);
  for (std::size_t i = 0; i < d.batches.size(); ++i) {
    const TOverlayBatch& b = d.batches[i];
    if (!b.rect.Meets(clip)) continue;
    uniforms.Bind(gl::kDrawBinding, batchBlocks[i], sizeof(gl::TOverlayDrawBlock));
    if (b.picture >= 0) {
      glBindTexture(GL_TEXTURE_2D, pictureTextures[static_cast<std::size_t>(b.picture)]);
    }
    if (b.blend) {
      glEnable(GL_BLEND);
    } else {
      glDisable(GL_BLEND);
    }
    // Neither OpenGL 3.3 nor OpenGL ES 3.0 has a first instance: the attributes start at the
    // batch's first quad.
    OverlayAttributes(b.firstQuad);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(b.quadCount));
    ++stats.drawCalls;
  }
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
}

// Draws the frame inside clip; part: clip is a scissor rectangle, not the whole framebuffer.
void TGLRenderer::TImpl::DrawScene(const TScreenRect& clip, bool part) {
  const TDrawData& d = *data;
  if (part) {
    ClearRect();
  } else {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  glDisable(GL_BLEND);
  if (d.hasCamera) {
    DrawSurfaces(clip);
    // Lines and the cubes at their nodes are seen where no surface is in front of them, but
    // leave the depth of the surfaces under them, which picking reads.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    if (d.segmentsRect.Meets(clip)) DrawLines();
    glDisable(GL_BLEND);
    glUseProgram(litProgram);
    glEnable(GL_CULL_FACE);
    if (d.nodeCubesRect.Meets(clip)) DrawCubes(nodeCubeVao, d.nodeCubes.size());
    DrawFlames(clip);
    glDepthMask(GL_TRUE);
  }
  DrawOverlays(clip);
}

// The opaque 3-D objects, the only draws that write depth: seas, solids and cubes. What lies
// wholly outside the rectangle being drawn is left out, here and among the overlays: the software
// rasteriser would shade its vertices only to clip them away, and it keeps a copy of the draw's
// state (tens of kilobytes) until the frame is drawn, so every draw left out of a rectangle
// lowers the memory that a frame of several rectangles holds at once.
void TGLRenderer::TImpl::DrawSurfaces(const TScreenRect& clip) {
  const TDrawData& d = *data;
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glUseProgram(seaProgram);
  glBindVertexArray(emptyVao);
  glActiveTexture(GL_TEXTURE0 + kSeaUnit);
  glBindSampler(kSeaUnit, nearestSampler);
  for (std::size_t i = 0; i < d.seas.size(); ++i) {
    if (d.seas[i].rect.Meets(clip)) DrawSea(i);
  }
  glActiveTexture(GL_TEXTURE0 + kPictureUnit);
  glBindSampler(kPictureUnit, nearestSampler);
  glEnable(GL_CULL_FACE);
  glUseProgram(litProgram);
  glBindVertexArray(meshVao);
  for (std::size_t i = 0; i < d.meshes.size(); ++i) {
    if (d.meshes[i].rect.Meets(clip)) DrawMesh(i);
  }
  if (d.cubesRect.Meets(clip)) DrawCubes(cubeInstancedVao, d.cubes.size());
}

// ---- Damage over frames --------------------------------------------------------------------

void TGLRenderer::TImpl::Remember(const TDrawData& d) {
  // A framebuffer whose picture was lost is drawn whole, and so is any that holds a frame from
  // before this one.
  if (d.fullRedraw || invalidated) sincePresent.whole = true;
  invalidated = false;
  drawnSincePresent = true;
  if (sincePresent.whole) return;
  for (const TScreenRect& r : d.damage) AddDamageRect(sincePresent.rects, r);
}

// What a framebuffer holding the frame presented bufferAge presents ago needs drawn: the damage
// of every frame drawn since. False: the whole framebuffer.
bool TGLRenderer::TImpl::Gather(int bufferAge) {
  rects.clear();
  if (bufferAge < 1 || bufferAge > kMaxBufferAge) return false;
  for (int i = 0; i < bufferAge; ++i) {
    const TFrameDamage& f = i == 0 ? sincePresent : presents[static_cast<std::size_t>(i - 1)];
    if (f.whole) return false;
    for (const TScreenRect& r : f.rects) AddDamageRect(rects, r);
  }
  return true;
}

// The state every frame starts from, and a pick's drawing too.
void TGLRenderer::TImpl::SetFrameState() {
  glViewport(0, framebufferHeight - viewHeight, viewWidth, viewHeight);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  const glm::vec4& bg = data->background;
  glClearColor(bg.r, bg.g, bg.b, bg.a);
  gl::ClearDepth(1.0f);
  glDepthFunc(GL_LESS);  // of two surfaces at the same depth, the one drawn first stays
  glFrontFace(GL_CCW);
  glCullFace(GL_BACK);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glActiveTexture(GL_TEXTURE0 + kPictureUnit);
}

// ---- Picking where the depth buffer cannot be read -----------------------------------------

// The depth at view pixel (x, y) of the last frame, drawn again: the frame's surfaces (the only
// draws that write depth) at the frame's viewport, scissored to the pixel, into a depth texture
// of the frame's depth format, then read packed into colour. Rasterised as the frame was, the
// pixel takes the same depth. The last frame's draw data must still be alive, as it is in the
// viewer until the next frame is built. The frame's statistics are kept as they were.
float TGLRenderer::TImpl::PackedDepthAt(int x, int y) {
  // A pick before the programs were all built (a click on the first frame) builds them now.
  BuildAllPrograms();
  const TRenderStats frameStats = stats;
  // A frame that drew nothing sent nothing to the GPU: what it holds may be an older frame's.
  if (uploadedFrame != frames) {
    SetFrameState();
    Upload();
    WriteUniforms();
    uploadedFrame = frames;
  }
  packedDepth.Begin(framebufferWidth, framebufferHeight, x, framebufferHeight - 1 - y);
  SetFrameState();
  uniforms.Bind(gl::kFrameBinding, frameBlock, sizeof(gl::TFrameBlock));
  ClearRect();
  if (data->hasCamera) DrawSurfaces(TScreenRect{x, y, x + 1, y + 1});
  glBindVertexArray(0);
  const float depth = packedDepth.Read();
  stats = frameStats;
  return depth;
}

// ---- The renderer --------------------------------------------------------------------------

TGLRenderer::TGLRenderer(IProgramBinaries* binaries, TGLDialect dialect, TProgramBuild build)
    : impl_(std::make_unique<TImpl>(binaries, dialect, build)) {
  impl_->rects.reserve(kMaxDamageRects + 1);
  impl_->sincePresent.rects.reserve(kMaxDamageRects + 1);
  for (auto& f : impl_->presents) f.rects.reserve(kMaxDamageRects + 1);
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
void TGLRenderer::BuildPrograms() {
  impl_->BuildAllPrograms();
}
bool TGLRenderer::AllProgramsBuilt() const {
  return impl_->compilerReleased;
}

void TGLRenderer::Presented() {
  TImpl& r = *impl_;
  // A present with nothing drawn since the last shows a picture of the driver's choosing.
  if (!r.drawnSincePresent) r.invalidated = true;
  std::rotate(r.presents.rbegin(), r.presents.rbegin() + 1, r.presents.rend());
  r.presents[0] = r.sincePresent;
  r.sincePresent.whole = false;
  r.sincePresent.rects.clear();
  r.drawnSincePresent = false;
  r.presentedOnce = true;
}

void TGLRenderer::Render(const TDrawData& data, int framebufferWidth, int framebufferHeight,
                         int bufferAge) {
  TImpl& r = *impl_;
  r.stats = TRenderStats{};
  r.data = &data;
  ++r.frames;
  if (framebufferHeight != r.framebufferHeight) r.invalidated = true;
  r.Remember(data);
  r.viewWidth = data.viewWidth;
  r.viewHeight = data.viewHeight;
  r.framebufferWidth = framebufferWidth;
  r.framebufferHeight = framebufferHeight;
  r.projection = data.projection;
  r.view = data.view;
  r.hasFrame = true;
  // Once a picture is shown, the programs no view has drawn with yet, so that none waits later.
  if (r.presentedOnce) r.BuildAllPrograms();
  r.stats.cubeInstances = static_cast<int>(data.cubes.size() + data.nodeCubes.size());
  r.stats.lineSegments = static_cast<int>(data.segments.size());
  r.stats.flames = static_cast<int>(data.flames.size());
  r.stats.overlayQuads = static_cast<int>(data.quads.size());
  const bool part = r.Gather(bufferAge);
  // Nothing changed: the framebuffer still shows this very frame.
  if (part && r.rects.empty()) return;
  r.BuildProgramsFor(data);

  r.SetFrameState();
  r.Upload();
  r.WriteUniforms();
  r.uploadedFrame = r.frames;
  if (!part) {
    // The whole framebuffer, also where it reaches beyond the view.
    glDisable(GL_SCISSOR_TEST);
    r.stats.rectangles = 1;
    r.stats.damagedPixels = static_cast<long long>(framebufferWidth) * framebufferHeight;
    r.DrawScene(TScreenRect{0, 0, r.viewWidth, r.viewHeight}, false);
  } else {
    glEnable(GL_SCISSOR_TEST);
    for (const TScreenRect& d : r.rects) {
      glScissor(d.x0, framebufferHeight - d.y1, d.x1 - d.x0, d.y1 - d.y0);
      r.stats.damagedPixels += d.Area();
      ++r.stats.rectangles;
      r.DrawScene(d, true);
    }
    glDisable(GL_SCISSOR_TEST);
  }
  glBindVertexArray(0);
}

glm::vec3 TGLRenderer::PixelToWorld(int x, int y) const {
  TImpl& r = *impl_;
  float depth = 1.0f;
  if (r.hasFrame && x >= 0 && y >= 0 && x < r.viewWidth && y < r.viewHeight) {
    if (r.dialect == TGLDialect::es) {
      depth = r.PackedDepthAt(x, y);
    } else {
#if !VANTREL_GL_ES
      glPixelStorei(GL_PACK_ALIGNMENT, 4);
      glReadPixels(x, r.framebufferHeight - 1 - y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
#endif
    }
  }
  return UnprojectPixel(r.projection, r.view, r.viewWidth, r.viewHeight, x, y, depth);
}

}  // namespace vantrel
