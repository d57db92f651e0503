// The system's clocks behind the injectable time sources.
#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace vantrel {

double TSystemMonotonicClock::Seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::uint32_t TSystemTimeOfDayClock::MillisecondsOfDay() {
  using namespace std::chrono;
  const auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  return static_cast<std::uint32_t>(ms % (24LL * 60 * 60 * 1000));
}

void TSystemTimeOfDayClock::WaitForNextReading() {
  // Sleep to the next millisecond boundary rather than polling.
  using namespace std::chrono;
  const auto now = system_clock::now();
  const auto next = time_point_cast<milliseconds>(now) + milliseconds(1);
  std::this_thread::sleep_until(next);
}

}  // namespace vantrel
