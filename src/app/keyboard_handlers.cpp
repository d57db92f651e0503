// Play by keyboard: in the menu the arrows and Tab move the focus among the buttons and Return
// or Space presses the focused one; in the game the arrows move the cell cursor (the hover
// outline) over the sea, Return or Space places a ship or fires there, and R turns the ship.
// Each key does what the matching click does, through the same handler.
#include <algorithm>
#include <array>

#include "app/main_form.h"
#include "game/player_state.h"

namespace vantrel {
namespace {

// The cell the keyboard works from: the hover cell while it lies on the sea (the mouse may have
// put it there), otherwise the sea's middle.
void KeyboardCell(const TGameState& game, int& X, int& Y) {
  if (InPlayingArea(game.hoverX, game.hoverY)) {
    X = game.hoverX;
    Y = game.hoverY;
  } else {
    X = Y = (kFirstCell + kLastCell) / 2;
  }
}

// One cell along the arrow's direction as the sea lies on screen: X grows to the right and Y
// away from the player, up the screen. Zero for other keys.
bool ArrowStep(int key, int& dx, int& dy) {
  dx = dy = 0;
  switch (key) {
    case vkLeft:
      dx = -1;
      return true;
    case vkRight:
      dx = 1;
      return true;
    case vkUp:
      dy = 1;
      return true;
    case vkDown:
      dy = -1;
      return true;
    default:
      return false;
  }
}

// +1 for the next button, -1 for the one before, 0 for a key that moves no focus.
int FocusStep(int key, TShiftState shift) {
  if (key == vkTab) return (shift & ssShift) != 0 ? -1 : 1;
  if (key == vkDown || key == vkRight) return 1;
  if (key == vkUp || key == vkLeft) return -1;
  return 0;
}

bool IsPressKey(int key) {
  return key == vkReturn || key == vkSpace;
}

}  // namespace

void TForm1::GLSceneViewerKeyDown(int key, TShiftState shift, bool repeat) {
  if (MenuCube->Visible) {
    const std::array<TGLButton*, 3> buttons = {NewGame, Scores, Exit};
    const auto focused =
        std::find_if(buttons.begin(), buttons.end(), [](const TGLButton* b) { return b->Focused; });
    if (const int step = FocusStep(key, shift); step != 0) {
      const int count = static_cast<int>(buttons.size());
      // Without a focus yet, the first step forward lands on the first button, back on the last.
      const int from = focused != buttons.end() ? static_cast<int>(focused - buttons.begin())
                                                : (step > 0 ? -1 : count);
      if (focused != buttons.end()) (*focused)->Focused = false;
      buttons[static_cast<std::size_t>((from + step + count) % count)]->Focused = true;
      return;
    }
    if (!IsPressKey(key) || repeat) return;
    if (ScoreBoard->Visible && !ScoreBoard->Caption.empty()) {
      ScoreBoard->OnMouseUp(ScoreBoard, TMouseButton::mbLeft, 0, 0, 0);
    } else if (focused != buttons.end()) {
      TGLButton* button = *focused;
      const int x = static_cast<int>(button->Left() + button->Width() / 2);
      const int y = static_cast<int>(button->Top() + button->Height() / 2);
      button->OnMouseUp(button, TMouseButton::mbLeft, 0, x, y);
    } else {
      // Return before any arrow or Tab shows where the keyboard starts, and presses nothing.
      NewGame->Focused = true;
    }
    return;
  }

  int X = 0, Y = 0;
  KeyboardCell(*this, X, Y);
  if (int dx = 0, dy = 0; ArrowStep(key, dx, dy)) {
    hoverX = std::clamp(X + dx, kFirstCell, kLastCell);
    hoverY = std::clamp(Y + dy, kFirstCell, kLastCell);
    return;
  }
  if (repeat) return;
  if (IsPressKey(key)) {
    hoverX = X;
    hoverY = Y;
    PressCell(TMouseButton::mbLeft, X, Y);
  } else if (key == vkR && !playing) {
    PressCell(TMouseButton::mbRight, X, Y);
  }
}

}  // namespace vantrel
