// Screen layout of the controls from the viewer's size.
#include "scene/screen_layout.h"

namespace vantrel {

namespace {
void Cover(TGLBaseControl& c, const TGLBaseControl& like) {
  c.SetWidth(like.Width());
  c.SetHeight(like.Height());
  c.SetTop(like.Top());
  c.SetLeft(like.Left());
}
}  // namespace

void LayOutControls(TFormScene& s, float w, float h) {
  const TUiScale px = s.UiScale();
  s.GLPanel1->SetWidth(w);
  s.GLPanel1->SetHeight(h);
  s.NewGame->SetTop(h / 2 - s.Scores->Height() / 2 - px.Px(50));
  s.Exit->SetTop(h / 2 + s.Scores->Height() / 2 + px.Px(50));
  s.Scores->SetTop(h / 2);
  // The buttons' left edge is half the height, not half the width.
  s.NewGame->SetLeft(h / 2);
  s.Exit->SetLeft(h / 2);
  s.Scores->SetLeft(h / 2);
  s.nmDn->SetTop(h - s.nmDn->Height());
  s.nmDn->SetWidth(w);
  Cover(*s.playingPanel, *s.nmDn);
  s.txtInfo->Position.x = w / 2 - px.Px(200);
  Cover(*s.placingPanel, *s.nmDn);
  s.btnOkPlacing->SetTop(s.nmDn->Top() + px.Px(10));
  s.btnOkPlacing->SetLeft(w / 2 - s.btnOkPlacing->Width() / 2);
}

}  // namespace vantrel
