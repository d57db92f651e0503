// The SDL window with its OpenGL core context, full screen or in a window, made the same way for
// the game and for the bare program the benchmarks compare it with.
#pragma once

struct SDL_Window;

namespace vantrel {

// Starts SDL's video subsystem (counted: each start is ended by one SDL_QuitSubSystem). The
// shipped program refuses SDL's "offscreen" and "dummy" video drivers, which SDL may fall back
// to silently when no X server is reachable: without a display it throws
// std::runtime_error("Cannot open a display: ...").
void StartSdlVideo(bool allowOffscreenDriver);

// The desktop's size in pixels and colour depth in bits per pixel on display `display`, and its
// refresh rate (0 when unknown, as under Xvfb). Throws std::runtime_error for a display that
// does not exist.
void SdlDesktopMode(int& width, int& height, int& bitsPerPixel, int display = 0,
                    int* refreshHz = nullptr);

// How the window is shown: full screen (the default) or in a resizable window, and on which
// display.
struct TWindowChoice {
  bool windowed = false;
  int width = 1024;
  int height = 768;
  int display = 0;
};

// The largest size of the same shape as width x height that fits inside areaWidth x areaHeight,
// or the size itself when it fits (never below 1 x 1).
void FitWindowSize(int& width, int& height, int areaWidth, int areaHeight);

// A window larger than its display's usable area (the desktop less its panels) fitted into it by
// FitWindowSize, with a note on standard error; full screen and fitting choices come back as
// they are. Needs SDL's video subsystem started.
TWindowChoice FitWindowToDisplay(const TWindowChoice& choice);

class TGLWindow {
 public:
  TGLWindow() = default;
  ~TGLWindow();
  TGLWindow(const TGLWindow&) = delete;
  TGLWindow& operator=(const TGLWindow&) = delete;

  // Needs SDL's video subsystem started. Opens a borderless window over the whole of the chosen
  // display at its current mode (the display mode is never changed), or a resizable window of
  // the chosen size centred on it (as given: FitWindowToDisplay fits it beforehand, once), with an
  // OpenGL glMajor.glMinor core context, double-buffered with a 24-bit depth buffer, made current.
  // Then asks to wait for the vertical retrace: adaptive first, then plain. Throws
  // std::runtime_error with a message for the player on failure.
  void Open(const char* title, int glMajor, int glMinor, const TWindowChoice& choice = {});
  void Close();
  bool IsOpen() const { return window_ != nullptr; }

  SDL_Window* Window() const { return window_; }
  void MakeCurrent() const;
  void Present() const;
  // The size of the drawable in pixels (0 x 0 while closed).
  void DrawableSize(int& width, int& height) const;
  // Switches between full screen on the window's display and a window of the size chosen at
  // opening (1024x768 for a game started full screen).
  void ToggleFullScreen();
  bool IsFullScreen() const;
  // Minimised or hidden: nothing drawn would be seen.
  bool IsOutOfSight() const;

 private:
  void CoverDisplay(int display);

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;  // SDL_GLContext
  TWindowChoice choice_;
};

}  // namespace vantrel
