// Drawing only the damaged rectangles gives the very picture and depth a whole frame gives.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/bitmap_font.h"
#include "engine/draw_builder.h"
#include "engine/fire_fx.h"
#include "engine/gui.h"
#include "render_fixture.h"

namespace vantrel::test_support {
namespace {

// A scene with one object for each kind of change: a coloured sea, a cube with a flame, a thick
// outline and a text. Tests alter one of them at a time and compare the partly drawn frame with a
// whole one.
class DamageTest : public RenderTest {
 protected:
  void SetUp() override {
    // The base fixture comes first: the lines below already use its viewer and scene root.
    RenderTest::SetUp();
    viewer_->BackgroundColor = {0.941f, 0.941f, 0.941f, 1.0f};
    sea_ = root_.AddNewChild<TGLHeightField>();
    sea_->Direction = {0.0f, 1.0f, 0.0f};
    sea_->Up = {0.0f, 0.0f, -1.0f};
    sea_->Scale = {0.6f, 0.6f, 0.5f};
    sea_->XSamplingScale = {-1.5f, 12.5f, 0.2f, 0.0f};
    sea_->YSamplingScale = {-2.5f, 11.5f, 0.2f, 0.0f};
    // The callback reads hitX_ when the sea is sampled, so a new hitX_ shows up only once the sea
    // is rebuilt; tests call StructureChanged() after changing it.
    sea_->OnGetHeight = [this](float x, float y, float& z, glm::vec4& c, TTexPoint&) {
      z = 0.0f;
      // Adding 0.5 and truncating rounds to the nearest cell: with hitX_ at 2, a sample at x = 1.6
      // becomes 2.1, then 2, and is coloured as the hit.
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
    // Thirty steps of 1/60 add up to 0.5, so the flame is already burning in the first frame
    // drawn.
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
  // Reads colour and depth before Present(), since a swap may leave the back buffer's contents
  // undefined.
  TPicture DrawAndRead() {
    backend_->Render(*viewer_);
    TPicture p{ReadBack(), {}};
    p.depth.resize(static_cast<std::size_t>(p.colour.width) * p.colour.height);
    // Rows of 4-byte floats are multiples of 4 long, so this alignment adds no padding and depth
    // can be read straight into the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, p.colour.width, p.colour.height, GL_DEPTH_COMPONENT, GL_FLOAT,
                 p.depth.data());
    backend_->Present();
    return p;
  }

  // The frame drawn in part against the same frame drawn whole.
  void ExpectSameAsWholeFrame(const char* step) {
    // The order matters: the partial frame has to be drawn over what earlier frames left, before
    // Invalidate() makes the renderer draw everything. The whole frame then becomes the base for
    // the next step's damage.
    const TPicture part = DrawAndRead();
    backend_->Renderer()->Invalidate();
    const TPicture whole = DrawAndRead();
    // Guards the comparison itself: if the second frame were partial too, both could carry the
    // same stale pixels and still agree.
    ASSERT_EQ(Stats().damagedPixels,
              static_cast<long long>(whole.colour.width) * whole.colour.height)
        << step << ": after Invalidate() the frame is drawn whole";
    std::size_t colourDiffs = 0, depthDiffs = 0;
    for (std::size_t i = 0; i < whole.colour.rgba.size(); ++i) {
      colourDiffs += part.colour.rgba[i] != whole.colour.rgba[i];
    }
    // Depth is compared for exact equality, with no tolerance, so a partial frame must also
    // restore the depth of what it redraws.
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
  // Nothing has changed since the first frame, so this one should find no damage.
  DrawAndRead();
  EXPECT_EQ(Stats().damagedPixels, 0) << "an unchanged frame draws nothing";
  DrawAndRead();
  EXPECT_EQ(Stats().damagedPixels, 0) << "an unchanged frame draws nothing";

  // A move damages two places: where the marker was, which must show the sea again, and where it
  // is now.
  marker_->Position = {4.2f, 0.3f, -3.0f};
  ExpectSameAsWholeFrame("a marker moved (and its flame with it)");
  fire_.DoProgress(1.0 / 60.0);
  ExpectSameAsWholeFrame("the flame burnt on");
  outline_->Position = {1.8f, 0.0f, -2.4f};
  ExpectSameAsWholeFrame("the outline moved");
  hitX_ = 6;
  // Needed for the new hitX_ to reach the picture, as the colours are computed when the sea is
  // built.
  sea_->StructureChanged();
  ExpectSameAsWholeFrame("the sea was rebuilt with another cell");
  text_->Text = "Frame 22";
  ExpectSameAsWholeFrame("a text changed");
  marker_->Visible = false;
  ExpectSameAsWholeFrame("the marker was hidden");

  text_->Text = "Frame 23";
  // Drawn directly rather than through ExpectSameAsWholeFrame(), whose last frame is a whole one
  // and would leave its own count in Stats().
  DrawAndRead();
  EXPECT_GT(Stats().damagedPixels, 0);
  // The limit is 7864 pixels, one hundredth of the 1024x768 view in integer division.
  EXPECT_LT(Stats().damagedPixels, 1024 * 768 / 100) << "a changed text redraws its line only";
}

// A swap chain of framebuffer objects, with the buffer ages a driver reports for it: a present
// shows the back buffer, and the next buffer in turn becomes the back buffer, holding what it
// held when it was last shown. A buffer never shown, or whose picture was lost, holds garbage
// (magenta at depth 0.5) and is of age 0.
class TFakeSwapChain {
 public:
  // Needs a current GL context, as do the other methods that touch the buffers.
  TFakeSwapChain(int buffers, int width, int height) : width_(width), height_(height) {
    for (int i = 0; i < buffers; ++i) {
      GLuint b[2] = {0, 0};
      glGenRenderbuffers(2, b);
      glBindRenderbuffer(GL_RENDERBUFFER, b[0]);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
      glBindRenderbuffer(GL_RENDERBUFFER, b[1]);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
      GLuint fbo = 0;
      glGenFramebuffers(1, &fbo);
      glBindFramebuffer(GL_FRAMEBUFFER, fbo);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, b[0]);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, b[1]);
      renderbuffers_.insert(renderbuffers_.end(), b, b + 2);
      framebuffers_.push_back(fbo);
      shownAt_.push_back(-1);
      // Lose() works on the back buffer, so each new buffer is made the back buffer in turn to be
      // filled with garbage. Its shownAt_ entry has to exist by then, because Lose() writes to it.
      back_ = i;
      Lose();
    }
    back_ = 0;
  }
  ~TFakeSwapChain() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(static_cast<GLsizei>(framebuffers_.size()), framebuffers_.data());
    glDeleteRenderbuffers(static_cast<GLsizei>(renderbuffers_.size()), renderbuffers_.data());
  }
  // The destructor deletes the GL objects, so a copy would delete the same ones a second time.
  TFakeSwapChain(const TFakeSwapChain&) = delete;
  TFakeSwapChain& operator=(const TFakeSwapChain&) = delete;

  void BindBack() const { glBindFramebuffer(GL_FRAMEBUFFER, framebuffers_[back_]); }
  // Age 1 means the buffer holds the frame presented last. With three buffers, after presents 1, 2
  // and 3 the back buffer is again the one shown at present 1, and its age is 3 - 1 + 1 = 3.
  int BackAge() const { return shownAt_[back_] < 0 ? 0 : presents_ - shownAt_[back_] + 1; }
  void Present() {
    // Counted up before it is stored, so the first present is number 1 and -1 stays free to mean a
    // buffer with no known picture.
    shownAt_[back_] = ++presents_;
    back_ = (back_ + 1) % static_cast<int>(framebuffers_.size());
  }
  void Lose() {
    BindBack();
    // glClear() obeys the scissor box and the colour and depth masks, which earlier drawing may
    // have left restricted; without these resets part of the old picture could survive.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glViewport(0, 0, width_, height_);
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glClearDepth(0.5);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    shownAt_[back_] = -1;
  }

 private:
  int width_, height_;
  std::vector<GLuint> framebuffers_, renderbuffers_;
  std::vector<int> shownAt_;  // the present that last showed each buffer; -1: none
  int presents_ = 0;
  int back_ = 0;
};

// How a frame is drawn: presented; drawn for a picture or a pick and never presented; or drawn
// into a buffer whose picture was lost, and presented.
enum class TFrameKind { presented, neverPresented, intoALostBuffer };

// The parameter is the number of buffers in the chain, which is also the age every back buffer
// reaches once all have been shown and none lost.
class BufferAgeTest : public DamageTest, public ::testing::WithParamInterface<int> {
 protected:
  // The colour and depth of the framebuffer bound for reading.
  TPicture Read() const {
    // Unlike DrawAndRead(), this neither draws nor presents, because the test below drives
    // renderers and buffers of its own.
    TPicture p{ReadBack(), {}};
    p.depth.resize(static_cast<std::size_t>(p.colour.width) * p.colour.height);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, p.colour.width, p.colour.height, GL_DEPTH_COMPONENT, GL_FLOAT,
                 p.depth.data());
    return p;
  }
};

// Frames whose damage moves about the view, drawn into a chain of 1 to 5 buffers (ages 1 to 5
// once every buffer has been shown, 0 before and after a loss), some of them never presented:
// every frame drawn in part is, pixel for pixel, the frame drawn whole by a renderer of its
// own.
TEST_P(BufferAgeTest, EveryFrameIsTheFrameDrawnWhole) {
  int width = 0, height = 0;
  backend_->DrawableSize(width, height);
  TFakeSwapChain chain(GetParam(), width, height);
  // The reference picture gets its own buffer and its own renderer, so its drawing leaves the
  // history of the renderer under test untouched.
  TFakeSwapChain whole(1, width, height);
  TGLRenderer renderer, reference;
  TDrawDataBuilder builder;
  TDrawData data;
  // One change to the scene, and how the frame that shows it is drawn. Changes accumulate from
  // step to step, so reordering them alters what each one damages.
  struct TStep {
    const char* what;
    std::function<void()> change;
    TFrameKind kind;
  };
  const std::vector<TStep> steps = {
      {"the first frame", [] {}, TFrameKind::presented},
      {"a marker moved",
       [this] {
         marker_->Position = {4.2f, 0.3f, -3.0f};
       },
       TFrameKind::presented},
      {"a text changed", [this] { text_->Text = "Frame 2"; }, TFrameKind::presented},
      {"the flame burnt on", [this] { fire_.DoProgress(1.0 / 60.0); }, TFrameKind::presented},
      {"the outline moved",
       [this] {
         outline_->Position = {1.8f, 0.0f, -2.4f};
       },
       TFrameKind::presented},
      {"the sea rebuilt with another cell",
       [this] {
         hitX_ = 6;
         sea_->StructureChanged();
       },
       TFrameKind::presented},
      {"the marker moved, drawn for a pick",
       [this] {
         marker_->Position = {0.6f, 0.3f, -4.8f};
       },
       TFrameKind::neverPresented},
      {"a text changed after the pick", [this] { text_->Text = "Frame 33"; },
       TFrameKind::presented},
      {"nothing changed", [] {}, TFrameKind::presented},
      {"the outline moved again",
       [this] {
         outline_->Position = {4.8f, 0.0f, -1.2f};
       },
       TFrameKind::neverPresented},
      {"the marker hidden, drawn for a picture", [this] { marker_->Visible = false; },
       TFrameKind::neverPresented},
      {"a text changed after the picture", [this] { text_->Text = "Frame 444"; },
       TFrameKind::presented},
      {"the sea rebuilt with its first cell",
       [this] {
         hitX_ = 2;
         sea_->StructureChanged();
       },
       TFrameKind::presented},
      {"the marker shown elsewhere",
       [this] {
         marker_->Visible = true;
         marker_->Position = {6.0f, 0.3f, -6.0f};
       },
       TFrameKind::intoALostBuffer},
      {"the outline moved back",
       [this] {
         outline_->Position = {0.0f, 0.0f, 0.0f};
       },
       TFrameKind::presented},
      {"a text changed last", [this] { text_->Text = "Frame 5"; }, TFrameKind::presented},
      {"the marker moved last",
       [this] {
         marker_->Position = {3.0f, 0.3f, -1.8f};
       },
       TFrameKind::presented},
      {"the flame burnt on last", [this] { fire_.DoProgress(1.0 / 60.0); }, TFrameKind::presented},
  };
  int drawnInPart = 0;
  for (const TStep& step : steps) {
    step.change();
    // Built once per step and given to both renderers, so a difference between the pictures comes
    // from how they were drawn and not from the scene.
    builder.Build(*viewer_, data);
    // The loss comes before the age is read, so that the renderer is told 0 for the buffer now
    // holding garbage.
    if (step.kind == TFrameKind::intoALostBuffer) chain.Lose();
    const int age = chain.BackAge();
    chain.BindBack();
    renderer.Render(data, width, height, age);
    // Adds 1 for a frame that drew fewer pixels than the view has, including one that drew none.
    drawnInPart += renderer.LastFrameStats().damagedPixels < static_cast<long long>(width) * height;
    const TPicture part = Read();
    whole.BindBack();
    // Age 0 says that nothing is known of the buffer, which makes the reference draw the whole
    // frame.
    reference.Render(data, width, height, 0);
    const TPicture expected = Read();
    std::size_t colourDiffs = 0, depthDiffs = 0;
    for (std::size_t i = 0; i < expected.colour.rgba.size(); ++i) {
      colourDiffs += part.colour.rgba[i] != expected.colour.rgba[i];
    }
    for (std::size_t i = 0; i < expected.depth.size(); ++i) {
      depthDiffs += part.depth[i] != expected.depth[i];
    }
    EXPECT_EQ(colourDiffs, 0u) << step.what << ", drawn into a buffer of age " << age;
    EXPECT_EQ(depthDiffs, 0u) << step.what << ", drawn into a buffer of age " << age;
    // The chain and the renderer advance together, since ages count presents. After a frame that
    // was not presented, the next step gets the same buffer with the same age but a newer picture
    // in it, and the renderer has to allow for that.
    if (step.kind != TFrameKind::neverPresented) {
      chain.Present();
      renderer.Presented();
    }
  }
  // Unbinds the chain's framebuffers before they are deleted at the end of the test.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // In this chain a buffer's age is either 0 or the number of buffers. With more buffers than
  // kMaxBufferAge, no frame therefore has an age the renderer can use, and none may be drawn in
  // part.
  if (GetParam() <= TGLRenderer::kMaxBufferAge) {
    EXPECT_GT(drawnInPart, 5) << "frames drawn in part, not whole";
  } else {
    EXPECT_EQ(drawnInPart, 0) << "a buffer older than the renderer remembers is drawn whole";
  }
}

INSTANTIATE_TEST_SUITE_P(Buffers, BufferAgeTest, ::testing::Values(1, 2, 3, 4, 5),
                         [](const ::testing::TestParamInfo<int>& p) {
                           // Names each case by its buffer count, such as 3Buffers for the
                           // parameter 3.
                           return std::to_string(p.param) + "Buffers";
                         });

}  // namespace
}  // namespace vantrel::test_support
