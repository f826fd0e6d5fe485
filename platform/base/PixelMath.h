#pragma once
/// @file
/// Conversions from floating values to 32-bit pixels and other integers. Every conversion
/// rounds or truncates as named and saturates: values beyond the int32 range give its limits,
/// NaN gives 0. No conversion in the library may go through a plain cast.
///
/// These sit on the layout's hot path (several per value), so they are inline and use the
/// compiler's rint, which rounds in the current mode: the library never changes it from the
/// default round-to-nearest-even (std::round would round ties away from zero).

#include <cstdint>
#include <limits>

namespace plume::detail {

/// Maps an already whole (or infinite, or NaN) value onto the int32 range.
inline std::int32_t SaturateWhole(long double whole) {
  constexpr long double kMin = std::numeric_limits<std::int32_t>::min();
  constexpr long double kMax = std::numeric_limits<std::int32_t>::max();
  if (!(whole == whole)) return 0;
  if (whole <= kMin) return std::numeric_limits<std::int32_t>::min();
  if (whole >= kMax) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(whole);  // exact: whole and within range
}

}  // namespace plume::detail

/// Ties-to-even rounding to a whole number kept as floating value (no range limit).
inline long double RoundToEven(long double value) {
  return __builtin_rintl(value);
}
/// Nearest integer, ties to even (2.5 -> 2, 3.5 -> 4, -12.5 -> -12), saturated.
inline std::int32_t RoundToInt(long double value) {
  return plume::detail::SaturateWhole(RoundToEven(value));
}
/// Toward zero, saturated.
inline std::int32_t TruncToInt(long double value) {
  return plume::detail::SaturateWhole(__builtin_truncl(value));
}
