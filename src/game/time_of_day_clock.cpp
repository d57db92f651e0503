// The system's time of day in milliseconds, UTC.
#include "game/time_of_day_clock.h"

#include <chrono>
#include <thread>

namespace vantrel {

std::uint32_t TSystemTimeOfDayClock::MillisecondsOfDay() {
  using namespace std::chrono;
  const auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  return static_cast<std::uint32_t>(ms % (24LL * 60 * 60 * 1000));
}

void TSystemTimeOfDayClock::WaitForNextReading() {
  // Sleep to the next millisecond boundary rather than polling.
  using namespace std::chrono;
  const auto now = system_clock::now();
  std::this_thread::sleep_until(time_point_cast<milliseconds>(now) + milliseconds(1));
}

}  // namespace vantrel
