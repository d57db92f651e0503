// The game started through the menu handler, ships placed by mouse events at computed cell
// centres that go through the viewer's own event path and depth-buffer pick, and the rendered
// picture checked for the class colours at those cells.
#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "app/main_form.h"
#include "app/posix_score_store.h"
#include "form_fixture.h"
#include "sdl/viewer_backend.h"

namespace vantrel {
namespace {

class FormPlacementIntegration : public ::testing::Test {
 protected:
  void SetUp() override {
    TFormEnvironment env;
    env.frameClock = &clock_;
    env.timeOfDay = &timeOfDay_;
    env.errors = &errors_;
    env.viewerBackend = std::make_unique<TSdlViewerBackend>(true);
    env.scoreStore = &store_;
    env.scoreFolder = "/nonexistent";
    form_ = std::make_unique<TForm1>(std::move(env));
    ASSERT_TRUE(form_->GLSceneViewer.IsActive());
  }

  // One turn of the program's loop: draw, deliver the queued events (their picks read this
  // frame's depth), present, then one frame of the clock.
  void Loop() {
    form_->GLSceneViewer.RenderAndPump();
    clock_.now += 0.02;
    form_->cad.Progress();
  }

  glm::ivec2 CellPixel(int X, int Y) const { return test_support::CellCentrePixel(*form_, X, Y); }

  static void PushMotion(glm::ivec2 p, Uint32 held) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = p.x;
    e.motion.y = p.y;
    e.motion.state = held;
    SDL_PushEvent(&e);
  }
  static void PushButton(glm::ivec2 p, Uint8 button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = p.x;
    e.button.y = p.y;
    SDL_PushEvent(&e);
  }
  void Click(int X, int Y, Uint8 button = SDL_BUTTON_LEFT) {
    const glm::ivec2 p = CellPixel(X, Y);
    PushMotion(p, 0);
    PushButton(p, button, true);
    PushButton(p, button, false);
    Loop();
  }

  // The colour drawn at the centre of cell (X, Y), read from the back buffer just drawn.
  glm::ivec3 CellColourOnScreen(int X, int Y) {
    const glm::ivec2 p = CellPixel(X, Y);
    std::uint8_t rgba[4] = {};
    glReadPixels(p.x, form_->GLSceneViewer.Height - 1 - p.y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2]};
  }

  test_support::TFakeFrameClock clock_;
  test_support::TFakeTimeOfDay timeOfDay_;
  test_support::TRecordingErrors errors_;
  TPosixScoreStore store_;
  std::unique_ptr<TForm1> form_;
};

TEST_F(FormPlacementIntegration, ShipsPlacedByMouseShowInTheirClassColours) {
  TForm1& f = *form_;
  f.NewGameMouseUp(f.NewGame, TMouseButton::mbLeft, 0, 0, 0);
  Loop();
  Loop();
  ASSERT_TRUE(f.pLayingCube->Visible);

  // Two small ships by clicks; a third click beside one of them is refused.
  Click(2, 2);
  Click(5, 8);
  Click(6, 8);
  EXPECT_EQ(f.players[1].board[2][2], clYellow);
  EXPECT_EQ(f.players[1].board[5][8], clYellow);
  EXPECT_EQ(f.players[1].board[6][8], clSilver);
  EXPECT_EQ(f.players[1].smallToAdd, 3);

  // Three more by one drag along row 5 with the left button held: X = 1, 3, 5.
  PushMotion(CellPixel(1, 5), 0);
  PushButton(CellPixel(1, 5), SDL_BUTTON_LEFT, true);
  for (int x = 2; x <= 5; ++x) PushMotion(CellPixel(x, 5), SDL_BUTTON_LMASK);
  PushButton(CellPixel(5, 5), SDL_BUTTON_LEFT, false);
  Loop();
  for (int x = 1; x <= 5; ++x) {
    EXPECT_EQ(f.players[1].board[x][5], x % 2 == 1 ? clYellow : clSilver) << x;
  }
  ASSERT_EQ(f.players[1].smallToAdd, 0);
  Loop();
  ASSERT_TRUE(f.placeMedium);

  // A right press turns the ship: the medium ship then runs along Y, from (9, 3) to (9, 2).
  Click(7, 10, SDL_BUTTON_RIGHT);
  EXPECT_TRUE(f.players[1].rotated);
  Click(9, 3);
  EXPECT_EQ(f.players[1].board[9][3], clGreen);
  EXPECT_EQ(f.players[1].board[9][2], clGreen);
  EXPECT_EQ(f.players[1].board[10][3], clSilver);

  // Draw the sea as it stands now and look at the cells.
  f.GLSceneViewer.Backend()->Render(f.GLSceneViewer);
  const auto isYellow = [](glm::ivec3 c) { return c.r > 120 && c.g > 120 && c.b < c.r / 3; };
  const auto isGreen = [](glm::ivec3 c) { return c.g > 50 && c.r < c.g / 2 && c.b < c.g / 2; };
  const auto isSilver = [](glm::ivec3 c) {
    return c.r > 110 && std::abs(c.r - c.g) < 8 && std::abs(c.g - c.b) < 8;
  };
  for (glm::ivec2 cell :
       {glm::ivec2(2, 2), glm::ivec2(5, 8), glm::ivec2(1, 5), glm::ivec2(3, 5), glm::ivec2(5, 5)}) {
    EXPECT_TRUE(isYellow(CellColourOnScreen(cell.x, cell.y))) << cell.x << "," << cell.y;
  }
  EXPECT_TRUE(isGreen(CellColourOnScreen(9, 3)));
  EXPECT_TRUE(isGreen(CellColourOnScreen(9, 2)));
  EXPECT_TRUE(isSilver(CellColourOnScreen(6, 8)));
  EXPECT_TRUE(isSilver(CellColourOnScreen(4, 5)));
}

TEST_F(FormPlacementIntegration, TheGameGroupShowsOpenWaterOnThePlayersSea) {
  TForm1& f = *form_;
  f.NewGameMouseUp(f.NewGame, TMouseButton::mbLeft, 0, 0, 0);
  Loop();
  Loop();
  f.GLSceneViewer.Backend()->Render(f.GLSceneViewer);
  // Open water is silver (192) under the scene's light: ambient and diffuse from above.
  for (glm::ivec2 cell : {glm::ivec2(1, 1), glm::ivec2(5, 5), glm::ivec2(10, 10), glm::ivec2(3, 8),
                          glm::ivec2(11, 4)}) {
    const glm::ivec3 c = CellColourOnScreen(cell.x, cell.y);
    EXPECT_TRUE(c.r > 110 && c.r == c.g && c.g == c.b)
        << cell.x << "," << cell.y << ": " << c.r << " " << c.g << " " << c.b;
  }
}

}  // namespace
}  // namespace vantrel
