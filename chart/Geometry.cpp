// Value geometry: values to pixels, the marker boxes and bars of every value, the splines of
// smooth series, and pixels back to values (hit testing).

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <limits>

#include "chart/EngineMath.h"
#include "chart/PlumeChart.h"
#include "platform/base/PixelMath.h"

using plume::engine::SatAdd;
using plume::engine::Saturate;

namespace {

constexpr std::int64_t kSplineLinesPerPoint = 20;
constexpr long double kBarInset = 0.1L;  // of a bar's share of the slot
constexpr long double kBarWidth = 0.8L;  // of a bar's share of the slot

constexpr long double PowerOfTwo(int n) {
  long double result = 1;
  for (; n > 0; --n) result *= 2;
  return result;
}

// RoundToInt(v), for the two roundings per value of the layout. Below 2^52 in magnitude,
// adding and taking away 1.5 * 2^(digits - 1) rounds v to the nearest whole number, ties to
// even, as rint does in the default mode, and the whole number converts to an integer exactly
// through a double: no switch of the rounding mode, which converting an extended value costs
// on some machines, many times the rest of the formula. Larger and non-finite values take the
// general path.
std::int32_t RoundToPixel(long double v) {
  if (!(v > -0x1p52L && v < 0x1p52L)) return RoundToInt(v);
  constexpr long double kRound = 1.5L * PowerOfTwo(std::numeric_limits<long double>::digits - 1);
  const long double whole = (v + kRound) - kRound;
  return Saturate(std::int64_t(double(whole)));
}

// The scaled axes of a layout: the column of an X (on a scaled X axis) and the row of a Y.
struct TScaledAxes {
  double XMin, XFactor;
  std::int32_t XOffset;
  double YMin, YFactor;
  std::int32_t YBase;

  explicit TScaledAxes(const TPlumeChart& chart)
      : XMin(chart.XMin()),
        XFactor(chart.XFactor()),
        XOffset(chart.XOffset()),
        YMin(chart.YMin()),
        YFactor(chart.YFactor()),
        YBase(chart.YBase()) {}
  std::int32_t Column(double X) const {
    return SatAdd(RoundToPixel((static_cast<long double>(X) - XMin) * XFactor), XOffset);
  }
  std::int32_t Row(double Y) const {
    return SatAdd(YBase,
                  -std::int64_t(RoundToPixel((static_cast<long double>(Y) - YMin) * YFactor)));
  }
};

}  // namespace

// Ticks are sorted ascending by value, so the tick of exactly X is found by binary search;
// among equal tick values the first one counts, as a scan from the left would find it.
void TPlumeChart::ChartToClient(double X, double Y, std::int32_t& Column, std::int32_t& Row) const {
  const TScaledAxes axes(*this);
  if (AxisXOnePerValue_) {
    const auto tick =
        std::lower_bound(XAxis_.begin(), XAxis_.end(), X,
                         [](const TAxisInfo& info, double value) { return info.Value < value; });
    if (tick != XAxis_.end() && tick->Value == X) Column = tick->Px;
  } else {
    Column = axes.Column(X);
  }
  Row = axes.Row(Y);
}

void TPlumeChart::CalculateSeries() {
  const std::int32_t share =
      BarCount_ > 0 ? RoundToInt(static_cast<long double>(BarSlotWidth_) / (BarCount_ + 1.0L)) : 0;
  std::int64_t barIndex = 0;
  for (const auto& seriesPtr : SeriesList_) {
    TPlumeSeries& series = *seriesPtr;
    TBSpline& spline = series.Spline();
    spline.Clear();
    switch (series.Kind()) {
      case skLine:
      case skSmooth: {
        const bool smooth = series.Kind() == skSmooth;
        series.LaidOut_ = series.Count_;
        series.BoundsA_ = MarkerSize_;  // each value's Bounds: its marker box
        // ChartToClient for each value, with the scaled case inline.
        const TScaledAxes axes(*this);
        for (std::size_t k = 0; k < series.ChunkCount(); ++k) {
          for (TPlumeSeries::TStoredValue& v : series.Chunk(k)) {
            if (!TPlumeSeries::IsPlotted(v)) {
              v.Px = v.Py = 0;
              continue;
            }
            if (AxisXOnePerValue_) {
              ChartToClient(v.X, v.Y, v.Px, v.Py);
            } else {
              v.Px = axes.Column(v.X);
              v.Py = axes.Row(v.Y);
            }
            if (smooth) spline.AddPoint(TVertex{float(v.Px), float(v.Py)});
          }
        }
        if (smooth) {
          spline.SetInterpolated(true);
          spline.SetNumberOfLines(
              Saturate(std::int64_t(spline.NumberOfPoints()) * kSplineLinesPerPoint));
        }
        break;
      }
      case skBar: {
        // The bars of one X value stand side by side, one share each, centred on the tick.
        series.BoundsA_ =
            RoundToInt(share / 2.0L - BarSlotWidth_ / 2.0L +
                       static_cast<long double>(barIndex * share) + share * kBarInset);
        series.BoundsB_ = RoundToInt(share * kBarWidth);
        series.BoundsZero_ = ZeroPos_;
        series.LaidOut_ = series.Count_;
        for (std::size_t k = 0; k < series.ChunkCount(); ++k) {
          for (TPlumeSeries::TStoredValue& v : series.Chunk(k)) {
            if (!TPlumeSeries::IsPlotted(v)) {
              v.Px = v.Py = 0;
              continue;
            }
            ChartToClient(v.X, v.Y, v.Px, v.Py);
          }
        }
        ++barIndex;
        break;
      }
    }
  }
}

bool TPlumeChart::ClientToChart(std::int32_t X, std::int32_t Y, double& XValue,
                                double& YValue) const {
  if (!PtInRect(PlotRect_, TPoint{X, Y})) return false;
  // Factors of 0: no layout with data has given the axes a scale yet.
  if (YFactor_ == 0.0 || (!AxisXOnePerValue_ && XFactor_ == 0.0)) return false;
  if (AxisXOnePerValue_) {
    // Tick columns never decrease from left to right, so the nearest tick is next to the
    // first tick at or right of X; of equally near ticks the first (leftmost) one wins.
    const auto byColumn = [](const TAxisInfo& info, std::int64_t column) {
      return info.Px < column;
    };
    const auto right = std::lower_bound(XAxis_.begin(), XAxis_.end(), std::int64_t(X), byColumn);
    auto best = XAxis_.end();
    std::int64_t bestDistance = std::numeric_limits<std::int32_t>::max();
    if (right != XAxis_.begin()) {
      // The first of the ticks that share the column of the nearest one on the left.
      const auto left =
          std::lower_bound(XAxis_.begin(), right, std::int64_t(std::prev(right)->Px), byColumn);
      const std::int64_t distance = std::int64_t(X) - left->Px;
      if (distance < bestDistance) {
        best = left;
        bestDistance = distance;
      }
    }
    if (right != XAxis_.end()) {
      const std::int64_t distance = std::int64_t(right->Px) - X;
      if (distance < bestDistance) best = right;
    }
    if (best != XAxis_.end()) XValue = best->Value;
  } else {
    XValue = static_cast<double>((static_cast<long double>(X) - XOffset_) / XFactor_ + XMin_);
  }
  YValue = static_cast<double>((static_cast<long double>(YBase_) - Y) / YFactor_ + YMin_);
  return true;
}
