// Picking through the real renderer's depth: every cell of both seas, at points one and two
// pixels inside each of its four borders, with the hover outline drawn around that very cell,
// gives that cell. Lines and node cubes write no depth, so the pick reads the water under them.
// The es dialect's cases pick as a browser does, through the depth drawn again into a texture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render_fixture.h"
#include "scene/pick_cell.h"
#include "sized_form.h"

namespace vantrel::test_support {
namespace {

struct TPickCase {
  std::string name;
  int width, height;
  bool battle;  // the computer's sea on the player's turn; else the player's sea in placement
  float scale = 1.0f;
  TGLDialect dialect = TGLDialect::desktop;
};
void PrintTo(const TPickCase& c, std::ostream* os) {
  *os << c.name;
}

class EveryCellPicks : public ::testing::TestWithParam<TPickCase> {};

TEST_P(EveryCellPicks, OneAndTwoPixelsInsideEachBorderUnderTheHoverOutline) {
  const TPickCase& c = GetParam();
  TSizedForm h(c.width, c.height, TUiScale(c.scale), c.dialect);
  TForm1& f = *h.form;
  TGLFullScreenViewer& viewer = f.GLSceneViewer;
  h.Frame();
  if (c.battle) {
    h.PlaceFleet();
    f.players[1].myTurn = true;
    f.players[2].myTurn = false;
    f.turnTimer = 1000.0f;
  } else {
    f.NewGameMouseUp(f.NewGame, TMouseButton::mbLeft, 0, 0, 0);
  }
  h.Frame();
  h.Frame();  // a frame of the sea drawn, which the first pick reads
  const TGLHeightField* sea = c.battle ? f.hff2 : f.hff;
  ASSERT_TRUE(sea->Visible && sea->Parent()->Visible);
  const glm::mat4 toScreen = viewer.Camera->ProjectionMatrix(viewer.Width, viewer.Height) *
                             viewer.Camera->ViewMatrix() * sea->AbsoluteMatrix();
  const auto pixel = [&](glm::vec2 local) {
    const glm::vec4 p = toScreen * glm::vec4(local, 0.0f, 1.0f);
    return glm::vec2((p.x / p.w + 1.0f) * 0.5f * static_cast<float>(viewer.Width),
                     (1.0f - p.y / p.w) * 0.5f * static_cast<float>(viewer.Height));
  };
  int picks = 0;
  for (int X = 1; X <= 10; ++X) {
    for (int Y = 1; Y <= 10; ++Y) {
      const glm::ivec2 centre = CellCentrePixel(f, X, Y);
      f.GLSceneViewerMouseMove(0, centre.x, centre.y);
      h.Frame();  // the outline moves to the cell
      ASSERT_EQ(f.hoverX, X);
      ASSERT_EQ(f.hoverY, Y);
      h.backend->Render(viewer);  // and is drawn around it
      const glm::vec2 cell{static_cast<float>(X), static_cast<float>(Y)};
      const glm::vec2 mid = pixel(cell);
      const glm::vec2 corners[4] = {
          pixel(cell + glm::vec2(-0.5f, -0.5f)), pixel(cell + glm::vec2(0.5f, -0.5f)),
          pixel(cell + glm::vec2(0.5f, 0.5f)), pixel(cell + glm::vec2(-0.5f, 0.5f))};
      for (int edge = 0; edge < 4; ++edge) {
        const glm::vec2 a = corners[edge], b = corners[(edge + 1) % 4];
        glm::vec2 inward = glm::normalize(glm::vec2(-(b - a).y, (b - a).x));
        if (glm::dot(inward, mid - a) < 0.0f) inward = -inward;
        for (float depth : {1.0f, 2.0f}) {
          const glm::ivec2 p = glm::ivec2(glm::floor(0.5f * (a + b) + depth * inward));
          // As the form picks: the depth under the pixel, back into the seas' frame.
          const glm::dvec4 local = glm::inverse(glm::dmat4(f.hff->AbsoluteMatrix())) *
                                   glm::dvec4(glm::dvec3(viewer.PixelToWorld(p.x, p.y)), 1.0);
          const int pickedX = PickCoordinateToCell(local.x);
          const int pickedY = PickCoordinateToCell(local.y);
          EXPECT_TRUE(pickedX == X && pickedY == Y)
              << "cell (" << X << ", " << Y << ") edge " << edge << ", " << depth
              << " px inside at pixel (" << p.x << ", " << p.y << ") picked (" << pickedX << ", "
              << pickedY << ")";
          ++picks;
        }
      }
    }
  }
  EXPECT_EQ(picks, 800);
}

INSTANTIATE_TEST_SUITE_P(
    Seas, EveryCellPicks,
    ::testing::Values(TPickCase{"players_sea_1024x768", 1024, 768, false},
                      TPickCase{"computers_sea_1024x768", 1024, 768, true},
                      TPickCase{"players_sea_1920x1080", 1920, 1080, false},
                      TPickCase{"computers_sea_1920x1080", 1920, 1080, true},
                      TPickCase{"players_sea_3840x2160_scale2", 3840, 2160, false, 2.0f},
                      TPickCase{"computers_sea_3840x2160_scale2", 3840, 2160, true, 2.0f},
                      TPickCase{"players_sea_1024x768_es", 1024, 768, false, 1.0f, TGLDialect::es},
                      TPickCase{"computers_sea_1920x1080_es", 1920, 1080, true, 1.0f,
                                TGLDialect::es}),
    TByName());

}  // namespace
}  // namespace vantrel::test_support
