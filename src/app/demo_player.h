// The demo's scripted player: plays the human's side of a whole game through the form's own
// mouse handlers, at a pace a watcher can follow.
#pragma once

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/main_form.h"

namespace vantrel {

class TDemoPlayer {
 public:
  // `capture(name)` is asked for a picture of the current screen at each stage: "menu",
  // "placement", "battle" and "game-over".
  TDemoPlayer(TForm1& form, std::function<void(const std::string&)> capture, std::uint32_t seed);

  // True when the pause since the last action has run out at monotonic time `now` (seconds):
  // the next Step acts. Its clicks pick through the depth of the frame drawn last, so a frame
  // must be drawn (not yet presented) just before.
  bool Due(double now) const;
  // One action when due; called once per frame.
  void Step(double now);
  // The game-over picture has been asked for.
  bool Finished() const { return stage_ == TStage::done; }

  // Seconds between two actions.
  static constexpr double kPace = 0.35;

 private:
  enum class TStage { menu, placing, battle, gameOver, done };

  // A left click (move, press, release) at a pixel, as the mouse gives it.
  void Click(int x, int y);
  void RightClick(int x, int y);
  void ClickCell(int X, int Y);
  // The pixel of the centre of sea cell (X, Y) on the form's viewer.
  glm::ivec2 CellPixel(int X, int Y) const;
  void StepMenu();
  void StepPlacing();
  void StepBattle();
  int ShipsLeftToPlace() const;

  TForm1& form_;
  std::function<void(const std::string&)> capture_;
  std::mt19937 random_;
  TStage stage_ = TStage::menu;
  double nextAction_ = -1.0;
  double now_ = 0.0;
  // Placement: the cells tried in turn, and the count of tries since the last ship stood.
  std::vector<std::pair<int, int>> placeOrder_;
  std::size_t placeNext_ = 0;
  int triesSinceShip_ = 0;
  int shipsLeftSeen_ = -1;
  bool placementShot_ = false;
  // Battle: cells still to fire at, neighbours of hits first.
  std::vector<std::pair<int, int>> targets_;
  int playerShots_ = 0;
  bool battleShot_ = false;
};

}  // namespace vantrel
