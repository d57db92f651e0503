// The demo's scripted player on the headless form: a whole game through the mouse handlers and
// the four pictures asked for in order; and the in-memory score store the demo plays with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/demo_player.h"
#include "app/demo_score_store.h"
#include "form_fixture.h"
#include "game/score_file.h"

namespace vantrel {
namespace {

using test_support::TFormHarness;

TEST(DemoPlayer, PlaysAWholeGameThroughTheMouseHandlers) {
  TFormHarness h;
  TForm1& f = *h.form;
  std::vector<std::string> pictures;
  std::vector<int> shipsLeftAtPicture;
  TDemoPlayer demo(
      f,
      [&](const std::string& name) {
        pictures.push_back(name);
        const TPlayerState& p = f.players[1];
        shipsLeftAtPicture.push_back(p.smallToAdd + p.mediumToAdd + p.largeToAdd + p.giganticToAdd);
      },
      7);
  // Frames of 50 ms: the game's own timers and the demo's pace run as on screen.
  for (int frame = 0; frame < 20000 && !demo.Finished(); ++frame) {
    h.Frame(0.05);
    demo.Step(h.clock.now);
  }
  ASSERT_TRUE(demo.Finished());
  EXPECT_EQ(pictures, (std::vector<std::string>{"menu", "placement", "battle", "game-over"}));
  EXPECT_EQ(shipsLeftAtPicture[0], 11);  // the menu: nothing placed yet
  EXPECT_EQ(shipsLeftAtPicture[1], 5);   // half the fleet stands
  EXPECT_TRUE(f.gameStarted);
  EXPECT_TRUE(f.playing);
  EXPECT_TRUE(IsGameOver(f));
  // Every one of the player's ship cells stands on the board (hit or not).
  int shipCells = 0;
  for (int X = 1; X <= 10; ++X)
    for (int Y = 1; Y <= 10; ++Y)
      if (f.players[1].board[X][Y] != clSilver && f.players[1].board[X][Y] != cl3DDkShadow) {
        ++shipCells;
      }
  EXPECT_EQ(shipCells, 21);
  // The player fired: shots on the computer's sea, and the score that ends the game.
  EXPECT_GT(f.players[1].shotsFired, 20);
  EXPECT_EQ(h.errors.messages, std::vector<std::string>{});
}

TEST(DemoScoreStore, StartsEmptyAndKeepsWritesInMemory) {
  TDemoScoreStore store;
  EXPECT_EQ(store.ReadWholeFile("/home/ann/score.txt").status, TFileStatus::missing);
  ASSERT_EQ(store.ReplaceFile("/home/ann/score.txt", "1=650\r\n"), TFileStatus::ok);
  const TFileContents back = store.ReadWholeFile("/home/ann/score.txt");
  EXPECT_EQ(back.status, TFileStatus::ok);
  EXPECT_EQ(back.bytes, "1=650\r\n");
}

}  // namespace
}  // namespace vantrel
