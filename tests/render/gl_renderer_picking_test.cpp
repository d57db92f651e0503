// The world point under a pixel, read from the depth buffer of the frame just rendered.
#include <gtest/gtest.h>

#include "engine/fire_fx.h"
#include "render_fixture.h"

namespace vantrel::test_support {
namespace {

// The player's sea as the game sets it up: flat at y = 0, cell (X, Y) centred on the world
// point (0.6 X, 0, -0.6 Y).
class PickingTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    ASSERT_EQ(viewer_->Width, 1024);
    ASSERT_EQ(viewer_->Height, 768);
    sea_ = root_.AddNewChild<TGLHeightField>("sea");
    sea_->Direction = {0.0f, 1.0f, 0.0f};
    sea_->Up = {0.0f, 0.0f, -1.0f};
    sea_->Scale = {0.6f, 0.6f, 0.5f};
    sea_->XSamplingScale = {-1.5f, 12.5f, 0.2f, 0.0f};
    sea_->YSamplingScale = {-2.5f, 11.5f, 0.2f, 0.0f};
    sea_->OnGetHeight = [](float, float, float& z, glm::vec4& c, TTexPoint&) {
      z = 0.0f;
      c = {0.75f, 0.75f, 0.75f, 1.0f};
    };
  }

  glm::vec3 PickAfterRender(int x, int y) {
    backend_->Render(*viewer_);
    const glm::vec3 p = viewer_->PixelToWorld(x, y);
    backend_->Present();
    return p;
  }

  TGLHeightField* sea_ = nullptr;
};

struct TCellPixel {
  int x, y;  // pixel
  int cellX, cellY;
};

TEST_F(PickingTest, PixelOfACellCentreGivesThatPointOfTheSea) {
  for (const TCellPixel& c :
       {TCellPixel{512, 384, 5, 5}, TCellPixel{311, 534, 1, 1}, TCellPixel{691, 248, 10, 10}}) {
    const glm::vec3 p = PickAfterRender(c.x, c.y);
    EXPECT_NEAR(p.y, 0.0f, 1e-3f);
    EXPECT_NEAR(p.x, 0.6f * static_cast<float>(c.cellX), 0.05f) << c.x << "," << c.y;
    EXPECT_NEAR(p.z, -0.6f * static_cast<float>(c.cellY), 0.05f) << c.x << "," << c.y;
    const glm::vec3 local = sea_->AbsoluteToLocal(p);
    EXPECT_EQ(std::lround(local.x), c.cellX);
    EXPECT_EQ(std::lround(local.y), c.cellY);
  }
}

TEST_F(PickingTest, NearestSurfaceWins) {
  TGLCube* box = root_.AddNewChild<TGLCube>();
  box->Position = {3.0f, 0.0f, -3.0f};  // top face at y = 0.5, over cell (5, 5)
  const glm::vec3 p = PickAfterRender(512, 384);
  EXPECT_NEAR(p.y, 0.5f, 1e-3f);
}

TEST_F(PickingTest, WhereNothingIsDrawnThePointLiesOnTheFarPlaneAlongThePixelsRay) {
  // Near the top of the screen the ray passes beyond the far edge of the sea.
  const int x = 100, y = 5;
  const glm::vec3 p = PickAfterRender(x, y);
  const glm::vec4 view = camera_->ViewMatrix() * glm::vec4(p, 1.0f);
  const float nearPlane = camera_->NearPlane(viewer_->Width, viewer_->Height);
  EXPECT_NEAR(-view.z, nearPlane + camera_->DepthOfView, 0.5f);
  const glm::vec2 back = Project(p);
  EXPECT_NEAR(back.x, static_cast<float>(x) + 0.5f, 0.05f);
  EXPECT_NEAR(back.y, static_cast<float>(y) + 0.5f, 0.05f);
}

TEST_F(PickingTest, TheFlameIsNotPicked) {
  // The flame writes no depth: a pick through it finds the sea.
  TGLCube* carrier = sea_->AddNewChild<TGLCube>();
  carrier->Position = {5.0f, 5.0f, 0.0f};
  carrier->CubeWidth = carrier->CubeHeight = carrier->CubeDepth = 0.1f;
  TGLFireFXManager fire;
  fire.Reference = carrier;
  carrier->FireFX = &fire;
  for (int i = 0; i < 40; ++i) fire.DoProgress(0.02);

  const glm::ivec2 px = PixelOf({3.0f, 0.3f, -3.0f});  // in the flame, above the sea's surface
  backend_->Render(*viewer_);
  const TFrame withFlame = ReadBack();
  const glm::vec3 p = viewer_->PixelToWorld(px.x, px.y);
  backend_->Present();
  carrier->FireFX = nullptr;
  const TFrame without = Draw();
  ASSERT_NE(withFlame.At(px.x, px.y), without.At(px.x, px.y)) << "no flame at the probe";
  EXPECT_NEAR(p.y, 0.0f, 1e-3f);
}

}  // namespace
}  // namespace vantrel::test_support
