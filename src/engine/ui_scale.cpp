// Reading and rounding the scale of the on-screen controls.
#include "engine/ui_scale.h"

#include <algorithm>
#include <charconv>

namespace vantrel {

std::optional<TUiScale> ParseUiScale(std::string_view text) {
  double value = 0.0;
  const char* end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
  if (text.empty() || ec != std::errc() || stop != end) return std::nullopt;
  const double steps = value / kUiScaleStep;
  if (!(value >= kMinUiScale && value <= kMaxUiScale) || steps != std::floor(steps)) {
    return std::nullopt;
  }
  return TUiScale(static_cast<float>(value));
}

std::optional<TUiScale> NearestUiScale(double factor) {
  if (!std::isfinite(factor)) return std::nullopt;
  const double clamped = std::clamp(factor, double{kMinUiScale}, double{kMaxUiScale});
  return TUiScale(static_cast<float>(std::round(clamped / kUiScaleStep) * kUiScaleStep));
}

}  // namespace vantrel
