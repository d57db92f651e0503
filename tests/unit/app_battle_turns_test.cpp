// The turn cycle on the headless form, with the computer's shots scripted through the time of
// day: hits and misses, the pause, the hand-over, the computer's shot limit, the frame rate
// shown, and a game over that is final.
#include <gtest/gtest.h>

#include <string>

#include "form_fixture.h"
#include "game/shots.h"

namespace vantrel {
namespace {

using test_support::TFormHarness;

class FormTurns : public ::testing::Test {
 protected:
  // The battle with the computer on turn and its time run out.
  void ComputerOnTurn() {
    h.PlaceFleetAndStartBattle();
    ASSERT_TRUE(f.playing);
    f.players[1].myTurn = false;
    f.players[2].myTurn = true;
    f.turnTimer = 0.0f;
  }
  // The frame in which the computer fires, its shot scripted to hit or miss.
  void ComputerFires(bool hit) {
    h.timeOfDay.ms = h.ReadingForComputerShot(hit);
    const int before = f.players[2].shotsFired;
    h.Frame();
    ASSERT_EQ(f.players[2].shotsFired, before + 1);
  }
  // Clicks every cell of the seas and its ring with every button, and drags over them.
  void ClickEverywhere() {
    for (TMouseButton b : {TMouseButton::mbLeft, TMouseButton::mbRight, TMouseButton::mbMiddle}) {
      for (int X = 0; X <= 11; ++X)
        for (int Y = 0; Y <= 11; ++Y) h.ClickCell(X, Y, b);
    }
    for (int X = 0; X <= 11; ++X) {
      const glm::ivec2 p = h.CellPixel(X, 4);
      f.GLSceneViewerMouseMove(ssLeft, p.x, p.y);
      f.GLSceneViewerMouseMove(ssRight, p.x, p.y);
    }
  }

  TFormHarness h;
  TForm1& f = *h.form;
};

TEST_F(FormTurns, ComputersHitNamesTheCellAndKeepsTheTurnForAnotherSecond) {
  ComputerOnTurn();
  ComputerFires(true);
  const glm::vec3 at = f.cubb->Position;
  const int X = static_cast<int>(at.x), Y = static_cast<int>(at.y);
  EXPECT_EQ(f.players[1].board[X][Y], clBlue);
  EXPECT_EQ(f.players[1].cellsLeft, 20);
  EXPECT_EQ(f.cubb->Parent(), f.hff);
  EXPECT_EQ(f.txtInfo->Text,
            "Direct Hit at (" + std::to_string(X) + "; " + std::to_string(Y) + "; 0)");
  EXPECT_GT(f.players[2].score, 0);
  EXPECT_EQ(f.turnTimer, 1.0f);
  EXPECT_TRUE(f.players[2].myTurn);
  EXPECT_FALSE(f.players[1].myTurn);
  // It fires again once that second has run out, and not before.
  h.timeOfDay.ms = h.ReadingForComputerShot(true);
  for (int i = 0; i < 9; ++i) h.Frame(0.1);
  EXPECT_EQ(f.players[2].shotsFired, 1);
  h.Frame(0.1);
  h.Frame(0.1);
  EXPECT_EQ(f.players[2].shotsFired, 2);
}

TEST_F(FormTurns, AfterTheComputersMissThePauseKeepsTheLastTurnTextUntilTheHandOver) {
  ComputerOnTurn();
  ComputerFires(false);
  const glm::vec3 at = f.cubb->Position;
  EXPECT_EQ(f.players[1].board[static_cast<int>(at.x)][static_cast<int>(at.y)], cl3DDkShadow);
  EXPECT_EQ(f.txtInfo->Text, "Player 2 misses");
  EXPECT_EQ(f.turnTimer, 2.0f);
  const std::string shotFrameText = f.txtStats->Text;
  ASSERT_EQ(shotFrameText.rfind("Enemy Turn\n\r", 0), 0u);
  // The mouse moves during the pause: no text follows it, and neither side is on turn.
  const glm::ivec2 p = h.CellPixel(8, 2);
  f.GLSceneViewerMouseMove(0, p.x, p.y);
  for (int i = 0; i < 19; ++i) {
    h.Frame(0.1);
    ASSERT_FALSE(f.players[1].myTurn || f.players[2].myTurn) << i;
    ASSERT_EQ(f.txtStats->Text, shotFrameText) << i;
  }
  h.Frame(0.1);
  h.Frame(0.1);
  EXPECT_TRUE(f.players[1].myTurn);
  EXPECT_FALSE(f.players[2].myTurn);
  h.Frame(0.1);
  EXPECT_EQ(f.txtStats->Text.rfind("Your Turn\n\r", 0), 0u);
}

TEST_F(FormTurns, TheTimeTheComputerWaitsForItsClockIsNotCountedInTheNextFrame) {
  ComputerOnTurn();
  // The first cell the clock gives is shot already, so the computer waits for the next
  // reading; meanwhile 30 seconds go by on the frame clock.
  const std::uint32_t first = h.ReadingForComputerShot(false);
  TRandomSource random(0);
  const TCell target = ShotCellOfReading(random, first);
  f.players[1].board[target.x][target.y] = cl3DDkShadow;
  h.timeOfDay.ms = first;
  h.timeOfDay.onWait = [this] { h.clock.now += 30.0; };
  h.Frame();
  ASSERT_GT(h.timeOfDay.waits, 0);
  ASSERT_EQ(f.players[2].shotsFired, 1);
  const float afterShot = f.turnTimer;
  h.timeOfDay.onWait = nullptr;
  h.Frame(0.25);
  EXPECT_FLOAT_EQ(f.turnTimer, afterShot - 0.25f);
}

TEST_F(FormTurns, TheComputerFiresAtMostOneHundredShots) {
  ComputerOnTurn();
  f.players[2].shotsFired = 99;
  ComputerFires(false);
  EXPECT_EQ(f.players[2].shotsFired, 100);
  // On turn again with its time run out, it no longer fires.
  f.players[2].myTurn = true;
  f.turnTimer = 0.0f;
  const TGameState before = f;
  h.timeOfDay.ms = h.ReadingForComputerShot(true);
  for (int i = 0; i < 5; ++i) h.Frame(0.5);
  EXPECT_EQ(f.players[2].shotsFired, 100);
  EXPECT_EQ(f.players[1].cellsLeft, before.players[1].cellsLeft);
  EXPECT_EQ(f.players[2].score, before.players[2].score);
  // It keeps the turn, and the player is never given it alongside.
  EXPECT_TRUE(f.players[2].myTurn);
  EXPECT_FALSE(f.players[1].myTurn);
}

// Without this the player, on turn with no shot left, would hold the turn for good and the game
// would stand still.
TEST_F(FormTurns, APlayerWithNoShotLeftHandsTheTurnToTheComputerUntilTheGameEnds) {
  h.PlaceFleetAndStartBattle();
  f.players[1].myTurn = true;
  f.players[2].myTurn = false;
  f.turnTimer = 0.0f;
  f.players[1].shotsFired = 100;
  const TPlayerState player = f.players[1];
  h.Frame();
  EXPECT_FALSE(f.players[1].myTurn);
  EXPECT_TRUE(f.players[2].myTurn);
  EXPECT_FLOAT_EQ(f.turnTimer, 1.0f);
  // The computer fires when its second is up; after its miss and the pause the turn comes back
  // to the player, who hands it over again at once.
  h.timeOfDay.ms = h.ReadingForComputerShot(false);
  h.Frame(1.0);
  ASSERT_EQ(f.players[2].shotsFired, 1);
  ASSERT_FALSE(f.players[2].myTurn);
  h.Frame(2.0);
  ASSERT_TRUE(f.players[1].myTurn);
  h.Frame();
  EXPECT_FALSE(f.players[1].myTurn);
  EXPECT_TRUE(f.players[2].myTurn);
  // So the computer plays the game to its end.
  for (int i = 0; i < 100 && !IsGameOver(f); ++i) {
    h.timeOfDay.ms = h.ReadingForComputerShot(true);
    h.Frame(1.0);
  }
  h.Frame();
  EXPECT_EQ(f.players[1].cellsLeft, 0);
  EXPECT_EQ(f.txtInfo->Text.rfind("Game Over", 0), 0u);
  EXPECT_EQ(f.players[1].shotsFired, player.shotsFired);
  EXPECT_EQ(f.players[1].score, player.score);
}

TEST_F(FormTurns, TheTurnTimerStopsAtZeroAndTheTurnTextShowsZero) {
  h.PlaceFleetAndStartBattle();
  f.players[1].myTurn = true;
  f.players[2].myTurn = false;
  for (int i = 0; i < 50; ++i) h.Frame(0.1);
  EXPECT_LE(f.turnTimer, 0.0f);
  EXPECT_GT(f.turnTimer, -0.1f);
  EXPECT_EQ(f.txtStats->Text.rfind("Your Turn\n\rScore: 0\n\r0\n\rEnemy Score: ", 0), 0u)
      << f.txtStats->Text;
}

TEST_F(FormTurns, LetTheGameBeginOnlyWhenTheComputerOpens) {
  // Different times of day lead to either opener; try until both have been seen.
  bool seen[2] = {false, false};
  for (std::uint32_t ms = 1000; ms < 1000 + 64 * 997 && !(seen[0] && seen[1]); ms += 997) {
    TFormHarness run;
    run.timeOfDay.ms = ms;
    run.PlaceFleetAndStartBattle();
    ASSERT_TRUE(run.form->playing);
    const bool computerOpens = run.form->players[2].myTurn;
    seen[computerOpens] = true;
    EXPECT_EQ(run.form->txtInfo->Text,
              computerOpens ? "Let the Game begin!!!" : "Place Your Ships!")
        << ms;
    if (computerOpens) {
      EXPECT_FALSE(run.form->players[1].myTurn);
    }
  }
  EXPECT_TRUE(seen[0] && seen[1]);
}

TEST_F(FormTurns, FrameRateInThePlacementTextIsTheViewersAverage) {
  h.StartGame();
  // Uneven frames: the average over them is 33 a second, while the last alone would say 20 and
  // the one before it 100.
  for (int i = 0; i < 200; ++i) h.Frame(i % 2 == 0 ? 0.01 : 0.05);
  EXPECT_NE(f.txtStats->Text.find("\n\rCurrent FPS: 33\n\r"), std::string::npos)
      << f.txtStats->Text;
}

// The player sinks the last ship and keeps the turn: what is clicked afterwards takes no shot,
// and the score on screen stays the one recorded in the list.
TEST_F(FormTurns, GameOverIsFinalAfterThePlayerSinksTheLastShip) {
  h.PlaceFleetAndStartBattle();
  f.players[1].myTurn = true;
  f.players[2].myTurn = false;
  f.turnTimer = 0.0f;
  for (int X = 1; X <= 10; ++X) {
    for (int Y = 1; Y <= 10; ++Y) {
      if (ShipPoints(f.players[2].board[X][Y]) > 0) h.ClickCell(X, Y);
    }
  }
  ASSERT_EQ(f.players[2].cellsLeft, 0);
  ASSERT_TRUE(f.players[1].myTurn);
  h.Frame();
  const int final = f.players[1].score;
  const TGameState atGameOver = f;
  ClickEverywhere();
  for (int i = 0; i < 30; ++i) h.Frame(0.1);
  ClickEverywhere();
  h.Frame();
  const std::string shown = "Game Over\n\rYour score: " + std::to_string(final) + "\n\r";
  EXPECT_EQ(f.txtInfo->Text.rfind(shown, 0), 0u) << f.txtInfo->Text;
  EXPECT_EQ(h.scores.files["/game/score.txt"].rfind("1=" + std::to_string(final) + "\r\n", 0), 0u);
  EXPECT_EQ(h.scores.replaces, 1);
  EXPECT_EQ(f.players[1].score, final);
  EXPECT_EQ(f.players[1].shotsFired, atGameOver.players[1].shotsFired);
  EXPECT_EQ(f.players[2].score, atGameOver.players[2].score);
  EXPECT_EQ(f.players[2].shotsFired, atGameOver.players[2].shotsFired);
}

// The computer sinks the player's last ship: it fires no more, and the player, never on turn
// again, cannot fire either.
TEST_F(FormTurns, GameOverIsFinalAfterTheComputerSinksTheLastShip) {
  ComputerOnTurn();
  // One ship cell left afloat, scripted to be the computer's next target.
  f.players[1].cellsLeft = 1;
  h.timeOfDay.ms = h.ReadingForComputerShot(true);
  h.Frame();
  ASSERT_EQ(f.players[1].cellsLeft, 0);
  const TGameState atGameOver = f;
  for (int i = 0; i < 40; ++i) {
    h.timeOfDay.ms = h.ReadingForComputerShot(true);
    h.Frame(0.1);
    ClickEverywhere();
  }
  EXPECT_EQ(f.players[2].shotsFired, atGameOver.players[2].shotsFired);
  EXPECT_EQ(f.players[2].score, atGameOver.players[2].score);
  EXPECT_EQ(f.players[1].shotsFired, atGameOver.players[1].shotsFired);
  EXPECT_EQ(f.players[1].score, atGameOver.players[1].score);
  // The computer keeps its flag; the hand-over never gives the player the turn beside it.
  EXPECT_TRUE(f.players[2].myTurn);
  EXPECT_FALSE(f.players[1].myTurn);
  EXPECT_EQ(
      f.txtInfo->Text.rfind(
          "Game Over\n\rYour score: " + std::to_string(atGameOver.players[1].score) + "\n\r", 0),
      0u);
}

}  // namespace
}  // namespace vantrel
