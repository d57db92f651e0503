// Mouse routing through panels, buttons and labels: who takes a press, release or move.
#include <gtest/gtest.h>

#include "engine/gui.h"

namespace vantrel {
namespace {

struct TCall {
  std::string Sender;
  char Kind;  // 'd'own, 'u'p, 'm'ove
  TMouseButton Button;
  int X, Y;
  bool operator==(const TCall&) const = default;
};

// The menu's shape: a group, a screen-wide panel, three buttons and a label over the corner.
struct MenuFixture : ::testing::Test {
  TGLDummyCube Root;
  TGLDummyCube* Menu = Root.AddNewChild<TGLDummyCube>("MenuCube");
  TGLPanel* Panel = Menu->AddNewChild<TGLPanel>("GLPanel1");
  TGLButton* NewGame = Panel->AddNewChild<TGLButton>("NewGame");
  TGLButton* Scores = Panel->AddNewChild<TGLButton>("Scores");
  TGLButton* Exit = Panel->AddNewChild<TGLButton>("Exit");
  TGLLabel* Board = Panel->AddNewChild<TGLLabel>("ScoreBoard");
  std::vector<TCall> Calls;

  MenuFixture() {
    Panel->SetWidth(1024);
    Panel->SetHeight(768);
    const float tops[] = {309, 384, 459};
    TGLButton* buttons[] = {NewGame, Scores, Exit};
    for (int i = 0; i < 3; ++i) {
      buttons[i]->SetLeft(384);
      buttons[i]->SetTop(tops[i]);
      buttons[i]->SetWidth(150);
      buttons[i]->SetHeight(50);
    }
    for (TGLBaseControl* c :
         std::initializer_list<TGLBaseControl*>{Panel, NewGame, Scores, Exit, Board}) {
      Record(c);
    }
  }

  void Record(TGLBaseControl* c) {
    auto make = [this](char kind) {
      return [this, kind](TGLBaseSceneObject* sender, TMouseButton b, TShiftState, int x, int y) {
        Calls.push_back({sender->Name, kind, b, x, y});
      };
    };
    c->OnMouseDown = make('d');
    c->OnMouseUp = make('u');
    c->OnMouseMove = make('m');
  }
};

TEST_F(MenuFixture, ControlTakesPixelsFromItsLeftTopUpToButNotIncludingItsFarEdges) {
  struct TCase {
    int X, Y;
    const char* Taker;
  };
  const TCase cases[] = {
      {384, 384, "Scores"},   {533, 433, "Scores"},   {534, 400, "GLPanel1"},
      {383, 400, "GLPanel1"}, {400, 383, "GLPanel1"}, {400, 434, "GLPanel1"},
      {400, 309, "NewGame"},  {400, 508, "Exit"},     {0, 0, "ScoreBoard"},
      {49, 49, "ScoreBoard"}, {50, 10, "GLPanel1"},   {1023, 767, "GLPanel1"},
  };
  for (const TCase& c : cases) {
    Calls.clear();
    EXPECT_TRUE(Panel->MouseUp(TMouseButton::mbLeft, 0, c.X, c.Y));
    EXPECT_EQ(Calls, (std::vector<TCall>{{c.Taker, 'u', TMouseButton::mbLeft, c.X, c.Y}}))
        << c.X << ", " << c.Y;
  }
  for (const auto& [x, y] : {std::pair{1024, 10}, {10, 768}, {-1, 10}, {10, -1}}) {
    Calls.clear();
    EXPECT_FALSE(Panel->MouseUp(TMouseButton::mbLeft, 0, x, y));
    EXPECT_TRUE(Calls.empty());
  }
}

TEST_F(MenuFixture, HalfPixelEdgesFollowTheSameRule) {
  Scores->SetLeft(512.5f);
  Scores->SetTop(384.5f);
  for (const auto& [x, y, taken] : {std::tuple{512, 400, false},
                                    {513, 400, true},
                                    {662, 400, true},
                                    {663, 400, false},
                                    {600, 384, false},
                                    {600, 385, true},
                                    {600, 434, true},
                                    {600, 435, false}}) {
    Calls.clear();
    Panel->MouseDown(TMouseButton::mbRight, 0, x, y);
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(Calls[0].Sender == "Scores", taken) << x << ", " << y;
  }
}

TEST_F(MenuFixture, LaterChildIsAskedFirstAndTheFirstTakerEndsTheSearch) {
  // Overlap the label with the Exit button: the label, the later child, wins.
  Board->SetLeft(400);
  Board->SetTop(470);
  EXPECT_TRUE(Panel->MouseUp(TMouseButton::mbLeft, 0, 410, 480));
  EXPECT_EQ(Calls, (std::vector<TCall>{{"ScoreBoard", 'u', TMouseButton::mbLeft, 410, 480}}));
  // Beside the label but on the button: the button.
  Calls.clear();
  EXPECT_TRUE(Panel->MouseUp(TMouseButton::mbLeft, 0, 390, 480));
  EXPECT_EQ(Calls, (std::vector<TCall>{{"Exit", 'u', TMouseButton::mbLeft, 390, 480}}));
}

TEST_F(MenuFixture, HiddenControlsAndControlsOfHiddenPanelsTakeNothing) {
  Board->Visible = false;
  Panel->MouseUp(TMouseButton::mbLeft, 0, 10, 10);
  EXPECT_EQ(Calls, (std::vector<TCall>{{"GLPanel1", 'u', TMouseButton::mbLeft, 10, 10}}));

  // A hidden panel takes nothing, and its visible children are not asked, even when the
  // event is handed to a child directly.
  Calls.clear();
  Panel->Visible = false;
  EXPECT_FALSE(Panel->MouseUp(TMouseButton::mbLeft, 0, 400, 400));
  EXPECT_FALSE(Scores->MouseUp(TMouseButton::mbLeft, 0, 400, 400));
  EXPECT_FALSE(Scores->MouseDown(TMouseButton::mbLeft, 0, 400, 400));
  EXPECT_TRUE(Calls.empty());
  EXPECT_FALSE(Scores->Pressed);
}

TEST_F(MenuFixture, HiddenPlainGroupAboveThePanelIsNotLookedAt) {
  Menu->Visible = false;
  EXPECT_TRUE(Panel->MouseUp(TMouseButton::mbLeft, 0, 400, 400));
  EXPECT_EQ(Calls, (std::vector<TCall>{{"Scores", 'u', TMouseButton::mbLeft, 400, 400}}));
}

TEST_F(MenuFixture, ChildOutsideAPanelThatDidNotTakeTheEventIsNotAsked) {
  // Controls are placed absolutely: a child may stand outside its panel's rectangle.
  Panel->SetWidth(300);
  EXPECT_FALSE(Panel->MouseUp(TMouseButton::mbLeft, 0, 400, 400));
  EXPECT_TRUE(Calls.empty());
}

TEST_F(MenuFixture, NestedPanelsHandTheEventDownToTheDeepestTaker) {
  auto* inner = Panel->AddNewChild<TGLPanel>("inner");
  inner->SetLeft(600);
  inner->SetTop(600);
  inner->SetWidth(200);
  inner->SetHeight(100);
  auto* ok = inner->AddNewChild<TGLButton>("ok");
  ok->SetLeft(650);
  ok->SetTop(620);
  Record(inner);
  Record(ok);
  Panel->MouseMove(0, 660, 630);
  Panel->MouseMove(0, 610, 610);
  Panel->MouseMove(0, 900, 610);
  EXPECT_EQ(Calls, (std::vector<TCall>{{"ok", 'm', TMouseButton::mbLeft, 660, 630},
                                       {"inner", 'm', TMouseButton::mbLeft, 610, 610},
                                       {"GLPanel1", 'm', TMouseButton::mbLeft, 900, 610}}));
}

TEST_F(MenuFixture, LeftPressMarksAButtonPressedAndLeftReleaseClearsIt) {
  struct TStep {
    bool Press;
    TMouseButton Button;
    bool PressedAfter;
  };
  const TStep steps[] = {
      {true, TMouseButton::mbRight, false},  {true, TMouseButton::mbMiddle, false},
      {true, TMouseButton::mbLeft, true},    {false, TMouseButton::mbRight, true},
      {false, TMouseButton::mbMiddle, true}, {true, TMouseButton::mbLeft, true},
      {false, TMouseButton::mbLeft, false},  {false, TMouseButton::mbLeft, false},
  };
  for (const TStep& s : steps) {
    if (s.Press) {
      Panel->MouseDown(s.Button, ssLeft, 400, 400);
    } else {
      Panel->MouseUp(s.Button, 0, 400, 400);
    }
    EXPECT_EQ(Scores->Pressed, s.PressedAfter);
  }
  // Every release reached the handler, of whichever button.
  int ups = 0;
  for (const TCall& c : Calls) ups += c.Kind == 'u' && c.Sender == "Scores";
  EXPECT_EQ(ups, 4);
  EXPECT_FALSE(NewGame->Pressed);
}

TEST_F(MenuFixture, ButtonWithoutHandlersStillTakesTheEventAndTracksItsPress) {
  Exit->OnMouseDown = nullptr;
  Exit->OnMouseUp = nullptr;
  EXPECT_TRUE(Panel->MouseDown(TMouseButton::mbLeft, 0, 400, 470));
  EXPECT_TRUE(Exit->Pressed);
  EXPECT_TRUE(Panel->MouseUp(TMouseButton::mbLeft, 0, 400, 470));
  EXPECT_FALSE(Exit->Pressed);
  EXPECT_TRUE(Calls.empty());
}

}  // namespace
}  // namespace vantrel
