// A warmed-up frame of the form, in every phase, asks the C++ heap for no memory: the frame
// clock's frame with the mouse moving between frames, as the program's loop runs it.
#include <gtest/gtest.h>

#include "allocation_counter.h"
#include "form_fixture.h"

namespace vantrel {
namespace {

using test_support::AllocationCount;
using test_support::TFormHarness;

class FormFrameAllocation : public ::testing::Test {
 protected:
  // Frames with the mouse moving over a round of cells, on and off the sea, between them.
  void Frames(int count, double dt) {
    for (int i = 0; i < count; ++i) {
      const glm::ivec2 p = h.CellPixel(-2 + (i * 7) % 16, -2 + (i * 5) % 16);
      f.GLSceneViewerMouseMove(0, p.x, p.y);
      h.Frame(dt);
    }
  }
  // Allocations over `count` frames, once the same frames have run `count` times before.
  long AllocationsOfWarmFrames(int count, double dt) {
    Frames(count, dt);
    const long before = AllocationCount();
    Frames(count, dt);
    return AllocationCount() - before;
  }

  TFormHarness h;
  TForm1& f = *h.form;
};

TEST_F(FormFrameAllocation, Menu) {
  EXPECT_EQ(AllocationsOfWarmFrames(200, 0.016), 0);
}

TEST_F(FormFrameAllocation, Placement) {
  h.StartGame();
  EXPECT_EQ(AllocationsOfWarmFrames(200, 0.016), 0);
  EXPECT_FALSE(f.playing);
}

TEST_F(FormFrameAllocation, BattleOnBothTurnsWithTheComputersHitsAndMisses) {
  h.PlaceFleetAndStartBattle();
  ASSERT_TRUE(f.playing);
  f.players[1].myTurn = true;
  f.players[2].myTurn = false;
  EXPECT_EQ(AllocationsOfWarmFrames(200, 0.016), 0) << "player on turn";
  // The computer on turn: the frames of its shots are per-frame paths too. Its first shot hits
  // and the second misses, so that both texts have been written before counting.
  f.players[1].myTurn = false;
  f.players[2].myTurn = true;
  f.turnTimer = 0.0f;
  h.timeOfDay.ms = h.ReadingForComputerShot(true);
  h.Frame();
  h.timeOfDay.ms = h.ReadingForComputerShot(false);
  Frames(150, 0.016);
  ASSERT_GE(f.players[2].shotsFired, 2);
  const int shotsBefore = f.players[2].shotsFired;
  f.players[1].myTurn = false;
  f.players[2].myTurn = true;
  f.turnTimer = 0.0f;
  const long before = AllocationCount();
  Frames(200, 0.05);
  EXPECT_EQ(AllocationCount() - before, 0) << "computer on turn";
  EXPECT_GT(f.players[2].shotsFired, shotsBefore);
  EXPECT_FALSE(IsGameOver(f));
}

TEST_F(FormFrameAllocation, GameOver) {
  h.PlaceFleetAndStartBattle();
  f.players[2].cellsLeft = 0;
  EXPECT_EQ(AllocationsOfWarmFrames(200, 0.016), 0);
  EXPECT_EQ(f.txtInfo->Text.rfind("Game Over", 0), 0u);
}

}  // namespace
}  // namespace vantrel
