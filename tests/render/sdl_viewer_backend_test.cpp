// The SDL backend: refusing headless drivers, naming a failed context, translating window events,
// a change of the window's size, frames that change nothing left unpresented.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "render_fixture.h"

namespace vantrel::test_support {
namespace {

std::string OpenError(std::unique_ptr<TSdlViewerBackend> backend) {
  TFakeFrameClock clock;
  TGLFullScreenViewer viewer(clock, std::move(backend));
  try {
    viewer.UseCurrentResolution();
    viewer.Active(true);
  } catch (const std::runtime_error& e) {
    EXPECT_FALSE(viewer.IsActive());
    return e.what();
  }
  return "";
}

TEST(SdlBackend, ShippedProgramRefusesTheOffscreenDriverAsNoDisplay) {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver == nullptr || std::strcmp(driver, "offscreen") != 0) {
    GTEST_SKIP() << "needs SDL_VIDEODRIVER=offscreen";
  }
  EXPECT_EQ(OpenError(std::make_unique<TSdlViewerBackend>()),
            "Cannot open a display: no X server or Wayland compositor is available (is DISPLAY "
            "or WAYLAND_DISPLAY set?)");
}

TEST(SdlBackend, ContextThatCannotBeHadIsNamedInTheError) {
  const std::string error = OpenError(std::make_unique<TSdlViewerBackend>(true, 9, 9));
  EXPECT_EQ(error.rfind("Could not create an OpenGL 9.9 core context: ", 0), 0u) << error;
}

// A form laid out before the window stood (for the desktop's mode, or for another driver's
// screen) takes the drawable's size when the window opens: here a 1024 x 768 one.
TEST(SdlBackend, TheViewerTakesTheDrawablesSizeWhenTheWindowOpens) {
  TFakeFrameClock clock;
  TGLFullScreenViewer viewer(clock, std::make_unique<TSdlViewerBackend>(true));
  viewer.Width = 640;
  viewer.Height = 480;
  std::vector<std::string> resizes;
  viewer.OnResize = [&] {
    resizes.push_back(std::to_string(viewer.Width) + "x" + std::to_string(viewer.Height));
  };
  viewer.Active(true);
  ASSERT_TRUE(viewer.IsActive());
  EXPECT_EQ(resizes, std::vector<std::string>{"1024x768"});
}

// Records the viewer's handler calls as text.
class EventTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    auto name = [](TMouseButton b) {
      return b == TMouseButton::mbLeft ? "L" : b == TMouseButton::mbRight ? "R" : "M";
    };
    viewer_->OnMouseDown = [this, name](TMouseButton b, TShiftState s, int x, int y) {
      Log("down " + std::string(name(b)), s, x, y);
    };
    viewer_->OnMouseUp = [this, name](TMouseButton b, TShiftState s, int x, int y) {
      Log("up " + std::string(name(b)), s, x, y);
    };
    viewer_->OnMouseMove = [this](TShiftState s, int x, int y) { Log("move", s, x, y); };
    viewer_->OnKeyUp = [this](int key, TShiftState s) { Log("key", s, key, 0); };
    viewer_->OnKeyDown = [this](int key, TShiftState s, bool repeat) {
      Log(repeat ? "key down again" : "key down", s, key, 0);
    };
    viewer_->OnCloseRequest = [this] { log_.push_back("close"); };
  }
  void TearDown() override { SDL_SetModState(KMOD_NONE); }

  void Log(const std::string& what, TShiftState s, int x, int y) {
    std::string flags;
    for (auto [flag, letter] :
         {std::pair{ssShift, 'S'}, std::pair{ssAlt, 'A'}, std::pair{ssCtrl, 'C'},
          std::pair{ssLeft, 'l'}, std::pair{ssRight, 'r'}, std::pair{ssMiddle, 'm'}}) {
      if ((s & flag) != 0) flags += letter;
    }
    log_.push_back(what + " [" + flags + "] " + std::to_string(x) + "," + std::to_string(y));
  }

  static void PushButton(Uint32 type, Uint8 button, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  }
  static void PushMotion(Uint32 held, int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.state = held;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
  }
  static void PushKeyUp(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYUP;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
  }
  static void PushKeyDown(SDL_Keycode key, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.repeat = repeat ? 1 : 0;
    SDL_PushEvent(&e);
  }

  std::vector<std::string> log_;
};

TEST_F(EventTest, WindowEventsReachTheViewersHandlers) {
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20);
  PushMotion(SDL_BUTTON_LMASK | SDL_BUTTON_RMASK, 30, 40);
  PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 31, 41);
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 5, 6);
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 5, 6);  // no such button in the game
  PushKeyUp(SDLK_ESCAPE);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  viewer_->RenderAndPump();

  const std::vector<std::string> expected = {
      "down L [l] 10,20", "move [lr] 30,40", "up L [r] 31,41",
      "down M [rm] 5,6",  "key [] 27,0",     "close",
  };
  EXPECT_EQ(log_, expected);
}

// Pointer positions come in the window's units, which a dense screen makes fewer than the
// drawable's pixels; the units come with each change of size.
TEST_F(EventTest, PointerPositionsGoByTheWindowUnitsOfTheLastChangeOfSize) {
  const auto pushSize = [this](int w, int h) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    e.window.windowID = SDL_GetWindowID(backend_->Window().Window());
    e.window.data1 = w;
    e.window.data2 = h;
    SDL_PushEvent(&e);
  };
  // The drawable is 1024 x 768 pixels: in 512 x 384 units as on a Wayland screen of scale 2,
  // then in as many units as pixels again.
  pushSize(512, 384);
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 50);
  PushMotion(SDL_BUTTON_LMASK, 301, 151);
  PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 511, 383);
  pushSize(1024, 768);
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 50);
  viewer_->RenderAndPump();
  const std::vector<std::string> expected = {"down L [l] 200,100", "move [l] 602,302",
                                             "up L [] 1022,766", "down L [l] 100,50"};
  EXPECT_EQ(log_, expected);
}

// The form sees virtual key codes: Escape 27, Return 13, arrows 37 to 40, letters as capitals.
TEST_F(EventTest, KeysReachTheViewerAsVirtualKeyCodes) {
  PushKeyDown(SDLK_TAB);
  for (SDL_Keycode key : {SDLK_RETURN, SDLK_KP_ENTER, SDLK_SPACE, SDLK_LEFT, SDLK_UP, SDLK_RIGHT,
                          SDLK_DOWN, SDLK_r, SDLK_F1}) {
    PushKeyDown(key);
  }
  PushKeyDown(SDLK_DOWN, true);
  PushKeyUp(SDLK_r);
  // Shift held: Shift+Tab goes back through the menu.
  SDL_SetModState(KMOD_LSHIFT);
  viewer_->RenderAndPump();

  const std::vector<std::string> expected = {
      "key down [S] 9,0",  "key down [S] 13,0", "key down [S] 13,0",       "key down [S] 32,0",
      "key down [S] 37,0", "key down [S] 38,0", "key down [S] 39,0",       "key down [S] 40,0",
      "key down [S] 82,0", "key down [S] 0,0",  "key down again [S] 40,0", "key [S] 82,0",
  };
  EXPECT_EQ(log_, expected);
}

TEST_F(EventTest, ModifierKeysJoinTheShiftState) {
  SDL_SetModState(static_cast<SDL_Keymod>(KMOD_LSHIFT | KMOD_RCTRL | KMOD_LALT));
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 2);
  viewer_->RenderAndPump();
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_EQ(log_[0], "down R [SACr] 1,2");
}

TEST_F(EventTest, HandlerPicksInTheFrameJustRenderedAndMaySwitchTheViewerOff) {
  TGLCube* box = root_.AddNewChild<TGLCube>();
  box->Position = {3.0f, 0.0f, -3.0f};
  glm::vec3 picked{0.0f};
  viewer_->OnMouseDown = [&](TMouseButton, TShiftState, int x, int y) {
    picked = viewer_->PixelToWorld(x, y);
  };
  viewer_->OnKeyUp = [&](int, TShiftState) { viewer_->Active(false); };
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 512, 384);
  PushKeyUp(SDLK_ESCAPE);
  PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 512, 384);
  viewer_->RenderAndPump();

  EXPECT_NEAR(picked.y, 0.5f, 1e-3f);  // the box's top face
  EXPECT_FALSE(viewer_->IsActive());
  EXPECT_TRUE(log_.empty()) << "an event was delivered after the viewer was switched off";
}

// A window resized by the player: the viewer takes the drawable's new size and calls OnResize
// once, the next frame is drawn at that size, and a pick reads that frame. F11 is the window
// system's own key: the form never hears of it.
TEST_F(EventTest, AResizedWindowReachesTheViewerAndPicksFollowIt) {
  TGLCube* box = root_.AddNewChild<TGLCube>();
  box->Position = {3.0f, 0.0f, -3.0f};
  viewer_->OnResize = [this] {
    log_.push_back("resize " + std::to_string(viewer_->Width) + "x" +
                   std::to_string(viewer_->Height));
  };
  // Out of full screen, as F11 takes it, so that the window can be given a size.
  SDL_SetWindowFullscreen(backend_->Window().Window(), 0);
  const struct { int w, h; } sizes[] = {{800, 600}, {640, 480}, {1000, 700}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(size.w);
    log_.clear();
    SDL_SetWindowSize(backend_->Window().Window(), size.w, size.h);
    PushKeyUp(SDLK_F11);
    viewer_->RenderAndPump();  // delivers the change of size
    EXPECT_EQ(log_, std::vector<std::string>{"resize " + std::to_string(size.w) + "x" +
                                             std::to_string(size.h)});
    const TFrame frame = Draw();
    EXPECT_EQ(frame.width, size.w);
    EXPECT_EQ(frame.height, size.h);
    EXPECT_TRUE(PicksTopAt({3.0f, 0.5f, -3.0f}));  // the box's top face
  }
}

// A picture that does not change is presented once: frames that draw nothing are not presented
// (the compositor or X server would only show the same picture again), while every change is,
// drawn in part over the kept picture as a whole frame would draw it. A frame drawn for a pick or
// a picture and never presented is shown by the next present even where that frame itself draws
// nothing; so is a whole frame after any window event.
TEST_F(RenderTest, FramesThatDrawNothingAreNotPresented) {
  TGLCube* box = root_.AddNewChild<TGLCube>();
  box->Position = {3.0f, 0.0f, -3.0f};
  auto presentsOver = [this](int frames) {
    const std::int64_t before = backend_->Presents();
    for (int i = 0; i < frames; ++i) viewer_->RenderAndPump();
    return backend_->Presents() - before;
  };
  auto expectWholeFramePicture = [this](const char* step) {
    const TFrame part = ReadBack();
    backend_->Renderer()->Invalidate();
    backend_->Render(*viewer_);
    const TFrame whole = ReadBack();
    backend_->Present();
    EXPECT_TRUE(part.rgba == whole.rgba) << step << ": the kept picture differs from a whole frame";
  };

  // The window's first events (shown, exposed) have the frame after the first drawn whole too.
  EXPECT_GE(presentsOver(3), 1) << "the first frames";
  EXPECT_EQ(presentsOver(5), 0) << "an unchanged scene";
  EXPECT_EQ(Stats().rectangles, 0);

  box->Position = {1.0f, 0.0f, -2.0f};
  EXPECT_EQ(presentsOver(1), 1) << "the box moved";
  EXPECT_GT(Stats().rectangles, 0);
  EXPECT_EQ(presentsOver(3), 0) << "unchanged again";
  expectWholeFramePicture("after the box moved and some unchanged frames");
  EXPECT_EQ(presentsOver(3), 0) << "unchanged after a whole frame";

  box->Position = {4.0f, 0.0f, -4.0f};
  backend_->Render(*viewer_);  // for a pick: drawn, not presented
  EXPECT_EQ(presentsOver(1), 1) << "the frame drawn for the pick";
  EXPECT_EQ(presentsOver(3), 0);
  expectWholeFramePicture("after the frame drawn for a pick");

  // A window event: the window system drew over the window, or changed its state (on Wayland
  // that takes effect with the window's next commit). The last frame waited for the next one's
  // time; an event that comes after that wait reaches the next frame, not the one after it.
  for (const SDL_WindowEventID event :
       {SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_MOVED}) {
    SCOPED_TRACE(event);
    EXPECT_EQ(presentsOver(2), 0);
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(event);
    e.window.windowID = SDL_GetWindowID(backend_->Window().Window());
    SDL_PushEvent(&e);
    EXPECT_EQ(presentsOver(2), 1) << "after the window event";
  }
  EXPECT_EQ(presentsOver(3), 0);
}

// Frames that draw nothing are not presented, and must not age the renderer's damage history
// either. A driver keeps 2 to 4 back buffers and may hand out a recent one while an older one is
// held (by the compositor): there a frame can find its buffer up to date and draw nothing while
// another still lacks a change, which the next frame drawn into that one must draw again. The
// swap chain here is the test's own: framebuffer objects chosen in a set order, each with the
// age of the picture it holds.
TEST_F(RenderTest, FramesNotPresentedDoNotAgeTheBuffersOfASwapChain) {
  TGLCube* box = root_.AddNewChild<TGLCube>();
  box->Material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
  backend_->Pacer().SetEnabled(false);
  // The window's first events (shown, exposed) have frames drawn whole and presented.
  for (int k = 0; k < 5; ++k) viewer_->RenderAndPump();
  int w = 0, h = 0;
  backend_->DrawableSize(w, h);
  constexpr int kBuffers = 3;
  GLuint fbos[kBuffers], colour[kBuffers], depth[kBuffers];
  glGenFramebuffers(kBuffers, fbos);
  glGenRenderbuffers(kBuffers, colour);
  glGenRenderbuffers(kBuffers, depth);
  for (int i = 0; i < kBuffers; ++i) {
    glBindRenderbuffer(GL_RENDERBUFFER, colour[i]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, depth[i]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, fbos[i]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour[i]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth[i]);
  }
  const std::int64_t first = backend_->Presents();
  const auto presents = [&] { return static_cast<int>(backend_->Presents() - first); };
  int back = 0;
  int presentedAs[kBuffers] = {0, 0, 0};  // the how-manieth present showed it (0: none)
  // 1 for the buffer presented last, 2 for the one before, ...; 0 for one never presented.
  backend_->SetBufferAgeSource(
      [&] { return presentedAs[back] == 0 ? 0 : presents() - presentedAs[back] + 1; });
  backend_->Renderer()->Invalidate();
  // A frame drawn into buffer `buffer`: whether it was presented.
  const auto frame = [&](int buffer) {
    back = buffer;
    glBindFramebuffer(GL_FRAMEBUFFER, fbos[buffer]);
    const int before = presents();
    viewer_->RenderAndPump();
    if (presents() == before) return false;
    presentedAs[buffer] = presents();
    return true;
  };
  const auto boxAt = [&](int buffer, glm::vec3 place) {
    const glm::ivec2 p = PixelOf(place + glm::vec3(0.0f, 0.5f, 0.0f));
    std::uint8_t rgba[4] = {};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbos[buffer]);
    glReadPixels(p.x, h - 1 - p.y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return rgba[0] > 0 || rgba[1] > 0 || rgba[2] > 0;
  };
  const glm::vec3 p0{0, 0, -3}, p1{6, 0, -3}, p2{3, 0, 0};
  constexpr int x = 0, y = 1, z = 2;

  box->Position = p0;
  for (const int b : {x, y, z}) EXPECT_TRUE(frame(b)) << "each buffer drawn whole once";
  box->Position = p1;
  EXPECT_TRUE(frame(x)) << "age 3: the box moved";
  EXPECT_TRUE(frame(z)) << "age 2: lacks the move";
  // Age 2 again: x has the move and nothing changed since. y (age 4) still shows the box at p0.
  for (int k = 0; k < 3; ++k) EXPECT_FALSE(frame(x)) << "an up-to-date buffer, frame " << k;
  box->Position = p2;
  EXPECT_TRUE(frame(y)) << "age 4: the box moved again";
  EXPECT_TRUE(boxAt(y, p2));
  EXPECT_FALSE(boxAt(y, p1));
  EXPECT_FALSE(boxAt(y, p0)) << "the box left at p0 three presents ago";

  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  backend_->SetBufferAgeSource(nullptr);
  glDeleteFramebuffers(kBuffers, fbos);
  glDeleteRenderbuffers(kBuffers, colour);
  glDeleteRenderbuffers(kBuffers, depth);
}

}  // namespace
}  // namespace vantrel::test_support
