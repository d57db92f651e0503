// What a press, a move and a release do in each phase, for each button, over the sea and over a
// control; and how the form's pick rounds a point of the sea's frame to a cell.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "form_fixture.h"

namespace vantrel {
namespace {

using test_support::TFormHarness;

enum class Phase { menu, placement, playerOnTurn, computerOnTurn, gameOver };
enum class Event { press, move, release };
enum class Where { sea, control };

struct Effects {
  bool placed;   // a small ship stands on the cell
  bool turned;   // the ship to place lies along the other axis
  bool fired;    // the player fired a shot
  bool hovered;  // hoverX, hoverY name the cell
  bool rebuilt;  // the player's sea was asked to rebuild
};

struct RoutingCase {
  Phase phase;
  Event event;
  TMouseButton button;  // for moves, the button held (none when shift is 0)
  TShiftState held;
  Effects effects;
};

std::ostream& operator<<(std::ostream& os, const RoutingCase& c) {
  return os << "phase " << static_cast<int>(c.phase) << " event " << static_cast<int>(c.event)
            << " button " << static_cast<int>(c.button) << " held " << c.held;
}

constexpr TMouseButton L = TMouseButton::mbLeft, R = TMouseButton::mbRight,
                       M = TMouseButton::mbMiddle;
constexpr Effects kNothing = {false, false, false, false, false};
constexpr Effects kHover = {false, false, false, true, false};

// clang-format off
const RoutingCase kRoutingCases[] = {
  // The menu: a press turns or places (no class is chosen yet, so nothing is placed) and always
  // asks the player's sea to rebuild; a move picks the hover cell and a held button presses.
  {Phase::menu, Event::press, L, 0, {false, false, false, false, true}},
  {Phase::menu, Event::press, R, 0, {false, true, false, false, true}},
  {Phase::menu, Event::press, M, 0, {false, false, false, false, true}},
  {Phase::menu, Event::move, L, 0, kHover},
  {Phase::menu, Event::move, L, ssLeft, {false, false, false, true, true}},
  {Phase::menu, Event::move, R, ssRight, {false, true, false, true, true}},
  {Phase::menu, Event::move, M, ssMiddle, kHover},
  {Phase::menu, Event::release, L, 0, kNothing},
  {Phase::menu, Event::release, R, 0, kNothing},
  {Phase::menu, Event::release, M, 0, kNothing},
  // Placement: the left button places, the right one turns, the middle one only rebuilds.
  {Phase::placement, Event::press, L, 0, {true, false, false, false, true}},
  {Phase::placement, Event::press, R, 0, {false, true, false, false, true}},
  {Phase::placement, Event::press, M, 0, {false, false, false, false, true}},
  {Phase::placement, Event::move, L, 0, kHover},
  {Phase::placement, Event::move, L, ssLeft, {true, false, false, true, true}},
  {Phase::placement, Event::move, R, ssRight, {false, true, false, true, true}},
  {Phase::placement, Event::move, M, ssMiddle, kHover},
  {Phase::placement, Event::move, L, ssLeft | ssRight, {true, false, false, true, true}},
  {Phase::placement, Event::release, L, 0, kNothing},
  {Phase::placement, Event::release, R, 0, kNothing},
  {Phase::placement, Event::release, M, 0, kNothing},
  // The battle on the player's turn: any button fires; moves only pick, held buttons or not.
  {Phase::playerOnTurn, Event::press, L, 0, {false, false, true, false, false}},
  {Phase::playerOnTurn, Event::press, R, 0, {false, false, true, false, false}},
  {Phase::playerOnTurn, Event::press, M, 0, {false, false, true, false, false}},
  {Phase::playerOnTurn, Event::move, L, 0, kHover},
  {Phase::playerOnTurn, Event::move, L, ssLeft, kHover},
  {Phase::playerOnTurn, Event::move, R, ssRight, kHover},
  {Phase::playerOnTurn, Event::release, L, 0, kNothing},
  {Phase::playerOnTurn, Event::release, R, 0, kNothing},
  // The computer's turn: presses do nothing.
  {Phase::computerOnTurn, Event::press, L, 0, kNothing},
  {Phase::computerOnTurn, Event::press, R, 0, kNothing},
  {Phase::computerOnTurn, Event::move, L, ssLeft, kHover},
  {Phase::computerOnTurn, Event::release, L, 0, kNothing},
  // Game over, the player holding the turn: nothing fires any more.
  {Phase::gameOver, Event::press, L, 0, kNothing},
  {Phase::gameOver, Event::press, R, 0, kNothing},
  {Phase::gameOver, Event::press, M, 0, kNothing},
  {Phase::gameOver, Event::move, L, ssLeft, kHover},
  {Phase::gameOver, Event::release, L, 0, kNothing},
};
// clang-format on

// The cell the events aim at: open water on both seas in every phase below, and away from
// every menu button, so that a release there reaches no control.
constexpr int kX = 8, kY = 2;
// A pixel inside the bottom panel, where the pick is made to give the same cell.
constexpr glm::ivec2 kOverPanel = {900, 700};

class InputRouting : public ::testing::TestWithParam<Where> {
 protected:
  // A fresh form in the phase, the hover cell elsewhere and the player's sea built.
  std::unique_ptr<TFormHarness> FormIn(Phase phase) {
    auto h = std::make_unique<TFormHarness>();
    TForm1& f = *h->form;
    if (phase == Phase::placement) h->StartGame();
    if (phase == Phase::playerOnTurn || phase == Phase::computerOnTurn ||
        phase == Phase::gameOver) {
      h->PlaceFleetAndStartBattle();
      const bool computer = phase == Phase::computerOnTurn;
      f.players[1].myTurn = !computer;
      f.players[2].myTurn = computer;
      f.turnTimer = computer ? 1.0f : 0.0f;
      if (phase == Phase::gameOver) {
        f.players[2].cellsLeft = 0;
        h->Frame();
      }
    }
    f.hoverX = f.hoverY = -7;
    f.hff->BuildMeshIfNeeded();
    return h;
  }
};

TEST_P(InputRouting, EachEventDoesWhatItsPhaseAndButtonCallFor) {
  const Where where = GetParam();
  for (const RoutingCase& c : kRoutingCases) {
    SCOPED_TRACE(::testing::Message() << c);
    const auto h = FormIn(c.phase);
    TForm1& f = *h->form;
    glm::ivec2 p = h->CellPixel(kX, kY);
    if (where == Where::control) {
      p = kOverPanel;
      h->backend->forcedPick = glm::vec3(0.6f * kX, 0.0f, -0.6f * kY);
    }
    const TGameState before = f;
    ASSERT_EQ(before.players[1].board[kX][kY], clSilver);
    switch (c.event) {
      case Event::press:
        f.GLSceneViewerMouseDown(c.button, c.held, p.x, p.y);
        break;
      case Event::move:
        f.GLSceneViewerMouseMove(c.held, p.x, p.y);
        break;
      case Event::release:
        f.GLSceneViewerMouseUp(c.button, c.held, p.x, p.y);
        break;
    }
    const Effects& e = c.effects;
    EXPECT_EQ(f.players[1].board[kX][kY] == clYellow, e.placed);
    EXPECT_EQ(f.players[1].smallToAdd, before.players[1].smallToAdd - (e.placed ? 1 : 0));
    EXPECT_EQ(f.players[1].rotated != before.players[1].rotated, e.turned);
    EXPECT_EQ(f.players[1].shotsFired, before.players[1].shotsFired + (e.fired ? 1 : 0));
    EXPECT_EQ(IsShotCell(f.players[2].board[kX][kY]), e.fired);
    EXPECT_EQ(f.hoverX == kX && f.hoverY == kY, e.hovered);
    EXPECT_EQ(!f.hff->MeshValid(), e.rebuilt);
    // Nothing else of the game moves: no score, no phase, no turn but through a shot.
    EXPECT_EQ(f.players[2].shotsFired, before.players[2].shotsFired);
    EXPECT_EQ(f.playing, before.playing);
    EXPECT_EQ(f.gameStarted, before.gameStarted);
    if (!e.fired) {
      EXPECT_EQ(f.players[1].score, before.players[1].score);
      EXPECT_EQ(f.players[1].myTurn, before.players[1].myTurn);
    }
    EXPECT_FALSE(f.Closed());
  }
}

INSTANTIATE_TEST_SUITE_P(OverTheSeaAndOverAControl, InputRouting,
                         ::testing::Values(Where::sea, Where::control));

// The pick is rounded in the sea's own frame, halves to the even neighbour.
TEST(FormPick, HalvesRoundToTheEvenCell) {
  struct Case {
    float x, y;  // in the sea's frame
    int cellX, cellY;
  };
  const Case cases[] = {
      {0.5f, 1.5f, 0, 2}, {1.5f, 0.5f, 2, 0}, {-0.5f, 4.4f, 0, 4}, {6.6f, -1.5f, 7, -2}};
  TFormHarness h;
  TForm1& f = *h.form;
  for (const Case& c : cases) {
    h.backend->forcedPick = glm::vec3(0.6f * c.x, 0.0f, -0.6f * c.y);
    f.GLSceneViewerMouseMove(0, 10, 10);
    EXPECT_EQ(glm::ivec2(f.hoverX, f.hoverY), glm::ivec2(c.cellX, c.cellY)) << c.x << ", " << c.y;
  }
}

}  // namespace
}  // namespace vantrel
