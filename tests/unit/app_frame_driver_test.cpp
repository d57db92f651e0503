// The frame driver and mouse input on the headless form: phases, timer and hand-over, status
// texts, hand placement through picks, drags and turns, and the end of placement.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "form_fixture.h"
#include "game/placement.h"

namespace vantrel {
namespace {

using test_support::TFormHarness;

class FormFrames : public ::testing::Test {
 protected:
  // A fleet that fits: small ships in row 1, the rest in rows 3 to 7.
  void PlaceWholeFleet() {
    for (int x : {1, 3, 5, 7, 9}) h.ClickCell(x, 1);
    h.Frame();
    for (int y : {3, 5, 7}) h.ClickCell(1, y);  // medium along X from anchor (1, y)
    h.Frame();
    for (int y : {3, 5}) h.ClickCell(6, y);  // large along X centred on (6, y)
    h.Frame();
    h.ClickCell(9, 9);  // gigantic along X from (9, 9) back to (6, 9)
  }

  TFormHarness h;
  TForm1& f = *h.form;
};

TEST_F(FormFrames, StartNewGameSwapsTheGroupsOnTheNextFrame) {
  f.NewGameMouseUp(f.NewGame, TMouseButton::mbLeft, 0, 0, 0);
  EXPECT_TRUE(f.MenuCube->Visible);
  h.Frame();
  EXPECT_FALSE(f.MenuCube->Visible);
  EXPECT_TRUE(f.pLayingCube->Visible);
}

TEST_F(FormFrames, PlayerHoldsTheTurnFlagAboutTwoSecondsAfterTheStart) {
  h.StartGame();
  double elapsed = 0.0;
  while (!f.players[1].myTurn && elapsed < 5.0) {
    h.Frame(0.1);
    elapsed += 0.1;
  }
  EXPECT_NEAR(elapsed, 2.0, 0.15);
  EXPECT_FALSE(f.playing);
  EXPECT_LE(f.turnTimer, 0.0f);
}

TEST_F(FormFrames, TimeSpentWithTheClockOffIsNotCounted) {
  h.StartGame();
  f.cad.SetEnabled(false);
  h.clock.now += 50.0;
  f.cad.SetEnabled(true);
  h.Frame(0.25);
  EXPECT_NEAR(f.turnTimer, 2.0f - 0.016f - 0.25f, 1e-4f);
}

TEST_F(FormFrames, PlacementTextAndHoverOutlineFollowTheMouse) {
  h.StartGame();
  const glm::ivec2 p = h.CellPixel(4, 7);
  f.GLSceneViewerMouseMove(0, p.x, p.y);
  h.Frame();
  EXPECT_EQ(f.hoverX, 4);
  EXPECT_EQ(f.hoverY, 7);
  EXPECT_EQ(f.DCSelection->Position, glm::vec3(4, 6, 0.01f));
  EXPECT_EQ(
      f.txtStats->Text.rfind("You have:\n\rSmall Ships to add: 5\n\rMedium Ships to add: 3", 0),
      0u);
  EXPECT_NE(f.txtStats->Text.find("\n\rLMB: place ship \n\rRMB: rotate ship "), std::string::npos);
}

TEST_F(FormFrames, EnemyTurnTextWithTheMouseOverCellFourSeven) {
  h.StartGame();
  f.playing = true;
  f.players[1].cellsLeft = f.players[2].cellsLeft = 21;
  f.players[2].myTurn = true;
  f.players[2].score = 20;
  f.turnTimer = 1.2f;
  const glm::ivec2 p = h.CellPixel(4, 7);
  f.GLSceneViewerMouseMove(0, p.x, p.y);
  h.Frame(0.1);
  EXPECT_EQ(f.txtStats->Text,
            "Enemy Turn\n\rEnemy Score: 20\n\rTurn in: 1 seconds\n\rWiating...\n\r(4; 6; "
            "0.00999999977648258)");
  EXPECT_FALSE(f.hff2->Visible);
  EXPECT_TRUE(f.hff->Visible);
  EXPECT_EQ(f.Grid->Parent(), f.hff);
}

TEST_F(FormFrames, YourTurnShowsTheComputersSeaWithTheGrid) {
  h.StartGame();
  f.playing = true;
  f.players[1].myTurn = true;
  f.turnTimer = 0.0f;
  h.Frame();
  EXPECT_TRUE(f.hff2->Visible);
  EXPECT_FALSE(f.hff->Visible);
  EXPECT_EQ(f.Grid->Parent(), f.hff2);
  EXPECT_EQ(f.txtStats->Text.rfind("Your Turn\n\rScore: 0\n\r0\n\rEnemy Score: 0\n\r(", 0), 0u);
}

TEST_F(FormFrames, PressesPlaceShipsAndMoveTheirMarkers) {
  h.StartGame();
  f.hff->BuildMeshIfNeeded();
  h.ClickCell(5, 5);
  EXPECT_EQ(f.players[1].board[5][5], clYellow);
  EXPECT_EQ(f.players[1].smallCubes[5]->Position, glm::vec3(-5, 5, 0));
  EXPECT_EQ(f.players[1].smallToAdd, 4);
  EXPECT_FALSE(f.hff->MeshValid());
}

// Every ship moves one marker onto each of its cells: marker [n, k] of cell (X, Y) stands at
// (-Y, X) in the player's marker group, n counting down as ships of the class are placed.
TEST_F(FormFrames, EachShipOfEveryClassMovesOneMarkerPerCell) {
  h.StartGame();
  PlaceWholeFleet();
  const TPlayerState& p = f.players[1];
  struct Case {
    const TGLCube* marker;
    int x, y;
  };
  const Case cases[] = {
      {p.smallCubes[5], 1, 1},       {p.smallCubes[1], 9, 1},       {p.mediumCubes[3][1], 1, 3},
      {p.mediumCubes[3][2], 2, 3},   {p.mediumCubes[1][1], 1, 7},   {p.mediumCubes[1][2], 2, 7},
      {p.largeCubes[2][1], 6, 3},    {p.largeCubes[2][2], 7, 3},    {p.largeCubes[2][3], 5, 3},
      {p.largeCubes[1][1], 6, 5},    {p.largeCubes[1][2], 7, 5},    {p.largeCubes[1][3], 5, 5},
      {p.giganticCubes[1][1], 9, 9}, {p.giganticCubes[1][2], 8, 9}, {p.giganticCubes[1][3], 7, 9},
      {p.giganticCubes[1][4], 6, 9},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.marker->Position, glm::vec3(-c.y, c.x, 0)) << c.x << "," << c.y;
    EXPECT_NE(p.board[c.x][c.y], clSilver) << c.x << "," << c.y;
  }
  // Markers of ships not placed stay parked.
  EXPECT_EQ(p.giganticCubes[2][1]->Position, glm::vec3(100, 100, 0));
  EXPECT_EQ(p.smallCubes[6]->Position, glm::vec3(100, 100, 0));
}

TEST_F(FormFrames, RightPressTurnsTheShipAndLeftDragPlacesAlongTheWay) {
  h.StartGame();
  h.ClickCell(3, 3, TMouseButton::mbRight);
  EXPECT_TRUE(f.players[1].rotated);
  // Sweep along row 2 with the left button held: small ships land every other cell.
  for (int x = 1; x <= 10; ++x) {
    const glm::ivec2 p = h.CellPixel(x, 2);
    f.GLSceneViewerMouseMove(ssLeft, p.x, p.y);
  }
  for (int x = 1; x <= 10; ++x) {
    EXPECT_EQ(f.players[1].board[x][2], x % 2 == 1 ? clYellow : clSilver) << x;
  }
  EXPECT_EQ(f.players[1].smallToAdd, 0);
  // Moving with the right button held turns the ship on every move.
  const glm::ivec2 p = h.CellPixel(8, 8);
  f.GLSceneViewerMouseMove(ssRight, p.x, p.y);
  f.GLSceneViewerMouseMove(ssRight, p.x + 1, p.y);
  f.GLSceneViewerMouseMove(ssRight, p.x + 2, p.y);
  EXPECT_FALSE(f.players[1].rotated);
}

TEST_F(FormFrames, GhostOutlinesFollowTheHoverCellForTheClassChosen) {
  h.StartGame();
  for (int x : {1, 3, 5, 7, 9}) h.ClickCell(x, 1);
  const glm::ivec2 p = h.CellPixel(20, 30);  // off the sea: outlines follow anyway
  f.GLSceneViewerMouseMove(0, p.x, p.y);
  h.Frame();
  ASSERT_TRUE(f.placeMedium);
  const glm::vec3 sel = f.DCSelection->Position;
  EXPECT_EQ(f.sel2->Position, glm::vec3(sel.x + 1, sel.y, 0.01f));
  EXPECT_EQ(f.sel3->Position, glm::vec3(0, 100, 0.01f));
}

TEST_F(FormFrames, PicksThatShowNoSeaChangeNothing) {
  h.StartGame();
  const TGameState before = f;
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A far-plane point, points at infinity, NaN and a point on the floor far off the sea.
  for (glm::vec3 world :
       {glm::vec3(3, -500, -900), glm::vec3(inf, 0, -inf), glm::vec3(nan, nan, nan),
        glm::vec3(-inf, inf, inf), glm::vec3(18, -0.4f, -24)}) {
    h.backend->forcedPick = world;
    f.GLSceneViewerMouseMove(0, 500, 10);
    f.GLSceneViewerMouseDown(TMouseButton::mbLeft, 0, 500, 10);
    f.GLSceneViewerMouseMove(ssLeft, 501, 10);
    EXPECT_FALSE(f.hoverX >= 0 && f.hoverX <= 11 && f.hoverY >= 0 && f.hoverY <= 11);
  }
  EXPECT_EQ(std::memcmp(&before.players[1].board, &f.players[1].board, sizeof(TGrid)), 0);
  EXPECT_EQ(f.players[1].smallToAdd, 5);
}

TEST_F(FormFrames, PlacementEndsInTheFrameAfterTheEleventhShip) {
  h.StartGame();
  PlaceWholeFleet();
  ASSERT_TRUE(FleetComplete(f.players[1]));
  EXPECT_FALSE(f.playing);
  // A press before that frame places nothing more.
  h.ClickCell(3, 10);
  EXPECT_EQ(f.players[1].board[3][10], clSilver);
  h.Frame();
  EXPECT_TRUE(f.playing);
  EXPECT_FALSE(f.sel2->Visible || f.sel3->Visible || f.sel4->Visible);
  EXPECT_TRUE(f.DCSelection->Visible);
  // The frame's placement text shows the four zeros.
  EXPECT_NE(f.txtStats->Text.find("Gigantic Ships to add: 0"), std::string::npos);
}

}  // namespace
}  // namespace vantrel
