// The draw-data builder without OpenGL: what a frame draws and where the picture changed.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/error_report.h"
#include "engine/bitmap_font.h"
#include "engine/draw_builder.h"
#include "engine/fire_fx.h"
#include "engine/gui.h"
#include "engine/viewer.h"
#include "fake_clocks.h"

namespace vantrel {
namespace {

// Runs a small scene through the draw-data builder and checks what it lists to draw and which
// screen rectangles it marks as changed. The fixture keeps one builder and one TDrawData for the
// whole test, so a build can be compared with the one before it. The usual order is therefore to
// build a baseline, change something, build again and read the damage. The rule for joining
// rectangles is also tested by itself, without a scene.
bool Inside(const TScreenRect& r, glm::vec2 p) {
  // The left and top edges belong to the rectangle and the right and bottom ones do not: x = 10 is
  // outside {0, 0, 10, 10}.
  return p.x >= static_cast<float>(r.x0) && p.x < static_cast<float>(r.x1) &&
         p.y >= static_cast<float>(r.y0) && p.y < static_cast<float>(r.y1);
}

long long DamagedArea(const TDrawData& d) {
  long long a = 0;
  // Overlapping rectangles are counted twice, so the sum can exceed the area really covered but
  // never fall below it. That suits the upper limit it is used for.
  for (const TScreenRect& r : d.damage) a += r.Area();
  return a;
}

// The game's camera at 1024 x 768 over a few objects.
class DrawBuilder : public ::testing::Test {
 protected:
  DrawBuilder() : viewer_(clock_, nullptr) {
    viewer_.Width = 1024;
    viewer_.Height = 768;
    target_ = root_.AddNewChild<TGLDummyCube>();
    target_->Position = {3.0f, 0.0f, -3.0f};
    camera_ = root_.AddNewChild<TGLCamera>();
    camera_->Position = {3.0f, 8.0f, 4.0f};
    camera_->TargetObject = target_;
    viewer_.SceneRoot = &root_;
    viewer_.Camera = camera_;
    cube_ = root_.AddNewChild<TGLCube>();
    cube_->Position = {3.0f, 0.0f, -3.0f};
    far_ = root_.AddNewChild<TGLCube>();
    far_->Position = {-2.0f, 0.0f, -8.0f};
  }

  // Where a world point appears, in pixels from the top-left corner.
  glm::vec2 PixelOf(glm::vec3 world) const {
    // Dividing by w gives coordinates from -1 to 1, which are scaled by half the screen size. The
    // y axis is turned over because pixel rows count downwards. A point on the camera's axis has x
    // = y = 0 and lands at (512, 384).
    const glm::vec4 c =
        camera_->ProjectionMatrix(1024, 768) * camera_->ViewMatrix() * glm::vec4(world, 1.0f);
    return {(c.x / c.w + 1.0f) * 512.0f, (1.0f - c.y / c.w) * 384.0f};
  }

  // The reference is to data_, which the next call overwrites. Read what is needed from one frame
  // before building another.
  const TDrawData& Build() {
    builder_.Build(viewer_, data_);
    return data_;
  }

  // Declared before viewer_, whose constructor takes it, because members are constructed in the
  // order of their declaration.
  test_support::TFakeFrameClock clock_;
  TGLFullScreenViewer viewer_;
  TGLDummyCube root_{"root"};
  TGLDummyCube* target_ = nullptr;
  TGLCamera* camera_ = nullptr;
  TGLCube* cube_ = nullptr;
  TGLCube* far_ = nullptr;
  TDrawDataBuilder builder_;
  TDrawData data_;
};

TEST_F(DrawBuilder, TheFirstFrameIsDrawnWholeAndAnUnchangedOneNotAtAll) {
  const TDrawData& first = Build();
  EXPECT_TRUE(first.fullRedraw);
  ASSERT_EQ(first.damage.size(), 1u);
  EXPECT_EQ(first.damage[0], (TScreenRect{0, 0, 1024, 768}));
  // Only cube_ and far_ count; the two dummy cubes add nothing to draw.
  EXPECT_EQ(first.cubes.size(), 2u);

  const TDrawData& second = Build();
  EXPECT_FALSE(second.fullRedraw);
  EXPECT_TRUE(second.damage.empty());
  EXPECT_EQ(second.cubes.size(), 2u) << "the draw data is whole even when nothing changed";
}

TEST_F(DrawBuilder, AMovedCubeDamagesWhereItWasAndWhereItIsOnly) {
  Build();
  // The first build redraws everything. The second settles the scene, so that the damage read
  // later can come only from the change.
  Build();
  const glm::vec3 before = cube_->Position;
  cube_->Position.x += 1.0f;
  const TDrawData& d = Build();
  EXPECT_FALSE(d.fullRedraw);
  ASSERT_FALSE(d.damage.empty());
  bool oldCovered = false, newCovered = false, farCovered = false;
  for (const TScreenRect& r : d.damage) {
    // The old and the new place may share one joined rectangle or lie in two, so the results are
    // gathered over the whole list.
    oldCovered |= Inside(r, PixelOf(before));
    newCovered |= Inside(r, PixelOf(cube_->Position));
    farCovered |= Inside(r, PixelOf(far_->Position));
  }
  EXPECT_TRUE(oldCovered);
  EXPECT_TRUE(newCovered);
  EXPECT_FALSE(farCovered);
  // The limit is 39321 pixels, a twentieth of the screen.
  EXPECT_LT(DamagedArea(d), 1024 * 768 / 20);
}

struct TChangeCase {
  // Also becomes the test's name suffix, so it must be unique and made of letters, digits or
  // underscores, without spaces.
  const char* name;
  // A plain function pointer: only lambdas that capture nothing convert to it, so each change
  // reaches the scene through its parameters.
  void (*change)(TGLCamera& camera, TGLCube& cube, TDrawDataBuilder& builder,
                 TGLFullScreenViewer& viewer);
  bool full;
  bool damaged;
};

class DrawBuilderChange : public DrawBuilder, public ::testing::WithParamInterface<TChangeCase> {};

TEST_P(DrawBuilderChange, DamageFollowsWhatChanged) {
  Build();
  Build();
  GetParam().change(*camera_, *cube_, builder_, viewer_);
  const TDrawData& d = Build();
  EXPECT_EQ(d.fullRedraw, GetParam().full);
  EXPECT_EQ(!d.damage.empty(), GetParam().damaged);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, DrawBuilderChange,
    ::testing::Values(
        TChangeCase{"Nothing", [](TGLCamera&, TGLCube&, TDrawDataBuilder&, TGLFullScreenViewer&) {},
                    false, false},
        TChangeCase{"CameraMoved",
                    [](TGLCamera& c, TGLCube&, TDrawDataBuilder&, TGLFullScreenViewer&) {
                      // Moving the camera can shift every projected point, so the whole picture is
                      // drawn again and not just single rectangles.
                      c.Position.y += 0.5f;
                    },
                    true, true},
        TChangeCase{"BackgroundColour",
                    [](TGLCamera&, TGLCube&, TDrawDataBuilder&, TGLFullScreenViewer& v) {
                      v.BackgroundColor.r = 0.5f;
                    },
                    true, true},
        TChangeCase{"CubeHidden",
                    [](TGLCamera&, TGLCube& c, TDrawDataBuilder&, TGLFullScreenViewer&) {
                      // A hidden cube is no longer drawn, but the place it occupied still has to
                      // be repainted.
                      c.Visible = false;
                    },
                    false, true},
        TChangeCase{"CubeRecoloured",
                    [](TGLCamera&, TGLCube& c, TDrawDataBuilder&, TGLFullScreenViewer&) {
                      c.Material.Diffuse.g = 0.1f;
                    },
                    false, true},
        TChangeCase{"SamePositionSetAgain",
                    [](TGLCamera&, TGLCube& c, TDrawDataBuilder&, TGLFullScreenViewer&) {
                      // The value the fixture already gave it. Damage comes from a difference in
                      // the result, not from the act of assigning.
                      c.Position = glm::vec3(3.0f, 0.0f, -3.0f);
                    },
                    false, false}),
    [](const ::testing::TestParamInfo<TChangeCase>& p) { return std::string(p.param.name); });

TEST_F(DrawBuilder, ASurfaceRebuiltTheSameDamagesNothingAndRecolouredDamagesItself) {
  auto* sea = root_.AddNewChild<TGLHeightField>();
  sea->Direction = {0.0f, 1.0f, 0.0f};
  sea->Up = {0.0f, 0.0f, -1.0f};
  sea->XSamplingScale = {0.0f, 4.0f, 1.0f, 0.0f};
  sea->YSamplingScale = {0.0f, 4.0f, 1.0f, 0.0f};
  glm::vec4 colour{0.75f, 0.75f, 0.75f, 1.0f};
  // The callback captures `colour` by reference, so the test recolours the surface by changing the
  // variable and asking for a rebuild.
  sea->OnGetHeight = [&](float, float, float& z, glm::vec4& c, TTexPoint&) {
    z = 0.0f;
    c = colour;
  };
  Build();
  // The rebuild yields the same heights and colours as before, which must not count as a change.
  sea->StructureChanged();
  EXPECT_TRUE(Build().damage.empty());
  colour = {0.0f, 0.0f, 1.0f, 1.0f};
  sea->StructureChanged();
  const TDrawData& d = Build();
  ASSERT_FALSE(d.damage.empty());
  // The point is halfway along both sampling ranges of 0 to 4, with the second one running towards
  // negative z.
  EXPECT_TRUE(Inside(d.damage[0], PixelOf({2.0f, 0.0f, -2.0f})));
  EXPECT_FALSE(d.fullRedraw);
}

TEST_F(DrawBuilder, AChangedTextDamagesItsOwnLineOnly) {
  TGLWindowsBitmapFont font("MS Sans Serif", 13, false);
  auto* text = root_.AddNewChild<TGLHUDText>();
  text->BitmapFont = &font;
  text->Position = {10.0f, 700.0f, 0.0f};
  text->Text = "Frame 1";
  Build();
  // Only the last character differs, yet the damage is expected to begin at the start of the line:
  // the text is compared and repainted as a whole.
  text->Text = "Frame 2";
  const TDrawData& d = Build();
  ASSERT_EQ(d.damage.size(), 1u);
  const TScreenRect& r = d.damage[0];
  // The whole line's glyphs, and nothing beyond its cell but the pixel of rounding.
  EXPECT_LE(r.x0, 12);
  EXPECT_GE(r.y0, 700 - 1);
  // For this 13 px font the line spacing is 16, so the lower edge may reach 717 at most.
  EXPECT_LE(r.y1, 700 + font.LineSpacing() + 1);
  EXPECT_GT(r.x1, 10 + font.CharHeight());
  EXPECT_LE(r.x1, 200);
}

// At scale 2 a caption keeps its place in its control with every offset doubled: the label's
// starts 16 pixels in and (100 - 64) / 2 - 2 = 16 pixels down; the button's is centred on the
// region inside its doubled border strips (6 at the sides, 10 above and below) and raised by 4.
// Each is compared with the same text laid out at that corner.
TEST_F(DrawBuilder, CaptionOffsetsGrowWithTheSkinsScale) {
  TGLWindowsBitmapFont font("MS Sans Serif", 64, true);
  TGLGuiLayout gui;
  AddDefaultSkinComponents(gui);
  gui.SkinFileName = VANTREL_SOURCE_DIR "/data/GUI/DefaultSkin.bmp";
  gui.Scale = TUiScale(2);
  const glm::vec4 black{0, 0, 0, 1};
  const std::string caption = "Ok";

  auto* label = root_.AddNewChild<TGLLabel>();
  label->GuiLayout = &gui;
  label->BitmapFont = &font;
  label->Position = {40, 60, 0};
  label->SetWidth(100);
  label->SetHeight(100);
  label->Caption = caption;
  auto* button = root_.AddNewChild<TGLButton>();
  button->GuiLayout = &gui;
  button->GuiLayoutName = "button_up";
  button->BitmapFont = &font;
  button->Position = {300, 200, 0};
  button->SetWidth(400);
  button->SetHeight(100);
  button->Caption = caption;
  const glm::vec2 extent = font.TextExtent(caption);

  // For the button, the region inside the borders starts at (300 + 6, 200 + 10) and measures 400 -
  // 12 = 388 by 100 - 20 = 80. One line of the 64 px font is 66 high, so the caption's top is at
  // 210 + 7 - 4 = 213.
  const struct {
    const char* what;
    glm::vec2 origin;
  } cases[] = {
      {"label", {40 + 16, 60 + 16}},
      {"button", {306 + (388 - extent.x) / 2, 210 + (80 - extent.y) / 2 - 4}},
  };
  std::vector<TOverlayQuad> all = Build().quads;
  for (const auto& c : cases) {
    std::vector<TOverlayQuad> want;
    font.LayoutText(caption, c.origin, black, want);
    ASSERT_FALSE(want.empty());
    // The caption's quads must appear next to each other and in order, wherever they stand among
    // the quads of the skin.
    const bool found = std::search(all.begin(), all.end(), want.begin(), want.end(),
                                   [](const TOverlayQuad& a, const TOverlayQuad& b) {
                                     // Colour is not compared, so the black passed to LayoutText
                                     // has no effect on the match.
                                     return a.p0 == b.p0 && a.p1 == b.p1 && a.uv0 == b.uv0;
                                   }) != all.end();
    EXPECT_TRUE(found) << c.what << ": no caption at (" << c.origin.x << ", " << c.origin.y << ")";
  }
}

TEST_F(DrawBuilder, NearbyDamageIsJoinedAndTheCountStaysSmall) {
  Build();
  // Many cubes appearing all over the screen at once.
  for (int i = 0; i < 30; ++i) {
    auto* c = root_.AddNewChild<TGLCube>();
    c->CubeWidth = c->CubeHeight = c->CubeDepth = 0.05f;
    // Six columns and five rows, 1.5 apart. For i = 8 that is column 2 and row 1, at x = 1 and z =
    // -1.5.
    c->Position = {static_cast<float>(i % 6) * 1.5f - 2.0f, 0.0f,
                   -static_cast<float>(i / 6) * 1.5f};
  }
  const TDrawData& d = Build();
  EXPECT_LE(d.damage.size(), kMaxDamageRects);
  for (std::size_t i = 0; i < d.damage.size(); ++i)
    for (std::size_t j = i + 1; j < d.damage.size(); ++j) {
      const TScreenRect& a = d.damage[i];
      const TScreenRect& b = d.damage[j];
      // Two rectangles count as apart when the gap on at least one axis is larger than the join
      // distance. A gap of exactly that distance must already have been joined.
      const bool apart = a.x1 + kDamageJoinDistance < b.x0 || b.x1 + kDamageJoinDistance < a.x0 ||
                         a.y1 + kDamageJoinDistance < b.y0 || b.y1 + kDamageJoinDistance < a.y0;
      EXPECT_TRUE(apart) << "rectangles " << i << " and " << j << " should have been joined";
    }
}

// Rectangles up to 16 pixels apart become one, farther ones stay apart, and a ninth rectangle
// apart from eight others turns the list into the one rectangle holding them all.
TEST(DamageRects, JoinWithinSixteenPixelsAndKeepAtMostEight) {
  struct TCase {
    const char* name;
    std::vector<TScreenRect> added;
    std::vector<TScreenRect> expected;
  };
  const TCase cases[] = {
      {"16 apart across", {{0, 0, 10, 10}, {26, 0, 30, 10}}, {{0, 0, 30, 10}}},
      {"17 apart across", {{0, 0, 10, 10}, {27, 0, 30, 10}}, {{0, 0, 10, 10}, {27, 0, 30, 10}}},
      {"16 apart down", {{0, 0, 10, 10}, {0, 26, 10, 30}}, {{0, 0, 10, 30}}},
      {"empty adds nothing", {{0, 0, 10, 10}, {100, 100, 100, 120}}, {{0, 0, 10, 10}}},
      // The third bridges the first two: all three become one.
      {"joined in a chain", {{0, 0, 10, 10}, {40, 0, 50, 10}, {20, 0, 30, 10}}, {{0, 0, 50, 10}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TScreenRect> rects;
    for (const TScreenRect& r : c.added) AddDamageRect(rects, r);
    EXPECT_EQ(rects, c.expected);
  }
  std::vector<TScreenRect> rects;
  // Each is 10 wide with 90 pixels to the next, too far to join, so the list fills up to its limit
  // of eight.
  for (int i = 0; i < 8; ++i) AddDamageRect(rects, {i * 100, 0, i * 100 + 10, 10});
  EXPECT_EQ(rects.size(), 8u);
  AddDamageRect(rects, {0, 500, 10, 510});
  // The eight reach from x = 0 to 710 and the ninth lies down to y = 510, so the rectangle around
  // them all is {0, 0, 710, 510}.
  EXPECT_EQ(rects, std::vector<TScreenRect>({{0, 0, 710, 510}}));
}

TEST_F(DrawBuilder, AFlameStandsOnItsCarrierWhileItBurnsAndOnlyItsPlaceIsDrawnAgain) {
  TGLFireFXManager fire;
  fire.Reference = cube_;
  cube_->FireFX = &fire;
  EXPECT_TRUE(Build().flames.empty()) << "not lit yet";
  // Sixty steps make one second of burning, enough for the intensity to pass one half.
  for (int i = 0; i < 60; ++i) fire.DoProgress(1.0 / 60.0);
  const TDrawData& d = Build();
  ASSERT_EQ(d.flames.size(), 1u);
  EXPECT_NEAR(d.flames[0].base.x, 3.0f, 1e-5f);
  EXPECT_NEAR(d.flames[0].base.z, -3.0f, 1e-5f);
  EXPECT_GT(d.flames[0].intensity, 0.5f);
  // The cube stays still, so the flame's own progress is the only cause of the damage in the next
  // frame.
  fire.DoProgress(1.0 / 60.0);
  const TDrawData& next = Build();
  ASSERT_EQ(next.damage.size(), 1u);
  EXPECT_TRUE(Inside(next.damage[0], PixelOf(cube_->Position)));
  EXPECT_LT(next.damage[0].Area(), 1024 * 768 / 50);
  // The fire is still lit here; hiding its carrier is enough to drop the flame from the draw data.
  cube_->Visible = false;
  EXPECT_TRUE(Build().flames.empty());
}

// A button focused from the keyboard is drawn with the pressed face, and only its own rectangle
// is drawn again; unfocused it has the face it had.
TEST_F(DrawBuilder, AFocusedButtonShowsThePressedFaceAndDamagesItsRectangleOnly) {
  // Swallows the report about the skin file that does not exist. It is declared before gui, which
  // points to it, and so outlives it.
  struct TQuiet final : IErrorReport {
    void Report(const std::string&) override {}
  } quiet;
  TGLGuiLayout gui;
  AddDefaultSkinComponents(gui);
  gui.SkinFileName = "no such skin.bmp";  // plain faces, one colour each
  gui.ErrorReport = &quiet;
  auto* button = root_.AddNewChild<TGLButton>();
  button->GuiLayout = &gui;
  button->GuiLayoutName = "button_up";
  button->GuiLayoutNamePressed = "button_down";
  button->SetLeft(384);
  button->SetTop(309);
  button->SetWidth(150);
  button->SetHeight(50);
  // Each call builds a frame, so it also moves the baseline on. After it returns, data_ holds the
  // damage between that frame and the previous one.
  const auto face = [&] {
    const TDrawData& d = Build();
    EXPECT_EQ(d.quads.size(), 1u);
    // Falls back to a zero colour, which matches neither face, so that back() is not called on an
    // empty list.
    return d.quads.empty() ? glm::vec4(0.0f) : d.quads.back().color;
  };
  const glm::vec4 up{0.88f, 0.92f, 0.96f, 1.0f}, down{0.62f, 0.69f, 0.78f, 1.0f};
  EXPECT_EQ(face(), up);
  button->Focused = true;
  EXPECT_EQ(face(), down);
  // This is still the frame built by the last face() call, in which the button went from up to
  // down.
  ASSERT_FALSE(data_.fullRedraw);
  ASSERT_FALSE(data_.damage.empty());
  for (const TScreenRect& r : data_.damage) {
    // The button covers x from 384 to 534 and y from 309 to 359. Two pixels of margin are allowed
    // on each side.
    EXPECT_GE(r.x0, 384 - 2);
    EXPECT_LE(r.x1, 534 + 2);
    EXPECT_GE(r.y0, 309 - 2);
    EXPECT_LE(r.y1, 359 + 2);
  }
  button->Focused = false;
  EXPECT_EQ(face(), up);
}

}  // namespace
}  // namespace vantrel
