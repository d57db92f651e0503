// The full-screen SDL window with its OpenGL core context, made the same way for the game and
// for the bare program the benchmarks compare it with.
#pragma once

struct SDL_Window;

namespace vantrel {

// Starts SDL's video subsystem (counted: each start is ended by one SDL_QuitSubSystem). The
// shipped program refuses SDL's "offscreen" and "dummy" video drivers, which SDL may fall back
// to silently when no X server is reachable: without a display it throws
// std::runtime_error("Cannot open a display: ...").
void StartSdlVideo(bool allowOffscreenDriver);

// The desktop's size in pixels and colour depth in bits per pixel.
void SdlDesktopMode(int& width, int& height, int& bitsPerPixel);

class TGLWindow {
 public:
  TGLWindow() = default;
  ~TGLWindow();
  TGLWindow(const TGLWindow&) = delete;
  TGLWindow& operator=(const TGLWindow&) = delete;

  // Needs SDL's video subsystem started. Opens a borderless window over the whole desktop at its
  // current mode (the display mode is never changed) with an OpenGL glMajor.glMinor core context,
  // double-buffered with a 24-bit depth buffer, made current. Then asks to wait for the vertical
  // retrace: adaptive first, then plain; where the driver refuses both, frames run back to back.
  // Throws std::runtime_error with a message for the player on failure.
  void Open(const char* title, int glMajor, int glMinor);
  void Close();
  bool IsOpen() const { return window_ != nullptr; }

  SDL_Window* Window() const { return window_; }
  void MakeCurrent() const;
  void Present() const;
  // The size of the drawable in pixels (0 x 0 while closed).
  void DrawableSize(int& width, int& height) const;

 private:
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;  // SDL_GLContext
};

}  // namespace vantrel
