// A warmed-up frame of the form, in every phase, asks the C++ heap for no memory: the frame
// clock's frame with the mouse moving between frames, as the program's loop runs it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "form_fixture.h"

namespace {
std::atomic<long> gAllocations{0};

void* CountedAllocation(std::size_t size) noexcept {
  ++gAllocations;
  return std::malloc(size == 0 ? 1 : size);
}
}  // namespace

// Counts every allocation of the test program; only the difference over frames is looked at.
// All the unaligned forms are replaced together, so that whatever one of them allocates, the
// matching release frees in the same way (the sanitizers check that).
void* operator new(std::size_t size) {
  if (void* p = CountedAllocation(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = CountedAllocation(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return CountedAllocation(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return CountedAllocation(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}

namespace vantrel {
namespace {

using testing::TFormHarness;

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
    const long before = gAllocations.load();
    Frames(count, dt);
    return gAllocations.load() - before;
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
  const long before = gAllocations.load();
  Frames(200, 0.05);
  EXPECT_EQ(gAllocations.load() - before, 0) << "computer on turn";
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
