// Preloaded into the game or the bare program by bench.sh: notes when the first frame that counts
// is presented (against VANTREL_PROBE_T0, the launch time in nanoseconds of CLOCK_REALTIME), lets
// the program run for VANTREL_PROBE_SECONDS more, then writes "startup_ms peak_rss_kb" to
// VANTREL_PROBE_OUT and ends the process.
// The frame that counts is the first presented one, or with VANTREL_PROBE_WAIT=menu the first
// whose pixels show the main menu: a player does not see a start-up probe's clear or a frame
// drawn before the fonts and the skin. Until then each frame's back buffer is read before the
// present where the menu's buttons stand (left and top at half the height, 150 x 200 pixels):
// their black captions must be there, and the skin's panel face far from them, which is not the
// light grey a window is cleared to.
#include <SDL.h>
#include <dlfcn.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

#include "peak_resident.h"

namespace {

double RealtimeNs() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec);
}

// Reads the rectangle (x, y, w, h) of the back buffer, y downwards, as RGBA rows top first.
std::vector<unsigned char> ReadBack(int x, int y, int w, int h, int height) {
  std::vector<unsigned char> rgba(static_cast<std::size_t>(w) * h * 4);
  GLint readFramebuffer = 0, packBuffer = 0, alignment = 4;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
  glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
  glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(x, height - y - h, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glPixelStorei(GL_PACK_ALIGNMENT, alignment);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(packBuffer));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
  return rgba;
}

bool ShowsMenu(SDL_Window* window) {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window, &w, &h);
  const int left = h / 2, top = h / 2 - 75, bw = 150, bh = 200;
  if (w < left + bw || h < top + bh || w < 100 || h < 101) return false;
  const std::vector<unsigned char> buttons = ReadBack(left, top, bw, bh, h);
  int dark = 0;
  for (std::size_t i = 0; i < buttons.size(); i += 4) {
    if (buttons[i] < 64 && buttons[i + 1] < 64 && buttons[i + 2] < 64) ++dark;
  }
  // Three captions of a dozen letters between them: a few hundred dark pixels.
  if (dark < 60) return false;
  const std::vector<unsigned char> face = ReadBack(w - 100, 100, 1, 1, h);
  auto far = [](int a, int b) { return a - b > 8 || b - a > 8; };
  return far(face[0], 240) || far(face[1], 240) || far(face[2], 240);
}

double countedNs = 0.0;

// Writes "startup_ms peak_rss_kb" and ends the process.
[[noreturn]] void Finish() {
  const char* t0 = std::getenv("VANTREL_PROBE_T0");
  const char* out = std::getenv("VANTREL_PROBE_OUT");
  if (t0 != nullptr && out != nullptr) {
    if (std::FILE* f = std::fopen(out, "w")) {
      std::fprintf(f, "%.1f %ld\n", (countedNs - std::atof(t0)) / 1e6, vantrel::PeakResidentKb());
      std::fclose(f);
    }
  }
  _exit(0);
}

}  // namespace

extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
  using TSwap = void (*)(SDL_Window*);
  static const auto real = reinterpret_cast<TSwap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
  static const bool waitForMenu = [] {
    const char* wait = std::getenv("VANTREL_PROBE_WAIT");
    return wait != nullptr && std::strcmp(wait, "menu") == 0;
  }();
  const bool counts = countedNs == 0.0 && (!waitForMenu || ShowsMenu(window));
  real(window);
  if (!counts) return;
  countedNs = RealtimeNs();
  const char* seconds = std::getenv("VANTREL_PROBE_SECONDS");
  const double wait = seconds != nullptr ? std::atof(seconds) : 0.0;
  if (wait <= 0.0) Finish();
  // The game presents nothing while its picture stands still, as the menu's does: the end comes
  // from a clock of its own, not from a later present.
  std::thread([wait] {
    std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    Finish();
  }).detach();
}
