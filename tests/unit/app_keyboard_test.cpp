// Play by keyboard on the headless form: a whole game from the menu to the game over by keys
// alone, and what each key does in the menu, in placement and in the battle.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/key_codes.h"
#include "form_fixture.h"
#include "game/shots.h"

namespace vantrel {
namespace {

using test_support::TFormHarness;

// Which menu button has the focus: "NewGame", "Scores", "Exit", "" for none, "many" for more.
std::string Focus(const TForm1& f) {
  std::string focus;
  int count = 0;
  for (const TGLButton* b : {f.NewGame, f.Scores, f.Exit}) {
    if (!b->Focused) continue;
    focus = b->Name;
    ++count;
  }
  return count > 1 ? "many" : focus;
}

// Moves the cell cursor onto (X, Y) with arrow keys only, as a player watching it would.
void MoveCursorTo(TFormHarness& h, int X, int Y) {
  TForm1& f = *h.form;
  for (int step = 0; step < 40 && (f.hoverX != X || f.hoverY != Y); ++step) {
    if (f.hoverX < X) {
      h.PressKey(vkRight);
    } else if (f.hoverX > X) {
      h.PressKey(vkLeft);
    } else if (f.hoverY < Y) {
      h.PressKey(vkUp);
    } else {
      h.PressKey(vkDown);
    }
  }
  ASSERT_EQ(f.hoverX, X);
  ASSERT_EQ(f.hoverY, Y);
}

TEST(KeyboardGame, AWholeGameFromTheMenuToTheGameOverByKeysAlone) {
  TFormHarness h;
  TForm1& f = *h.form;
  h.timeOfDay.ms = 4242;

  h.PressKey(vkTab);
  h.PressKey(vkReturn);
  ASSERT_TRUE(f.gameStarted);
  h.Frame();
  ASSERT_FALSE(f.MenuCube->Visible);

  // The test fleet, the gigantic ship turned by R to lie along Y from (9, 10) down to (9, 7).
  const auto place = [&](int X, int Y) {
    MoveCursorTo(h, X, Y);
    h.PressKey(vkReturn);
  };
  for (int X : {1, 3, 5, 7, 9}) place(X, 1);
  h.Frame();
  for (int Y : {3, 5, 7}) place(1, Y);
  h.Frame();
  for (int Y : {3, 5}) place(6, Y);
  h.Frame();
  h.PressKey('R');
  place(9, 10);
  EXPECT_EQ(f.players[1].board[9][7], clRed);
  EXPECT_EQ(f.players[1].board[9][10], clRed);
  h.Frame();
  ASSERT_TRUE(f.playing);

  // Every cell of the computer's sea in turn, one Return each on the player's turn; the
  // computer's shots are made to miss, so the player sinks the whole fleet.
  int returns = 0;
  for (int frame = 0; frame < 3000 && !IsGameOver(f); ++frame) {
    if (f.players[1].myTurn) {
      const int X = returns % 10 + 1, Y = returns / 10 + 1;
      ASSERT_LT(returns, 100);
      MoveCursorTo(h, X, Y);
      h.PressKey(vkReturn);
      ++returns;
      EXPECT_EQ(f.players[1].shotsFired, returns);
    } else {
      h.timeOfDay.ms = h.ReadingForComputerShot(false);
    }
    h.Frame(0.25);
  }
  h.Frame();
  EXPECT_EQ(f.players[2].cellsLeft, 0);
  EXPECT_EQ(f.players[1].cellsLeft, 21);
  EXPECT_EQ(f.txtInfo->Text.rfind("Game Over", 0), 0u);
  // The fleet's 1020 points, less 5 for each of the misses.
  EXPECT_EQ(f.players[1].score, 1020 - 5 * (returns - 21));
}

// What one key does, from a given state of the form.
struct TKeyCase {
  const char* name;
  std::function<void(TFormHarness&)> before;
  int key;
  TShiftState shift;
  bool repeat;
  std::function<void(TFormHarness&)> check;
};

void PrintTo(const TKeyCase& c, std::ostream* os) {
  *os << c.name;
}

void FocusOn(TGLButton* b) {
  b->Focused = true;
}

// Placement with the hover cell at (X, Y).
std::function<void(TFormHarness&)> PlacingAt(int X, int Y) {
  return [X, Y](TFormHarness& h) {
    h.StartGame();
    h.form->hoverX = X;
    h.form->hoverY = Y;
  };
}

std::function<void(TFormHarness&)> HoverIs(int X, int Y) {
  return [X, Y](TFormHarness& h) {
    EXPECT_EQ(h.form->hoverX, X);
    EXPECT_EQ(h.form->hoverY, Y);
  };
}

// The battle, on the player's turn or the computer's, the cursor on (3, 4).
std::function<void(TFormHarness&)> BattleTurn(bool players) {
  return [players](TFormHarness& h) {
    h.PlaceFleetAndStartBattle();
    h.form->players[1].myTurn = players;
    h.form->players[2].myTurn = !players;
    h.form->hoverX = 3;
    h.form->hoverY = 4;
  };
}

std::function<void(TFormHarness&)> ShotsFired(int n) {
  return [n](TFormHarness& h) { EXPECT_EQ(h.form->players[1].shotsFired, n); };
}

const TKeyCase kKeyCases[] = {
    // The menu: focus moves forward and back, wrapping, starting from nothing.
    {"DownFocusesTheFirstButton", [](TFormHarness&) {}, vkDown, 0, false,
     [](TFormHarness& h) { EXPECT_EQ(Focus(*h.form), "NewGame"); }},
    {"UpFocusesTheLastButton", [](TFormHarness&) {}, vkUp, 0, false,
     [](TFormHarness& h) { EXPECT_EQ(Focus(*h.form), "Exit"); }},
    {"TabMovesOn", [](TFormHarness& h) { FocusOn(h.form->NewGame); }, vkTab, 0, false,
     [](TFormHarness& h) { EXPECT_EQ(Focus(*h.form), "Scores"); }},
    {"TabWrapsToTheFirst", [](TFormHarness& h) { FocusOn(h.form->Exit); }, vkTab, 0, false,
     [](TFormHarness& h) { EXPECT_EQ(Focus(*h.form), "NewGame"); }},
    {"ShiftTabGoesBack", [](TFormHarness& h) { FocusOn(h.form->Scores); }, vkTab, ssShift, false,
     [](TFormHarness& h) { EXPECT_EQ(Focus(*h.form), "NewGame"); }},
    {"ShiftTabWrapsToTheLast", [](TFormHarness& h) { FocusOn(h.form->NewGame); }, vkTab, ssShift,
     false, [](TFormHarness& h) { EXPECT_EQ(Focus(*h.form), "Exit"); }},
    {"RightMovesOnHeldDown", [](TFormHarness& h) { FocusOn(h.form->NewGame); }, vkRight, 0, true,
     [](TFormHarness& h) { EXPECT_EQ(Focus(*h.form), "Scores"); }},
    {"LeftGoesBack", [](TFormHarness& h) { FocusOn(h.form->Exit); }, vkLeft, 0, false,
     [](TFormHarness& h) { EXPECT_EQ(Focus(*h.form), "Scores"); }},
    // The menu: Return and Space press the focused button through its handler.
    {"ReturnWithoutFocusOnlyShowsIt", [](TFormHarness&) {}, vkReturn, 0, false,
     [](TFormHarness& h) {
       EXPECT_EQ(Focus(*h.form), "NewGame");
       EXPECT_FALSE(h.form->gameStarted);
     }},
    {"ReturnStartsANewGame", [](TFormHarness& h) { FocusOn(h.form->NewGame); }, vkReturn, 0, false,
     [](TFormHarness& h) { EXPECT_TRUE(h.form->gameStarted); }},
    {"HeldReturnPressesNothing", [](TFormHarness& h) { FocusOn(h.form->NewGame); }, vkReturn, 0,
     true, [](TFormHarness& h) { EXPECT_FALSE(h.form->gameStarted); }},
    {"SpaceShowsTheScores",
     [](TFormHarness& h) {
       h.scores.files["/game/score.txt"] = "1=99\r\n";
       FocusOn(h.form->Scores);
     },
     vkSpace, 0, false,
     [](TFormHarness& h) {
       EXPECT_EQ(h.form->ScoreBoard->Caption.rfind("High scores:\n\r1) 99 \n\r", 0), 0u);
     }},
    {"ReturnHidesTheScoresShown",
     [](TFormHarness& h) {
       h.scores.files["/game/score.txt"] = "1=99\r\n";
       FocusOn(h.form->Scores);
       h.PressKey(vkReturn);
       ASSERT_TRUE(h.form->ScoreBoard->Visible);
     },
     vkReturn, 0, false,
     [](TFormHarness& h) {
       EXPECT_FALSE(h.form->ScoreBoard->Visible);
       EXPECT_FALSE(h.form->Closed());
     }},
    {"ReturnOnExitCloses", [](TFormHarness& h) { FocusOn(h.form->Exit); }, vkReturn, 0, false,
     [](TFormHarness& h) {
       EXPECT_TRUE(h.form->Closed());
       EXPECT_FALSE(h.form->GLSceneViewer.IsActive());
     }},
    {"RInTheMenuTurnsNothing", [](TFormHarness&) {}, 'R', 0, false,
     [](TFormHarness& h) {
       EXPECT_FALSE(h.form->players[1].rotated);
       EXPECT_EQ(Focus(*h.form), "");
     }},
    {"OtherKeysDoNothing", [](TFormHarness&) {}, 'A', 0, false,
     [](TFormHarness& h) {
       EXPECT_EQ(Focus(*h.form), "");
       EXPECT_FALSE(h.form->gameStarted);
     }},
    // Placement: the arrows move the cursor from the hover cell on the sea, or from the middle.
    {"RightFromOffTheSeaStartsInTheMiddle", PlacingAt(0, 0), vkRight, 0, false, HoverIs(6, 5)},
    {"DownFromFarOffTheSea", PlacingAt(-40, 300), vkDown, 0, false, HoverIs(5, 4)},
    {"LeftFromTheMousesCell", PlacingAt(3, 4), vkLeft, 0, false, HoverIs(2, 4)},
    {"UpIsTowardsHigherY", PlacingAt(3, 4), vkUp, 0, true, HoverIs(3, 5)},
    {"LeftStopsAtTheEdge", PlacingAt(1, 7), vkLeft, 0, false, HoverIs(1, 7)},
    {"RightStopsAtTheEdge", PlacingAt(10, 7), vkRight, 0, false, HoverIs(10, 7)},
    {"UpStopsAtTheEdge", PlacingAt(4, 10), vkUp, 0, false, HoverIs(4, 10)},
    {"DownStopsAtTheEdge", PlacingAt(4, 1), vkDown, 0, false, HoverIs(4, 1)},
    // Placement: Return or Space places at the cursor, R turns.
    {"ReturnPlacesAtTheCursor", PlacingAt(3, 4), vkReturn, 0, false,
     [](TFormHarness& h) {
       EXPECT_EQ(h.form->players[1].board[3][4], clYellow);
       EXPECT_EQ(h.form->players[1].smallToAdd, 4);
     }},
    {"SpaceFromOffTheSeaPlacesInTheMiddle", PlacingAt(0, 0), vkSpace, 0, false,
     [](TFormHarness& h) {
       EXPECT_EQ(h.form->players[1].board[5][5], clYellow);
       HoverIs(5, 5)(h);
     }},
    {"HeldReturnPlacesNothing", PlacingAt(3, 4), vkReturn, 0, true,
     [](TFormHarness& h) { EXPECT_EQ(h.form->players[1].smallToAdd, 5); }},
    {"RTurnsTheShip", PlacingAt(3, 4), 'R', 0, false,
     [](TFormHarness& h) {
       EXPECT_TRUE(h.form->players[1].rotated);
       EXPECT_EQ(h.form->players[1].smallToAdd, 5);
     }},
    {"HeldRTurnsNothing", PlacingAt(3, 4), 'R', 0, true,
     [](TFormHarness& h) { EXPECT_FALSE(h.form->players[1].rotated); }},
    {"TabInPlacementDoesNothing", PlacingAt(3, 4), vkTab, 0, false,
     [](TFormHarness& h) {
       HoverIs(3, 4)(h);
       EXPECT_EQ(h.form->players[1].smallToAdd, 5);
     }},
    // The battle: Return fires at the cursor on the player's turn only; R fires nothing.
    {"ReturnFiresOnThePlayersTurn", BattleTurn(true), vkReturn, 0, false,
     [](TFormHarness& h) {
       ShotsFired(1)(h);
       EXPECT_TRUE(IsShotCell(h.form->players[2].board[3][4]));
     }},
    {"SpaceFiresToo", BattleTurn(true), vkSpace, 0, false, ShotsFired(1)},
    {"ReturnOnTheComputersTurnFiresNothing", BattleTurn(false), vkReturn, 0, false, ShotsFired(0)},
    {"RInTheBattleFiresNothing", BattleTurn(true), 'R', 0, false, ShotsFired(0)},
    {"ArrowsMoveTheCursorInTheBattle", BattleTurn(true), vkRight, 0, false, HoverIs(4, 4)},
};

class KeyCases : public ::testing::TestWithParam<TKeyCase> {};

TEST_P(KeyCases, KeyDoesItsAction) {
  TFormHarness h;
  GetParam().before(h);
  h.form->GLSceneViewerKeyDown(GetParam().key, GetParam().shift, GetParam().repeat);
  GetParam().check(h);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyCases, ::testing::ValuesIn(kKeyCases),
                         [](const ::testing::TestParamInfo<TKeyCase>& p) {
                           return std::string(p.param.name);
                         });

TEST(KeyboardMenu, AMousePlayerNeverSeesAFocus) {
  TFormHarness h;
  TForm1& f = *h.form;
  h.scores.files["/game/score.txt"] = "1=99\r\n";
  f.GLSceneViewerMouseMove(0, 384 + 75, 384 + 25);
  f.GLSceneViewerMouseDown(TMouseButton::mbLeft, 0, 384 + 75, 384 + 25);
  f.GLSceneViewerMouseUp(TMouseButton::mbLeft, 0, 384 + 75, 384 + 25);  // Scores
  h.Frame();
  ASSERT_TRUE(f.ScoreBoard->Visible);
  EXPECT_EQ(Focus(f), "");
  // Escape's key-down comes before the release that quits: it focuses nothing.
  f.GLSceneViewerKeyDown(vkEscape, 0, false);
  EXPECT_EQ(Focus(f), "");
  EXPECT_FALSE(f.Closed());
}

TEST(KeyboardPlacement, TheMouseTakesTheCursorBackByMoving) {
  TFormHarness h;
  TForm1& f = *h.form;
  h.StartGame();
  h.PressKey(vkRight);
  h.PressKey(vkRight);
  ASSERT_EQ(f.hoverX, 7);
  const glm::ivec2 p = h.CellPixel(2, 8);
  f.GLSceneViewerMouseMove(0, p.x, p.y);
  EXPECT_EQ(f.hoverX, 2);
  EXPECT_EQ(f.hoverY, 8);
  // The keys go on from where the mouse left the outline.
  h.PressKey(vkDown);
  EXPECT_EQ(f.hoverX, 2);
  EXPECT_EQ(f.hoverY, 7);
  // The frame draws the outline around the cursor's cell.
  h.Frame();
  EXPECT_EQ(f.DCSelection->Position, glm::vec3(2.0f, 6.0f, 0.01f));
}

}  // namespace
}  // namespace vantrel
