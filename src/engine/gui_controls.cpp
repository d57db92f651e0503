// Mouse routing through skinned controls.
#include "engine/gui.h"

namespace vantrel {

// Routes a mouse event to one control under the pixel. The three public entries share Route, which
// tests the control, offers the event to its child controls and runs its own handler only when
// none took it; the handlers call the form's callbacks, a button updating Pressed first so that
// its callback sees the new state. Rectangles exclude their right and bottom edges: with Left 10
// and width 50, x 59 is inside and 60 is not.
bool TGLBaseControl::Contains(int x, int y) const {
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  return Left() <= fx && fx < Left() + width_ && Top() <= fy && fy < Top() + height_;
}

bool TGLBaseControl::AcceptsAt(int x, int y) const {
  // Only controls above count: a plain group that is hidden does not stop the event.
  for (const TGLBaseSceneObject* p = this; p != nullptr && IsControl(p); p = p->Parent()) {
    if (!p->Visible) return false;
  }
  return Contains(x, y);
}

bool TGLBaseControl::Route(TMouseKind kind, TMouseButton button, TShiftState shift, int x, int y) {
  // Children are reached only past this test, so the part of a child outside its parent's
  // rectangle gets no events.
  if (!AcceptsAt(x, y)) return false;
  // The index is unsigned: testing before the decrement ends the loop at 0 without wrapping.
  for (std::size_t i = Count(); i-- > 0;) {
    TGLBaseSceneObject* child = Child(i);
    if (!IsControl(child)) continue;
    if (static_cast<TGLBaseControl*>(child)->Route(kind, button, shift, x, y)) return true;
  }
  switch (kind) {
    case TMouseKind::down:
      HandleMouseDown(button, shift, x, y);
      break;
    case TMouseKind::up:
      HandleMouseUp(button, shift, x, y);
      break;
    case TMouseKind::move:
      HandleMouseMove(shift, x, y);
      break;
  }
  // Taken even when no callback is set, so the parent does not handle it too.
  return true;
}

bool TGLBaseControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  return Route(TMouseKind::down, button, shift, x, y);
}

bool TGLBaseControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  return Route(TMouseKind::up, button, shift, x, y);
}

bool TGLBaseControl::MouseMove(TShiftState shift, int x, int y) {
  return Route(TMouseKind::move, TMouseButton::mbLeft, shift, x, y);
}

void TGLBaseControl::HandleMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TGLBaseControl::HandleMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void TGLBaseControl::HandleMouseMove(TShiftState shift, int x, int y) {
  if (OnMouseMove) OnMouseMove(this, TMouseButton::mbLeft, shift, x, y);
}

void TGLButton::HandleMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == TMouseButton::mbLeft) Pressed = true;
  TGLBaseControl::HandleMouseDown(button, shift, x, y);
}

void TGLButton::HandleMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == TMouseButton::mbLeft) Pressed = false;
  TGLBaseControl::HandleMouseUp(button, shift, x, y);
}

}  // namespace vantrel
