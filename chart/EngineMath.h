#pragma once
// Integer and floating helpers shared by the chart engine's layout, axes and geometry.

#include <cstdint>
#include <limits>

namespace plume::engine {

// The range sentinel: start of every minimum search (negated for maximum searches), the value
// labelled "~".
constexpr double kRangeSentinel = 1.7E308;

// Narrows a 64-bit pixel sum to 32 bits, saturating at the limits, so that pixel arithmetic on
// extreme sizes or saturated positions never overflows.
constexpr std::int32_t Saturate(std::int64_t value) {
  if (value < std::numeric_limits<std::int32_t>::min()) {
    return std::numeric_limits<std::int32_t>::min();
  }
  if (value > std::numeric_limits<std::int32_t>::max()) {
    return std::numeric_limits<std::int32_t>::max();
  }
  return std::int32_t(value);
}

constexpr std::int32_t SatAdd(std::int64_t a, std::int64_t b) {
  return Saturate(a + b);
}

// The step search of CalculateAxisStep; false when no finite tick series exists for the
// inputs (Step and Start are then unspecified).
bool TryCalculateAxisStep(std::int32_t TickCount, double& Step, double& Start, double Minimum,
                          double Maximum);

}  // namespace plume::engine
