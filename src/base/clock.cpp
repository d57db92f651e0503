// The system's monotonic clock.
#include "base/clock.h"

#include <chrono>

namespace vantrel {

double TSystemMonotonicClock::Seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace vantrel
