// Preloaded into the game or the bare program by bench.sh: notes when the first frame is
// presented (against VANTREL_PROBE_T0, the launch time in nanoseconds of CLOCK_REALTIME), lets
// frames run for VANTREL_PROBE_SECONDS more, then writes "startup_ms peak_rss_kb" to
// VANTREL_PROBE_OUT and ends the process.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "peak_resident.h"

struct SDL_Window;

namespace {

double RealtimeNs() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec);
}

double firstFrameNs = 0.0;

}  // namespace

extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
  using TSwap = void (*)(SDL_Window*);
  static const auto real = reinterpret_cast<TSwap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
  real(window);
  const double now = RealtimeNs();
  if (firstFrameNs == 0.0) firstFrameNs = now;
  const char* seconds = std::getenv("VANTREL_PROBE_SECONDS");
  if (now - firstFrameNs < (seconds != nullptr ? std::atof(seconds) : 0.0) * 1e9) return;
  const char* t0 = std::getenv("VANTREL_PROBE_T0");
  const char* out = std::getenv("VANTREL_PROBE_OUT");
  if (t0 != nullptr && out != nullptr) {
    if (std::FILE* f = std::fopen(out, "w")) {
      std::fprintf(f, "%.1f %ld\n", (firstFrameNs - std::atof(t0)) / 1e6,
                   vantrel::PeakResidentKb());
      std::fclose(f);
    }
  }
  _exit(0);
}
