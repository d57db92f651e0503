// The game's clocks at real time or scaled, and the setting that chooses.
#include "app/time_scale.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace vantrel {
namespace {
constexpr double kMsPerDay = 24.0 * 60 * 60 * 1000;
}

std::optional<double> ParseTimeScale(const char* value, std::string& error) {
  if (value == nullptr || *value == '\0') return 1.0;
  char* end = nullptr;
  const double scale = std::strtod(value, &end);
  // strtod takes "nan" and "inf"; the range check refuses both.
  if (end == value || *end != '\0' || !(scale >= 1.0 && scale <= kMaxTimeScale)) {
    error =
        std::string(kTimeScaleVariable) + " must be a number from 1 to 1000, not \"" + value + "\"";
    return std::nullopt;
  }
  return scale;
}

TScaledTimeOfDayClock::TScaledTimeOfDayClock(TScaledClock& clock, std::uint32_t startReading,
                                             TSleep sleep)
    : clock_(clock),
      startReading_(startReading),
      origin_(clock.Seconds()),
      sleep_(std::move(sleep)) {}

double TScaledTimeOfDayClock::ElapsedMs() {
  const double ms = (clock_.Seconds() - origin_) * 1000.0;
  return ms > 0.0 ? ms : 0.0;
}

namespace {
// Whole milliseconds passed, counted a nanosecond early, so that a wait that ends on a
// millisecond boundary is not taken back by rounding in the scaling.
double WholeMs(double elapsedMs) {
  return std::floor(elapsedMs + 1e-6);
}
}  // namespace

std::uint32_t TScaledTimeOfDayClock::MillisecondsOfDay() {
  const double ms = std::fmod(static_cast<double>(startReading_) + WholeMs(ElapsedMs()), kMsPerDay);
  return static_cast<std::uint32_t>(ms);
}

void TScaledTimeOfDayClock::WaitForNextReading() {
  // To the next scaled millisecond boundary, in real seconds.
  const double elapsed = ElapsedMs();
  const double scaledMs = WholeMs(elapsed) + 1.0 - elapsed;
  sleep_(scaledMs / 1000.0 / clock_.Scale());
}

TGameClocks::TGameClocks(double scale) {
  if (scale == 1.0) return;
  scaledFrame_.emplace(realFrame_, scale);
  scaledTimeOfDay_.emplace(*scaledFrame_, realTimeOfDay_.MillisecondsOfDay(), [](double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  });
}

}  // namespace vantrel
