// Start-up marks on standard error.
#include "base/startup_trace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace vantrel {
namespace {

// Wall-clock time rather than monotonic, so that it can be subtracted from a launch time taken by
// another process.
double RealtimeMs() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

}  // namespace

void StartupMark(const char* what) {
  static const bool on = [] {
    const char* v = std::getenv("VANTREL_STARTUP_TRACE");
    return v != nullptr && std::strcmp(v, "1") == 0;
  }();
  if (!on) return;
  // Fixed at the first mark that is written; a launch value of 5000000 nanoseconds becomes 5.0
  // milliseconds, the unit of RealtimeMs.
  static const double t0 = [] {
    const char* launch = std::getenv("VANTREL_PROBE_T0");
    return launch != nullptr ? std::atof(launch) / 1e6 : RealtimeMs();
  }();
  std::fprintf(stderr, "startup %.1f %s\n", RealtimeMs() - t0, what);
}

}  // namespace vantrel
