// The OpenGL renderer: one walk of the scene tree collects what to draw, then few draw calls.
#include "platform/renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <vector>

#include "platform/fire_fx.h"
#include "platform/gl_shaders.h"
#include "platform/gl_util.h"
#include "platform/gui.h"
#include "platform/viewer.h"

namespace vantrel {
namespace {

// Vertex of cubes and frustums: four per face, so that each face has its own normal and shows
// the whole picture once.
struct TMeshVertex {
  // Position, Normal and Uv feed attributes 0, 1 and 2, which MeshAttributes wires up. Cubes and
  // frustums share this layout, so a change here has to be matched there.
  glm::vec3 Position;
  glm::vec3 Normal;
  glm::vec2 Uv;
};
// 12 + 12 + 8 bytes: the size is also the stride given to OpenGL, so padding added by the compiler
// would show up here.
static_assert(sizeof(TMeshVertex) == 32);

// One untextured cube, or the cube at a line's node, as the instanced program reads it: the vertex
// attributes advance once per instance instead of once per vertex.
struct TCubeInstance {
  glm::mat4 Model;
  glm::vec4 Diffuse;
  // Zero for cubes of the scene, and LinePull's result for the cubes at a line's nodes, so that
  // these keep pace with the line they sit on.
  float Pull;  // fraction of its distance by which it is drawn nearer to the eye
};
// 64 bytes of matrix, 16 of colour and 4 of pull, with no padding between array elements.
static_assert(sizeof(TCubeInstance) == 84);

// One straight piece of a line or grid, its ends already in world space. Each float after a vec3
// fills that vector's slot to 16 bytes, which packs the record into 48 bytes.
struct TSegment {
  glm::vec3 P0;
  float Width;
  glm::vec3 P1;
  float Pull;
  glm::vec4 Color;
};
static_assert(sizeof(TSegment) == 48);

// A corner of an overlay quad. DrawOverlays writes six of these per quad, so quad number q starts
// at vertex 6 * q.
struct TOverlayVertex {
  glm::vec2 Position;
  glm::vec2 Uv;
  glm::vec4 Color;
};
static_assert(sizeof(TOverlayVertex) == 32);

// The height field's vertices go to the GPU as they are.
static_assert(sizeof(TGLHeightField::TVertex) == 40);
// 12 bytes of position, 12 of normal and 16 of colour give the 40 above; a reordered field in
// TVertex stops the build instead of sending wrong attributes.
static_assert(offsetof(TGLHeightField::TVertex, Normal) == 12);
static_assert(offsetof(TGLHeightField::TVertex, Color) == 24);
// So do the fire particles: position, speed, age, life.
static_assert(sizeof(TGLFireFXManager::TParticle) == 32);
static_assert(offsetof(TGLFireFXManager::TParticle, Age) == 24);
static_assert(offsetof(TGLFireFXManager::TParticle, Life) == 28);

// The four vertices per face give 24 vertices, and two triangles per face give 36 indices, for the
// cube and the frustum alike.
constexpr int kFaceCount = 6;
constexpr int kMeshVertexCount = 4 * kFaceCount;
constexpr int kMeshIndexCount = 6 * kFaceCount;
// The largest 32-bit value ends a strip in the height field's index buffer. The 16-bit indices of
// the cube and frustum meshes go no higher than 23, so restart can stay enabled while those are
// drawn.
constexpr std::uint32_t kRestartIndex = 0xFFFFFFFFu;
// Ambient reflectance of materials that set only a diffuse colour.
constexpr glm::vec4 kDefaultMaterialAmbient{0.2f, 0.2f, 0.2f, 1.0f};
// Marks a quad that takes nothing from a picture: both of its uv corners hold this value, which
// lies outside the 0 to 1 range of a picture.
constexpr glm::vec2 kPlainUv{-1.0f, -1.0f};

// How far a line of `width` pixels and its node cubes are drawn nearer to the eye, as a
// fraction of their distance: what a surface tilted 18 degrees to the view ray (cot 18 = 3)
// gains towards the eye over half the line's width plus half a pixel, so that a line lying on
// the surface shows its whole width.
float LinePull(float width, float focalPixels) {
  // With a width of 1 and a focal length of 600 pixels this gives (0.5 + 0.5) * 3 / 600 = 0.005,
  // half a percent of the distance. The cap of 0.05 stops wide lines in small views from coming
  // through things well in front of them. Render keeps focalPixels at 1 or more, so the division
  // is defined.
  return std::min((0.5f * width + 0.5f) * 3.0f / focalPixels, 0.05f);
}

// With a buffer bound to GL_ARRAY_BUFFER, OpenGL takes the pointer argument of
// glVertexAttribPointer as a byte offset into that buffer.
const void* Offset(std::size_t bytes) {
  return reinterpret_cast<const void*>(bytes);
}

// Fills a face from its four corners in counter-clockwise order seen from outside, starting at
// the corner where the picture's bottom-left goes.
void PutFace(TMeshVertex* out, const glm::vec3 (&c)[4], const glm::vec3& fallbackNormal) {
  // The cross product of two edges points outwards for counter-clockwise corners. If the first
  // triangle has no area, as when two corners coincide, the face's other triangle is tried.
  glm::vec3 n = glm::cross(c[1] - c[0], c[2] - c[0]);
  if (glm::length(n) < 1e-12f) n = glm::cross(c[2] - c[0], c[3] - c[0]);
  // With both triangles collapsed, such as the top of a full pyramid where four corners meet in
  // one point, normalizing would divide by zero, so the caller's normal is used.
  n = glm::length(n) < 1e-12f ? fallbackNormal : glm::normalize(n);
  // The first corner, the picture's bottom-left, gets v = 1 and the upper corners v = 0, because a
  // picture's first row in memory is its top row and OpenGL places the first uploaded row at v =
  // 0.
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
    // Bottom-left, bottom-right, top-right, top-left as seen from outside. For the +x face the
    // first is 0.5 * ((1,0,0) - (0,0,-1) - (0,1,0)) = (0.5, -0.5, 0.5).
    const glm::vec3 corners[4] = {0.5f * (n - r - u), 0.5f * (n + r - u), 0.5f * (n + r + u),
                                  0.5f * (n - r + u)};
    PutFace(&out[4 * f], corners, n);
  }
}

// The truncated pyramid standing on its base at y = 0.
void BuildFrustumMesh(const TGLFrustrum& f, TMeshVertex (&out)[kMeshVertexCount]) {
  // The share of the base left at the top, as the sides run straight towards an apex at
  // ApexHeight. With an apex at 4 and a height of 1, k is 0.75, so a base 2 wide has a top 1.5
  // wide. A height at or beyond the apex gives 0, a full pyramid; an apex height of 0 or less
  // gives 1, straight sides.
  const float k = f.ApexHeight > 0.0f ? std::max(0.0f, 1.0f - f.Height / f.ApexHeight) : 1.0f;
  const float bw = 0.5f * f.BaseWidth, bd = 0.5f * f.BaseDepth;
  const float tw = bw * k, td = bd * k, h = f.Height;
  // The corners run round the rectangle in the same order at the bottom and the top, so b and t of
  // the same number share an edge of the body.
  const glm::vec3 b0{-bw, 0, -bd}, b1{bw, 0, -bd}, b2{bw, 0, bd}, b3{-bw, 0, bd};
  const glm::vec3 t0{-tw, h, -td}, t1{tw, h, -td}, t2{tw, h, td}, t3{-tw, h, td};
  const glm::vec3 faces[kFaceCount][4] = {
      {b3, b2, t2, t3}, {b2, b1, t1, t2}, {b1, b0, t0, t1},
      {b0, b3, t3, t0}, {t3, t2, t1, t0}, {b0, b1, b2, b3},
  };
  // In the order of the faces above: front, right, back, left, top, bottom. The two lists have to
  // stay in step.
  const glm::vec3 fallback[kFaceCount] = {{0, 0, 1},  {1, 0, 0}, {0, 0, -1},
                                          {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
  for (int i = 0; i < kFaceCount; ++i) PutFace(&out[4 * i], faces[i], fallback[i]);
}

// Splits each face's four corners along the diagonal from corner 0 to corner 2. Face 1 has base 4
// and gets 4, 5, 6 and 4, 6, 7; both triangles keep the counter-clockwise order that back-face
// culling relies on.
void MeshIndices(std::uint16_t (&out)[kMeshIndexCount]) {
  for (int f = 0; f < kFaceCount; ++f) {
    const auto base = static_cast<std::uint16_t>(4 * f);
    const std::uint16_t tri[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i) out[6 * f + i] = static_cast<std::uint16_t>(base + tri[i]);
  }
}

// Records the mesh layout in the vertex array that is bound at the time, so the caller binds its
// own first. Attribute 3 is left for the height field's vertex colour, and 4 to 9 for the data of
// cube instances.
void MeshAttributes(GLuint vbo) {
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(TMeshVertex),
                        Offset(offsetof(TMeshVertex, Position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(TMeshVertex),
                        Offset(offsetof(TMeshVertex, Normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(TMeshVertex),
                        Offset(offsetof(TMeshVertex, Uv)));
}

// The inverse transpose keeps normals perpendicular to their surface under uneven scaling, such as
// a cube stretched by its width, height and depth. It needs a model matrix that can be inverted.
// The result may not have unit length.
glm::mat3 NormalMatrix(const glm::mat4& model) {
  return glm::transpose(glm::inverse(glm::mat3(model)));
}

// Uniform locations of one build of the lit shaders. The plain and the instanced program are
// linked separately and may number their uniforms differently, so each has its own set.
struct TLitUniforms {
  GLint ViewProjection, MaterialAmbient, SceneAmbient, LightOn, LightPosition, LightAmbient,
      LightDiffuse, Attenuation, TwoSided, Textured, Texture, Model, NormalMatrix, Diffuse,
      VertexColor, Eye;

  // A name that the program does not use yields -1, and OpenGL ignores a glUniform call on
  // location -1. That lets SetLighting serve both programs without asking which uniforms each one
  // has.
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

// The GL objects and the frame's lists behind TGLRenderer. Render fills the lists through Collect,
// and the Draw methods then read them. They hold bare pointers into the scene, so the scene must
// not change between the walk and the last draw of a frame.
struct TGLRenderer::TImpl {
  // What a frame draws, collected by the walk and kept between frames so that their storage is
  // reused.
  struct TMeshDraw {
    // DrawMesh asks its Kind to choose between the shared cube mesh and the frustum's own buffer.
    const TGLBaseSceneObject* Object;  // a textured cube or a frustum
    glm::mat4 Model;
    const TGLMaterial* Material;
  };
  struct THeightFieldDraw {
    // Not const, because the walk has the field rebuild its mesh before it is drawn.
    TGLHeightField* Field;
    glm::mat4 Model;
  };
  struct TOverlayBatch {
    const TGLImage* Texture;  // nullptr: plain quads only
    // Batches cover the quads list without gaps and in drawing order: each one starts where the
    // one before it ends. AddBatch relies on this when it lengthens the last batch.
    std::size_t FirstQuad;
    std::size_t QuadCount;
    bool Translucent;  // a quad's colour is not fully opaque
  };
  // GPU copies of objects that have their own buffers.
  struct THeightFieldGpu {
    // The object's address is the key for finding its copy again. The entries of these three lists
    // stay until the renderer is destroyed.
    const TGLHeightField* Field = nullptr;
    GLuint Vao = 0, Vbo = 0, Ibo = 0;
    std::size_t VboCapacity = 0;
    // The mesh version last uploaded. It means something only once Uploaded is true, as a field's
    // own version may also be 0.
    std::uint32_t Version = 0;
    bool Uploaded = false;
    // The grid size the index buffer was built for; -1 matches no real grid, so the first draw
    // builds it.
    int Columns = -1, Rows = -1;
    GLsizei IndexCount = 0;
  };
  struct TFrustumGpu {
    const TGLFrustrum* Frustum = nullptr;
    GLuint Vao = 0, Vbo = 0;
    // Base width, base depth, apex height and height as last uploaded. The start value of -1 in
    // all four differs from any shape with sizes of zero or more, so the first draw builds the
    // mesh.
    glm::vec4 Shape{-1.0f};
  };
  struct TParticleGpu {
    const TGLFireFXManager* Manager = nullptr;
    GLuint Vao = 0, Vbo = 0;
    std::size_t Capacity = 0;
    std::uint32_t Version = 0;
    bool Uploaded = false;
    GLsizei Count = 0;
  };

  GLuint litProgram = 0, litInstancedProgram = 0, lineProgram = 0, particleProgram = 0,
         overlayProgram = 0;
  TLitUniforms lit{}, litInstanced{};
  GLint lineView = -1, lineProjection = -1, lineViewport = -1;
  GLint particleView = -1, particleProjection = -1, particleSize = -1, particleInner = -1,
        particleOuter = -1;
  GLint overlayViewport = -1, overlayTextureSize = -1, overlayTexture = -1;
  GLuint linearSampler = 0, nearestSampler = 0;

  // The index buffer meshIbo serves the cube, its instances and every frustum, since they all have
  // the same face layout.
  GLuint cubeVbo = 0, meshIbo = 0, cubeVao = 0, cubeInstancedVao = 0, lineVao = 0, overlayVao = 0;
  gl::TChangeTrackedBuffer cubeInstanceBuffer, segmentBuffer, overlayBuffer;
  std::vector<THeightFieldGpu> heightFieldGpus;
  std::vector<TFrustumGpu> frustumGpus;
  std::vector<TParticleGpu> particleGpus;
  std::vector<std::uint32_t> stripIndices;
  gl::TTextureCache textures;

  std::vector<TCubeInstance> cubeInstances;
  std::vector<TSegment> segments;
  std::vector<TMeshDraw> meshDraws;
  std::vector<THeightFieldDraw> heightFieldDraws;
  std::vector<const TGLFireFXManager*> fires;
  std::vector<TOverlayQuad> quads;
  std::vector<TOverlayBatch> batches;
  std::vector<TOverlayVertex> overlayVertices;
  std::vector<float> gridXs, gridYs;
  // The first visible light met in the walk, or nullptr. It is found anew in each frame, together
  // with its world position.
  const TGLLightSource* light = nullptr;
  glm::vec3 lightPosition{0.0f};

  // Set once Render has run to its end. PixelToWorld reads the depth buffer only after that.
  bool hasFrame = false;
  glm::mat4 projection{1.0f}, view{1.0f};
  glm::vec3 eye{0.0f};
  float focalPixels = 1.0f;  // the projection's focal length in pixels
  // The view's size is kept at 1 or more, as PixelToWorld divides by it. The framebuffer's height
  // is needed to turn rows counted from the top into OpenGL's rows counted from the bottom.
  int viewWidth = 1, viewHeight = 1, framebufferHeight = 1;
  TRenderStats stats;

  TImpl();
  ~TImpl();

  void Collect(TGLBaseSceneObject* object, const glm::mat4& parent);
  void CollectLines(const TGLLines& lines, const glm::mat4& m);
  void CollectGrid(const TGLXYZGrid& grid, const glm::mat4& m);
  void CollectOverlay(TGLBaseSceneObject* object);
  void AddText(TGLWindowsBitmapFont* font, const std::string& text, glm::vec2 origin,
               glm::vec4 color);
  void AddBatch(const TGLImage* texture, std::size_t firstQuad);

  void SetLighting(const TLitUniforms& u, const TGLFullScreenViewer& viewer,
                   const glm::mat4& viewProjection);
  void DrawHeightField(const THeightFieldDraw& d);
  void DrawMesh(const TMeshDraw& d);
  void DrawCubes();
  void DrawLines();
  void DrawFires();
  void DrawOverlays();

  THeightFieldGpu& HeightFieldGpu(const TGLHeightField* field);
  TFrustumGpu& FrustumGpu(const TGLFrustrum* frustum);
  TParticleGpu& ParticleGpu(const TGLFireFXManager* manager);
};

// Builds what does not depend on the scene: programs, samplers, the cube mesh and the vertex
// arrays. Needs a current OpenGL context. Buffers for height fields, frustums and fires are made
// when one is first drawn.
TGLRenderer::TImpl::TImpl() {
  // One pair of sources gives two programs. The INSTANCED define decides whether model matrix and
  // colour come from uniforms, one draw per object, or from attributes, one draw for all the
  // cubes.
  litProgram = gl::BuildProgram("lit", gl::kLitVertexShader, gl::kLitFragmentShader,
                                "#define INSTANCED 0\n");
  litInstancedProgram = gl::BuildProgram("instanced lit", gl::kLitVertexShader,
                                         gl::kLitFragmentShader, "#define INSTANCED 1\n");
  lineProgram = gl::BuildProgram("line", gl::kLineVertexShader, gl::kColorFragmentShader);
  particleProgram =
      gl::BuildProgram("particle", gl::kParticleVertexShader, gl::kParticleFragmentShader);
  overlayProgram =
      gl::BuildProgram("overlay", gl::kOverlayVertexShader, gl::kOverlayFragmentShader);
  lit.Find(litProgram);
  litInstanced.Find(litInstancedProgram);
  lineView = glGetUniformLocation(lineProgram, "uView");
  lineProjection = glGetUniformLocation(lineProgram, "uProjection");
  lineViewport = glGetUniformLocation(lineProgram, "uViewport");
  particleView = glGetUniformLocation(particleProgram, "uView");
  particleProjection = glGetUniformLocation(particleProgram, "uProjection");
  particleSize = glGetUniformLocation(particleProgram, "uSize");
  particleInner = glGetUniformLocation(particleProgram, "uInnerColor");
  particleOuter = glGetUniformLocation(particleProgram, "uOuterColor");
  overlayViewport = glGetUniformLocation(overlayProgram, "uViewport");
  overlayTextureSize = glGetUniformLocation(overlayProgram, "uTextureSize");
  overlayTexture = glGetUniformLocation(overlayProgram, "uTexture");
  for (GLuint p : {litProgram, litInstancedProgram}) {
    // glUniform calls act on the program in use. The sampler uniforms are set to texture unit 0
    // once here, and a program keeps its uniform values from then on.
    glUseProgram(p);
    glUniform1i(glGetUniformLocation(p, "uTexture"), 0);
  }
  glUseProgram(overlayProgram);
  glUniform1i(overlayTexture, 0);

  // A bound sampler object overrides the filter and wrap settings stored in the texture. Materials
  // are drawn with the linear one; the overlay uses the nearest one, so that glyphs and skins are
  // not blurred.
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
  // Filled through GL_ARRAY_BUFFER because the GL_ELEMENT_ARRAY_BUFFER binding belongs to a vertex
  // array, and none has been bound yet. A buffer can be filled through one target and used through
  // another.
  glBindBuffer(GL_ARRAY_BUFFER, meshIbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof(indices), indices, GL_STATIC_DRAW);

  glGenVertexArrays(1, &cubeVao);
  glBindVertexArray(cubeVao);
  MeshAttributes(cubeVbo);
  // The bound vertex array remembers this binding, so binding cubeVao at drawing brings the
  // indices with it. The GL_ARRAY_BUFFER binding is not remembered that way; each attribute
  // captures it in glVertexAttribPointer.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshIbo);

  cubeInstanceBuffer.Create();
  glGenVertexArrays(1, &cubeInstancedVao);
  glBindVertexArray(cubeInstancedVao);
  MeshAttributes(cubeVbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshIbo);
  // MeshAttributes left cubeVbo bound, so the instance buffer has to be bound before the
  // attributes that read from it are described.
  glBindBuffer(GL_ARRAY_BUFFER, cubeInstanceBuffer.Id());
  // An attribute holds at most four floats, so the matrix takes four of them, 4 to 7, one per
  // column at byte offsets 0, 16, 32 and 48. A divisor of 1 moves them on once per cube.
  for (GLuint i = 0; i < 4; ++i) {
    glEnableVertexAttribArray(4 + i);
    glVertexAttribPointer(4 + i, 4, GL_FLOAT, GL_FALSE, sizeof(TCubeInstance),
                          Offset(offsetof(TCubeInstance, Model) + i * sizeof(glm::vec4)));
    glVertexAttribDivisor(4 + i, 1);
  }
  glEnableVertexAttribArray(8);
  glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(TCubeInstance),
                        Offset(offsetof(TCubeInstance, Diffuse)));
  glVertexAttribDivisor(8, 1);
  glEnableVertexAttribArray(9);
  glVertexAttribPointer(9, 1, GL_FLOAT, GL_FALSE, sizeof(TCubeInstance),
                        Offset(offsetof(TCubeInstance, Pull)));
  glVertexAttribDivisor(9, 1);

  segmentBuffer.Create();
  glGenVertexArrays(1, &lineVao);
  glBindVertexArray(lineVao);
  glBindBuffer(GL_ARRAY_BUFFER, segmentBuffer.Id());
  // The indices are those the line program reads. All five attributes advance per segment, so the
  // six vertices of a segment see the same values and only their vertex number tells them apart.
  const struct {
    GLuint Index;
    GLint Size;
    std::size_t Offset;
  } segmentAttributes[] = {{0, 3, offsetof(TSegment, P0)},
                           {1, 3, offsetof(TSegment, P1)},
                           {2, 4, offsetof(TSegment, Color)},
                           {3, 1, offsetof(TSegment, Width)},
                           {4, 1, offsetof(TSegment, Pull)}};
  for (const auto& a : segmentAttributes) {
    glEnableVertexAttribArray(a.Index);
    glVertexAttribPointer(a.Index, a.Size, GL_FLOAT, GL_FALSE, sizeof(TSegment), Offset(a.Offset));
    glVertexAttribDivisor(a.Index, 1);
  }

  overlayBuffer.Create();
  glGenVertexArrays(1, &overlayVao);
  glBindVertexArray(overlayVao);
  glBindBuffer(GL_ARRAY_BUFFER, overlayBuffer.Id());
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(TOverlayVertex),
                        Offset(offsetof(TOverlayVertex, Position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(TOverlayVertex),
                        Offset(offsetof(TOverlayVertex, Uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(TOverlayVertex),
                        Offset(offsetof(TOverlayVertex, Color)));
  // Unbinds the last vertex array, so that a later element buffer binding cannot change it by
  // accident.
  glBindVertexArray(0);
}

// Needs the context to be current still, both for these calls and for the members that release
// their own GL objects after this body. Deleting the name 0 has no effect in OpenGL.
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
  for (const TParticleGpu& g : particleGpus) {
    glDeleteVertexArrays(1, &g.Vao);
    glDeleteBuffers(1, &g.Vbo);
  }
  const GLuint vaos[] = {cubeVao, cubeInstancedVao, lineVao, overlayVao};
  glDeleteVertexArrays(4, vaos);
  const GLuint buffers[] = {cubeVbo, meshIbo};
  glDeleteBuffers(2, buffers);
  const GLuint samplers[] = {linearSampler, nearestSampler};
  glDeleteSamplers(2, samplers);
  for (GLuint p : {litProgram, litInstancedProgram, lineProgram, particleProgram, overlayProgram}) {
    glDeleteProgram(p);
  }
}

// ---- Collecting ----------------------------------------------------------------------------

void TGLRenderer::TImpl::Collect(TGLBaseSceneObject* object, const glm::mat4& parent) {
  // Returns before the children are visited, so hiding an object hides its whole subtree,
  // including any light or overlay control below it.
  if (!object->Visible) return;
  const glm::mat4 m = parent * object->LocalMatrix();
  switch (object->Kind()) {
    case TObjectKind::Cube: {
      auto* cube = static_cast<TGLCube*>(object);
      // The cube's dimensions go into its own model matrix alone. The children below get m, so a
      // cube 3 wide does not stretch what is attached to it.
      const glm::mat4 model =
          glm::scale(m, glm::vec3(cube->CubeWidth, cube->CubeHeight, cube->CubeDepth));
      // A textured cube needs a texture bound and so a draw of its own. The plain ones gather in
      // one list that a single instanced call draws.
      if (cube->Material.Texture) {
        meshDraws.push_back(TMeshDraw{cube, model, &cube->Material});
      } else {
        cubeInstances.push_back(TCubeInstance{model, cube->Material.Diffuse, 0.0f});
      }
      // Several cubes may share one fire manager. Its particles must be drawn once, since blending
      // them twice would make the flames denser and count them twice in the statistics.
      if (cube->FireFX != nullptr &&
          std::find(fires.begin(), fires.end(), cube->FireFX) == fires.end()) {
        fires.push_back(cube->FireFX);
      }
      break;
    }
    case TObjectKind::Frustum: {
      auto* frustum = static_cast<TGLFrustrum*>(object);
      meshDraws.push_back(TMeshDraw{frustum, m, &frustum->Material});
      break;
    }
    case TObjectKind::HeightField: {
      auto* field = static_cast<TGLHeightField*>(object);
      // Done before the drawing starts, so that DrawHeightField sees the final vertices, grid size
      // and mesh version.
      field->BuildMeshIfNeeded();
      heightFieldDraws.push_back(THeightFieldDraw{field, m});
      break;
    }
    case TObjectKind::Lines:
      CollectLines(*static_cast<TGLLines*>(object), m);
      break;
    case TObjectKind::XYZGrid:
      CollectGrid(*static_cast<TGLXYZGrid*>(object), m);
      break;
    case TObjectKind::LightSource:
      // The shaders take one light. Later lights in the walk are passed over, so the order of the
      // tree decides which one counts.
      if (light == nullptr) {
        light = static_cast<TGLLightSource*>(object);
        lightPosition = glm::vec3(m[3]);
      }
      break;
    case TObjectKind::HUDText:
    case TObjectKind::Panel:
    case TObjectKind::Button:
    case TObjectKind::Label:
      CollectOverlay(object);
      break;
    // These draw nothing themselves but may carry children, so they leave the switch and go on to
    // the loop below.
    case TObjectKind::DummyCube:
    case TObjectKind::Camera:
    case TObjectKind::SpaceText:
    case TObjectKind::ParticleFXRenderer:
      break;
  }
  for (std::size_t i = 0; i < object->Count(); ++i) Collect(object->Child(i), m);
}

void TGLRenderer::TImpl::CollectLines(const TGLLines& lines, const glm::mat4& m) {
  // Widths below one pixel are raised to 1, which also feeds into the pull.
  const float width = std::max(lines.LineWidth, 1.0f);
  const float pull = LinePull(width, focalPixels);
  // Starting at 1 pairs each node with the one before it: four nodes give three segments, and none
  // or one gives no segment. A single node can still show its cube below.
  for (std::size_t i = 1; i < lines.Nodes.size(); ++i) {
    segments.push_back(TSegment{glm::vec3(m * glm::vec4(lines.Nodes[i - 1], 1.0f)), width,
                                glm::vec3(m * glm::vec4(lines.Nodes[i], 1.0f)), pull,
                                lines.LineColor});
  }
  if (lines.NodeSize > 0.0f) {
    for (const glm::vec3& node : lines.Nodes) {
      // Translating before scaling puts the cube's centre on the node and leaves the node's
      // position unscaled. The line's own matrix applies as well, so a scaled line has scaled node
      // cubes.
      const glm::mat4 model = glm::scale(glm::translate(m, node), glm::vec3(lines.NodeSize));
      cubeInstances.push_back(TCubeInstance{model, lines.NodeColor, pull});
    }
  }
}

void TGLRenderer::TImpl::CollectGrid(const TGLXYZGrid& grid, const glm::mat4& m) {
  // The two lists are members so that their storage is reused from grid to grid.
  TGLHeightField::SamplePoints(grid.XSamplingScale, true, gridXs);
  TGLHeightField::SamplePoints(grid.YSamplingScale, true, gridYs);
  const float width = std::max(grid.LineWidth, 1.0f);
  const float pull = LinePull(width, focalPixels);
  const float x0 = grid.XSamplingScale.Min, x1 = grid.XSamplingScale.Max;
  const float y0 = grid.YSamplingScale.Min, y1 = grid.YSamplingScale.Max;
  auto add = [&](glm::vec3 a, glm::vec3 b) {
    segments.push_back(TSegment{glm::vec3(m * glm::vec4(a, 1.0f)), width,
                                glm::vec3(m * glm::vec4(b, 1.0f)), pull, grid.LineColor});
  };
  // One line along x for each y sample and one along y for each x sample, in the grid's own z = 0
  // plane. With 3 y samples and 4 x samples that makes 7 segments. Each line spans the full range
  // from Min to Max.
  for (float y : gridYs) add({x0, y, 0.0f}, {x1, y, 0.0f});
  for (float x : gridXs) add({x, y0, 0.0f}, {x, y1, 0.0f});
}

// Turns one HUD text or control into quads in pixels. A skin's quads go in before its caption's,
// and since the overlay is drawn without a depth test, that order is what puts the caption on top.
void TGLRenderer::TImpl::CollectOverlay(TGLBaseSceneObject* object) {
  if (object->Kind() == TObjectKind::HUDText) {
    auto* text = static_cast<TGLHUDText*>(object);
    AddText(text->BitmapFont, text->Text, glm::vec2(text->Position), text->ModulateColor);
    return;
  }
  auto* control = static_cast<TGLBaseControl*>(object);
  const glm::vec2 topLeft{control->Left(), control->Top()};
  const glm::vec2 size{control->Width(), control->Height()};
  // A label is text alone: 8 pixels in from the left, centred in height, then one pixel up. With a
  // top of 100, a height of 30 and characters 16 high, y is 100 + 7 - 1 = 106. It returns before
  // any skin is looked up.
  if (object->Kind() == TObjectKind::Label) {
    if (control->BitmapFont == nullptr) return;
    const float y =
        control->Top() +
        (control->Height() - static_cast<float>(control->BitmapFont->CharHeight())) / 2.0f - 1.0f;
    AddText(control->BitmapFont, control->Caption, {control->Left() + 8.0f, y},
            control->DefaultColor);
    return;
  }
  // Points at a string of the control, so choosing the pressed skin copies nothing.
  const std::string* skinName = &control->GuiLayoutName;
  if (object->Kind() == TObjectKind::Button) {
    const auto* button = static_cast<TGLButton*>(object);
    if (button->Pressed) skinName = &button->GuiLayoutNamePressed;
  }
  if (control->GuiLayout != nullptr) {
    // TileComponent adds quads to the shared list. Remembering its length beforehand tells
    // AddBatch which quads are new.
    const std::size_t first = quads.size();
    control->GuiLayout->TileComponent(*skinName, topLeft, size, quads);
    AddBatch(control->GuiLayout->Skin(), first);
  }
  if (object->Kind() == TObjectKind::Button && control->BitmapFont != nullptr &&
      !control->Caption.empty()) {
    // Without a layout the caption is centred in the whole button; with one, in the skin's middle
    // region, leaving the borders out.
    glm::vec2 centerTopLeft = topLeft, centerSize = size;
    if (control->GuiLayout != nullptr) {
      control->GuiLayout->CenterRegion(*skinName, topLeft, size, centerTopLeft, centerSize);
    }
    const glm::vec2 extent = control->BitmapFont->TextExtent(control->Caption);
    // Half of the free space goes on each side, then the text moves up 2 pixels. A region at (10,
    // 10) of 100 by 30 with a text of 60 by 16 gives the origin (30, 15).
    const glm::vec2 origin = centerTopLeft + 0.5f * (centerSize - extent) - glm::vec2(0.0f, 2.0f);
    AddText(control->BitmapFont, control->Caption, origin, control->DefaultColor);
  }
}

// Lays the text out as quads and batches them with the font's atlas. Without a font, or with an
// empty text, it leaves quads and batches as they were.
void TGLRenderer::TImpl::AddText(TGLWindowsBitmapFont* font, const std::string& text,
                                 glm::vec2 origin, glm::vec4 color) {
  if (font == nullptr || text.empty()) return;
  const std::size_t first = quads.size();
  font->LayoutText(text, origin, color, quads);
  AddBatch(&font->Atlas(), first);
}

// Assigns the quads from firstQuad to the end of the list to a picture. It must be called after
// each group of quads is added: quads left out would break the gapless run of batches, and later
// ones would be drawn from the wrong range.
void TGLRenderer::TImpl::AddBatch(const TGLImage* texture, std::size_t firstQuad) {
  const std::size_t count = quads.size() - firstQuad;
  if (count == 0) return;
  if (texture != nullptr && (texture->Width <= 0 || texture->Height <= 0)) {
    // A picture that is missing its pixels cannot be drawn from.
    quads.resize(firstQuad);
    return;
  }
  if (!batches.empty()) {
    TOverlayBatch& last = batches.back();
    // Plain quads ignore the texture, so they join any batch.
    if (last.Texture == texture || texture == nullptr || last.Texture == nullptr) {
      // A batch that so far held plain quads takes the picture of the first textured group to join
      // it. From then on a group with another picture starts a new batch.
      if (last.Texture == nullptr) last.Texture = texture;
      // Lengthening the count is enough, because the new quads directly follow the batch's last
      // one. A batch of 9 quads starting at 0 that gains 5 covers quads 0 to 13.
      last.QuadCount += count;
      return;
    }
  }
  // Translucent is only a placeholder here; DrawOverlays works it out once the batch has all its
  // quads.
  batches.push_back(TOverlayBatch{texture, firstQuad, count, false});
}

// ---- Drawing -------------------------------------------------------------------------------

void TGLRenderer::TImpl::SetLighting(const TLitUniforms& u, const TGLFullScreenViewer& viewer,
                                     const glm::mat4& viewProjection) {
  glUniformMatrix4fv(u.ViewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
  glUniform3fv(u.Eye, 1, glm::value_ptr(eye));
  glUniform4fv(u.MaterialAmbient, 1, glm::value_ptr(kDefaultMaterialAmbient));
  glUniform4fv(u.SceneAmbient, 1, glm::value_ptr(viewer.SceneAmbient));
  // With the switch at 0 the light's other uniforms are not sent and keep the values of an earlier
  // frame.
  glUniform1i(u.LightOn, light != nullptr ? 1 : 0);
  if (light != nullptr) {
    glUniform3fv(u.LightPosition, 1, glm::value_ptr(lightPosition));
    glUniform4fv(u.LightAmbient, 1, glm::value_ptr(light->Ambient));
    glUniform4fv(u.LightDiffuse, 1, glm::value_ptr(light->Diffuse));
    glUniform3f(u.Attenuation, light->ConstAttenuation, light->LinearAttenuation,
                light->QuadraticAttenuation);
  }
  // Start values for the instanced program, whose draw does not touch them. DrawHeightField and
  // DrawMesh set both again for every object.
  glUniform1i(u.TwoSided, 0);
  glUniform1i(u.Textured, 0);
}

TGLRenderer::TImpl::THeightFieldGpu& TGLRenderer::TImpl::HeightFieldGpu(
    const TGLHeightField* field) {
  // A linear search by address. The reference returned points into the vector, so it holds only
  // until another field's entry is added; DrawHeightField finishes with it before it returns.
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
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(V), Offset(offsetof(V, Position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(V), Offset(offsetof(V, Normal)));
  // Attribute 3 is the vertex colour. The field has no picture, so attribute 2, the uv, stays
  // disabled.
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(V), Offset(offsetof(V, Color)));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.Ibo);
  return g;
}

void TGLRenderer::TImpl::DrawHeightField(const THeightFieldDraw& d) {
  const TGLHeightField& field = *d.Field;
  const int columns = field.ColumnCount(), rows = field.RowCount();
  // Fewer than two columns or rows span no triangle. Returning here also avoids creating buffers
  // for such a field.
  if (columns < 2 || rows < 2) return;
  THeightFieldGpu& g = HeightFieldGpu(&field);
  glBindVertexArray(g.Vao);
  // Uploads the vertices only when the field was rebuilt since the last draw. The attributes refer
  // to the buffer by its name, so they stay valid when its storage is reallocated to grow.
  if (!g.Uploaded || g.Version != field.MeshVersion()) {
    const auto& vertices = field.Vertices();
    gl::UploadGrowing(g.Vbo, vertices.data(), vertices.size() * sizeof(TGLHeightField::TVertex),
                      g.VboCapacity);
    g.Version = field.MeshVersion();
    g.Uploaded = true;
    ++stats.BufferUploads;
  }
  // The indices depend on the grid's size alone, so a field whose heights change keeps them.
  if (g.Columns != columns || g.Rows != rows) {
    // One strip per pair of rows, joined by the restart index. Each step goes from the upper
    // row to the lower one, so the triangles turn counter-clockwise seen from the side the
    // normals point to.
    stripIndices.clear();
    // A grid of 3 by 3 gives the strips 3 0 4 1 5 2 and 6 3 7 4 8 5, each followed by the restart
    // index: 14 indices in all.
    for (int r = 0; r + 1 < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        stripIndices.push_back(static_cast<std::uint32_t>((r + 1) * columns + c));
        stripIndices.push_back(static_cast<std::uint32_t>(r * columns + c));
      }
      stripIndices.push_back(kRestartIndex);
    }
    // Writes to g.Ibo, the element buffer remembered by the vertex array bound above. With another
    // vertex array bound, this would overwrite that one's indices.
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
  // The colour comes from the vertices, so no diffuse uniform is sent here; DrawMesh switches this
  // back to 0 and sends its own.
  glUniform1i(lit.VertexColor, 1);
  glUniform1i(lit.TwoSided, field.TwoSided ? 1 : 0);
  glUniform1i(lit.Textured, 0);
  // A two-sided field must keep the triangles facing away. Culling is set in both branches because
  // the field drawn before may have left it either way.
  if (field.TwoSided) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
  }
  glDrawElements(GL_TRIANGLE_STRIP, g.IndexCount, GL_UNSIGNED_INT, nullptr);
  ++stats.DrawCalls;
}

// Works like HeightFieldGpu, but leaves the vertex buffer without storage: DrawMesh fills it when
// it finds that the stored shape differs.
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
  // Shares the cube's index buffer, which the new vertex array remembers.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshIbo);
  return g;
}

// Draws one textured cube or one frustum. It expects the plain lit program in use, with
// SetLighting already done.
void TGLRenderer::TImpl::DrawMesh(const TMeshDraw& d) {
  if (d.Object->Kind() == TObjectKind::Frustum) {
    const auto* frustum = static_cast<const TGLFrustrum*>(d.Object);
    TFrustumGpu& g = FrustumGpu(frustum);
    const glm::vec4 shape{frustum->BaseWidth, frustum->BaseDepth, frustum->ApexHeight,
                          frustum->Height};
    glBindVertexArray(g.Vao);
    // Compares the dimensions exactly, so the mesh is rebuilt only when one of them was changed.
    // Moving or turning the frustum alters only the model matrix.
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
  // A material without a picture, or one for which the cache gives 0, is drawn in its diffuse
  // colour alone.
  glUniform1i(lit.Textured, texture != 0 ? 1 : 0);
  if (texture != 0) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindSampler(0, linearSampler);
  }
  // DrawHeightField may have turned culling off for a two-sided field.
  glEnable(GL_CULL_FACE);
  glDrawElements(GL_TRIANGLES, kMeshIndexCount, GL_UNSIGNED_SHORT, nullptr);
  ++stats.DrawCalls;
}

// Draws all untextured cubes and line nodes in one call. The instanced lit program must be in use
// with its lighting set. The model matrices travel in the instance buffer, so no uniform is set
// per cube.
void TGLRenderer::TImpl::DrawCubes() {
  if (cubeInstances.empty()) return;
  glBindVertexArray(cubeInstancedVao);
  // Update tells whether it uploaded, and only then is the upload counted: a frame in which
  // nothing moved can draw from the buffer as it stands.
  if (cubeInstanceBuffer.Update(cubeInstances.data(),
                                cubeInstances.size() * sizeof(TCubeInstance))) {
    ++stats.BufferUploads;
  }
  glEnable(GL_CULL_FACE);
  glDrawElementsInstanced(GL_TRIANGLES, kMeshIndexCount, GL_UNSIGNED_SHORT, nullptr,
                          static_cast<GLsizei>(cubeInstances.size()));
  ++stats.DrawCalls;
  stats.CubeInstances = static_cast<int>(cubeInstances.size());
}

void TGLRenderer::TImpl::DrawLines() {
  if (segments.empty()) return;
  glUseProgram(lineProgram);
  // Lines take view and projection apart instead of their product, along with the view's size in
  // pixels, since a line's width is given in pixels.
  glUniformMatrix4fv(lineView, 1, GL_FALSE, glm::value_ptr(view));
  glUniformMatrix4fv(lineProjection, 1, GL_FALSE, glm::value_ptr(projection));
  glUniform2f(lineViewport, static_cast<float>(viewWidth), static_cast<float>(viewHeight));
  glBindVertexArray(lineVao);
  if (segmentBuffer.Update(segments.data(), segments.size() * sizeof(TSegment))) {
    ++stats.BufferUploads;
  }
  // The rectangles turn either way depending on the segment's direction on screen.
  glDisable(GL_CULL_FACE);
  // Six vertices make the two triangles of one segment's rectangle. No attribute advances per
  // vertex, so the shader places each corner by its vertex number.
  glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(segments.size()));
  ++stats.DrawCalls;
  stats.LineSegments = static_cast<int>(segments.size());
}

// Finds or creates the copy of one fire's particles. Position, age and life go to attributes 0, 1
// and 2, once per particle; the speed between them in memory is skipped by the offsets.
TGLRenderer::TImpl::TParticleGpu& TGLRenderer::TImpl::ParticleGpu(const TGLFireFXManager* manager) {
  for (TParticleGpu& g : particleGpus) {
    if (g.Manager == manager) return g;
  }
  TParticleGpu& g = particleGpus.emplace_back();
  g.Manager = manager;
  glGenVertexArrays(1, &g.Vao);
  glGenBuffers(1, &g.Vbo);
  glBindVertexArray(g.Vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.Vbo);
  using P = TGLFireFXManager::TParticle;
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(P), Offset(offsetof(P, Position)));
  glVertexAttribDivisor(0, 1);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 1, GL_FLOAT, GL_FALSE, sizeof(P), Offset(offsetof(P, Age)));
  glVertexAttribDivisor(1, 1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(P), Offset(offsetof(P, Life)));
  glVertexAttribDivisor(2, 1);
  return g;
}

// Draws the flames after everything solid, since blending mixes a particle with what is already in
// the colour buffer.
void TGLRenderer::TImpl::DrawFires() {
  if (fires.empty()) return;
  glUseProgram(particleProgram);
  glUniformMatrix4fv(particleView, 1, GL_FALSE, glm::value_ptr(view));
  glUniformMatrix4fv(particleProjection, 1, GL_FALSE, glm::value_ptr(projection));
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Particles are still tested against the scene's depth, so solid things hide them, but they
  // write none. Otherwise a near particle would cut out those behind it that are drawn later, and
  // PixelToWorld would hit the flames.
  glDepthMask(GL_FALSE);
  for (const TGLFireFXManager* fire : fires) {
    const auto& particles = fire->Particles();
    // Skips a fire without particles before ParticleGpu would create buffers for it.
    if (particles.empty()) continue;
    TParticleGpu& g = ParticleGpu(fire);
    glBindVertexArray(g.Vao);
    if (!g.Uploaded || g.Version != fire->Version()) {
      gl::UploadGrowing(g.Vbo, particles.data(),
                        particles.size() * sizeof(TGLFireFXManager::TParticle), g.Capacity);
      g.Version = fire->Version();
      g.Count = static_cast<GLsizei>(particles.size());
      g.Uploaded = true;
      ++stats.BufferUploads;
    }
    glUniform1f(particleSize, fire->ParticleSize);
    glUniform4fv(particleInner, 1, glm::value_ptr(fire->InnerColor));
    glUniform4fv(particleOuter, 1, glm::value_ptr(fire->OuterColor));
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, g.Count);
    ++stats.DrawCalls;
    // Summed over all fires, unlike the cube and segment counts, which are each set by a single
    // draw.
    stats.Particles += g.Count;
  }
  // Restores the state that later draws expect. With the depth mask left off, a glClear would not
  // clear the depth buffer either.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// Writes all quads into one vertex buffer, then draws each batch as a range of it. Batches go in
// the order they were collected, so later controls cover earlier ones.
void TGLRenderer::TImpl::DrawOverlays() {
  if (batches.empty()) return;
  overlayVertices.clear();
  for (TOverlayBatch& b : batches) {
    b.Translucent = false;
    for (std::size_t i = b.FirstQuad; i < b.FirstQuad + b.QuadCount; ++i) {
      const TOverlayQuad& q = quads[i];
      const bool plain = q.Uv0 == kPlainUv && q.Uv1 == kPlainUv;
      const glm::vec2 uv0 = plain ? kPlainUv : q.Uv0, uv1 = plain ? kPlainUv : q.Uv1;
      const TOverlayVertex tl{q.P0, uv0, q.Color};
      const TOverlayVertex tr{{q.P1.x, q.P0.y}, {uv1.x, uv0.y}, q.Color};
      const TOverlayVertex br{q.P1, uv1, q.Color};
      const TOverlayVertex bl{{q.P0.x, q.P1.y}, {uv0.x, uv1.y}, q.Color};
      // Two triangles per quad that share the diagonal from top-left to bottom-right.
      overlayVertices.insert(overlayVertices.end(), {tl, tr, br, tl, br, bl});
      // One quad that is not fully opaque makes its whole batch blend, as blending is switched per
      // draw call.
      if (q.Color.a < 1.0f) b.Translucent = true;
    }
  }
  glUseProgram(overlayProgram);
  glUniform2f(overlayViewport, static_cast<float>(viewWidth), static_cast<float>(viewHeight));
  glBindVertexArray(overlayVao);
  if (overlayBuffer.Update(overlayVertices.data(),
                           overlayVertices.size() * sizeof(TOverlayVertex))) {
    ++stats.BufferUploads;
  }
  // The overlay lies over the scene whatever its depth. With the test off OpenGL writes no depth
  // either, so PixelToWorld still finds the scene behind a panel.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  // Set here as well, because DrawFires does not set it in a frame without fires.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glBindSampler(0, nearestSampler);
  for (const TOverlayBatch& b : batches) {
    // Handed to the cache below, to learn whether the picture has transparent pixels. A batch
    // without a picture keeps true, so its quads' colours alone decide.
    bool opaque = true;
    if (b.Texture != nullptr) {
      glBindTexture(GL_TEXTURE_2D, textures.Get(*b.Texture, stats.TextureUploads, &opaque));
      glUniform2f(overlayTextureSize, static_cast<float>(b.Texture->Width),
                  static_cast<float>(b.Texture->Height));
    }
    // Blending costs a read of every covered pixel; skins are opaque and need none of it.
    if (opaque && !b.Translucent) {
      glDisable(GL_BLEND);
    } else {
      glEnable(GL_BLEND);
    }
    // A batch starting at quad 9 with 5 quads draws 30 vertices from vertex 54 on.
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(6 * b.FirstQuad),
                 static_cast<GLsizei>(6 * b.QuadCount));
    ++stats.DrawCalls;
  }
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  stats.OverlayQuads = static_cast<int>(quads.size());
}

// ---- The renderer --------------------------------------------------------------------------

TGLRenderer::TGLRenderer() : impl_(std::make_unique<TImpl>()) {}
TGLRenderer::~TGLRenderer() = default;

bool TGLRenderer::HasFrame() const {
  return impl_->hasFrame;
}
// The reference is to the live counters, which the next Render resets; copy them to keep a frame's
// figures.
const TRenderStats& TGLRenderer::LastFrameStats() const {
  return impl_->stats;
}

// Draws one frame: takes the camera's matrices, walks the scene into the lists, clears, then draws
// solid things, lines, fires and the overlay in that order. It needs a current context. Without a
// camera the 3D part is left out, but the walk and the overlay still run.
void TGLRenderer::Render(const TGLFullScreenViewer& viewer, int framebufferWidth,
                         int framebufferHeight) {
  TImpl& r = *impl_;
  r.stats = TRenderStats{};
  r.viewWidth = std::max(viewer.Width, 1);
  r.viewHeight = std::max(viewer.Height, 1);
  r.framebufferHeight = framebufferHeight;
  (void)framebufferWidth;

  if (viewer.Camera != nullptr) {
    r.projection = viewer.Camera->ProjectionMatrix(viewer.Width, viewer.Height);
    r.view = viewer.Camera->ViewMatrix();
  } else {
    r.projection = glm::mat4(1.0f);
    r.view = glm::mat4(1.0f);
  }
  // The view matrix takes the eye to the origin, so the last column of its inverse is the eye's
  // position in the world.
  r.eye = glm::vec3(glm::inverse(r.view)[3]);
  // For a perspective projection, element [1][1] is the cotangent of half the vertical angle. At
  // 90 degrees it is 1, so a view 600 pixels high gives 300. It must be known before the walk, as
  // LinePull uses it there.
  r.focalPixels = std::max(0.5f * static_cast<float>(r.viewHeight) * r.projection[1][1], 1.0f);

  // Clearing a vector keeps its storage, so a steady scene soon stops allocating here.
  r.cubeInstances.clear();
  r.segments.clear();
  r.meshDraws.clear();
  r.heightFieldDraws.clear();
  r.fires.clear();
  r.quads.clear();
  r.batches.clear();
  // Without this the first light found in an earlier frame would stay in place, and its pointer
  // might outlive the object.
  r.light = nullptr;
  if (viewer.SceneRoot != nullptr) r.Collect(viewer.SceneRoot, glm::mat4(1.0f));

  const glm::mat4 viewProjection = r.projection * r.view;

  // OpenGL counts rows from the bottom, and the view sits at the framebuffer's top-left. A view
  // 600 high in a framebuffer of 768 starts at row 168.
  glViewport(0, framebufferHeight - r.viewHeight, r.viewWidth, r.viewHeight);
  // glClear obeys the scissor and the colour and depth masks, so state left over from other
  // drawing could keep it from clearing everything.
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glClearColor(viewer.BackgroundColor.r, viewer.BackgroundColor.g, viewer.BackgroundColor.b,
               viewer.BackgroundColor.a);
  // The cleared depth of 1 is the far plane, which is also what PixelToWorld assumes where it
  // cannot read a depth.
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glActiveTexture(GL_TEXTURE0);
  glDisable(GL_BLEND);

  if (viewer.Camera != nullptr) {
    glEnable(GL_DEPTH_TEST);
    // Of two surfaces at the same depth, the one drawn first stays.
    glDepthFunc(GL_LESS);
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    glEnable(GL_PRIMITIVE_RESTART);
    glPrimitiveRestartIndex(kRestartIndex);

    glUseProgram(r.litProgram);
    r.SetLighting(r.lit, viewer, viewProjection);
    // Height fields and meshes come first because both use the plain lit program, which is in use
    // at this point.
    for (const TImpl::THeightFieldDraw& d : r.heightFieldDraws) r.DrawHeightField(d);
    for (const TImpl::TMeshDraw& d : r.meshDraws) r.DrawMesh(d);

    glUseProgram(r.litInstancedProgram);
    r.SetLighting(r.litInstanced, viewer, viewProjection);
    r.DrawCubes();
    r.DrawLines();
    r.DrawFires();
  }
  // Outside the camera's branch, so a menu shows without a 3D scene. It comes last, to lie over
  // everything.
  r.DrawOverlays();
  glBindVertexArray(0);
  r.hasFrame = true;
}

// Takes a pixel, counted from the top-left, and its depth from 0 to 1 back to a point in the
// world. Width and height must not be 0, and the combined matrix must be invertible.
glm::vec3 TGLRenderer::UnprojectPixel(const glm::mat4& projection, const glm::mat4& view, int width,
                                      int height, int x, int y, float depth) {
  // Double precision, because depth values of distant points crowd close to 1 and the inverse
  // magnifies rounding errors there.
  const glm::dmat4 inverse = glm::inverse(glm::dmat4(projection) * glm::dmat4(view));
  // Adding 0.5 aims at the pixel's centre. In a view 800 wide, x = 399 gives 399.5 / 800 * 2 - 1 =
  // -0.00125, just left of the middle.
  const double nx = (x + 0.5) / width * 2.0 - 1.0;
  // Turns the row round, since y grows downwards on screen and upwards in OpenGL: in a view 600
  // high, y = 0 gives about 0.998, near the top edge.
  const double ny = ((height - 1 - y) + 0.5) / height * 2.0 - 1.0;
  const double nz = 2.0 * static_cast<double>(depth) - 1.0;
  const glm::dvec4 p = inverse * glm::dvec4(nx, ny, nz, 1.0);
  // Dividing by w undoes the perspective, which the inverse matrix alone does not do.
  return glm::vec3(glm::dvec3(p) / p.w);
}

// Uses the matrices of the last rendered frame, so the answer fits the picture on screen even if
// the camera has moved since. The depth buffer must still hold that frame, with its context
// current.
glm::vec3 TGLRenderer::PixelToWorld(int x, int y) const {
  const TImpl& r = *impl_;
  // Stays at 1 for a pixel outside the view or before the first frame, which gives the point on
  // the far plane.
  float depth = 1.0f;
  if (r.hasFrame && x >= 0 && y >= 0 && x < r.viewWidth && y < r.viewHeight) {
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Row 0 of the view is the framebuffer's top row, in line with the viewport set in Render.
    // Reading back makes the processor wait until the graphics card has finished drawing.
    glReadPixels(x, r.framebufferHeight - 1 - y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  }
  return UnprojectPixel(r.projection, r.view, r.viewWidth, r.viewHeight, x, y, depth);
}

}  // namespace vantrel
