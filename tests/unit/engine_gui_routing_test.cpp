// Mouse routing through panels, buttons and labels: who takes a press, release or move.
#include <gtest/gtest.h>

#include "engine/gui.h"

namespace vantrel {
namespace {

// One handler call as seen by the test. The defaulted equality lets a whole list be compared at
// once, so an extra call, a missing one or a wrong order fails as surely as a wrong sender.
struct TCall {
  std::string sender;
  char kind;  // 'd'own, 'u'p, 'm'ove
  TMouseButton button;
  int x, y;
  bool operator==(const TCall&) const = default;
};

// The menu's shape: a group, a screen-wide panel, three buttons and a label over the corner.
struct MenuFixture : ::testing::Test {
  // Members initialise in declaration order and each control is created through the one above it,
  // so root must stay ahead of menu, and menu ahead of panel.
  TGLDummyCube root;
  TGLDummyCube* menu = root.AddNewChild<TGLDummyCube>("MenuCube");
  TGLPanel* panel = menu->AddNewChild<TGLPanel>("GLPanel1");
  TGLButton* newGame = panel->AddNewChild<TGLButton>("NewGame");
  TGLButton* scores = panel->AddNewChild<TGLButton>("Scores");
  TGLButton* exit = panel->AddNewChild<TGLButton>("Exit");
  // Added last, so it is the first child asked. Its place and size are never set: the tests rely
  // on the defaults covering pixels 0 to 49 both ways.
  TGLLabel* board = panel->AddNewChild<TGLLabel>("ScoreBoard");
  std::vector<TCall> calls;

  MenuFixture() {
    panel->SetWidth(1024);
    panel->SetHeight(768);
    // With a height of 50 the buttons cover rows 309-358, 384-433 and 459-508, leaving 25-pixel
    // gaps that belong to the panel.
    const float tops[] = {309, 384, 459};
    TGLButton* buttons[] = {newGame, scores, exit};
    for (int i = 0; i < 3; ++i) {
      buttons[i]->SetLeft(384);
      buttons[i]->SetTop(tops[i]);
      buttons[i]->SetWidth(150);
      buttons[i]->SetHeight(50);
    }
    for (TGLBaseControl* c :
         std::initializer_list<TGLBaseControl*>{panel, newGame, scores, exit, board}) {
      Record(c);
    }
  }

  // Replaces all three handlers of a control with ones that append to calls. They capture the
  // fixture's address, so they must not run after it is gone.
  void Record(TGLBaseControl* c) {
    auto make = [this](char kind) {
      // kind is captured by value because the handler outlives the call to make.
      return [this, kind](TGLBaseSceneObject* sender, TMouseButton b, TShiftState, int x, int y) {
        calls.push_back({sender->Name, kind, b, x, y});
      };
    };
    c->OnMouseDown = make('d');
    c->OnMouseUp = make('u');
    c->OnMouseMove = make('m');
  }
};

TEST_F(MenuFixture, ControlTakesPixelsFromItsLeftTopUpToButNotIncludingItsFarEdges) {
  struct TCase {
    int x, y;
    const char* taker;
  };
  // Scores starts at 384 and is 150 wide, so x 533 is its last column and 534 falls through to the
  // panel.
  const TCase cases[] = {
      {384, 384, "Scores"},   {533, 433, "Scores"},   {534, 400, "GLPanel1"},
      {383, 400, "GLPanel1"}, {400, 383, "GLPanel1"}, {400, 434, "GLPanel1"},
      {400, 309, "NewGame"},  {400, 508, "Exit"},     {0, 0, "ScoreBoard"},
      {49, 49, "ScoreBoard"}, {50, 10, "GLPanel1"},   {1023, 767, "GLPanel1"},
  };
  for (const TCase& c : cases) {
    calls.clear();
    EXPECT_TRUE(panel->MouseUp(TMouseButton::mbLeft, 0, c.x, c.y));
    EXPECT_EQ(calls, (std::vector<TCall>{{c.taker, 'u', TMouseButton::mbLeft, c.x, c.y}}))
        << c.x << ", " << c.y;
  }
  // One pixel past each side of the 1024 x 768 panel: the press is refused and no handler runs.
  for (const auto& [x, y] : {std::pair{1024, 10}, {10, 768}, {-1, 10}, {10, -1}}) {
    calls.clear();
    EXPECT_FALSE(panel->MouseUp(TMouseButton::mbLeft, 0, x, y));
    EXPECT_TRUE(calls.empty());
  }
}

TEST_F(MenuFixture, HalfPixelEdgesFollowTheSameRule) {
  // The button now spans x 512.5 to 662.5 and y 384.5 to 434.5. Whole pixel 512 lies before the
  // left edge and 662 before the right one, so 513 to 662 are taken.
  scores->SetLeft(512.5f);
  scores->SetTop(384.5f);
  for (const auto& [x, y, taken] : {std::tuple{512, 400, false},
                                    {513, 400, true},
                                    {662, 400, true},
                                    {663, 400, false},
                                    {600, 384, false},
                                    {600, 385, true},
                                    {600, 434, true},
                                    {600, 435, false}}) {
    calls.clear();
    panel->MouseDown(TMouseButton::mbRight, 0, x, y);
    // A miss on the button lands on the panel, so there is one call either way; the assertion also
    // guards the calls[0] below.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].sender == "Scores", taken) << x << ", " << y;
  }
}

TEST_F(MenuFixture, LaterChildIsAskedFirstAndTheFirstTakerEndsTheSearch) {
  // Overlap the label with the Exit button: the label, the later child, wins.
  board->SetLeft(400);
  // The label now covers 400-449 by 470-519 and Exit 384-533 by 459-508, so (410, 480) is inside
  // both.
  board->SetTop(470);
  EXPECT_TRUE(panel->MouseUp(TMouseButton::mbLeft, 0, 410, 480));
  EXPECT_EQ(calls, (std::vector<TCall>{{"ScoreBoard", 'u', TMouseButton::mbLeft, 410, 480}}));
  // Beside the label but on the button: the button.
  calls.clear();
  EXPECT_TRUE(panel->MouseUp(TMouseButton::mbLeft, 0, 390, 480));
  EXPECT_EQ(calls, (std::vector<TCall>{{"Exit", 'u', TMouseButton::mbLeft, 390, 480}}));
}

TEST_F(MenuFixture, HiddenControlsAndControlsOfHiddenPanelsTakeNothing) {
  board->Visible = false;
  panel->MouseUp(TMouseButton::mbLeft, 0, 10, 10);
  EXPECT_EQ(calls, (std::vector<TCall>{{"GLPanel1", 'u', TMouseButton::mbLeft, 10, 10}}));

  // A hidden panel takes nothing, and its visible children are not asked, even when the
  // event is handed to a child directly.
  calls.clear();
  panel->Visible = false;
  EXPECT_FALSE(panel->MouseUp(TMouseButton::mbLeft, 0, 400, 400));
  EXPECT_FALSE(scores->MouseUp(TMouseButton::mbLeft, 0, 400, 400));
  EXPECT_FALSE(scores->MouseDown(TMouseButton::mbLeft, 0, 400, 400));
  EXPECT_TRUE(calls.empty());
  // A refused press must leave no mark on the button.
  EXPECT_FALSE(scores->Pressed);
}

TEST_F(MenuFixture, HiddenPlainGroupAboveThePanelIsNotLookedAt) {
  // Only the plain group is hidden; the panel's own Visible stays true, and that is what decides
  // here.
  menu->Visible = false;
  EXPECT_TRUE(panel->MouseUp(TMouseButton::mbLeft, 0, 400, 400));
  EXPECT_EQ(calls, (std::vector<TCall>{{"Scores", 'u', TMouseButton::mbLeft, 400, 400}}));
}

TEST_F(MenuFixture, ChildOutsideAPanelThatDidNotTakeTheEventIsNotAsked) {
  // Controls are placed absolutely: a child may stand outside its panel's rectangle.
  panel->SetWidth(300);
  // x 400 is past the panel's new right edge at 300, though still inside Scores.
  EXPECT_FALSE(panel->MouseUp(TMouseButton::mbLeft, 0, 400, 400));
  EXPECT_TRUE(calls.empty());
}

TEST_F(MenuFixture, NestedPanelsHandTheEventDownToTheDeepestTaker) {
  auto* inner = panel->AddNewChild<TGLPanel>("inner");
  inner->SetLeft(600);
  inner->SetTop(600);
  inner->SetWidth(200);
  inner->SetHeight(100);
  auto* ok = inner->AddNewChild<TGLButton>("ok");
  ok->SetLeft(650);
  ok->SetTop(620);
  Record(inner);
  Record(ok);
  // The three points lie in ok, in inner but left of and above ok, and right of inner's edge at
  // 800.
  panel->MouseMove(0, 660, 630);
  panel->MouseMove(0, 610, 610);
  panel->MouseMove(0, 900, 610);
  // MouseMove is given no button; its handlers receive mbLeft.
  EXPECT_EQ(calls, (std::vector<TCall>{{"ok", 'm', TMouseButton::mbLeft, 660, 630},
                                       {"inner", 'm', TMouseButton::mbLeft, 610, 610},
                                       {"GLPanel1", 'm', TMouseButton::mbLeft, 900, 610}}));
}

TEST_F(MenuFixture, LeftPressMarksAButtonPressedAndLeftReleaseClearsIt) {
  struct TStep {
    bool press;
    TMouseButton button;
    bool pressedAfter;
  };
  // The steps run in order on one button, so each expected state builds on the last: a repeated
  // left press or release changes nothing.
  const TStep steps[] = {
      {true, TMouseButton::mbRight, false},  {true, TMouseButton::mbMiddle, false},
      {true, TMouseButton::mbLeft, true},    {false, TMouseButton::mbRight, true},
      {false, TMouseButton::mbMiddle, true}, {true, TMouseButton::mbLeft, true},
      {false, TMouseButton::mbLeft, false},  {false, TMouseButton::mbLeft, false},
  };
  for (const TStep& s : steps) {
    if (s.press) {
      // ssLeft goes with every press, including right and middle ones, so Pressed must follow the
      // button argument and not the shift state.
      panel->MouseDown(s.button, ssLeft, 400, 400);
    } else {
      panel->MouseUp(s.button, 0, 400, 400);
    }
    EXPECT_EQ(scores->Pressed, s.pressedAfter);
  }
  // Every release reached the handler, of whichever button.
  int ups = 0;
  for (const TCall& c : calls) ups += c.kind == 'u' && c.sender == "Scores";
  // The four are right, middle and two left releases, the last on a button already up.
  EXPECT_EQ(ups, 4);
  EXPECT_FALSE(newGame->Pressed);
}

TEST_F(MenuFixture, ButtonWithoutHandlersStillTakesTheEventAndTracksItsPress) {
  exit->OnMouseDown = nullptr;
  exit->OnMouseUp = nullptr;
  EXPECT_TRUE(panel->MouseDown(TMouseButton::mbLeft, 0, 400, 470));
  EXPECT_TRUE(exit->Pressed);
  EXPECT_TRUE(panel->MouseUp(TMouseButton::mbLeft, 0, 400, 470));
  EXPECT_FALSE(exit->Pressed);
  // The panel still has its recording handlers, so an empty list also proves the event was not
  // passed on to it.
  EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace vantrel
