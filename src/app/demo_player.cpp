// The scripted player of the demo: the menu's "Start New Game", a fleet placed cell by cell with
// some ships turned, and shots at the computer's sea that follow up hits on the neighbours.
#include "app/demo_player.h"

#include <algorithm>

#include "game/cell_codes.h"
#include "game/game_state.h"
#include "game/ship_rules.h"
#include "scene/cell_pixels.h"

namespace vantrel {

namespace {
// Pauses around the stages, long enough for a watcher to see them.
constexpr double kMenuPause = 1.5;
constexpr double kGameOverPause = 2.5;
// Ships standing when the placement picture is taken, shots fired for the battle picture.
constexpr int kShipsBeforePlacementPicture = 6;
constexpr int kShotsBeforeBattlePicture = 14;
constexpr int kFleetShips = 11;
}  // namespace

TDemoPlayer::TDemoPlayer(TForm1& form, std::function<void(const std::string&)> capture,
                         std::uint32_t seed)
    : form_(form), capture_(std::move(capture)), random_(seed) {
  for (int X = kFirstCell; X <= kLastCell; ++X)
    for (int Y = kFirstCell; Y <= kLastCell; ++Y) placeOrder_.emplace_back(X, Y);
  std::shuffle(placeOrder_.begin(), placeOrder_.end(), random_);
  targets_ = placeOrder_;
  std::shuffle(targets_.begin(), targets_.end(), random_);
}

void TDemoPlayer::Click(int x, int y) {
  form_.GLSceneViewerMouseMove(0, x, y);
  form_.GLSceneViewerMouseDown(TMouseButton::mbLeft, ssLeft, x, y);
  form_.GLSceneViewerMouseUp(TMouseButton::mbLeft, 0, x, y);
}

void TDemoPlayer::RightClick(int x, int y) {
  form_.GLSceneViewerMouseMove(0, x, y);
  form_.GLSceneViewerMouseDown(TMouseButton::mbRight, ssRight, x, y);
  form_.GLSceneViewerMouseUp(TMouseButton::mbRight, 0, x, y);
}

glm::ivec2 TDemoPlayer::CellPixel(int X, int Y) const {
  return CellCentrePixel(form_, form_.GLSceneViewer.Width, form_.GLSceneViewer.Height, X, Y);
}

void TDemoPlayer::ClickCell(int X, int Y) {
  const glm::ivec2 p = CellPixel(X, Y);
  Click(p.x, p.y);
}

int TDemoPlayer::ShipsLeftToPlace() const {
  const TPlayerState& p = form_.players[1];
  return p.smallToAdd + p.mediumToAdd + p.largeToAdd + p.giganticToAdd;
}

bool TDemoPlayer::Due(double now) const {
  return stage_ != TStage::done && nextAction_ >= 0.0 && now >= nextAction_;
}

void TDemoPlayer::Step(double now) {
  now_ = now;
  if (nextAction_ < 0.0) nextAction_ = now + kMenuPause;
  if (!Due(now)) return;
  nextAction_ = now + kPace;
  switch (stage_) {
    case TStage::menu:
      StepMenu();
      break;
    case TStage::placing:
      StepPlacing();
      break;
    case TStage::battle:
      StepBattle();
      break;
    case TStage::gameOver:
      capture_("game-over");
      stage_ = TStage::done;
      break;
    case TStage::done:
      break;
  }
}

void TDemoPlayer::StepMenu() {
  capture_("menu");
  const TGLButton& b = *form_.NewGame;
  Click(static_cast<int>(b.Left() + b.Width() / 2), static_cast<int>(b.Top() + b.Height() / 2));
  stage_ = TStage::placing;
}

void TDemoPlayer::StepPlacing() {
  if (form_.playing || FleetComplete(form_.players[1])) {
    stage_ = TStage::battle;
    return;
  }
  const int left = ShipsLeftToPlace();
  if (!placementShot_ && kFleetShips - left >= kShipsBeforePlacementPicture) {
    capture_("placement");
    placementShot_ = true;
  }
  // A new ship on offer: turn about every other one, as a player would.
  if (left != shipsLeftSeen_) {
    shipsLeftSeen_ = left;
    triesSinceShip_ = 0;
    if (random_() % 2 == 0) {
      const glm::ivec2 p = CellPixel(5, 5);
      RightClick(p.x, p.y);
      return;
    }
  }
  // After a whole round of refused cells the other axis may fit where this one does not.
  if (triesSinceShip_ >= static_cast<int>(placeOrder_.size())) {
    triesSinceShip_ = 0;
    const glm::ivec2 p = CellPixel(5, 5);
    RightClick(p.x, p.y);
    return;
  }
  // Cells already taken are passed over without a click.
  for (std::size_t n = 0; n < placeOrder_.size(); ++n) {
    const auto [X, Y] = placeOrder_[placeNext_];
    placeNext_ = (placeNext_ + 1) % placeOrder_.size();
    ++triesSinceShip_;
    if (form_.players[1].board[X][Y] != clSilver) continue;
    ClickCell(X, Y);
    return;
  }
}

void TDemoPlayer::StepBattle() {
  if (IsGameOver(form_)) {
    stage_ = TStage::gameOver;
    nextAction_ = now_ + kGameOverPause;
    return;
  }
  if (!form_.players[1].myTurn || !form_.hff2->Visible) return;
  if (!battleShot_ && playerShots_ >= kShotsBeforeBattlePicture) {
    capture_("battle");
    battleShot_ = true;
  }
  const TGrid& shots = form_.players[2].shotMap;
  while (!targets_.empty()) {
    const auto [X, Y] = targets_.back();
    targets_.pop_back();
    if (IsShotCell(shots[X][Y])) continue;
    ClickCell(X, Y);
    ++playerShots_;
    if (shots[X][Y] == clBlue) {
      // A hit: its neighbours next (the back of the list is taken first).
      for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        const int nx = X + dx, ny = Y + dy;
        if (InPlayingArea(nx, ny) && !IsShotCell(shots[nx][ny])) {
          targets_.emplace_back(nx, ny);
        }
      }
    }
    return;
  }
}

}  // namespace vantrel
