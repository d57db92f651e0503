// The battle on the headless form: the computer's fleet appears at the end of placement, shots
// change the scene, and a whole game runs to game over with the score written once.
#include <gtest/gtest.h>

#include "form_fixture.h"
#include "game/placement.h"

namespace vantrel {
namespace {

using test_support::TFormHarness;

class FormBattle : public ::testing::Test {
 protected:
  void PlaceFleetAndStartBattle() {
    h.PlaceFleetAndStartBattle();
    ASSERT_TRUE(f.playing);
  }

  TFormHarness h;
  TForm1& f = *h.form;
};

TEST_F(FormBattle, TheComputersFleetIsLaidOutHiddenAndThePanelsSwitch) {
  PlaceFleetAndStartBattle();
  int shipCells = 0;
  for (int x = 0; x <= 11; ++x)
    for (int y = 0; y <= 11; ++y) shipCells += ShipPoints(f.players[2].board[x][y]) > 0;
  EXPECT_EQ(shipCells, 21);
  for (std::size_t i = 0; i < f.enemyD->Count(); ++i) {
    const TGLBaseSceneObject* marker = f.enemyD->Child(i);
    const bool parked = marker->Position == glm::vec3(100, 100, 0);
    // Placed markers are hidden on their cells; the spare ones stay parked.
    if (!parked) {
      EXPECT_FALSE(marker->Visible);
      const int X = static_cast<int>(marker->Position.y), Y = static_cast<int>(-marker->Position.x);
      EXPECT_GT(ShipPoints(f.players[2].board[X][Y]), 0);
    }
  }
  EXPECT_FALSE(f.placingPanel->Visible);
  EXPECT_TRUE(f.playingPanel->Visible);
  EXPECT_NE(f.players[1].myTurn, f.players[2].myTurn);
  // The computer's sea shows only its shot map from now on: no ship colour anywhere.
  f.hff2->StructureChanged();
  f.hff2->BuildMeshIfNeeded();
  for (const auto& v : f.hff2->Vertices()) {
    ASSERT_TRUE(v.Color == glm::vec4(192 / 255.0f, 192 / 255.0f, 192 / 255.0f, 1) ||
                v.Color == glm::vec4(0, 0, 0, 1));
  }
}

TEST_F(FormBattle, PlayersMissShowsTheTextAndRebuildsTheComputersSea) {
  PlaceFleetAndStartBattle();
  f.players[1].myTurn = true;
  f.players[2].myTurn = false;
  f.hff2->BuildMeshIfNeeded();
  // The ring is open water: a shot there is a miss.
  h.ClickCell(0, 5);
  EXPECT_EQ(f.players[2].board[0][5], cl3DDkShadow);
  EXPECT_EQ(f.txtInfo->Text, "Player 1 misses");
  EXPECT_FALSE(f.hff2->MeshValid());
  EXPECT_TRUE(f.players[2].myTurn);
  // A press on the computer's turn fires nothing.
  h.ClickCell(3, 3);
  EXPECT_EQ(f.players[1].shotsFired, 1);
}

TEST_F(FormBattle, PlayersHitScoresKeepsTheTurnAndRebuildsTheComputersSea) {
  PlaceFleetAndStartBattle();
  f.players[1].myTurn = true;
  f.players[2].myTurn = false;
  int X = 0, Y = 0;
  for (int x = 1; x <= 10 && X == 0; ++x)
    for (int y = 1; y <= 10 && X == 0; ++y)
      if (f.players[2].board[x][y] == clYellow) X = x, Y = y;
  ASSERT_NE(X, 0);
  const std::string info = f.txtInfo->Text;
  f.hff2->BuildMeshIfNeeded();
  h.ClickCell(X, Y);
  EXPECT_EQ(f.players[2].board[X][Y], clBlue);
  EXPECT_EQ(f.players[2].shotMap[X][Y], clBlue);
  EXPECT_EQ(f.players[1].score, 20);
  EXPECT_EQ(f.players[2].cellsLeft, 20);
  EXPECT_FALSE(f.hff2->MeshValid());
  EXPECT_TRUE(f.players[1].myTurn);
  EXPECT_EQ(f.txtInfo->Text, info);
}

TEST_F(FormBattle, ThePlayersSeaIsRebuiltInEveryBattleFrame) {
  PlaceFleetAndStartBattle();
  for (bool computer : {false, true}) {
    f.players[1].myTurn = !computer;
    f.players[2].myTurn = computer;
    f.turnTimer = 5.0f;
    f.hff->BuildMeshIfNeeded();
    h.Frame();
    EXPECT_FALSE(f.hff->MeshValid()) << computer;
  }
}

// A scripted player fires at every cell in turn; the computer answers; the game ends, the text
// moves to the middle and the list gets the score once.
TEST_F(FormBattle, AWholeGameReachesGameOverAndRecordsTheScoreOnce) {
  h.scores.files["/game/score.txt"] = "1=500\r\n2=abc\r\n";
  PlaceFleetAndStartBattle();
  int next = 0;
  for (int frame = 0; frame < 20000; ++frame) {
    if (f.players[1].cellsLeft < 1 || f.players[2].cellsLeft < 1) break;
    if (f.players[1].myTurn) {
      const int X = 1 + next % 10, Y = 1 + next / 10;
      ++next;
      h.ClickCell(X, Y);
    }
    h.Frame(0.1);
  }
  ASSERT_TRUE(f.players[1].cellsLeft < 1 || f.players[2].cellsLeft < 1);
  h.Frame();
  h.Frame();
  const std::string expected = "Game Over\n\rYour score: " + std::to_string(f.players[1].score) +
                               "\n\r\n\rPress esc to quit";
  EXPECT_EQ(f.txtInfo->Text, expected);
  EXPECT_EQ(f.txtInfo->Position.x, 312.0f);
  EXPECT_EQ(f.txtInfo->Position.y, 384.0f);
  EXPECT_EQ(h.scores.replaces, 1);
  const std::string& file = h.scores.files["/game/score.txt"];
  const int score = f.players[1].score;
  // 500 stays on top unless beaten; the non-numeric entry is below any score.
  if (score > 500) {
    EXPECT_EQ(file.rfind("1=" + std::to_string(score) + "\r\n2=500\r\n", 0), 0u) << file;
  } else {
    EXPECT_EQ(file.rfind("1=500\r\n2=" + std::to_string(score) + "\r\n", 0), 0u) << file;
  }
  EXPECT_TRUE(h.errors.messages.empty());
  EXPECT_TRUE(f.cad.Enabled());
}

TEST_F(FormBattle, AnUnwritableListIsReportedOnceAndTheGameGoesOn) {
  h.scores.files["/game/score.txt"] = "1=7\r\n";
  h.scores.failReplaces = true;
  PlaceFleetAndStartBattle();
  f.players[2].cellsLeft = 0;
  for (int i = 0; i < 5; ++i) h.Frame();
  ASSERT_EQ(h.errors.messages.size(), 1u);
  EXPECT_EQ(h.errors.messages[0], "Cannot create file score.txt");
  EXPECT_EQ(h.scores.files["/game/score.txt"], "1=7\r\n");
  EXPECT_TRUE(f.cad.Enabled());
  EXPECT_EQ(f.txtInfo->Position.y, 384.0f);
}

TEST_F(FormBattle, ScoresShowsTheListAndAnUnreadableFileKeepsTheCaption) {
  // A missing file is an empty list.
  f.ScoresMouseUp(f.Scores, TMouseButton::mbLeft, 0, 0, 0);
  EXPECT_EQ(f.ScoreBoard->Caption.rfind("High scores:\n\r1)  \n\r2)  \n\r", 0), 0u);
  h.scores.files["/game/score.txt"] = "10=x\n1=y\n";
  f.ScoresMouseUp(f.Scores, TMouseButton::mbLeft, 0, 0, 0);
  EXPECT_EQ(f.ScoreBoard->Caption.rfind("High scores:\n\r1) y \n\r", 0), 0u);
  EXPECT_NE(f.ScoreBoard->Caption.find("\n\r10)x \n\r"), std::string::npos);
  h.scores.failReads = true;
  f.ScoresMouseUp(f.Scores, TMouseButton::mbLeft, 0, 0, 0);
  EXPECT_EQ(h.errors.messages, std::vector<std::string>{"Cannot open file score.txt"});
  EXPECT_EQ(f.ScoreBoard->Caption.rfind("High scores:\n\r1) y \n\r", 0), 0u);
}

}  // namespace
}  // namespace vantrel
