// The error box in the game's window: its lines wrapped to the box, what answers it and what is
// left for the game, and its picture.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/bitmap_font.h"
#include "engine/font_rasteriser.h"
#include "render_fixture.h"
#include "sdl/error_box_layout.h"
#include "sdl/window_error_box.h"

namespace vantrel::test_support {
namespace {

TEST(ErrorBoxLines, WholeWordsFillEachLineAndTheTextsOwnBreaksStay) {
  // 10 pixels a character.
  const auto measure = [](std::string_view s) { return 10.0f * static_cast<float>(s.size()); };
  struct TCase {
    const char* text;
    float width;
    std::vector<std::string> lines;
  };
  const TCase cases[] = {
      {"short line", 200, {"short line"}},
      {"aaa bbb ccc ddd", 70, {"aaa bbb", "ccc ddd"}},
      {"aaa bbb ccc ddd", 69, {"aaa", "bbb", "ccc", "ddd"}},
      {"one\ntwo three four", 90, {"one", "two three", "four"}},
      // Cut where the line is full, or after its last slash.
      {"averyveryverylongword and more", 80, {"averyver", "yverylon", "gword", "and more"}},
      {"in /home/player/.local/x now", 80, {"in", "/home/", "player/", ".local/x", "now"}},
      {"first\n\nthird", 200, {"first", "", "third"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(WrappedLines(c.text, c.width, measure), c.lines);
  }
}

class WindowErrorBoxTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    const TFontRasteriser rasteriser;
    ASSERT_EQ(font_.LoadUnreported(rasteriser), "");
    backend_->DrawableSize(width_, height_);
    layout_ = LayOutErrorBox(width_, height_, TUiScale(), font_, kText);
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }

  static void Push(Uint32 type, SDL_Keycode key = SDLK_UNKNOWN, int x = 0, int y = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_KEYDOWN || type == SDL_KEYUP) e.key.keysym.sym = key;
    if (type == SDL_MOUSEBUTTONDOWN || type == SDL_MOUSEBUTTONUP) {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    }
    SDL_PushEvent(&e);
  }

  // Runs the box over the events queued, followed by a marker for the game and, should the box
  // not end before it, a request to close that ends it. The events left after the box, but for
  // the window's own.
  std::vector<Uint32> LeftForTheGame() {
    Push(SDL_USEREVENT);
    Push(SDL_QUIT);
    RunWindowErrorBox(backend_->Window(), *backend_->Renderer(), TUiScale(), font_, "Vantrel",
                      kText);
    std::vector<Uint32> left;
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
      if (e.type != SDL_WINDOWEVENT) left.push_back(e.type);
    }
    return left;
  }

  static constexpr const char* kText = "The high scores cannot be read: a long line of words.";
  TGLWindowsBitmapFont font_{"MS Sans Serif", 19, false};
  int width_ = 0, height_ = 0;
  TErrorBoxLayout layout_;
};

TEST_F(WindowErrorBoxTest, AKeyPressedAndReleasedInTheBoxAnswersIt) {
  for (const SDL_Keycode key : {SDLK_RETURN, SDLK_KP_ENTER, SDLK_SPACE, SDLK_ESCAPE}) {
    SCOPED_TRACE(key);
    // The release of the key that led to the error, and other keys, do not.
    Push(SDL_KEYUP, key);
    Push(SDL_KEYDOWN, SDLK_a);
    Push(SDL_KEYUP, SDLK_a);
    Push(SDL_KEYDOWN, key);
    Push(SDL_KEYUP, key);
    EXPECT_EQ(LeftForTheGame(), (std::vector<Uint32>{SDL_USEREVENT, SDL_QUIT}));
  }
}

TEST_F(WindowErrorBoxTest, AClickOnOkAnswersItAndOtherClicksDoNot) {
  const TScreenRect& ok = layout_.button;
  ASSERT_FALSE(ok.Empty());
  const int cx = (ok.x0 + ok.x1) / 2, cy = (ok.y0 + ok.y1) / 2;
  // Pressed beside the button and released on it; pressed on it and released beside it; a
  // click just outside each edge.
  Push(SDL_MOUSEBUTTONDOWN, SDLK_UNKNOWN, ok.x0 - 1, cy);
  Push(SDL_MOUSEBUTTONUP, SDLK_UNKNOWN, cx, cy);
  Push(SDL_MOUSEBUTTONDOWN, SDLK_UNKNOWN, cx, cy);
  Push(SDL_MOUSEBUTTONUP, SDLK_UNKNOWN, cx, ok.y1);
  for (const glm::ivec2 p : {glm::ivec2(ok.x0 - 1, cy), glm::ivec2(ok.x1, cy),
                             glm::ivec2(cx, ok.y0 - 1), glm::ivec2(cx, ok.y1)}) {
    Push(SDL_MOUSEBUTTONDOWN, SDLK_UNKNOWN, p.x, p.y);
    Push(SDL_MOUSEBUTTONUP, SDLK_UNKNOWN, p.x, p.y);
  }
  Push(SDL_MOUSEBUTTONDOWN, SDLK_UNKNOWN, ok.x0, ok.y1 - 1);
  Push(SDL_MOUSEBUTTONUP, SDLK_UNKNOWN, ok.x1 - 1, ok.y0);
  EXPECT_EQ(LeftForTheGame(), (std::vector<Uint32>{SDL_USEREVENT, SDL_QUIT}));
}

TEST_F(WindowErrorBoxTest, ClosingTheWindowAnswersIt) {
  Push(SDL_QUIT);
  EXPECT_EQ(LeftForTheGame(), (std::vector<Uint32>{SDL_USEREVENT, SDL_QUIT}));
}

TEST_F(WindowErrorBoxTest, TheBoxStandsCentredOverABackdropWithItsMessageInside) {
  Push(SDL_QUIT);
  (void)LeftForTheGame();
  // The offscreen driver's back buffer keeps the frame presented last.
  const TFrame f = ReadBack();
  const TScreenRect& p = layout_.panel;
  // 520 pixels wide at scale 1, centred; the button centred below the text.
  EXPECT_EQ(p.x1 - p.x0, 520);
  EXPECT_EQ(p.x0, (width_ - 520) / 2);
  EXPECT_EQ((layout_.button.x0 + layout_.button.x1) / 2, width_ / 2);
  EXPECT_TRUE(f.Is(5, 5, Bytes(kErrorBackdrop)));
  EXPECT_TRUE(f.Is(p.x0 + 2, p.y1 - 3, Bytes(kErrorPanel)));
  EXPECT_TRUE(f.Is(p.x0 + 30, p.y0 + 3, Bytes(kErrorCaption)));
  EXPECT_TRUE(f.Is(layout_.button.x0 + 3, layout_.button.y0 + 3, Bytes(kErrorButton)));
  // The message's letters, all of them on the panel, in lines that fit inside it.
  int ink = 0;
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      if (!f.Is(x, y, Bytes(kErrorText), 20)) continue;
      EXPECT_TRUE(x > p.x0 && x < p.x1 - 1 && y > p.y0 && y < p.y1 - 1) << x << "," << y;
      ++ink;
    }
  }
  EXPECT_GT(ink, 200);
  for (const std::string& line : layout_.lines) {
    EXPECT_LE(font_.TextExtent(line).x, 520.0f - 32.0f) << line;
  }
}

// At any scale and on a view narrower than the box would be, the box stays inside the view, its
// lines inside the box and its button below the last line.
TEST(ErrorBoxLayout, TheBoxAndItsLinesFitTheView) {
  struct TCase {
    int width, height;
    float scale;
    int panelWidth;
  };
  const TCase cases[] = {{1024, 768, 1.0f, 520},
                         {1920, 1080, 1.5f, 780},
                         {640, 480, 2.0f, 576},
                         {800, 600, 1.25f, 650}};
  const std::string text =
      "Your score could not be saved: /home/player/.local/share/vantrel/score.txt is a folder, "
      "and a long sentence follows it to need a few lines.";
  const TFontRasteriser rasteriser;
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.scale);
    const TUiScale scale(c.scale);
    TGLWindowsBitmapFont font("MS Sans Serif", scale.FontPx(19), false);
    ASSERT_EQ(font.LoadUnreported(rasteriser), "");
    const TErrorBoxLayout l = LayOutErrorBox(c.width, c.height, scale, font, text);
    EXPECT_EQ(l.panel.x1 - l.panel.x0, c.panelWidth);
    EXPECT_GE(l.panel.x0, 0);
    EXPECT_LE(l.panel.x1, c.width);
    EXPECT_GE(l.panel.y0, 0);
    EXPECT_LE(l.panel.y1, c.height);
    EXPECT_GE(l.lines.size(), 2u);
    for (const std::string& line : l.lines) {
      EXPECT_LE(l.textOrigin.x + font.TextExtent(line).x, static_cast<float>(l.panel.x1)) << line;
    }
    EXPECT_GE(static_cast<float>(l.button.y0),
              l.textOrigin.y + static_cast<float>(l.lines.size()) * l.lineSpacing);
    EXPECT_LE(l.button.y1, l.panel.y1);
  }
}

// The viewer's window is the process's error box while it stands, drawing it on Wayland only
// unless asked; a pick after the box finds the scene, drawn again, not the box's frame.
TEST_F(WindowErrorBoxTest, TheViewersWindowShowsErrorsAndPicksInTheSceneAfterwards) {
  EXPECT_EQ(CurrentWindowErrorBox(), static_cast<IWindowErrorBox*>(backend_));
  EXPECT_FALSE(backend_->ShowError("Vantrel", kText)) << "not on the offscreen driver";
  TGLCube* cube = root_.AddNewChild<TGLCube>();
  cube->Position = {3.0f, 0.0f, -3.0f};
  backend_->Pacer().SetEnabled(false);
  for (int k = 0; k < 3; ++k) viewer_->RenderAndPump();
  backend_->SetErrorBoxInWindowEverywhere(true);
  Push(SDL_KEYDOWN, SDLK_RETURN);
  Push(SDL_KEYUP, SDLK_RETURN);
  ASSERT_TRUE(backend_->ShowError("Vantrel", kText));
  EXPECT_TRUE(PicksTopAt({3.0f, 0.5f, -3.0f}));  // the cube's top face
  viewer_.reset();
  EXPECT_EQ(CurrentWindowErrorBox(), nullptr);
}

}  // namespace
}  // namespace vantrel::test_support
