#include "platform/PixelMath.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Maps an already whole (or infinite) value onto the int32 range.
std::int32_t SaturateWhole(long double whole) {
  constexpr long double kMin = std::numeric_limits<std::int32_t>::min();
  constexpr long double kMax = std::numeric_limits<std::int32_t>::max();
  if (std::isnan(whole)) return 0;
  if (whole <= kMin) return std::numeric_limits<std::int32_t>::min();
  if (whole >= kMax) return std::numeric_limits<std::int32_t>::max();
  return std::int32_t(whole);  // exact: whole and within range
}

}  // namespace

long double RoundToEven(long double value) {
  // nearbyint rounds in the current mode, which the library never changes from the default
  // round-to-nearest-even; std::round would round ties away from zero.
  return std::nearbyintl(value);
}

std::int32_t RoundToInt(long double value) {
  if (std::isnan(value)) return 0;
  return SaturateWhole(RoundToEven(value));
}

std::int32_t TruncToInt(long double value) {
  if (std::isnan(value)) return 0;
  return SaturateWhole(std::truncl(value));
}
