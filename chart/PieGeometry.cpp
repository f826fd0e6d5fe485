// Pie and donut slices.
#include "chart/PieGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "platform/base/PixelMath.h"

namespace {

// Whole percentages that add up to 100: each share rounded down, then one more to the shares
// with the largest remainders (the earlier slice first among equal ones).
std::vector<std::int32_t> WholePercentages(const std::vector<double>& percent) {
  std::vector<std::int32_t> whole(percent.size());
  std::int32_t sum = 0;
  for (std::size_t i = 0; i < percent.size(); ++i) {
    whole[i] = std::int32_t(std::floor(percent[i]));
    sum += whole[i];
  }
  std::vector<std::size_t> order(percent.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return percent[a] - whole[a] > percent[b] - whole[b];
  });
  // Rounding down takes less than 1 from each share, so one pass hands out what is missing: three
  // equal values give 33, 33, 33, and the first becomes 34.
  for (std::size_t k = 0; k < order.size() && sum < 100; ++k, ++sum) ++whole[order[k]];
  return whole;
}

}  // namespace

// Sine drives X and cosine is subtracted from Y because angles run clockwise from twelve and Y
// grows downwards: 90 degrees lands at Centre.X + Radius, Centre.Y.
TPoint PiePoint(TPoint Centre, double Radius, double Angle) {
  const long double a = (long double)Angle * std::numbers::pi_v<long double> / 180.0L;
  return TPoint{RoundToInt(Centre.X + Radius * std::sin(a)),
                RoundToInt(Centre.Y - Radius * std::cos(a))};
}

TPieLayout LayOutPie(std::span<const double> Values, const TRect& Area, double HoleFraction) {
  TPieLayout pie;
  const TRect area = NormalizedRect(Area);
  // Widened to 64 bits first, as the difference of two extreme 32-bit edges can overflow.
  const std::int64_t w = std::int64_t(area.Right) - area.Left;
  const std::int64_t h = std::int64_t(area.Bottom) - area.Top;
  pie.Centre = TPoint{std::int32_t(area.Left + w / 2), std::int32_t(area.Top + h / 2)};
  pie.Radius = std::int32_t(std::min(w, h) / 2);
  // NaN is tested separately because std::clamp would let it through.
  const double hole = std::isnan(HoleFraction) ? 0.0 : std::clamp(HoleFraction, 0.0, 0.95);
  pie.HoleRadius = RoundToInt((long double)pie.Radius * hole);

  double total = 0.0;
  for (const double v : Values) {
    if (std::isfinite(v) && v > 0.0) total += v;
  }
  // Finite values can still add up to infinity. Like an empty sum, that returns the centre and
  // radii without slices.
  if (!(total > 0.0) || !std::isfinite(total)) return pie;

  std::vector<double> percent;
  for (std::size_t i = 0; i < Values.size(); ++i) {
    const double v = Values[i];
    if (!std::isfinite(v) || !(v > 0.0)) continue;
    TPieSlice slice;
    // Skipped values make slice and value positions differ, so the angle loop below finds its
    // value through Index.
    slice.Index = i;
    slice.Percent = v / total * 100.0;
    percent.push_back(slice.Percent);
    pie.Slices.push_back(slice);
  }
  const std::vector<std::int32_t> whole = WholePercentages(percent);
  // Angles from the running sum, so that the last slice ends on 360 exactly, not on a sum of
  // rounded sweeps.
  double running = 0.0;
  const double labelRadius =
      pie.HoleRadius > 0 ? (pie.Radius + pie.HoleRadius) / 2.0 : pie.Radius * 0.6;
  for (std::size_t k = 0; k < pie.Slices.size(); ++k) {
    TPieSlice& slice = pie.Slices[k];
    // Start and previous end come from the same quotient, so neighbours meet exactly: values 1 and
    // 3 give 0 to 90 and 90 to 360.
    slice.StartAngle = running / total * 360.0;
    running += Values[slice.Index];
    slice.EndAngle = k + 1 == pie.Slices.size() ? 360.0 : running / total * 360.0;
    slice.Label = std::to_string(whole[k]) + "%";
    slice.LabelAt = PiePoint(pie.Centre, labelRadius, (slice.StartAngle + slice.EndAngle) / 2);
  }
  return pie;
}

std::vector<TPoint> SliceOutline(const TPieLayout& Pie, const TPieSlice& Slice) {
  const double sweep = Slice.EndAngle - Slice.StartAngle;
  // The number of chords for an arc: radius 100 over 90 degrees is about 157 pixels, so 40 steps.
  // The minimum of 1 keeps the division by n in addArc valid.
  const auto steps = [&](double radius) {
    const double arc = radius * sweep * std::numbers::pi / 180.0;
    return std::clamp<std::int32_t>(std::int32_t(std::ceil(arc / 4.0)), 1, 720);
  };
  std::vector<TPoint> outline;
  const auto addArc = [&](double radius, bool forward) {
    const std::int32_t n = steps(radius);
    for (std::int32_t i = 0; i <= n; ++i) {
      const double t = double(forward ? i : n - i) / n;
      const TPoint p = PiePoint(Pie.Centre, radius, Slice.StartAngle + sweep * t);
      // Neighbouring points can round to the same pixel; repeats are dropped.
      if (outline.empty() || !(outline.back() == p)) outline.push_back(p);
    }
  };
  addArc(Pie.Radius, true);
  if (Pie.HoleRadius > 0) {
    // The inner arc runs backwards so that the polygon returns along the ring without crossing
    // itself.
    addArc(Pie.HoleRadius, false);
  } else if (sweep < 360.0) {
    // A full circle closes by itself and gets no centre point, which would add a spoke to the
    // outline.
    outline.push_back(Pie.Centre);
  }
  return outline;
}
