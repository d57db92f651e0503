// The resident memory of the running process, for the benchmarks' memory figures.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vantrel {

// The field of /proc/self/status named `field` (with its colon, as "VmRSS:") in kB, or -1 where
// it cannot be read.
inline long ProcessStatusKb(const char* field) {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (f == nullptr) return -1;
  const std::size_t length = std::strlen(field);
  char line[256];
  long kb = -1;
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::strncmp(line, field, length) == 0) kb = std::strtol(line + length, nullptr, 10);
  }
  std::fclose(f);
  return kb;
}

// The highest resident memory so far (VmHWM).
inline long PeakResidentKb() {
  return ProcessStatusKb("VmHWM:");
}

// The resident memory now (VmRSS).
inline long ResidentKb() {
  return ProcessStatusKb("VmRSS:");
}

}  // namespace vantrel
