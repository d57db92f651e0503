// Marks along the start-up path, for finding where the time to the first picture goes.
#pragma once

namespace vantrel {

// With VANTREL_STARTUP_TRACE=1 in the environment, writes "startup <ms> <what>" to standard
// error: the milliseconds since the launch time VANTREL_PROBE_T0 gives (nanoseconds of
// CLOCK_REALTIME, as the benchmarks' probe takes it), or since the first mark without it.
// Without the variable it does nothing. Safe from any thread.
void StartupMark(const char* what);

}  // namespace vantrel
