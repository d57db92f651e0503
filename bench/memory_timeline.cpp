// Preloaded into the game by bench/memory_timeline.sh: prints to stderr, one line per event, how
// the resident memory grows and what it grows with. An event is a presented frame after which
// the resident memory differs from the last line's, or the start of a shader compilation by
// Mesa's software rasteriser (each of its shader variants is one LLVM module, named after it).
// A line gives the memory when the event happens, so the growth it shows is that of the work
// since the line before: on a compilation's line, mostly the compilation of the one before.
// It splits the resident memory into the part mapped from files (code of the libraries, LLVM's
// above all) and the anonymous part, and gives the heap in use and free.
#include <dlfcn.h>
#include <malloc.h>

#include <cstdio>

struct SDL_Window;

namespace {

long lastResidentKb = -1;

// One line for `event`; only where the resident memory changed, unless `always`.
void Report(const char* event, bool always) {
  long pages[3] = {0, 0, 0};  // size, resident, shared (file-backed)
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld %ld", &pages[0], &pages[1], &pages[2]) != 3) pages[1] = -1;
    std::fclose(f);
  }
  const long residentKb = pages[1] * 4;
  const long fileKb = pages[2] * 4;
  if (!always && residentKb == lastResidentKb) return;
  const struct mallinfo2 heap = mallinfo2();
  std::fprintf(stderr,
               "%-30s resident %7ld kB (%+6ld) file %7ld anon %7ld heap used %6.2f MB free "
               "%5.2f MB\n",
               event, residentKb, lastResidentKb < 0 ? 0 : residentKb - lastResidentKb, fileKb,
               residentKb - fileKb, static_cast<double>(heap.uordblks) / 1048576.0,
               static_cast<double>(heap.fordblks) / 1048576.0);
  lastResidentKb = residentKb;
}

}  // namespace

extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
  using TSwap = void (*)(SDL_Window*);
  static const auto real = reinterpret_cast<TSwap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
  static long frame = 0;
  real(window);
  char event[32];
  std::snprintf(event, sizeof event, "frame %ld", ++frame);
  Report(event, false);
}

// The software rasteriser creates one module for each shader variant it compiles.
extern "C" void* LLVMModuleCreateWithNameInContext(const char* name, void* context) {
  using TCreate = void* (*)(const char*, void*);
  static const auto real =
      reinterpret_cast<TCreate>(dlsym(RTLD_NEXT, "LLVMModuleCreateWithNameInContext"));
  char event[64];
  std::snprintf(event, sizeof event, "compile %s", name);
  Report(event, true);
  return real(name, context);
}
