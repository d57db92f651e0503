// Reading and rounding the scale of the on-screen controls.
#include "engine/ui_scale.h"

#include <algorithm>
#include <cstdint>

namespace vantrel {

namespace {

// A number in fixed notation ("2", "1.25", "2.0", "-1"): its digits read as one whole number and
// divided once by the power of ten of the fraction, so that a value a decimal writes exactly is
// read exactly (std::from_chars of a double is missing from some standard libraries, the
// browser build's among them). Nullopt for anything else, or more digits than fit.
std::optional<double> FixedNumber(std::string_view text) {
  std::size_t i = 0;
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) ++i;
  std::uint64_t digits = 0;
  int count = 0;
  int fraction = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9' || ++count > 18) return std::nullopt;
    digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
    if (point) ++fraction;
  }
  if (count == 0) return std::nullopt;
  const double value = static_cast<double>(digits) / std::pow(10.0, fraction);
  return negative ? -value : value;
}

}  // namespace

std::optional<TUiScale> ParseUiScale(std::string_view text) {
  const std::optional<double> number = FixedNumber(text);
  if (!number) return std::nullopt;
  const double value = *number;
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
