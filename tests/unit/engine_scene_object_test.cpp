// Transforms, re-parenting and the camera's projection.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene_object.h"

namespace vantrel {
namespace {

// These tests check the scene graph's transforms, the child order after re-parenting, the height
// field's sampling and rebuilds, and the camera's path from world point to pixel. Transform tests
// set an object's direction, up vector, scale or position, then compare world and local points
// with values worked out by hand. ExpectNear does that comparison one component at a time, within
// 1e-5 unless told otherwise. Each test builds its own small tree under a local root, so no state
// passes between tests.
void ExpectNear(glm::vec3 a, glm::vec3 b, float tol = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// Members initialise in declaration order, and each pointer is obtained from the one above it, so
// root, game, sea and markers must stay in this order.
struct SeaFixture : ::testing::Test {
  TGLDummyCube root;
  TGLDummyCube* game = root.AddNewChild<TGLDummyCube>("game");
  TGLHeightField* sea = game->AddNewChild<TGLHeightField>("sea");
  TGLDummyCube* markers = sea->AddNewChild<TGLDummyCube>("markers");

  SeaFixture() {
    sea->Direction = {0, 1, 0};
    sea->Up = {0, 0, -1};
    // Local Z now points along world Y and local Y along world -Z, each scaled: (3, 7, 2) lands at
    // (1.8, 1.0, -4.2).
    sea->Scale = {0.6f, 0.6f, 0.5f};
    markers->Up = {1, 0, 0};
  }
};

TEST_F(SeaFixture, SeaFramePointLandsOnScaledWorldPoint) {
  for (glm::vec3 p :
       {glm::vec3(0, 0, 0), glm::vec3(5, 5, 0), glm::vec3(3, 7, 2), glm::vec3(-1, 12, -4)}) {
    const glm::vec3 world = glm::vec3(sea->AbsoluteMatrix() * glm::vec4(p, 1));
    ExpectNear(world, {0.6f * p.x, 0.5f * p.z, -0.6f * p.y});
    ExpectNear(sea->AbsoluteToLocal(world), p);
  }
}

TEST_F(SeaFixture, MarkerGroupSwapsAxes) {
  TGLCube* cube = markers->AddNewChild<TGLCube>();
  for (glm::vec3 p : {glm::vec3(-5, 5, 0), glm::vec3(-3, 2, 0), glm::vec3(1, 2, 3)}) {
    cube->Position = p;
    const glm::vec3 inSea = sea->AbsoluteToLocal(cube->AbsolutePosition());
    // Turning the group's up vector to X swaps the axes: (-5, 5, 0) in the group is (5, 5, 0) in
    // the sea.
    ExpectNear(inSea, {p.y, -p.x, p.z});
  }
}

TEST(SceneObject, MoveToKeepsPositionValuesAndBecomesLastChild) {
  TGLDummyCube root;
  auto* a = root.AddNewChild<TGLDummyCube>("a");
  auto* b = root.AddNewChild<TGLDummyCube>("b");
  b->Position = {10, 0, 0};
  auto* c = a->AddNewChild<TGLCube>("c");
  auto* d = a->AddNewChild<TGLCube>("d");
  c->Position = {1, 2, 3};
  // The local position is kept rather than the world one, so c shifts by b's offset of 10, from x
  // = 1 to x = 11.
  c->MoveTo(b);
  EXPECT_EQ(c->Parent(), b);
  EXPECT_EQ(a->Count(), 1u);
  EXPECT_EQ(c->Position, glm::vec3(1, 2, 3));
  ExpectNear(c->AbsolutePosition(), {11, 2, 3});

  // Moving under the parent it already has puts it at the end.
  auto* e = b->AddNewChild<TGLCube>("e");
  EXPECT_EQ(b->Child(1), e);
  c->MoveTo(b);
  EXPECT_EQ(b->Child(0), e);
  EXPECT_EQ(b->Child(1), c);
  EXPECT_EQ(a->Child(0), d);
}

TEST(SceneObject, MoveUnderOwnDescendantIsRefused) {
  TGLDummyCube root;
  auto* a = root.AddNewChild<TGLDummyCube>("a");
  auto* b = a->AddNewChild<TGLDummyCube>("b");
  // Accepting this move would make a and b each other's ancestor and cut both off from root.
  a->MoveTo(b);
  EXPECT_EQ(a->Parent(), &root);
  EXPECT_EQ(b->Parent(), a);
}

TEST(HeightField, SamplesFromFirstPointBelowOriginWithinRange) {
  std::vector<float> xs, ys;
  TGLHeightField::SamplePoints({-1.5f, 12.5f, 0.2f, 0.0f}, false, xs);
  TGLHeightField::SamplePoints({-2.5f, 11.5f, 0.2f, 0.0f}, true, ys);
  // Samples lie on multiples of the step from the origin, inside the range: -1.4 to 12.4 by 0.2 is
  // 69 steps, so 70 points.
  ASSERT_EQ(xs.size(), 70u);
  ASSERT_EQ(ys.size(), 70u);
  EXPECT_FLOAT_EQ(xs.front(), -1.4f);
  EXPECT_NEAR(xs.back(), 12.4f, 1e-4f);
  EXPECT_FLOAT_EQ(ys.front(), -2.4f);
  EXPECT_NEAR(ys.back(), 11.4f, 1e-4f);
}

TEST(HeightField, RebuildsOnlyWhenAsked) {
  TGLHeightField hf;
  hf.XSamplingScale = {0.0f, 1.0f, 0.5f, 0.0f};
  hf.YSamplingScale = {0.0f, 1.0f, 0.5f, 0.0f};
  int calls = 0;
  hf.OnGetHeight = [&](float, float, float& z, glm::vec4& color, TTexPoint&) {
    ++calls;
    z = 0;
    color = {1, 0, 0, 1};
  };
  hf.BuildMeshIfNeeded();
  // The scales are equal, yet one axis gives two samples and the other three, so a build makes six
  // calls.
  EXPECT_EQ(calls, 2 * 3);
  hf.BuildMeshIfNeeded();
  EXPECT_EQ(calls, 6);
  hf.StructureChanged();
  hf.BuildMeshIfNeeded();
  EXPECT_EQ(calls, 12);
  EXPECT_EQ(hf.Vertices()[0].Color, glm::vec4(1, 0, 0, 1));
}

// A world point through the camera's view and projection to a pixel (y down).
glm::vec2 ToPixel(const TGLCamera& cam, glm::vec3 world, int w, int h) {
  const glm::vec4 clip = cam.ProjectionMatrix(w, h) * cam.ViewMatrix() * glm::vec4(world, 1);
  const glm::vec3 ndc = glm::vec3(clip) / clip.w;
  // The flip puts ndc y = 1 on pixel row 0, and ndc (0, 0) in the middle of the view.
  return {(ndc.x + 1) * 0.5f * static_cast<float>(w), (1 - ndc.y) * 0.5f * static_cast<float>(h)};
}

TEST(Camera, ProjectsCellCentresToKnownPixels) {
  TGLDummyCube root;
  auto* target = root.AddNewChild<TGLDummyCube>();
  target->Position = {3, 0, -3};
  auto* cam = root.AddNewChild<TGLCamera>();
  cam->Position = {3, 8, 4};
  // The camera looks at the target, so the target's own position must project to the centre, (512,
  // 384) in a 1024x768 view.
  cam->TargetObject = target;
  struct Case {
    int w, h;
    glm::vec3 world;
    glm::vec2 pixel;
  };
  // Cell (X, Y) of a sea lies at world (0.6 X, 0, -0.6 Y).
  const Case cases[] = {
      {1024, 768, {3.0f, 0, -3.0f}, {512, 384}},  {1024, 768, {0.6f, 0, -0.6f}, {311, 534}},
      {1024, 768, {6.0f, 0, -6.0f}, {691, 248}},  {1920, 1080, {3.0f, 0, -3.0f}, {960, 540}},
      {1920, 1080, {0.6f, 0, -0.6f}, {759, 690}}, {1920, 1080, {6.0f, 0, -6.0f}, {1139, 404}},
  };
  for (const Case& c : cases) {
    const glm::vec2 p = ToPixel(*cam, c.world, c.w, c.h);
    EXPECT_NEAR(p.x, c.pixel.x, 1.0f) << c.w << "x" << c.h;
    EXPECT_NEAR(p.y, c.pixel.y, 1.0f) << c.w << "x" << c.h;
  }
  // The near plane follows the larger side of the view.
  EXPECT_NEAR(cam->NearPlane(1024, 768), 100.0f * 2 * 96 / (25.4f * 1024), 1e-6f);
  // Swapping width and height leaves 1024 as the divisor, so the result stays about 0.738.
  EXPECT_NEAR(cam->NearPlane(768, 1024), 100.0f * 2 * 96 / (25.4f * 1024), 1e-6f);
}

}  // namespace
}  // namespace vantrel
