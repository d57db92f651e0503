// The highest resident memory of the running process, for the benchmarks' memory figures.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vantrel {

// VmHWM of /proc/self/status in kB, or -1 where it cannot be read.
inline long PeakResidentKb() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (f == nullptr) return -1;
  char line[256];
  long kb = -1;
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::strtol(line + 6, nullptr, 10);
  }
  std::fclose(f);
  return kb;
}

}  // namespace vantrel
