// The renderer's two dialects in one desktop context (Mesa compiles GLSL ES 3.00 there): the es
// dialect, which a browser's WebGL2 runs, draws the game's battle as the desktop dialect does,
// and its pick, through a depth texture read back packed into colour, gives the desktop's depth.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "gl/programs.h"
#include "render_fixture.h"
#include "sized_form.h"

namespace vantrel::test_support {
namespace {

// A fragment shader that builds only as GLSL ES, whose compilers define GL_ES.
constexpr const char* kProbeVertex = "void main() { gl_Position = vec4(0.0); }\n";
constexpr const char* kProbeFragment =
    "#ifndef GL_ES\n#error not GLSL ES\n#endif\n"
    "out vec4 fragColor;\nvoid main() { fragColor = vec4(1.0); }\n";

TEST_F(RenderTest, EachDialectBuildsItsOwnGlsl) {
  const GLuint es =
      gl::BuildProgram("probe", kProbeVertex, kProbeFragment, "", nullptr, TGLDialect::es);
  EXPECT_NE(es, 0u);
  glDeleteProgram(es);
  EXPECT_THROW(
      gl::BuildProgram("probe", kProbeVertex, kProbeFragment, "", nullptr, TGLDialect::desktop),
      std::runtime_error);
}

// A program started and finished in two steps fails as one built at once: a stage that does not
// compile is named with the driver's log, a link that fails says so, and what was made is gone.
TEST_F(RenderTest, AProgramThatFailsIsReportedWhenFinishedWithTheStageAtFault) {
  struct TCase {
    const char* vertex;
    const char* fragment;
    const char* message;
  };
  // Both stages compile; the link fails: one uniform of two types.
  const char* vertex = "uniform float u;\nvoid main() { gl_Position = vec4(u); }\n";
  const char* fragment = "uniform vec2 u;\nout vec4 c;\nvoid main() { c = vec4(u, 0.0, 1.0); }\n";
  const TCase cases[] = {
      {"void main() { gl_Position = nope; }\n", fragment,
       "Could not compile the probe vertex shader: "},
      {vertex, "out vec4 c;\nvoid main() { c = nope; }\n",
       "Could not compile the probe fragment shader: "},
      {vertex, fragment, "Could not link the probe shader program: "},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.message);
    const gl::TProgramStart start =
        gl::StartProgram("probe", c.vertex, c.fragment, "", nullptr, kNativeGLDialect);
    try {
      gl::FinishProgram(start);
      ADD_FAILURE() << "finished";
    } catch (const std::runtime_error& e) {
      const std::string text = e.what();
      EXPECT_EQ(text.rfind(c.message, 0), 0u) << text;
      EXPECT_GT(text.size(), std::string(c.message).size()) << "without the driver's log";
    }
    EXPECT_FALSE(glIsProgram(start.program));
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The es renderer draws into framebuffers of its own to build its program and to pick: the
// framebuffer bound before (the window's, a browser's canvas) stays bound for the next frame.
TEST_F(RenderTest, TheEsDialectsFramesStayInTheBoundFramebufferAfterItIsMadeAndAfterAPick) {
  viewer_->BackgroundColor = {0.2f, 0.4f, 0.6f, 1.0f};
  TGLRenderer es(nullptr, TGLDialect::es);
  es.Render(viewer_->BuildDrawData(), viewer_->Width, viewer_->Height, 0);
  EXPECT_TRUE(ReadBack().Is(5, 5, {51, 102, 153}, 1));
  es.PixelToWorld(512, 384);
  viewer_->BackgroundColor = {0.6f, 0.4f, 0.2f, 1.0f};
  es.Render(viewer_->BuildDrawData(), viewer_->Width, viewer_->Height, 0);
  EXPECT_TRUE(ReadBack().Is(5, 5, {153, 102, 51}, 1)) << glm::to_string(ReadBack().At(5, 5));
}

// The battle at 1024x768 with everything the renderer draws: both seas, the ships, the hover
// outline and grid lines, a flame on a hit, texts and the skin's controls.
struct TBattle {
  explicit TBattle(TGLDialect dialect) : h(1024, 768, TUiScale(), dialect) {
    TForm1& f = *h.form;
    h.Frame();
    h.PlaceFleet();
    f.players[1].myTurn = false;
    f.players[2].myTurn = true;
    f.turnTimer = 0.0f;
    h.timeOfDay.ms = h.ReadingForComputerHit();
    h.Frame();
    f.turnTimer = 100.0f;  // the computer waits; the flame burns on the hit cell
    for (int i = 0; i < 30; ++i) h.Frame();
    const glm::ivec2 p = CellCentrePixel(f, 4, 6);
    f.GLSceneViewerMouseMove(0, p.x, p.y);
    h.Frame();
    h.backend->Render(f.GLSceneViewer);
  }
  TSizedForm h;
};

// The lines' coverage is the one thing drawn differently: GLSL ES has no noperspective, so the
// es shader interpolates the offset times w, and w, and divides per fragment. The quotient is the
// same screen-linear value up to rounding, which moves a few edge pixels of the lines by one
// level out of 255; anything else is drawn by the same arithmetic and must be equal.
TEST(RenderDialects, TheEsDialectDrawsTheBattleAsTheDesktopDoes) {
  std::vector<std::uint8_t> desktop, es;
  {
    TBattle b(TGLDialect::desktop);
    desktop = b.h.backend->ReadRgb();
  }
  {
    TBattle b(TGLDialect::es);
    es = b.h.backend->ReadRgb();
  }
  ASSERT_EQ(desktop.size(), es.size());
  int differing = 0, largest = 0, first = -1;
  for (std::size_t i = 0; i < es.size(); ++i) {
    const int d = std::abs(es[i] - desktop[i]);
    if (d == 0) continue;
    if (first < 0) first = static_cast<int>(i / 3);
    ++differing;
    largest = std::max(largest, d);
  }
  EXPECT_LE(largest, 1) << "first at (" << first % 1024 << ", " << first / 1024 << ")";
  // Measured: 8 of the 2.4 million channels.
  EXPECT_LE(differing, 200);
}

constexpr int kGridStep = 11;
constexpr int kGridColumns = (1024 + kGridStep - 1) / kGridStep;

// The depth under each of a grid of pixels (in steps of the 24-bit depth buffer, from the world
// point picked and projected back, in double), in the battle as drawn by one dialect.
std::vector<double> BattleDepths(TGLDialect dialect) {
  TBattle b(dialect);
  TGLFullScreenViewer& viewer = b.h.form->GLSceneViewer;
  const TDrawData& d = viewer.DrawData();
  const glm::dmat4 toClip = glm::dmat4(d.projection) * glm::dmat4(d.view);
  std::vector<double> depths;
  for (int y = 0; y < 768; y += kGridStep) {
    for (int x = 0; x < 1024; x += kGridStep) {
      const glm::dvec4 c = toClip * glm::dvec4(glm::dvec3(viewer.PixelToWorld(x, y)), 1.0);
      depths.push_back((c.z / c.w * 0.5 + 0.5) * 16777215.0);
    }
  }
  return depths;
}

// The es pick reads the float that the driver's fetch from a 24-bit depth texture gives, which
// Mesa makes by multiplying with 1 / (2^24 - 1) rounded to float: one step of the depth buffer
// above the exact quotient that glReadPixels gives. Two steps are allowed; a pixel one row off
// is hundreds of steps away on the slanted seas.
TEST(RenderDialects, ThePackedDepthPickReadsTheDepthTheDesktopReads) {
  const std::vector<double> desktop = BattleDepths(TGLDialect::desktop);
  const std::vector<double> es = BattleDepths(TGLDialect::es);
  ASSERT_EQ(desktop.size(), es.size());
  double nearest = desktop.front(), farthest = desktop.front();
  for (std::size_t i = 0; i < es.size(); ++i) {
    const int x = static_cast<int>(i % kGridColumns) * kGridStep;
    const int y = static_cast<int>(i / kGridColumns) * kGridStep;
    EXPECT_NEAR(es[i], desktop[i], 2.0) << "pixel (" << x << ", " << y << ")";
    nearest = std::min(nearest, desktop[i]);
    farthest = std::max(farthest, desktop[i]);
  }
  // The grid meets surfaces at many depths: the seas from near to far, the ships.
  EXPECT_GT(farthest - nearest, 1e5);
}

}  // namespace
}  // namespace vantrel::test_support
