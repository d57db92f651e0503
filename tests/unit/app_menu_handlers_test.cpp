// The main menu through the viewer's release handler: which control takes a release, and what
// its handler does.
#include <gtest/gtest.h>

#include "form_fixture.h"

namespace vantrel {
namespace {

using test_support::TFormHarness;

// Drives the main menu of a headless form by sending mouse releases at fixed pixels to the
// viewer's handler, then checks which control reacted through the form's state. Each test gets its
// own form, and f is bound to the form inside h, so h must stay declared before it. A release
// needs no press before it, and some tests skip the viewer and call a button's or the form's
// handler directly.
class FormMenu : public ::testing::Test {
 protected:
  void Release(int x, int y, TMouseButton b = TMouseButton::mbLeft) {
    f.GLSceneViewerMouseUp(b, 0, x, y);
  }
  TFormHarness h;
  TForm1& f = *h.form;
};

TEST_F(FormMenu, AnyButtonsReleaseOverAMenuButtonTriggersIt) {
  // Each button needs a fresh form, since gameStarted set by the first release would let the
  // second pass unearned.
  for (TMouseButton b : {TMouseButton::mbRight, TMouseButton::mbMiddle}) {
    TFormHarness fresh;
    fresh.form->GLSceneViewerMouseUp(b, 0, 384 + 75, 309 + 25);  // Start New Game
    EXPECT_TRUE(fresh.form->gameStarted);
  }
  h.scores.files["/game/score.txt"] = "1=99\r\n";
  Release(384 + 149, 384 + 49, TMouseButton::mbMiddle);  // the last pixel of Scores
  // rfind with position 0 can match only at the start, so this checks the heading and first rank
  // and ignores what follows.
  EXPECT_EQ(f.ScoreBoard->Caption.rfind("High scores:\n\r1) 99 \n\r", 0), 0u);
  EXPECT_FALSE(f.gameStarted);
}

TEST_F(FormMenu, TheLabelTakesOnlyItsOwnFiftyPixelSquare) {
  h.scores.files["/game/score.txt"] = "1=99\r\n";
  f.ScoresMouseUp(f.Scores, TMouseButton::mbLeft, 0, 0, 0);
  // On the list's text but outside the label's rectangle: nothing.
  Release(120, 60);
  // The square spans 0 to 49 on both axes: x = 50 just misses it, while (49, 49) is its last
  // pixel.
  Release(50, 10);
  EXPECT_TRUE(f.ScoreBoard->Visible);
  Release(49, 49);
  EXPECT_FALSE(f.ScoreBoard->Visible);
  // "Scores" still fills it, but it stays hidden.
  f.ScoresMouseUp(f.Scores, TMouseButton::mbLeft, 0, 0, 0);
  EXPECT_FALSE(f.ScoreBoard->Visible);
}

TEST_F(FormMenu, AnEmptyLabelHidesTooAndAwayFromEveryControlNothingHappens) {
  // The label starts out visible with no scores loaded, so only the release at its corner may hide
  // it.
  Release(700, 600);
  EXPECT_TRUE(f.ScoreBoard->Visible);
  EXPECT_FALSE(f.gameStarted);
  EXPECT_FALSE(f.Closed());
  Release(0, 0, TMouseButton::mbRight);
  EXPECT_FALSE(f.ScoreBoard->Visible);
}

TEST_F(FormMenu, ExitClosesTheFormAndPressesNeverReachTheMenu) {
  f.GLSceneViewerMouseDown(TMouseButton::mbLeft, 0, 384 + 10, 459 + 10);
  EXPECT_FALSE(f.Exit->Pressed);
  EXPECT_FALSE(f.Closed());
  Release(384 + 10, 459 + 10);
  EXPECT_TRUE(f.Closed());
  EXPECT_FALSE(f.GLSceneViewer.IsActive());
}

TEST_F(FormMenu, OnceTheMenuIsHiddenItTakesNoReleases) {
  Release(384 + 75, 309 + 25);
  // No frame has run since the first release, so this one comes before the menu is checked as
  // hidden.
  Release(384 + 75, 309 + 25);
  h.Frame();
  EXPECT_FALSE(f.MenuCube->Visible);
  Release(384 + 10, 459 + 10);  // where Exit was
  EXPECT_FALSE(f.Closed());
}

TEST_F(FormMenu, EscapeToTheFormEndsTheProgramWithTheViewerOffAndOtherKeysDoNot) {
  f.FormKeyUp('q', 0);
  f.FormKeyUp(13, 0);
  EXPECT_FALSE(f.Closed());
  EXPECT_TRUE(f.GLSceneViewer.IsActive());
  f.FormKeyUp(27, 0);
  EXPECT_TRUE(f.Closed());
  EXPECT_FALSE(f.GLSceneViewer.IsActive());
  EXPECT_EQ(f.ExitCode(), 0);
}

TEST_F(FormMenu, EscapeInTheViewerClosesAndOtherKeysDoNot) {
  f.GLSceneViewerKeyUp('a', 0);
  EXPECT_FALSE(f.Closed());
  f.GLSceneViewerKeyUp(27, 0);
  EXPECT_TRUE(f.Closed());
  EXPECT_FALSE(f.GLSceneViewer.IsActive());
  EXPECT_EQ(f.ExitCode(), 0);
}

}  // namespace
}  // namespace vantrel
