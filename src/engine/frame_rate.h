// The frame rate the viewer shows: frames over the last second or so of the frame clock.
#pragma once

#include <cstdint>

namespace vantrel {

// Counts frames in windows of at least kWindowSeconds and gives the rate of the last whole
// window; until the first window is whole, the rate so far. A gap between two frames longer than
// kPauseSeconds (a hidden page gets no animation frames, a stalled window none either) is no
// frame time: the window starts again after it, and the rate shown is the one before the pause
// until a new window is whole. An average since the first frame would sink towards 0 after such
// a pause and take minutes to recover.
class TFrameRate {
 public:
  static constexpr double kWindowSeconds = 1.0;
  static constexpr double kPauseSeconds = 5.0;

  // A frame drawn at `seconds` of the frame clock.
  void Count(double seconds);
  // Frames per second of the frame clock; 0 before two frames.
  double PerSecond() const;

 private:
  bool started_ = false;
  double windowStart_ = 0.0;
  double last_ = 0.0;
  std::int64_t windowFrames_ = 0;  // frames after the one that started the window
  double rate_ = -1.0;             // the last whole window's; below 0 before the first
};

}  // namespace vantrel
