// The pace of the game's clocks: real time for the player; faster for tests and the demo's
// pictures, through the environment variable VANTREL_TIME_SCALE.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/clock.h"
#include "base/scaled_clock.h"
#include "game/time_of_day_clock.h"

namespace vantrel {

// VANTREL_TIME_SCALE=N (a number from 1 to 1000) runs the frame clock and the time of day N
// times faster than real time: the turn timers run out N times sooner, the demo acts N times as
// often, and the computer's aim is drawn from each millisecond of the scaled time of day in turn,
// as it is from the real one. Frames are drawn as often as without it. Unset or empty, the game
// runs at real time; that is the player's default, and nothing on the command line changes it.
// The frames per second shown while placing count frames per scaled second.
inline constexpr const char* kTimeScaleVariable = "VANTREL_TIME_SCALE";
inline constexpr double kMaxTimeScale = 1000.0;

// The scale a value of the variable names: 1 for none (null or empty); nullopt, with a one-line
// `error`, for anything but a number from 1 to kMaxTimeScale.
std::optional<double> ParseTimeScale(const char* value, std::string& error);

// The time of day carried on by a scaled frame clock: it starts at the reading given and moves
// on one millisecond per millisecond of scaled time (wrapping at midnight), so a rule that waits
// for the next reading gets every millisecond in turn, in 1/scale of a real one.
class TScaledTimeOfDayClock final : public ITimeOfDayClock {
 public:
  // Sleeps the real seconds given.
  using TSleep = std::function<void(double seconds)>;

  TScaledTimeOfDayClock(TScaledClock& clock, std::uint32_t startReading, TSleep sleep);
  std::uint32_t MillisecondsOfDay() override;
  void WaitForNextReading() override;

 private:
  // Scaled milliseconds since construction.
  double ElapsedMs();

  TScaledClock& clock_;
  std::uint32_t startReading_;
  double origin_;
  TSleep sleep_;
};

// The clocks a game runs with: the system's own at scale 1, otherwise both scaled from the
// system's readings at construction.
class TGameClocks {
 public:
  explicit TGameClocks(double scale);
  TGameClocks(const TGameClocks&) = delete;
  TGameClocks& operator=(const TGameClocks&) = delete;
  IMonotonicClock& Frame() {
    return scaledFrame_ ? static_cast<IMonotonicClock&>(*scaledFrame_) : realFrame_;
  }
  ITimeOfDayClock& TimeOfDay() {
    return scaledTimeOfDay_ ? static_cast<ITimeOfDayClock&>(*scaledTimeOfDay_) : realTimeOfDay_;
  }

 private:
  TSystemMonotonicClock realFrame_;
  TSystemTimeOfDayClock realTimeOfDay_;
  std::optional<TScaledClock> scaledFrame_;
  std::optional<TScaledTimeOfDayClock> scaledTimeOfDay_;
};

}  // namespace vantrel
