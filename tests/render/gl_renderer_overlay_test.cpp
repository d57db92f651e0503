// Head-up texts and skinned controls drawn over the 3-D picture: place, colour, order, batching.
#include <gtest/gtest.h>

#include <climits>

#include "engine/gui.h"
#include "render_fixture.h"

namespace vantrel::test_support {
namespace {

struct TBox {
  int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;  // inclusive
  int count = 0;
  void Add(int x, int y) {
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
    ++count;
  }
};

// The pixels where two frames differ.
TBox Difference(const TFrame& a, const TFrame& b) {
  TBox box;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if (a.At(x, y) != b.At(x, y)) box.Add(x, y);
    }
  }
  return box;
}

TBox Matching(const TFrame& f, bool (*test)(glm::ivec3)) {
  TBox box;
  for (int y = 0; y < f.height; ++y) {
    for (int x = 0; x < f.width; ++x) {
      if (test(f.At(x, y))) box.Add(x, y);
    }
  }
  return box;
}

bool Red(glm::ivec3 c) {
  return c.r > 200 && c.g < 60 && c.b < 60;
}

class OverlayTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    AddDefaultSkinComponents(gui_);
    gui_.SkinFileName = VANTREL_SOURCE_DIR "/data/GUI/DefaultSkin.bmp";
  }

  TGLHUDText* AddText(TGLBaseSceneObject* parent, const std::string& text, glm::vec2 at,
                      TGLWindowsBitmapFont* font) {
    TGLHUDText* t = parent->AddNewChild<TGLHUDText>();
    t->Text = text;
    t->Position = glm::vec3(at, 0.0f);
    t->BitmapFont = font;
    t->ModulateColor = {1.0f, 0.0f, 0.0f, 1.0f};
    return t;
  }

  template <class T>
  T* AddControl(TGLBaseSceneObject* parent, const std::string& skin, glm::vec2 at, glm::vec2 size) {
    T* c = parent->AddNewChild<T>();
    c->GuiLayout = &gui_;
    c->GuiLayoutName = skin;
    c->SetLeft(at.x);
    c->SetTop(at.y);
    c->SetWidth(size.x);
    c->SetHeight(size.y);
    return c;
  }

  TGLWindowsBitmapFont big_{"MS Sans Serif", 32, true};
  TGLWindowsBitmapFont small_{"MS Sans Serif", 19, false};
  TGLGuiLayout gui_;
};

TEST_F(OverlayTest, HeadUpTextIsDrawnInItsColourOverThe3DPicture) {
  TGLCube* cube = root_.AddNewChild<TGLCube>();
  cube->Position = {3.0f, 0.0f, -3.0f};
  cube->CubeWidth = cube->CubeHeight = cube->CubeDepth = 3.0f;
  TGLLightSource* light = root_.AddNewChild<TGLLightSource>();
  light->Position = {3.0f, 20.0f, 10.0f};
  AddText(&root_, "MMMM", {440.0f, 360.0f}, &big_);

  const TBox red = Matching(Draw(), Red);
  const glm::vec2 extent = big_.TextExtent("MMMM");
  EXPECT_GT(red.count, 100);
  EXPECT_GE(red.x0, 440);
  EXPECT_GE(red.y0, 360);
  EXPECT_LE(red.x1, 440 + static_cast<int>(extent.x));
  EXPECT_LE(red.y1, 360 + static_cast<int>(extent.y));
}

struct TVisibilityCase {
  const char* name;
  bool group, panel, text;
};
void PrintTo(const TVisibilityCase& c, std::ostream* os) {
  *os << c.name;
}

class OverlayVisibilityTest : public OverlayTest,
                              public ::testing::WithParamInterface<TVisibilityCase> {};

TEST_P(OverlayVisibilityTest, TextShowsOnlyWhileItAndEverythingAboveItAreVisible) {
  const TVisibilityCase& c = GetParam();
  auto* group = root_.AddNewChild<TGLDummyCube>();
  auto* panel = AddControl<TGLPanel>(group, "", {0, 0}, {10, 10});
  TGLHUDText* text = AddText(panel, "Hidden?", {100.0f, 100.0f}, &big_);
  group->Visible = c.group;
  panel->Visible = c.panel;
  text->Visible = c.text;
  EXPECT_EQ(Matching(Draw(), Red).count > 0, c.group && c.panel && c.text);
}

INSTANTIATE_TEST_SUITE_P(Visibility, OverlayVisibilityTest,
                         ::testing::Values(TVisibilityCase{"AllVisible", true, true, true},
                                           TVisibilityCase{"GroupHidden", false, true, true},
                                           TVisibilityCase{"PanelHidden", true, false, true},
                                           TVisibilityCase{"TextHidden", true, true, false}),
                         TByName());

TEST_F(OverlayTest, LaterInTheTreeIsDrawnOver) {
  // A text inside a panel shows on it; a panel later in the tree covers an earlier text.
  auto* panel = AddControl<TGLPanel>(&root_, "panel", {300, 300}, {300, 100});
  AddText(panel, "Over", {320.0f, 320.0f}, &big_);
  AddText(&root_, "Under", {320.0f, 520.0f}, &big_);
  AddControl<TGLPanel>(&root_, "panel", {300, 500}, {300, 100});

  const TFrame f = Draw();
  const TBox red = Matching(f, Red);
  EXPECT_GT(red.count, 50);
  EXPECT_LT(red.y1, 400) << "the covered text shows through";
  // The panels show their skin: the light centre colour of the picture, not the background.
  EXPECT_GT(f.At(450, 390).b, 150);
  EXPECT_GT(f.At(450, 550).b, 150);
}

TEST_F(OverlayTest, WithoutASkinPictureControlsArePlainRectangles) {
  gui_.SkinFileName = "no/such/skin.bmp";
  AddControl<TGLPanel>(&root_, "panel", {100, 100}, {200, 80});
  const TFrame f = Draw();
  EXPECT_TRUE(f.Is(100, 100, Bytes({0.76f, 0.82f, 0.88f})));
  EXPECT_TRUE(f.Is(299, 179, Bytes({0.76f, 0.82f, 0.88f})));
  EXPECT_TRUE(f.Is(300, 180, {0, 0, 0}));
}

TEST_F(OverlayTest, PressedButtonShowsThePressedSkin) {
  auto* button = AddControl<TGLButton>(&root_, "button_up", {100, 100}, {150, 50});
  button->GuiLayoutNamePressed = "button_down";
  const TFrame up = Draw();
  button->Pressed = true;
  const TFrame down = Draw();
  const TBox changed = Difference(up, down);
  EXPECT_GT(changed.count, 150 * 50 / 2);
  EXPECT_GE(changed.x0, 100);
  EXPECT_LE(changed.x1, 249);
}

// Where a caption's pixels go, compared with the same text drawn by a head-up text at a known
// top-left corner: the two must be the same picture, shifted by the difference of the corners.
class CaptionPlacementTest : public OverlayTest {
 protected:
  TBox ReferenceInk(TGLWindowsBitmapFont* font, const std::string& text, glm::vec2 at) {
    TGLHUDText* reference = AddText(&root_, text, at, font);
    reference->ModulateColor = {1, 1, 1, 1};
    const TBox ink = Matching(Draw(), [](glm::ivec3 c) { return c.r > 0; });
    reference->Visible = false;
    return ink;
  }

  // The pixels that the caption adds to its control.
  TBox CaptionInk(TGLBaseControl* control, const std::string& caption) {
    const TFrame without = Draw();
    control->Caption = caption;
    return Difference(without, Draw());
  }

  static void ExpectShifted(const TBox& ink, const TBox& reference, glm::vec2 shift) {
    ASSERT_GT(reference.count, 0);
    // Partly covered pixels of the glyphs' edges may blend to the same byte over one background
    // and not over the other.
    EXPECT_NEAR(ink.count, reference.count, reference.count / 20 + 2);
    EXPECT_NEAR(ink.x0 - reference.x0, shift.x, 0.51f);
    EXPECT_NEAR(ink.y0 - reference.y0, shift.y, 0.51f);
  }
};

TEST_F(CaptionPlacementTest, ButtonCaptionIsCentredOnTheCentreRegionAndRaisedTwoPixels) {
  // "button_up" has 3-pixel side strips and 5-pixel top and bottom strips: on a 150 x 50 button
  // at (100, 100) its centre region is 144 x 40 at (103, 105).
  const TBox reference = ReferenceInk(&small_, "Start", {0.0f, 0.0f});
  auto* button = AddControl<TGLButton>(&root_, "button_up", {100, 100}, {150, 50});
  button->BitmapFont = &small_;
  button->DefaultColor = {1, 1, 1, 1};
  const TBox ink = CaptionInk(button, "Start");
  const glm::vec2 extent = small_.TextExtent("Start");
  ExpectShifted(ink, reference,
                {103.0f + (144.0f - extent.x) / 2.0f, 105.0f + (40.0f - extent.y) / 2.0f - 2.0f});
}

TEST_F(CaptionPlacementTest, LabelCaptionStartsEightPixelsInAndIsNotClipped) {
  // A 50-pixel-high label with a 32-pixel font: the caption's top is 8 pixels below the label's.
  const TBox reference = ReferenceInk(&big_, "High scores", {0.0f, 0.0f});
  auto* label = AddControl<TGLLabel>(&root_, "", {200, 300}, {20, 50});
  label->BitmapFont = &big_;
  label->DefaultColor = {1, 1, 1, 1};
  const TBox ink = CaptionInk(label, "High scores");
  ExpectShifted(ink, reference, {208.0f, 308.0f});
  EXPECT_GT(ink.x1, 220) << "clipped to the label";
}

TEST_F(OverlayTest, TextsOfOneFontShareADrawCallAndUnchangedOverlaysUploadNothing) {
  viewer_->Camera = nullptr;  // overlays only
  TGLHUDText* first = AddText(&root_, "One", {10.0f, 10.0f}, &big_);
  TGLHUDText* second = AddText(&root_, "Two", {10.0f, 60.0f}, &big_);
  Draw();
  EXPECT_EQ(Stats().drawCalls, 1);
  Draw();
  EXPECT_EQ(Stats().bufferUploads, 0);
  EXPECT_EQ(Stats().textureUploads, 0);
  first->Text = "Uno";
  Draw();
  EXPECT_EQ(Stats().bufferUploads, 1);
  // A part around the second text alone still draws it, though its glyphs joined the first's call.
  second->Text = "Dos";
  const TBox red = Matching(Draw(), Red);
  EXPECT_EQ(Stats().rectangles, 1);
  EXPECT_GE(red.y1, 70) << "the second text's glyphs, below the first's";

  // Skin, glyphs, skin: each switch of picture is a call of its own. The frame is drawn in
  // parts, one for each new control, and each part draws its background and only the calls
  // whose quads reach into it.
  AddControl<TGLPanel>(&root_, "panel", {0, 0}, {50, 50});
  AddText(&root_, "Three", {10.0f, 110.0f}, &big_);
  AddControl<TGLPanel>(&root_, "panel", {0, 200}, {50, 50});
  Draw();
  ASSERT_EQ(Stats().rectangles, 3);
  EXPECT_EQ(Stats().drawCalls, 3 + 2 + 2)
      << "the first panel's part: background, the texts under it and its skin; the third "
         "text's part: background and its glyphs; the second panel's: background and its skin";
}

// A renderer that outlives what it draws (one window through many games) lets go of the
// textures of pictures no longer drawn, and uploads a picture again when it comes back.
TEST_F(OverlayTest, APictureNotDrawnForSixHundredFramesLosesItsTextureAndComesBackWhole) {
  viewer_->Camera = nullptr;  // overlays only
  TGLHUDText* ticker = AddText(&root_, "0", {10.0f, 300.0f}, &big_);
  TGLPanel* panel = AddControl<TGLPanel>(&root_, "panel", {0, 0}, {50, 50});
  const TFrame shown = Draw();
  ASSERT_GT(Matching(shown, Red).count, 0) << "the text, drawn with no camera in the scene";
  const int held = Stats().texturesHeld;
  ASSERT_EQ(held, 2) << "the skin's and the font's";
  panel->Visible = false;
  // Only frames that draw count: the ticker changes in every one.
  for (int frame = 1; frame <= 600; ++frame) {
    ticker->Text = std::to_string(frame % 10);
    backend_->Render(*viewer_);  // not presented: the frames need not wait for the display
    ASSERT_EQ(Stats().texturesHeld, held) << "frame " << frame;
  }
  ticker->Text = "1";
  Draw();
  EXPECT_EQ(Stats().texturesHeld, held - 1);
  panel->Visible = true;
  ticker->Text = "0";
  const TFrame back = Draw();
  EXPECT_EQ(Stats().texturesHeld, held);
  EXPECT_EQ(Stats().textureUploads, 1);
  EXPECT_EQ(Difference(shown, back).count, 0);
}

}  // namespace
}  // namespace vantrel::test_support
