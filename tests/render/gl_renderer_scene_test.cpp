// What the 3-D objects look like on screen: background, lighting, decals, surfaces, lines, fire.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <new>
#include <vector>

#include "engine/fire_fx.h"
#include "render_fixture.h"

namespace vantrel::test_support {
namespace {

// A picture of width x height RGBA pixels.
std::shared_ptr<TGLImage> Picture(int width, int height, std::vector<std::uint8_t> pixels) {
  auto picture = std::make_shared<TGLImage>();
  picture->Width = width;
  picture->Height = height;
  picture->Pixels = std::move(pixels);
  return picture;
}

// A red 2 x 2 x 2 cube at (3, 0, -3) wearing `picture`, and a light straight above it (returned).
TGLLightSource* AddDecalCube(TGLDummyCube& root, std::shared_ptr<TGLImage> picture) {
  TGLCube* cube = root.AddNewChild<TGLCube>();
  cube->Position = {3.0f, 0.0f, -3.0f};
  cube->CubeWidth = cube->CubeHeight = cube->CubeDepth = 2.0f;
  cube->Material.Diffuse = {1.0f, 0.0f, 0.0f, 1.0f};
  cube->Material.Texture = std::move(picture);
  TGLLightSource* light = root.AddNewChild<TGLLightSource>();
  light->Position = {3.0f, 20.0f, -3.0f};
  return light;
}

void MakeSeaOriented(TGLBaseSceneObject& o) {
  o.Direction = {0.0f, 1.0f, 0.0f};
  o.Up = {0.0f, 0.0f, -1.0f};
}

TEST_F(RenderTest, ClearsToTheBackgroundColour) {
  viewer_->BackgroundColor = {0.2f, 0.4f, 0.6f, 1.0f};
  const TFrame f = Draw();
  ASSERT_EQ(f.width, viewer_->Width);
  for (glm::ivec2 p : {glm::ivec2(0, 0), glm::ivec2(1023, 0), glm::ivec2(512, 384),
                       glm::ivec2(0, 767), glm::ivec2(1023, 767)}) {
    EXPECT_TRUE(f.Is(p.x, p.y, {51, 102, 153}, 1)) << p.x << "," << p.y;
  }
}

struct TLightCase {
  const char* name;
  bool lightVisible;
  glm::vec3 lightAmbient;
  float constAttenuation;
  glm::vec3 top;    // face turned to the light above
  glm::vec3 front;  // face turned away from it
};
void PrintTo(const TLightCase& c, std::ostream* os) {
  *os << c.name;
}

class LitCubeTest : public RenderTest, public ::testing::WithParamInterface<TLightCase> {};

// A cube of diffuse (1, 0.5, 0) and the default ambient reflectance 0.2 in a scene ambient of
// 0.2, under a light 20 units straight above its top face with diffuse 0.8.
TEST_P(LitCubeTest, FacesTakeAmbientPlusLambertDiffuse) {
  const TLightCase& c = GetParam();
  TGLCube* cube = root_.AddNewChild<TGLCube>();
  cube->Position = {3.0f, 0.0f, -3.0f};
  cube->CubeWidth = cube->CubeHeight = cube->CubeDepth = 2.0f;
  cube->Material.Diffuse = {1.0f, 0.5f, 0.0f, 1.0f};
  TGLLightSource* light = root_.AddNewChild<TGLLightSource>();
  light->Position = {3.0f, 20.0f, -3.0f};
  light->Visible = c.lightVisible;
  light->Ambient = glm::vec4(c.lightAmbient, 1.0f);
  light->Diffuse = {0.8f, 0.8f, 0.8f, 1.0f};
  light->ConstAttenuation = c.constAttenuation;

  const TFrame f = Draw();
  const glm::ivec2 top = PixelOf({3.0f, 1.0f, -3.0f});
  const glm::ivec2 front = PixelOf({3.0f, 0.0f, -2.0f});
  EXPECT_TRUE(f.Is(top.x, top.y, Bytes(c.top))) << glm::to_string(f.At(top.x, top.y));
  EXPECT_TRUE(f.Is(front.x, front.y, Bytes(c.front))) << glm::to_string(f.At(front.x, front.y));
}

INSTANTIATE_TEST_SUITE_P(
    Lighting, LitCubeTest,
    ::testing::Values(
        TLightCase{
            "DiffuseOnly", true, glm::vec3(0.0f), 1.0f, {0.84f, 0.44f, 0.04f}, glm::vec3(0.04f)},
        TLightCase{"LightAmbientReachesEveryFace",
                   true,
                   glm::vec3(0.5f),
                   1.0f,
                   {0.94f, 0.54f, 0.14f},
                   glm::vec3(0.14f)},
        TLightCase{"AttenuationScalesTheLight",
                   true,
                   glm::vec3(0.5f),
                   2.0f,
                   {0.49f, 0.29f, 0.09f},
                   glm::vec3(0.09f)},
        TLightCase{"HiddenLightIsIgnored", false, glm::vec3(0.5f), 1.0f, glm::vec3(0.04f),
                   glm::vec3(0.04f)}),
    TByName());

TEST_F(RenderTest, DecalTextureShowsThePictureUnlitOncePerFace) {
  // Left half one colour, right half another: each face must show both, left to right.
  auto picture = Picture(2, 1, {30, 200, 90, 255, 200, 40, 160, 255});
  AddDecalCube(root_, picture);

  const TFrame f = Draw();
  const glm::ivec3 left{30, 200, 90}, right{200, 40, 160};
  for (glm::vec3 p : {glm::vec3(2.3f, 1.0f, -3.0f), glm::vec3(2.3f, 0.0f, -2.0f)}) {
    const glm::ivec2 px = PixelOf(p);
    EXPECT_TRUE(f.Is(px.x, px.y, left)) << glm::to_string(f.At(px.x, px.y));
  }
  for (glm::vec3 p : {glm::vec3(3.7f, 1.0f, -3.0f), glm::vec3(3.7f, 0.0f, -2.0f)}) {
    const glm::ivec2 px = PixelOf(p);
    EXPECT_TRUE(f.Is(px.x, px.y, right)) << glm::to_string(f.At(px.x, px.y));
  }
}

// A coverage picture (one byte a pixel, as glyph atlases are) is a white decal with that alpha:
// left half fully covered, right half a quarter.
TEST_F(RenderTest, CoverageDecalIsWhiteAsOpaqueAsItsCoverage) {
  auto picture = Picture(2, 1, {255, 64});
  picture->Layout = TPixelLayout::coverage;
  TGLLightSource* light = AddDecalCube(root_, picture);
  light->Diffuse = {0.8f, 0.8f, 0.8f, 1.0f};

  const TFrame f = Draw();
  // Under the decal the top face is lit to (0.84, 0.04, 0.04), as in LitCubeTest's DiffuseOnly.
  const glm::ivec2 left = PixelOf({2.3f, 1.0f, -3.0f}), right = PixelOf({3.7f, 1.0f, -3.0f});
  EXPECT_TRUE(f.Is(left.x, left.y, {255, 255, 255})) << glm::to_string(f.At(left.x, left.y));
  const float a = 64.0f / 255.0f;
  EXPECT_TRUE(
      f.Is(right.x, right.y, Bytes(glm::mix(glm::vec3(0.84f, 0.04f, 0.04f), glm::vec3(1.0f), a))))
      << glm::to_string(f.At(right.x, right.y));
}

TEST_F(RenderTest, ChangedPictureIsUploadedAgainAndShown) {
  auto picture = Picture(1, 1, {255, 0, 0, 255});
  TGLCube* cube = root_.AddNewChild<TGLCube>();
  cube->Position = {3.0f, 0.0f, -3.0f};
  cube->Material.Texture = picture;
  const glm::ivec2 px = PixelOf({3.0f, 0.5f, -3.0f});
  EXPECT_TRUE(Draw().Is(px.x, px.y, {255, 0, 0}));
  picture->Pixels = {0, 0, 255, 255};
  picture->Changed();
  EXPECT_TRUE(Draw().Is(px.x, px.y, {0, 0, 255}));
  EXPECT_EQ(Stats().textureUploads, 1);
}

// Room for one picture at a time: a picture made after the last was freed lies where it lay.
alignas(std::max_align_t) unsigned char gPictureSlot[512];
template <class T>
struct TOneSlot {
  using value_type = T;
  TOneSlot() = default;
  template <class U>
  explicit TOneSlot(const TOneSlot<U>&) {}
  T* allocate(std::size_t n) {
    if (n * sizeof(T) > sizeof gPictureSlot) throw std::bad_alloc();
    return reinterpret_cast<T*>(gPictureSlot);
  }
  void deallocate(T*, std::size_t) {}
  bool operator==(const TOneSlot&) const { return true; }
};

// A picture freed and another of the same size made at the very same address: the frame shows
// the new one (a renderer that knew pictures by their address kept the old texture, and the
// damage missed the change).
TEST_F(RenderTest, APictureMadeWhereAFreedOneLayIsShownAsItself) {
  const auto make = [](std::vector<std::uint8_t> pixels) {
    auto picture = std::allocate_shared<TGLImage>(TOneSlot<TGLImage>());
    picture->Width = picture->Height = 1;
    picture->Pixels = std::move(pixels);
    return picture;
  };
  TGLCube* cube = root_.AddNewChild<TGLCube>();
  cube->Position = {3.0f, 0.0f, -3.0f};
  cube->Material.Texture = make({255, 0, 0, 255});
  const TGLImage* where = cube->Material.Texture.get();
  const glm::ivec2 px = PixelOf({3.0f, 0.5f, -3.0f});
  ASSERT_TRUE(Draw().Is(px.x, px.y, {255, 0, 0}));

  cube->Material.Texture.reset();
  cube->Material.Texture = make({0, 0, 255, 255});
  ASSERT_EQ(cube->Material.Texture.get(), where) << "the new picture lies where the old one lay";
  const TFrame f = Draw();
  EXPECT_TRUE(f.Is(px.x, px.y, {0, 0, 255})) << glm::to_string(f.At(px.x, px.y));
}

// A solid drawn on its own takes its place from its own instance: moved, it shows where it went
// and leaves where it was.
TEST_F(RenderTest, AMovedTexturedCubeShowsWhereItWentAndNotWhereItWas) {
  auto picture = Picture(1, 1, {255, 0, 0, 255});
  TGLCube* cube = root_.AddNewChild<TGLCube>();
  cube->Position = {3.0f, 0.0f, -3.0f};
  cube->Material.Texture = picture;
  const glm::ivec2 before = PixelOf({3.0f, 0.5f, -3.0f});
  const glm::ivec2 after = PixelOf({6.0f, 0.5f, -3.0f});
  EXPECT_TRUE(Draw().Is(before.x, before.y, {255, 0, 0}));
  cube->Position = {6.0f, 0.0f, -3.0f};
  const TFrame f = Draw();
  EXPECT_TRUE(f.Is(after.x, after.y, {255, 0, 0})) << glm::to_string(f.At(after.x, after.y));
  EXPECT_FALSE(f.Is(before.x, before.y, {255, 0, 0}));
}

TEST_F(RenderTest, FrustumStandsOnItsBaseAndNarrowsToItsTop) {
  // Base 2 x 1 at y = 0, cut at 0.5 of a pyramid 2 high: top 1.5 x 0.75 at y = 0.5.
  TGLFrustrum* frustum = root_.AddNewChild<TGLFrustrum>();
  frustum->Position = {3.0f, 0.0f, -3.0f};
  struct TProbe {
    glm::vec3 world;
    bool onSurface;
  };
  for (const TProbe& p : {TProbe{{3.0f, 0.5f, -3.0f}, true},       // top face
                          TProbe{{3.0f, 0.25f, -2.5625f}, true},   // front face, half way up
                          TProbe{{3.95f, 0.1f, -3.0f}, true},      // right face, near the base
                          TProbe{{3.0f, 0.0f, -2.3f}, false},      // in front of the base
                          TProbe{{4.05f, 0.0f, -3.0f}, false}}) {  // beside the base
    const glm::ivec2 px = PixelOf(p.world);
    backend_->Render(*viewer_);
    const glm::vec3 picked = viewer_->PixelToWorld(px.x, px.y);
    backend_->Present();
    if (p.onSurface) {
      EXPECT_LT(glm::distance(picked, p.world), 0.06f) << glm::to_string(p.world);
    } else {
      EXPECT_GT(glm::distance(picked, p.world), 100.0f) << glm::to_string(p.world);
    }
  }
}

struct TSurfaceCase {
  const char* name;
  bool cameraAbove;
  bool lightAbove;
  bool twoSided;
  bool lit;     // else dimly lit by the ambient terms only
  bool culled;  // nothing drawn: the background shows
};
void PrintTo(const TSurfaceCase& c, std::ostream* os) {
  *os << c.name;
}

class HeightFieldSideTest : public RenderTest,
                            public ::testing::WithParamInterface<TSurfaceCase> {};

// A flat surface whose vertex colour (0.5, 0.25, 1) is both ambient and diffuse: lit by a light
// on the viewer's side it shows 0.2 c + c (clamped), lit from the other side only 0.2 c.
TEST_P(HeightFieldSideTest, VertexColoursShowOnTheSidesItIsDrawnOn) {
  const TSurfaceCase& c = GetParam();
  TGLHeightField* field = root_.AddNewChild<TGLHeightField>();
  MakeSeaOriented(*field);
  field->XSamplingScale = {-5.0f, 5.0f, 1.0f, 0.0f};
  field->YSamplingScale = {-5.0f, 5.0f, 1.0f, 0.0f};
  field->TwoSided = c.twoSided;
  field->OnGetHeight = [](float, float, float& z, glm::vec4& color, TTexPoint&) {
    z = 0.0f;
    color = {0.5f, 0.25f, 1.0f, 1.0f};
  };
  target_->Position = {0.0f, 0.0f, 0.0f};
  camera_->Position = {0.0f, c.cameraAbove ? 10.0f : -10.0f, 3.0f};
  TGLLightSource* light = root_.AddNewChild<TGLLightSource>();
  light->Position = {0.0f, c.lightAbove ? 10.0f : -10.0f, 0.0f};

  const TFrame f = Draw();
  const glm::ivec3 expected = c.culled ? glm::ivec3(0)
                              : c.lit  ? glm::ivec3(153, 77, 255)
                                       : glm::ivec3(26, 13, 51);
  EXPECT_TRUE(f.Is(512, 384, expected)) << glm::to_string(f.At(512, 384));
}

INSTANTIATE_TEST_SUITE_P(
    Sides, HeightFieldSideTest,
    ::testing::Values(TSurfaceCase{"AboveLitFromAbove", true, true, true, true, false},
                      TSurfaceCase{"BelowLitFromBelow", false, false, true, true, false},
                      TSurfaceCase{"BelowLitFromAbove", false, true, true, false, false},
                      TSurfaceCase{"AboveLitFromBelow", true, false, true, false, false},
                      TSurfaceCase{"OneSidedSeenFromBelow", false, false, false, false, true}),
    TByName());

struct TLitSurfaceCase {
  const char* name;
  bool sea;  // else a cube's top face
  glm::ivec3 expected;
};
void PrintTo(const TLitSurfaceCase& c, std::ostream* os) {
  *os << c.name;
}

class OneLightingTest : public RenderTest, public ::testing::WithParamInterface<TLitSurfaceCase> {};

// A surface of colour c = (0.6, 0.4, 0.2) facing up at (3, 0, -3), in a scene ambient of 0.2,
// under a light 100 units straight above it of ambient 0.4 and diffuse 1, attenuated by
// (1, 0.005, 0.00005): k = 1 / (1 + 0.005 x 100 + 0.00005 x 100^2) = 1 / 2 = 0.5, Lambert 1.
// - A sea sample, whose colour is its ambient and diffuse reflectance alike (lit on the CPU):
//   0.2 c + 0.5 (0.4 c + 1 c) = 0.9 c = (0.54, 0.36, 0.18), x 255 = (137.7, 91.8, 45.9).
// - A cube's face of diffuse c and ambient reflectance 0.2 (lit by the shader):
//   0.2 x 0.2 + 0.5 (0.4 x 0.2 + 1 c) = 0.08 + 0.5 c = (0.38, 0.28, 0.18), x 255 = (96.9, 71.4,
//   45.9).
TEST_P(OneLightingTest, ASurfaceIsLitAsTheFixedPipelineLitIt) {
  const glm::vec4 colour{0.6f, 0.4f, 0.2f, 1.0f};
  if (GetParam().sea) {
    TGLHeightField* field = root_.AddNewChild<TGLHeightField>();
    MakeSeaOriented(*field);  // sample (3, 3) at (3, 0, -3)
    field->XSamplingScale = {-5.0f, 5.0f, 1.0f, 0.0f};
    field->YSamplingScale = {-5.0f, 5.0f, 1.0f, 0.0f};
    field->OnGetHeight = [colour](float, float, float& z, glm::vec4& c, TTexPoint&) {
      z = 0.0f;
      c = colour;
    };
  } else {
    TGLCube* cube = root_.AddNewChild<TGLCube>();
    cube->Position = {3.0f, -0.5f, -3.0f};  // its top face at y = 0
    cube->Material.Diffuse = colour;
  }
  viewer_->SceneAmbient = {0.2f, 0.2f, 0.2f, 1.0f};
  TGLLightSource* light = root_.AddNewChild<TGLLightSource>();
  light->Position = {3.0f, 100.0f, -3.0f};
  light->Ambient = {0.4f, 0.4f, 0.4f, 1.0f};
  light->Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
  light->ConstAttenuation = 1.0f;
  light->LinearAttenuation = 0.005f;
  light->QuadraticAttenuation = 0.00005f;

  const TFrame f = Draw();
  const glm::ivec2 px = PixelOf({3.0f, 0.0f, -3.0f});
  EXPECT_TRUE(f.Is(px.x, px.y, GetParam().expected, 1)) << glm::to_string(f.At(px.x, px.y));
}

INSTANTIATE_TEST_SUITE_P(Surfaces, OneLightingTest,
                         ::testing::Values(TLitSurfaceCase{"Sea", true, {138, 92, 46}},
                                           TLitSurfaceCase{"Solid", false, {97, 71, 46}}),
                         TByName());

TEST_F(RenderTest, RebuiltHeightFieldShowsItsNewColours) {
  TGLHeightField* field = root_.AddNewChild<TGLHeightField>();
  MakeSeaOriented(*field);
  field->XSamplingScale = {-1.0f, 8.0f, 0.5f, 0.0f};
  field->YSamplingScale = {-1.0f, 8.0f, 0.5f, 0.0f};
  glm::vec4 colour{1.0f, 0.0f, 0.0f, 1.0f};
  field->OnGetHeight = [&colour](float, float, float& z, glm::vec4& c, TTexPoint&) {
    z = 0.0f;
    c = colour;
  };
  viewer_->SceneAmbient = {5.0f, 5.0f, 5.0f, 1.0f};  // 0.2 x 5: the vertex colour itself
  EXPECT_TRUE(Draw().Is(512, 384, {255, 0, 0}));
  colour = {0.0f, 1.0f, 0.0f, 1.0f};
  EXPECT_TRUE(Draw().Is(512, 384, {255, 0, 0})) << "sampled again without being asked to";
  field->StructureChanged();
  EXPECT_TRUE(Draw().Is(512, 384, {0, 255, 0}));
  EXPECT_EQ(Stats().textureUploads, 1) << "the lit samples, once";
  EXPECT_EQ(Stats().bufferUploads, 0);
}

TEST_F(RenderTest, EveryUntexturedCubeIsDrawnInOneCall) {
  // 84 cubes, as many as the game's markers, alternately red and green, in a 12 x 7 block.
  std::vector<std::pair<glm::vec3, bool>> cubes;
  for (int i = 0; i < 12; ++i) {
    for (int j = 0; j < 7; ++j) {
      const glm::vec3 p{3.0f + (static_cast<float>(i) - 5.5f) * 0.9f, 0.0f,
                        -3.0f + (static_cast<float>(j) - 3.0f) * 0.9f};
      const bool red = (i + j) % 2 == 0;
      TGLCube* cube = root_.AddNewChild<TGLCube>();
      cube->Position = p;
      cube->CubeWidth = cube->CubeHeight = cube->CubeDepth = 0.5f;
      cube->Material.Diffuse = red ? glm::vec4(1, 0, 0, 1) : glm::vec4(0, 1, 0, 1);
      cubes.emplace_back(p, red);
    }
  }
  TGLLightSource* light = root_.AddNewChild<TGLLightSource>();
  light->Position = {3.0f, 50.0f, -3.0f};

  const TFrame f = Draw();
  EXPECT_EQ(Stats().cubeInstances, 84);
  EXPECT_EQ(Stats().drawCalls, 1);
  for (const auto& [p, red] : cubes) {
    const glm::ivec2 px = PixelOf(p + glm::vec3(0.0f, 0.25f, 0.0f));
    const glm::ivec3 c = f.At(px.x, px.y);
    EXPECT_GT(red ? c.r : c.g, 200) << glm::to_string(p);
    EXPECT_LT(red ? c.g : c.r, 40) << glm::to_string(p);
  }
}

class LineWidthTest : public RenderTest, public ::testing::WithParamInterface<float> {};

// A line lying just above a surface seen at a slant, as the outlines lie on the sea.
TEST_P(LineWidthTest, LinesAreAsWideAsAskedInPixels) {
  TGLHeightField* surface = root_.AddNewChild<TGLHeightField>();
  MakeSeaOriented(*surface);
  surface->XSamplingScale = {-20.0f, 20.0f, 1.0f, 0.0f};
  surface->YSamplingScale = {-20.0f, 20.0f, 1.0f, 0.0f};
  viewer_->SceneAmbient = {5.0f, 5.0f, 5.0f, 1.0f};  // 0.2 x 5 x white: white
  TGLLines* lines = root_.AddNewChild<TGLLines>();
  lines->Nodes = {{-10.0f, 0.005f, -3.0f}, {16.0f, 0.005f, -3.0f}};
  lines->LineColor = {0.0f, 0.0f, 0.0f, 1.0f};
  lines->LineWidth = GetParam();
  const TFrame f = Draw();
  ASSERT_TRUE(f.Is(512, 300, {255, 255, 255}));
  int dark = 0;
  for (int y = 300; y < 470; ++y) dark += f.At(512, y).r < 128 ? 1 : 0;
  EXPECT_EQ(dark, static_cast<int>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Widths, LineWidthTest, ::testing::Values(1.0f, 6.0f, 11.0f));

TEST_F(RenderTest, OutlineAndItsNodeCubesJoinTheOtherCubesAndLines) {
  // The game's outline: a closed unit square of thick black lines with white node cubes.
  viewer_->BackgroundColor = {0.5f, 0.5f, 0.5f, 1.0f};
  TGLDummyCube* holder = root_.AddNewChild<TGLDummyCube>();
  MakeSeaOriented(*holder);
  holder->Scale = {0.6f, 0.6f, 0.5f};
  holder->Position = {2.7f, 0.0f, -2.7f};
  TGLLines* outline = holder->AddNewChild<TGLLines>();
  outline->Nodes = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
  outline->LineColor = {0, 0, 0, 1};
  outline->LineWidth = 6.0f;
  outline->NodeSize = 0.15f;
  TGLLines* second = root_.AddNewChild<TGLLines>();
  second->Nodes = {{0, 0, 0}, {1, 0, 0}};
  second->LineWidth = 1.0f;
  TGLCube* marker = root_.AddNewChild<TGLCube>();
  marker->Position = {6.0f, 0.0f, -3.0f};
  TGLLightSource* light = root_.AddNewChild<TGLLightSource>();
  light->Position = {3.0f, 50.0f, -3.0f};

  const TFrame f = Draw();
  EXPECT_EQ(Stats().cubeInstances, 1 + 5);
  EXPECT_EQ(Stats().lineSegments, 4 + 1);
  // The cube, the lines, the node cubes over the lines.
  EXPECT_EQ(Stats().drawCalls, 3);
  // Middle of an edge: black line. Corner: white node cube over the line.
  const glm::ivec2 edge = PixelOf({2.7f + 0.3f, 0.0f, -2.7f});
  EXPECT_TRUE(f.Is(edge.x, edge.y, {0, 0, 0})) << glm::to_string(f.At(edge.x, edge.y));
  const glm::ivec2 corner = PixelOf({2.7f, 0.03f, -2.7f});
  EXPECT_GT(f.At(corner.x, corner.y).r, 200);
  // Inside the square: background.
  const glm::ivec2 inside = PixelOf({3.0f, 0.0f, -3.0f});
  EXPECT_TRUE(f.Is(inside.x, inside.y, {128, 128, 128}));
}

// A slanted 6-pixel black line on white: across its edge the pixels go through grey, the share
// of each that the line covers; its core keeps the line's colour and its depth stays the
// background's (lines write none).
TEST_F(RenderTest, ASlantedLineEdgeIsAntiAliasedAndItsCoreKeepsItsColour) {
  viewer_->BackgroundColor = {1.0f, 1.0f, 1.0f, 1.0f};
  TGLLines* line = root_.AddNewChild<TGLLines>();
  line->Nodes = {{1.0f, 0.0f, -1.0f}, {5.0f, 0.0f, -4.0f}};
  line->LineColor = {0, 0, 0, 1};
  line->LineWidth = 6.0f;
  const TFrame f = Draw();
  const glm::vec2 a = Project(line->Nodes[0]), b = Project(line->Nodes[1]);
  const glm::vec2 along = glm::normalize(b - a);
  ASSERT_GT(std::abs(along.x), 0.2f);
  ASSERT_GT(std::abs(along.y), 0.2f) << "slanted on screen";
  const glm::vec2 across{-along.y, along.x};
  int greys = 0, checked = 0;
  for (float t : {0.3f, 0.45f, 0.6f, 0.75f}) {
    const glm::vec2 centre = glm::mix(a, b, t);
    const glm::ivec2 core = glm::ivec2(glm::floor(centre));
    EXPECT_TRUE(f.Is(core.x, core.y, {0, 0, 0}, 0)) << "core at t = " << t;
    for (float side : {-1.0f, 1.0f}) {
      // Steps of a fifth of a pixel across the edge, from inside the line to outside it.
      bool grey = false;
      for (float d = 1.5f; d <= 5.0f; d += 0.2f) {
        const glm::ivec2 p = glm::ivec2(glm::floor(centre + side * d * across));
        const int v = f.At(p.x, p.y).r;
        if (v > 10 && v < 245) grey = true;
      }
      const glm::ivec2 outside = glm::ivec2(glm::floor(centre + side * 5.5f * across));
      EXPECT_TRUE(f.Is(outside.x, outside.y, {255, 255, 255}, 0)) << "beyond the edge";
      greys += grey ? 1 : 0;
      ++checked;
    }
  }
  EXPECT_EQ(greys, checked) << "every edge crossed shows intermediate values";
  const glm::ivec2 core = glm::ivec2(glm::floor(glm::mix(a, b, 0.5f)));
  const glm::vec4 view =
      camera_->ViewMatrix() * glm::vec4(viewer_->PixelToWorld(core.x, core.y), 1.0f);
  EXPECT_GT(-view.z, 500.0f) << "no depth written: the pick goes to the far plane";
}

bool WhiteNear(const TFrame& f, glm::ivec2 p, int radius, int above) {
  for (int dy = -radius; dy <= radius; ++dy) {
    for (int dx = -radius; dx <= radius; ++dx) {
      if (f.At(p.x + dx, p.y + dy).r > above) return true;
    }
  }
  return false;
}

TEST_F(RenderTest, GridDrawsLinesAlongXAtEachYSampleAndAlongYAtEachXSample) {
  TGLXYZGrid* grid = root_.AddNewChild<TGLXYZGrid>();
  MakeSeaOriented(*grid);  // grid point (x, y) lies at world (x, 0, -y)
  const TFrame f = Draw();
  EXPECT_EQ(Stats().lineSegments, 22);
  struct TProbe {
    glm::vec3 world;
    bool onLine;
  };
  for (const TProbe& p : {TProbe{{2.5f, 0, -3.0f}, true},    // line y = 3, between x = 2 and 3
                          TProbe{{2.0f, 0, -2.5f}, true},    // line x = 2
                          TProbe{{9.5f, 0, -10.0f}, true},   // last line along X, y = 10
                          TProbe{{10.0f, 0, -5.5f}, true},   // last line along Y, x = 10
                          TProbe{{2.5f, 0, -2.5f}, false},   // inside a cell
                          TProbe{{10.6f, 0, -6.0f}, false},  // beyond the ends of the lines
                          TProbe{{-1.0f, 0, -3.0f}, false}}) {
    const glm::ivec2 px = PixelOf(p.world);
    ASSERT_TRUE(px.x > 3 && px.y > 3 && px.x < f.width - 3 && px.y < f.height - 3);
    // An anti-aliased line of one pixel covers at least half of the pixel nearest its centre;
    // away from the lines nothing shows at all.
    EXPECT_EQ(WhiteNear(f, px, p.onLine ? 1 : 3, p.onLine ? 120 : 20), p.onLine)
        << glm::to_string(p.world);
  }
}

// Counts bluish pixels in a box above the carrying cube: the flame's inner colour is blue.
int FlamePixels(const TFrame& f, glm::ivec2 base) {
  int n = 0;
  for (int y = base.y - 60; y < base.y + 10; ++y) {
    for (int x = base.x - 30; x < base.x + 30; ++x) {
      const glm::ivec3 c = f.At(x, y);
      n += (c.b > 60 && c.b > c.r + 30) ? 1 : 0;
    }
  }
  return n;
}

struct TFireCase {
  const char* name;
  bool carrierVisible;
  bool carried;
  bool flameSeen;
};
void PrintTo(const TFireCase& c, std::ostream* os) {
  *os << c.name;
}

class FireTest : public RenderTest, public ::testing::WithParamInterface<TFireCase> {};

TEST_P(FireTest, TheFlameIsDrawnWhereItsCubeIsDrawn) {
  const TFireCase& c = GetParam();
  TGLCube* carrier = root_.AddNewChild<TGLCube>();
  carrier->Position = {3.0f, 0.0f, -3.0f};
  carrier->CubeWidth = carrier->CubeHeight = carrier->CubeDepth = 0.1f;
  carrier->Visible = c.carrierVisible;
  TGLFireFXManager fire;
  fire.Reference = carrier;
  if (c.carried) carrier->FireFX = &fire;
  for (int i = 0; i < 40; ++i) fire.DoProgress(0.02);
  ASSERT_GT(fire.Intensity(), 0.5f);

  const TFrame f = Draw();
  EXPECT_EQ(FlamePixels(f, PixelOf(carrier->Position)) > 100, c.flameSeen);
  EXPECT_EQ(Stats().flames > 0, c.flameSeen);
}

INSTANTIATE_TEST_SUITE_P(Carriers, FireTest,
                         ::testing::Values(TFireCase{"Shown", true, true, true},
                                           TFireCase{"CarrierHidden", false, true, false},
                                           TFireCase{"NotCarried", true, false, false}),
                         TByName());

TEST_F(RenderTest, UnchangedSceneUploadsNothingInTheNextFrame) {
  TGLHeightField* field = root_.AddNewChild<TGLHeightField>();
  MakeSeaOriented(*field);
  field->XSamplingScale = {-1.5f, 12.5f, 0.2f, 0.0f};
  field->YSamplingScale = {-2.5f, 11.5f, 0.2f, 0.0f};
  auto picture = std::make_shared<TGLImage>();
  picture->Width = picture->Height = 1;
  picture->Pixels = {10, 20, 30, 255};
  TGLCube* floor = root_.AddNewChild<TGLCube>();
  floor->Material.Texture = picture;
  floor->Position = {0.0f, -0.9f, 0.0f};
  TGLCube* marker = root_.AddNewChild<TGLCube>();
  marker->Position = {1.0f, 0.0f, -1.0f};
  TGLLines* lines = root_.AddNewChild<TGLLines>();
  lines->Nodes = {{0, 0, 0}, {1, 0, 0}};
  TGLFireFXManager fire;
  fire.Reference = marker;
  marker->FireFX = &fire;
  fire.DoProgress(0.1);

  Draw();
  EXPECT_GT(Stats().bufferUploads, 0);
  Draw();
  EXPECT_EQ(Stats().bufferUploads, 0);
  EXPECT_EQ(Stats().textureUploads, 0);

  marker->Position.x += 1.0f;
  Draw();
  EXPECT_EQ(Stats().bufferUploads, 1) << "only the cube instances changed";
  fire.DoProgress(0.1);
  Draw();
  EXPECT_EQ(Stats().bufferUploads, 0) << "the flame is drawn from its settings alone";
}

}  // namespace
}  // namespace vantrel::test_support
