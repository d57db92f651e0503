// Drawing only the damaged rectangles gives the very picture and depth a whole frame gives.
#include <memory>

#include "engine/bitmap_font.h"
#include "engine/fire_fx.h"
#include "engine/gui.h"
#include "render_fixture.h"

namespace vantrel::test_support {
namespace {

class DamageTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    viewer_->BackgroundColor = {0.941f, 0.941f, 0.941f, 1.0f};
    sea_ = root_.AddNewChild<TGLHeightField>();
    sea_->Direction = {0.0f, 1.0f, 0.0f};
    sea_->Up = {0.0f, 0.0f, -1.0f};
    sea_->Scale = {0.6f, 0.6f, 0.5f};
    sea_->XSamplingScale = {-1.5f, 12.5f, 0.2f, 0.0f};
    sea_->YSamplingScale = {-2.5f, 11.5f, 0.2f, 0.0f};
    sea_->OnGetHeight = [this](float x, float y, float& z, glm::vec4& c, TTexPoint&) {
      z = 0.0f;
      const bool hit = static_cast<int>(x + 0.5f) == hitX_ && static_cast<int>(y + 0.5f) == 3;
      c = hit ? glm::vec4(0.0f, 0.0f, 1.0f, 1.0f) : glm::vec4(0.75f, 0.75f, 0.75f, 1.0f);
    };
    light_ = root_.AddNewChild<TGLLightSource>();
    light_->Position = {7.0f, 15.0f, 5.0f};
    light_->Ambient = {0.15f, 0.15f, 0.15f, 1.0f};
    light_->Diffuse = {0.85f, 0.85f, 0.85f, 1.0f};
    marker_ = root_.AddNewChild<TGLCube>();
    marker_->Position = {1.2f, 0.3f, -1.2f};
    marker_->CubeWidth = marker_->CubeHeight = marker_->CubeDepth = 0.5f;
    marker_->Material.Diffuse = {0.85f, 0.85f, 0.1f, 1.0f};
    outline_ = root_.AddNewChild<TGLLines>();
    outline_->Nodes = {
        {0, 0.01f, 0}, {0.6f, 0.01f, 0}, {0.6f, 0.01f, -0.6f}, {0, 0.01f, -0.6f}, {0, 0.01f, 0}};
    outline_->LineWidth = 6.0f;
    outline_->LineColor = {0, 0, 0, 1};
    outline_->NodeSize = 0.09f;
    fire_.Reference = marker_;
    marker_->FireFX = &fire_;
    for (int i = 0; i < 30; ++i) fire_.DoProgress(1.0 / 60.0);
    text_ = root_.AddNewChild<TGLHUDText>();
    text_->BitmapFont = &font_;
    text_->Position = {10.0f, 700.0f, 0.0f};
    text_->Text = "Frame 1";
    text_->ModulateColor = {0.44f, 0.86f, 0.58f, 1.0f};
  }

  struct TPicture {
    TFrame colour;
    std::vector<float> depth;
  };
  TPicture DrawAndRead() {
    backend_->Render(*viewer_);
    TPicture p{ReadBack(), {}};
    p.depth.resize(static_cast<std::size_t>(p.colour.width) * p.colour.height);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, p.colour.width, p.colour.height, GL_DEPTH_COMPONENT, GL_FLOAT,
                 p.depth.data());
    backend_->Present();
    return p;
  }

  // The frame drawn in part against the same frame drawn whole.
  void ExpectSameAsWholeFrame(const char* step) {
    const TPicture part = DrawAndRead();
    backend_->Renderer()->Invalidate();
    const TPicture whole = DrawAndRead();
    ASSERT_EQ(Stats().damagedPixels,
              static_cast<long long>(whole.colour.width) * whole.colour.height)
        << step << ": after Invalidate() the frame is drawn whole";
    std::size_t colourDiffs = 0, depthDiffs = 0;
    for (std::size_t i = 0; i < whole.colour.rgba.size(); ++i) {
      colourDiffs += part.colour.rgba[i] != whole.colour.rgba[i];
    }
    for (std::size_t i = 0; i < whole.depth.size(); ++i) {
      depthDiffs += part.depth[i] != whole.depth[i];
    }
    EXPECT_EQ(colourDiffs, 0u) << step;
    EXPECT_EQ(depthDiffs, 0u) << step;
  }

  TGLHeightField* sea_ = nullptr;
  TGLLightSource* light_ = nullptr;
  TGLCube* marker_ = nullptr;
  TGLLines* outline_ = nullptr;
  TGLHUDText* text_ = nullptr;
  TGLFireFXManager fire_;
  TGLWindowsBitmapFont font_{"MS Sans Serif", 13, false};
  int hitX_ = 2;
};

TEST_F(DamageTest, PartFramesMatchWholeFramesInColourAndDepth) {
  EXPECT_FALSE(backend_->KeepsFrame()) << "not known before a frame has been shown";
  DrawAndRead();
  EXPECT_EQ(Stats().damagedPixels, 1024 * 768) << "the first frame is drawn whole";
  ASSERT_TRUE(backend_->KeepsFrame()) << "the offscreen driver keeps its back buffer";
  DrawAndRead();
  EXPECT_EQ(Stats().damagedPixels, 0) << "an unchanged frame draws nothing";
  DrawAndRead();
  EXPECT_EQ(Stats().damagedPixels, 0) << "an unchanged frame draws nothing";

  marker_->Position = {4.2f, 0.3f, -3.0f};
  ExpectSameAsWholeFrame("a marker moved (and its flame with it)");
  fire_.DoProgress(1.0 / 60.0);
  ExpectSameAsWholeFrame("the flame burnt on");
  outline_->Position = {1.8f, 0.0f, -2.4f};
  ExpectSameAsWholeFrame("the outline moved");
  hitX_ = 6;
  sea_->StructureChanged();
  ExpectSameAsWholeFrame("the sea was rebuilt with another cell");
  text_->Text = "Frame 22";
  ExpectSameAsWholeFrame("a text changed");
  marker_->Visible = false;
  ExpectSameAsWholeFrame("the marker was hidden");

  text_->Text = "Frame 23";
  DrawAndRead();
  EXPECT_GT(Stats().damagedPixels, 0);
  EXPECT_LT(Stats().damagedPixels, 1024 * 768 / 100) << "a changed text redraws its line only";
}

}  // namespace
}  // namespace vantrel::test_support
