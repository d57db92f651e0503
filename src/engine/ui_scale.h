// How much larger the on-screen controls and texts are drawn on high-density screens.
#pragma once

#include <cmath>
#include <optional>
#include <string_view>

namespace vantrel {

// Scales run from 1 to 4 in quarter steps: desktops offer 125%, 150% and 175% as well as whole
// factors, and a quarter is exact in binary floating point, so that scaled sizes and the layout
// computed from them carry no rounding error.
inline constexpr float kMinUiScale = 1.0f;
inline constexpr float kMaxUiScale = 4.0f;
inline constexpr float kUiScaleStep = 0.25f;

// A scale of the on-screen controls and texts. Every size and offset that the controls, texts
// and skin have in pixels on a screen of ordinary density is drawn `Factor()` times as large;
// the 3-D view is not scaled (its camera keeps its focal length in pixels).
class TUiScale {
 public:
  constexpr TUiScale() = default;
  // The factor must be one of the scales above (see ParseUiScale and NearestUiScale).
  explicit constexpr TUiScale(float factor) : factor_(factor) {}

  constexpr float Factor() const { return factor_; }
  // A length of `pixels` at scale 1, in screen pixels at this scale.
  constexpr float Px(float pixels) const { return pixels * factor_; }
  // A font's character height, in whole pixels as fonts are rasterised (halves away from zero).
  int FontPx(int pixels) const {
    return static_cast<int>(std::lround(static_cast<float>(pixels) * factor_));
  }

  friend constexpr bool operator==(TUiScale, TUiScale) = default;

 private:
  float factor_ = 1.0f;
};

// The scale given exactly, as "2" or "1.5": nullopt unless it is a number from 1 to 4 in
// quarter steps.
std::optional<TUiScale> ParseUiScale(std::string_view text);

// The scale nearest to a factor measured from the desktop (such as 1.4 from 135 dots per inch),
// within 1 to 4; nullopt for a value that is no number.
std::optional<TUiScale> NearestUiScale(double factor);

}  // namespace vantrel
