// Long runs of the headless form under random mouse traffic: whole games for many seeds with the
// state's invariants checked after every frame, then a long battle and game over with the
// resident memory watched.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "form_fixture.h"
#include "game/ship_rules.h"

namespace vantrel {
namespace {

using test_support::TFormHarness;

constexpr double kMaxFrameTime = 0.25;

// The flame's particles are the fire effect's own business and, under the sanitizers, by far
// the dearest part of a headless frame; a small cap keeps them moving in every frame while the
// runs stay short.
constexpr int kSoakFlameParticles = 40;

// The state's invariants: the first one broken (and the side it concerns, 0 for both), or null.
// Plain text constants, so that checking allocates nothing.
const char* BrokenInvariant(const TForm1& f, int& side) {
  side = 0;
  if (f.players[1].myTurn && f.players[2].myTurn) return "both sides on turn";
  if (f.turnTimer < -kMaxFrameTime) return "turn timer run down below one frame";
  for (side = 1; side <= 2; ++side) {
    const TPlayerState& p = f.players[side];
    const TPlayerState& other = f.players[3 - side];
    if (p.smallToAdd < 0 || p.mediumToAdd < 0 || p.largeToAdd < 0 || p.giganticToAdd < 0)
      return "ships to add below 0";
    if (p.cellsLeft < 0) return "cellsLeft below 0";
    if (p.shotsFired < 0 || p.shotsFired > 100) return "shots fired out of 0..100";
    int hits = 0, afloat = 0, shotAt = 0;
    for (int x = TGrid::kMinX; x <= TGrid::kMaxX; ++x) {
      for (int y = TGrid::kMinY; y <= TGrid::kMaxY; ++y) {
        const TColor c = p.board[x][y];
        const TColor s = p.shotMap[x][y];
        if (!InFilledArea(x, y)) {
          if (c != clBlack || s != clBlack) return "a cell outside the sea changed";
          continue;
        }
        const bool known = c == clSilver || ShipPoints(c) > 0 || IsShotCell(c);
        if (!known) return "a cell code outside the set";
        if (s != clSilver && s != c) return "shot map differs from the board";
        if (IsShotCell(c) && s != c) return "a shot missing from the shot map";
        if (!InPlayingArea(x, y) && ShipPoints(c) > 0) return "a ship in the ring";
        hits += c == clBlue;
        afloat += ShipPoints(c) > 0;
        shotAt += IsShotCell(c);
      }
    }
    // Until a fleet is placed its cells are all still to be hit.
    if (p.cellsLeft != kFleetCells - hits) return "cellsLeft is not the cells not hit";
    if (f.playing && afloat != p.cellsLeft) return "cellsLeft is not the ship cells afloat";
    if (other.shotsFired != shotAt) return "shots at this side differ from shots fired";
  }
  side = 0;
  return nullptr;
}

std::string Describe(const TForm1& f) {
  int side = 0;
  const char* broken = BrokenInvariant(f, side);
  if (broken == nullptr) return "";
  return std::string(broken) + (side != 0 ? " (side " + std::to_string(side) + ")" : "");
}

// Mouse traffic of a player who means to play, and of one who does not: aimed clicks at the
// menu and the seas, presses of every button, drags, and moves far off the sea.
class TTraffic {
 public:
  TTraffic(TFormHarness& h, unsigned seed) : h_(h), f_(*h.form), rng_(seed) {}

  void EventsBetweenFrames() {
    const int count = Pick(0, 3);
    for (int i = 0; i < count; ++i) OneEvent();
  }
  double FrameTime() {
    switch (Pick(0, 9)) {
      case 0:
        return 0.0;
      case 1:
        return kMaxFrameTime;
      default:
        return 0.001 * Pick(1, 120);
    }
  }

 private:
  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

  TMouseButton Button() {
    const TMouseButton buttons[] = {TMouseButton::mbLeft, TMouseButton::mbLeft,
                                    TMouseButton::mbRight, TMouseButton::mbMiddle};
    return buttons[Pick(0, 3)];
  }
  TShiftState Held() {
    return static_cast<TShiftState>(Pick(0, 7)) & (ssLeft | ssRight | ssMiddle);
  }

  glm::ivec2 Where() {
    switch (Pick(0, 9)) {
      case 0:  // anywhere, the window's edges and far beyond them
        return {Pick(-5000, 5000), Pick(-5000, 5000)};
      case 1:
        return {Pick(0, 1023), Pick(0, 767)};
      case 2:  // the ring and beyond
        return h_.CellPixel(Pick(-3, 14), Pick(-3, 14));
      default:
        return h_.CellPixel(Pick(1, 10), Pick(1, 10));
    }
  }

  // Never over "Exit" while the menu shows: the run would end there.
  bool OverExit(glm::ivec2 p) const { return f_.MenuCube->Visible && f_.Exit->Contains(p.x, p.y); }

  void OneEvent() {
    glm::ivec2 p = Where();
    if (f_.MenuCube->Visible && Pick(0, 19) == 0) {
      // Aimed: "Start New Game", sometimes "Scores" and the label that hides the list first.
      const TGLButton* b = Pick(0, 3) == 0 ? f_.Scores : f_.NewGame;
      if (Pick(0, 4) == 0) f_.GLSceneViewerMouseUp(Button(), 0, 10, 10);
      p = {static_cast<int>(b->Left()) + Pick(0, 149), static_cast<int>(b->Top()) + Pick(0, 49)};
      f_.GLSceneViewerMouseUp(Button(), 0, p.x, p.y);
      return;
    }
    if (OverExit(p)) return;
    switch (Pick(0, 5)) {
      case 0:
      case 1:
        f_.GLSceneViewerMouseMove(Held(), p.x, p.y);
        break;
      case 2:
      case 3:
        f_.GLSceneViewerMouseDown(Button(), Held(), p.x, p.y);
        break;
      case 4:
        f_.GLSceneViewerMouseUp(Button(), Held(), p.x, p.y);
        break;
      default:
        // A drag across the sea with a button held.
        for (int i = 0, n = Pick(2, 12); i < n; ++i) {
          const glm::ivec2 q = h_.CellPixel(Pick(-1, 12), Pick(-1, 12));
          f_.GLSceneViewerMouseMove(Pick(0, 1) ? ssLeft : ssRight, q.x, q.y);
        }
        break;
    }
  }

  TFormHarness& h_;
  TForm1& f_;
  std::mt19937 rng_;
};

TEST(FormSoak, WholeGamesForManySeedsKeepTheInvariantsAfterEveryFrame) {
  constexpr int kSeeds = 20;
  constexpr int kFramesAfterGameOver = 300;
  int gamesOver = 0;
  long frames = 0;
  for (int seed = 0; seed < kSeeds; ++seed) {
    TFormHarness h;
    TForm1& f = *h.form;
    f.GLFireFXManager1.MaxParticles = kSoakFlameParticles;
    h.timeOfDay.ms = 1000u + 7919u * static_cast<unsigned>(seed);
    TTraffic traffic(h, static_cast<unsigned>(seed));
    int afterGameOver = -1;
    // Game over is final: from the moment either side has lost, no shot and no score changes.
    std::optional<TGameState> atGameOver;
    auto checkFinal = [&](const char* when, int frame) {
      if (!atGameOver && IsGameOver(f)) atGameOver = static_cast<const TGameState&>(f);
      if (!atGameOver) return;
      for (int side = 1; side <= 2; ++side) {
        ASSERT_EQ(f.players[side].score, atGameOver->players[side].score)
            << "seed " << seed << ", side " << side << ", " << when << " frame " << frame;
        ASSERT_EQ(f.players[side].shotsFired, atGameOver->players[side].shotsFired)
            << "seed " << seed << ", side " << side << ", " << when << " frame " << frame;
      }
    };
    for (int frame = 0; frame < 20000 && afterGameOver < kFramesAfterGameOver; ++frame) {
      traffic.EventsBetweenFrames();
      ASSERT_EQ(Describe(f), "") << "seed " << seed << ", between frames before frame " << frame;
      checkFinal("before", frame);
      h.Frame(traffic.FrameTime());
      ++frames;
      ASSERT_EQ(Describe(f), "") << "seed " << seed << ", frame " << frame;
      checkFinal("after", frame);
      ASSERT_FALSE(f.Closed()) << "seed " << seed;
      if (afterGameOver >= 0) {
        ++afterGameOver;
      } else if (IsGameOver(f)) {
        afterGameOver = 0;
        ++gamesOver;
      }
    }
    ASSERT_TRUE(f.cad.Enabled()) << "seed " << seed;
    EXPECT_TRUE(h.errors.messages.empty()) << "seed " << seed;
    if (afterGameOver >= 0) {
      // The list, empty before, holds the score on screen.
      const std::string score = std::to_string(f.players[1].score);
      EXPECT_EQ(h.scores.replaces, 1) << "seed " << seed;
      EXPECT_EQ(h.scores.files["/game/score.txt"].rfind("1=" + score + "\r\n", 0), 0u)
          << "seed " << seed;
      EXPECT_EQ(f.txtInfo->Text.rfind("Game Over\n\rYour score: " + score + "\n\r", 0), 0u)
          << "seed " << seed;
    }
  }
  std::printf("soak: %d seeds, %ld frames, %d games to game over\n", kSeeds, frames, gamesOver);
  // The traffic plays on purpose often enough that most games end.
  EXPECT_GE(gamesOver, kSeeds * 3 / 4);
}

long ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

TEST(FormSoak, AHundredThousandFramesOfBattleAndGameOverKeepResidentMemoryFlat) {
  constexpr long kFrames = 100000;
  TFormHarness h;
  TForm1& f = *h.form;
  f.GLFireFXManager1.MaxParticles = kSoakFlameParticles;
  h.PlaceFleetAndStartBattle();
  ASSERT_TRUE(f.playing);
  TTraffic traffic(h, 4242);
  long residentAt1000 = 0, residentAtEnd = 0;
  long gameOverFrame = -1;
  long brokenFrame = -1;
  for (long frame = 1; frame <= kFrames; ++frame) {
    // Lighter traffic than in whole games: picks cost more than frames under the sanitizers.
    if (frame % 8 == 0) traffic.EventsBetweenFrames();
    h.Frame(0.016);
    // Checked without the test framework's help, which allocates as it records.
    int side = 0;
    if (brokenFrame < 0 && BrokenInvariant(f, side) != nullptr) brokenFrame = frame;
    if (gameOverFrame < 0 && IsGameOver(f)) gameOverFrame = frame;
    if (frame == 1000) residentAt1000 = ResidentBytes();
  }
  residentAtEnd = ResidentBytes();
  EXPECT_EQ(brokenFrame, -1) << Describe(f);
  EXPECT_GT(gameOverFrame, 0);
  EXPECT_LT(gameOverFrame, kFrames / 2);
  const double mib = 1024.0 * 1024.0;
  char line[200];
  std::snprintf(line, sizeof line,
                "frames run: %ld (game over at frame %ld); resident memory at frame 1,000: %.1f "
                "MiB, at frame %ld: %.1f MiB",
                kFrames, gameOverFrame, static_cast<double>(residentAt1000) / mib, kFrames,
                static_cast<double>(residentAtEnd) / mib);
  std::printf("soak: %s\n", line);
  std::ofstream("soak_figures.txt") << line << "\n";
  // Flat: a page or two of noise, not growth with the frames.
  EXPECT_LE(residentAtEnd - residentAt1000, 256 * 1024L) << line;
}

}  // namespace
}  // namespace vantrel
