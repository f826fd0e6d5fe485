// Axis scaling and tick generation: the step search, the label text, the Y axis and the two
// modes of the X axis (scaled, or one evenly spaced tick per distinct X value).

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "chart/AxisScale.h"
#include "chart/EngineMath.h"
#include "chart/LayoutSteps.h"
#include "chart/PlumeChart.h"
#include "chart/TimeAxis.h"
#include "platform/base/PixelMath.h"
#include "platform/base/SysUtils.h"

using plume::engine::kRangeSentinel;
using plume::engine::SatAdd;
using plume::engine::Saturate;
namespace detail = plume::chart::detail;

namespace {

// Pixels per tick interval: a plot of s pixels gets (s div 50) + 1 ticks.
constexpr std::int64_t kPixelsPerTick = 50;

// Upper bound on the increments of one step search. Finite, well-scaled inputs need fewer
// than 60 (the step reaches the least step g within 20 increments and any step of 2 g fits);
// the bound only stops searches whose increments no longer change the step.
constexpr int kMaxStepIncrements = 1000;

// At most one tick per 50 pixels of the largest surface, whatever the plot's extent.
std::int32_t TickCountFor(std::int64_t pixels) {
  return Saturate(std::min<std::int64_t>(pixels, MaxSurfaceSide) / kPixelsPerTick + 1);
}

// Whether every tick Start + j * Step for j = 0 .. LastIndex is a finite double.
bool TicksRepresentable(double Step, double Start, std::int64_t LastIndex) {
  const long double span = static_cast<long double>(Step) * static_cast<long double>(LastIndex);
  const long double last = static_cast<long double>(Start) + span;
  return std::fabs(span) <= DBL_MAX && std::fabs(last) <= DBL_MAX;
}

}  // namespace

double PowerOfTen(double x) {
  // The exponent is read from the 15-digit scientific form, so a value that rounds up to the
  // next power (99.99999999999999 is written 1.00000000000000E+002) gets that power.
  const std::string text = UpperCase(FloatToStrExponent(x, 15));
  const std::size_t e = text.find('E');
  if (e == std::string::npos) return x;  // "INF" or "NAN": no exponent to take
  return StrToFloat("1E" + text.substr(e + 1));
}

bool plume::engine::TryCalculateAxisStep(std::int32_t TickCount, double& Step, double& Start,
                                         double Minimum, double Maximum) {
  if (!std::isfinite(Minimum) || !std::isfinite(Maximum)) return false;
  const std::int64_t intervals = std::max<std::int64_t>(2, std::int64_t(TickCount) - 1);
  const long double d = static_cast<long double>(intervals);
  // Formed in extended precision so that a range from -1.7E308 to 1.7E308 does not overflow.
  const double g = static_cast<double>(
      std::fabs(static_cast<long double>(Maximum) - static_cast<long double>(Minimum)) / d);
  // The power of ten of a denormal g may lie below the smallest double and read back as 0;
  // the step then grows by the smallest double instead.
  const long double increment =
      std::max(0.5L * static_cast<long double>(PowerOfTen(g)),
               static_cast<long double>(std::numeric_limits<double>::denorm_min()));
  int increments = 0;
  const auto grow = [&](double& step) {
    const double next = static_cast<double>(step + increment);
    if (!(next > step) || ++increments > kMaxStepIncrements) return false;
    step = next;
    return true;
  };

  double step = 0.0;
  while (step < g) {
    if (!grow(step)) return false;  // the increment vanished below the smallest double
  }
  if (step == 0.0) {  // minimum = maximum (or a difference too small to show)
    Step = 1.0;
    Start = static_cast<double>(static_cast<long double>(Minimum) - (TickCount / 2));
    return std::isfinite(Start);
  }
  double start = 0.0;
  for (;;) {
    if (!std::isfinite(step)) return false;
    start = static_cast<double>(std::trunc(static_cast<long double>(Minimum) / step) * step);
    if (start > Minimum) start = static_cast<double>(static_cast<long double>(start) - step);
    if (!std::isfinite(start)) return false;
    if (static_cast<long double>(start) + static_cast<long double>(step) * d >= Maximum) break;
    if (!grow(step)) return false;
  }
  if (!TicksRepresentable(step, start, std::max<std::int64_t>(0, std::int64_t(TickCount) - 1))) {
    return false;
  }
  Step = step;
  Start = start;
  return true;
}

void CalculateAxisStep(std::int32_t TickCount, double& Step, double& Start, double Minimum,
                       double Maximum) {
  if (!plume::engine::TryCalculateAxisStep(TickCount, Step, Start, Minimum, Maximum)) {
    Step = 0.0;
    Start = 0.0;
  }
}

namespace {

// The quicksort of the one-per-value axis: Hoare partitions around the element in the middle
// of the range (taken before any swap), the left part sorted first, the right part next.
// Values that compare equal but differ (-0 and +0) end up in the order this particular
// sequence of swaps leaves them in, and the first of them names the tick. The parts are
// disjoint, so a stack of pending ranges gives the same result as the recursion, without its
// depth. Should crafted data drive the partitions towards quadratic work, the ranges still
// pending are finished by std::sort: the numbers come out in the same order, only the order of
// -0 and +0 among themselves may differ.
void Quicksort(std::vector<double>& v, std::int64_t low, std::int64_t high) {
  struct TRange {
    std::int64_t Low, High;
  };
  std::vector<TRange> pending;
  const std::int64_t count = high - low + 1;
  std::int64_t budget = 64 * count * (std::bit_width(std::uint64_t(count)) + 1);
  for (TRange r{low, high};;) {
    if (budget < 0) {
      std::sort(v.begin() + r.Low, v.begin() + r.High + 1);
    } else {
      std::int64_t i = 0;
      do {  // "repeat ... until i >= high", with low moving right
        i = r.Low;
        std::int64_t j = r.High;
        const double pivot = v[std::size_t((r.Low + r.High) / 2)];
        budget -= r.High - r.Low + 1;
        do {
          while (v[std::size_t(i)] < pivot) ++i;
          while (v[std::size_t(j)] > pivot) --j;
          if (i <= j) {
            std::swap(v[std::size_t(i)], v[std::size_t(j)]);
            ++i;
            --j;
          }
        } while (i <= j);
        if (r.Low < j) pending.push_back({r.Low, j});
        r.Low = i;
      } while (i < r.High && budget >= 0);
      if (i < r.High) pending.push_back({r.Low, r.High});  // the budget ran out
    }
    if (pending.empty()) return;
    r = pending.back();
    pending.pop_back();
  }
}

}  // namespace

void SortValues(std::vector<double>& Values, std::int32_t Low, std::int32_t High) {
  if (High < Low) return;
  if (Low < 0) throw EListError(Format("List index out of bounds (%d)", Low));
  if (std::size_t(High) >= Values.size()) {
    throw EListError(Format("List index out of bounds (%d)", High));
  }
  const auto first = Values.begin() + Low;
  const auto last = Values.begin() + High + 1;
  // NaN orders against nothing: it goes behind the numbers, which keep their order for the
  // quicksort, so that the result is the quicksort's on the numbers alone.
  const auto numbersEnd =
      std::stable_partition(first, last, [](double v) { return !std::isnan(v); });
  if (numbersEnd - first > 1) Quicksort(Values, Low, Low + (numbersEnd - first) - 1);
}

void plume::chart::detail::ClearAxes(TChartLayout& Layout) {
  Layout.XAxis.clear();
  Layout.YAxis.clear();
  Layout.XScale = {};
  Layout.YScale = {};
  Layout.Categories.clear();
  Layout.CategoryNames.clear();
  Layout.Y2Axis.clear();
  Layout.Y2Scale = {};
}

void TPlumeChart::ClearAxes() {
  plume::chart::detail::ClearAxes(Layout_);
}

std::string TPlumeChart::FormatAxisValue(double Value) const {
  if (Value == kRangeSentinel) return "~";
  // The default format writes what FormatFloat("0.##", Value) writes.
  return NumberFormat_.Format(Value);
}

std::string TPlumeChart::FormatValue(double Value, bool XAxis) const {
  plume::TAxisOptions options;
  options.Format = NumberFormat_;
  if (!XAxis) {
    options.Scale = AxisYScale_;
    return plume::FormatAxisNumber(Value, options);
  }
  switch (AxisXKind_) {
    case plume::akTime:
      return plume::FormatDateTime(Value, AxisXTimeZone_);
    case plume::akCategory: {
      const auto& names = Layout_.CategoryNames;
      const double slot = std::nearbyint(Value);
      if (slot >= 0 && slot < double(names.size())) return names[std::size_t(slot)];
      return {};
    }
    default:
      options.Scale = AxisXScale_;
      return plume::FormatAxisNumber(Value, options);
  }
}

namespace {

struct TRange {
  double Minimum = kRangeSentinel;
  double Maximum = -kRangeSentinel;
  // Plotted values exist. Every plotted value is finite, so a range that saw one has
  // Minimum <= Maximum; the sentinels alone have Minimum > Maximum.
  bool HasValues() const { return Minimum <= Maximum; }
};

template <class MinOf, class MaxOf>
TRange RangeOf(const std::vector<std::unique_ptr<TPlumeSeries>>& series, MinOf minOf, MaxOf maxOf) {
  TRange r;
  for (const auto& s : series) {
    r.Minimum = std::min(r.Minimum, minOf(*s));
    r.Maximum = std::max(r.Maximum, maxOf(*s));
  }
  return r;
}

// The Y range of the series drawn against one Y axis; stacked bars and areas reach as far as
// their stacks, not their own values.
TRange YRangeOf(const TPlumeChart& chart, plume::TSeriesAxis axis) {
  const bool stacked = chart.Stacking() != stNone;
  TRange r;
  for (const auto& s : chart.SeriesList()) {
    if (s->Axis() != axis) continue;
    if (stacked && (s->Kind() == skBar || s->Kind() == skArea)) continue;
    r.Minimum = std::min(r.Minimum, s->GetMinY());
    r.Maximum = std::max(r.Maximum, s->GetMaxY());
  }
  plume::chart::detail::StackedRange(chart, axis, false, r.Minimum, r.Maximum);
  return r;
}

// The step, start and pixels per unit of a linear axis of n ticks over a plot of the given
// size; false when the range has no finite ticks or its scale exceeds a double (a range of
// denormal width).
bool ScaleAxis(std::int32_t n, std::int64_t pixels, const TRange& range, double& step,
               double& start, double& factor) {
  if (!plume::engine::TryCalculateAxisStep(n, step, start, range.Minimum, range.Maximum)) {
    return false;
  }
  const long double intervals = static_cast<long double>(std::max<std::int32_t>(1, n - 1));
  factor = static_cast<double>(static_cast<long double>(pixels) / (intervals * step));
  return std::isfinite(factor);
}

}  // namespace

namespace {

// Whether the Y axis is laid out from the options for real data rather than by the step search
// over the data alone.
bool ExtendedY(const TPlumeChart& chart) {
  return chart.AxisYMin() || chart.AxisYMax() || chart.AxisYIncludesZero() ||
         chart.AxisRoundSteps() || chart.AxisYLog();
}

// The smallest and largest positive Y of the plotted values, and of the ends of stacked bands:
// the range a logarithmic axis can show.
TRange PositiveYRange(const TPlumeChart& chart) {
  const bool stacked = chart.Stacking() != stNone;
  TRange r;
  for (const auto& s : chart.SeriesList()) {
    if (s->Axis() != plume::saLeft) continue;
    if (stacked && (s->Kind() == skBar || s->Kind() == skArea)) continue;
    // Where every plotted Y is positive, the series' ranges, kept as values come, are the
    // answer: only a series with values at or below 0 is read.
    if (s->GetMinY() > 0) {
      r.Minimum = std::min(r.Minimum, s->GetMinY());
      r.Maximum = std::max(r.Maximum, s->GetMaxY());
      continue;
    }
    for (std::size_t k = 0; k < s->ChunkCount(); ++k) {
      for (const TPlumeSeries::TStoredValue& v : s->Chunk(k)) {
        if (!TPlumeSeries::IsPlotted(v) || !(v.Y > 0)) continue;
        r.Minimum = std::min(r.Minimum, v.Y);
        r.Maximum = std::max(r.Maximum, v.Y);
      }
    }
  }
  plume::chart::detail::StackedRange(chart, plume::saLeft, true, r.Minimum, r.Maximum);
  return r;
}

// The options of the left or the right Y axis; only the left one can be logarithmic.
plume::TAxisOptions YAxisOptions(const TPlumeChart& chart, plume::TSeriesAxis side) {
  const bool left = side == plume::saLeft;
  plume::TAxisOptions options;
  options.Minimum = left ? chart.AxisYMin() : chart.AxisY2Min();
  options.Maximum = left ? chart.AxisYMax() : chart.AxisY2Max();
  options.IncludesZero = chart.AxisYIncludesZero();
  options.RoundSteps = left ? chart.AxisRoundSteps() : chart.AxisY2RoundSteps();
  options.Logarithmic = left && chart.AxisYLog();
  options.Scale = chart.AxisYScale();
  options.Format = chart.NumberFormat();
  return options;
}

void ExtendedYAxis(const TPlumeChart& chart, TChartLayout& layout, std::int64_t h) {
  const TRange range = chart.AxisYLog() ? PositiveYRange(chart) : YRangeOf(chart, plume::saLeft);
  layout.YScale =
      plume::BuildAxis(range.Minimum, range.Maximum, h, YAxisOptions(chart, plume::saLeft));
  const plume::TAxisScale& scale = layout.YScale;
  if (!scale.Valid) {
    layout.YMin = 0.0;
    layout.YFactor = 0.0;
    return;
  }
  layout.YMin = scale.Minimum;
  layout.YFactor = scale.Factor;
  layout.YAxis.reserve(scale.Ticks.size());
  for (const plume::TScaleTick& t : scale.Ticks) {
    TAxisInfo tick;
    tick.Value = t.Value;
    tick.Py = RoundToInt(static_cast<long double>(t.Offset));
    tick.Caption = t.Caption;
    layout.YAxis.push_back(std::move(tick));
  }
}

}  // namespace

void plume::chart::detail::CalculateYAxis(const TPlumeChart& Chart, TChartLayout& Layout) {
  const auto& seriesList = Chart.SeriesList();
  Layout.YScale = {};
  if (seriesList.empty()) return;
  if (Layout.PlotBelowChart) {
    Layout.YMin = 0.0;
    Layout.YFactor = 0.0;
    return;
  }
  const std::int64_t h = std::int64_t(Layout.PlotRect.Bottom) - Layout.PlotRect.Top;
  const std::int32_t n = TickCountFor(h);
  if (ExtendedY(Chart)) {
    ExtendedYAxis(Chart, Layout, h);
    return;
  }
  const TRange range = YRangeOf(Chart, plume::saLeft);
  double step = 0.0;
  double start = 0.0;
  double factor = 0.0;
  if (!range.HasValues() || !ScaleAxis(n, h, range, step, start, factor)) {
    // Nothing to scale: no ticks, and a zero factor tells hit testing there is no scale.
    Layout.YMin = 0.0;
    Layout.YFactor = 0.0;
    return;
  }
  Layout.YFactor = factor;
  if (n > 0) Layout.YAxis.reserve(std::size_t(n));
  for (std::int32_t j = 0; j < n; ++j) {
    const double v = static_cast<double>(static_cast<long double>(j) * step);
    TAxisInfo tick;
    tick.Value = static_cast<double>(static_cast<long double>(start) + v);
    tick.Py = RoundToInt(static_cast<long double>(v) * Layout.YFactor);
    tick.Caption = Chart.FormatAxisValue(static_cast<double>(
        (static_cast<long double>(start) + v) / static_cast<long double>(Chart.AxisYScale())));
    Layout.YAxis.push_back(std::move(tick));
  }
  Layout.YMin = start;
}

void plume::chart::detail::CalculateY2Axis(const TPlumeChart& Chart, TChartLayout& Layout) {
  Layout.Y2Axis.clear();
  Layout.Y2Scale = {};
  if (Layout.PlotBelowChart) return;
  const auto& seriesList = Chart.SeriesList();
  if (std::none_of(seriesList.begin(), seriesList.end(),
                   [](const auto& s) { return s->Axis() == plume::saRight; })) {
    return;
  }
  const TRange range = YRangeOf(Chart, plume::saRight);
  Layout.Y2Scale = plume::BuildAxis(range.Minimum, range.Maximum,
                                    std::int64_t(Layout.PlotRect.Bottom) - Layout.PlotRect.Top,
                                    YAxisOptions(Chart, plume::saRight));
  for (const plume::TScaleTick& t : Layout.Y2Scale.Ticks) {
    TAxisInfo tick;
    tick.Value = t.Value;
    tick.Py = RoundToInt(static_cast<long double>(t.Offset));  // a height until placed
    tick.Caption = t.Caption;
    Layout.Y2Axis.push_back(std::move(tick));
  }
}

void plume::chart::detail::PlaceY2Axis(TChartLayout& Layout) {
  const TRect& plot = Layout.PlotRect;
  for (TAxisInfo& tick : Layout.Y2Axis) {
    tick.Px = plot.Right;
    tick.Py = SatAdd(plot.Bottom, -std::int64_t(tick.Py));
  }
}

void plume::chart::detail::PlaceYAxis(TChartLayout& Layout) {
  const TRect& plot = Layout.PlotRect;
  Layout.ZeroPos = -1;
  for (TAxisInfo& tick : Layout.YAxis) {
    tick.Px = plot.Left;
    tick.Py = SatAdd(plot.Bottom, -std::int64_t(tick.Py));
    if (tick.Value == 0.0) Layout.ZeroPos = tick.Py;
  }
  if (Layout.ZeroPos == -1) Layout.ZeroPos = plot.Bottom;
  // Bars on an axis laid out from the options stand on 0, or on the edge nearer to it.
  if (Layout.YScale.Valid)
    Layout.ZeroPos = SatAdd(plot.Bottom, -std::int64_t(Layout.YScale.BaseOffset()));
  Layout.YBase = plot.Bottom;
}

namespace {

// The ticks of an axis laid out from the options, placed along the plot's bottom edge.
void PlaceXTicks(const plume::TAxisScale& scale, const TRect& plot, TChartLayout& layout) {
  layout.XAxis.reserve(scale.Ticks.size());
  for (const plume::TScaleTick& t : scale.Ticks) {
    TAxisInfo tick;
    tick.Value = t.Value;
    tick.Py = plot.Bottom;
    tick.Px = SatAdd(plot.Left, RoundToInt(static_cast<long double>(t.Offset)));
    tick.Caption = t.Caption;
    layout.XAxis.push_back(std::move(tick));
  }
  layout.XMin = scale.Valid ? scale.Minimum : 0.0;
  layout.XFactor = scale.Valid ? scale.Factor : 0.0;
  layout.XOffset = plot.Left;
}

// One slot per distinct name of the plotted values, in first-seen order; every value learns
// its slot.
void CategoryXAxis(const TPlumeChart& chart, TChartLayout& layout, std::int64_t w,
                   const plume::TTextWidth& width) {
  const auto& seriesList = chart.SeriesList();
  plume::TCategoryIndex index;
  layout.Categories.assign(seriesList.size(), {});
  for (std::size_t s = 0; s < seriesList.size(); ++s) {
    const TSeriesValues values = seriesList[s]->Values();
    auto& slots = layout.Categories[s];
    slots.resize(values.size(), -1);
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (values.IsPlotted(i)) slots[i] = index.Add(values[i].Name);
    }
  }
  plume::TAxisOptions options;
  options.Width = width;
  layout.XScale = plume::BuildCategoryAxis(index.Names(), w, options);
  layout.CategoryNames = index.Names();
  if (layout.XScale.Valid && layout.BarCount > 0) {
    layout.BarSlotWidth = RoundToInt(static_cast<long double>(layout.XScale.Factor));
  }
  PlaceXTicks(layout.XScale, layout.PlotRect, layout);
}

// A number or time axis from the options; bars get slots as wide as the closest two X values
// leave them, at most the plot's width over one more than the number of distinct values.
void ScaledXAxis(const TPlumeChart& chart, TChartLayout& layout, std::int64_t w,
                 const plume::TTextWidth& width) {
  const auto& seriesList = chart.SeriesList();
  const TRange range = RangeOf(
      seriesList, [](const TPlumeSeries& s) { return s.GetMinX(); },
      [](const TPlumeSeries& s) { return s.GetMaxX(); });
  plume::TAxisOptions options;
  options.Kind = chart.AxisXKind() == plume::akTime ? plume::akTime : plume::akNumber;
  options.Minimum = chart.AxisXMin();
  options.Maximum = chart.AxisXMax();
  options.RoundSteps = chart.AxisRoundSteps();
  options.Scale = chart.AxisXScale();
  options.Format = chart.NumberFormat();
  options.Zone = chart.AxisXTimeZone();
  options.Width = width;
  layout.XScale = plume::BuildAxis(range.Minimum, range.Maximum, w, options);
  if (layout.XScale.Valid && layout.BarCount > 0) {
    std::vector<double> xs;
    for (const auto& s : seriesList) {
      for (std::size_t k = 0; k < s->ChunkCount(); ++k) {
        for (const TPlumeSeries::TStoredValue& v : s->Chunk(k)) {
          if (TPlumeSeries::IsPlotted(v)) xs.push_back(v.X);
        }
      }
    }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    // Room for the values and half a slot beyond each end, where the first and last stand.
    long double slot = static_cast<long double>(w) / static_cast<long double>(xs.size() + 1);
    for (std::size_t i = 1; i < xs.size(); ++i) {
      slot = std::min(slot, (static_cast<long double>(xs[i]) - xs[i - 1]) * layout.XScale.Factor);
    }
    layout.BarSlotWidth = RoundToInt(slot);
  }
  PlaceXTicks(layout.XScale, layout.PlotRect, layout);
}

}  // namespace

void plume::chart::detail::CalculateXAxis(const TPlumeChart& Chart, TChartLayout& Layout) {
  CalculateXAxis(Chart, Layout, {});
}

void plume::chart::detail::CalculateXAxis(const TPlumeChart& Chart, TChartLayout& Layout,
                                          const plume::TTextWidth& Width) {
  const auto& seriesList = Chart.SeriesList();
  Layout.XScale = {};
  Layout.Categories.clear();
  Layout.CategoryNames.clear();
  if (seriesList.empty()) return;
  const TRect& plot = Layout.PlotRect;
  Layout.BarCount = std::int32_t(std::count_if(seriesList.begin(), seriesList.end(),
                                               [](const auto& s) { return s->Kind() == skBar; }));
  // Bars need value slots (Calculate forces the chart's AxisXOnePerValue on too).
  Layout.OnePerValue = Chart.AxisXOnePerValue() || Layout.BarCount > 0;
  const std::int64_t w = std::int64_t(plot.Right) - plot.Left;
  // Time and category axes take the place of one-per-value mode; a numeric axis with a fixed
  // end or round steps takes the place of the scaled mode only.
  const plume::TAxisKind kind = Chart.AxisXKind();
  if (kind == plume::akCategory) {
    Layout.OnePerValue = false;
    CategoryXAxis(Chart, Layout, w, Width);
    return;
  }
  if (kind == plume::akTime ||
      (!Layout.OnePerValue && (Chart.AxisXMin() || Chart.AxisXMax() || Chart.AxisRoundSteps()))) {
    Layout.OnePerValue = false;
    ScaledXAxis(Chart, Layout, w, Width);
    return;
  }

  if (Layout.OnePerValue) {
    std::vector<double> xs;
    std::size_t total = 0;
    for (const auto& s : seriesList) total += s->Values().size();
    xs.reserve(total);
    for (const auto& s : seriesList) {
      for (std::size_t k = 0; k < s->ChunkCount(); ++k) {
        for (const TPlumeSeries::TStoredValue& v : s->Chunk(k)) {
          if (TPlumeSeries::IsPlotted(v)) xs.push_back(v.X);
        }
      }
    }
    if (!xs.empty()) SortValues(xs, 0, std::int32_t(xs.size() - 1));
    // Distinct values of the sorted array. A "first" flag rather than the range sentinel as
    // the initial previous value, so that an X of exactly 1.7E308 still gets its tick.
    std::size_t count = 0;
    for (std::size_t i = 0; i < xs.size(); ++i) {
      if (i == 0 || xs[i] != xs[i - 1]) xs[count++] = xs[i];
    }
    xs.resize(count);
    if (count == 0) return;  // nothing to place (with bars the slot would be W / 0)

    double slot = 0.0;
    std::int32_t half = 0;
    if (Layout.BarCount > 0) {
      slot = static_cast<double>(static_cast<long double>(w) / static_cast<long double>(count));
      half = RoundToInt(static_cast<long double>(slot) / 2.0L);
      Layout.BarSlotWidth = RoundToInt(slot);
    } else if (count == 1) {
      // A single value has no spacing (W / 0): its tick sits in the middle of the plot.
      half = RoundToInt(static_cast<long double>(w) / 2.0L);
    } else {
      slot = static_cast<double>(static_cast<long double>(w) / static_cast<long double>(count - 1));
    }
    Layout.XAxis.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
      TAxisInfo tick;
      tick.Value = xs[k];
      tick.Py = plot.Bottom;
      tick.Px =
          SatAdd(std::int64_t(plot.Left) + half, RoundToInt(static_cast<long double>(k) * slot));
      tick.Caption = Chart.FormatAxisValue(static_cast<double>(
          static_cast<long double>(xs[k]) / static_cast<long double>(Chart.AxisXScale())));
      Layout.XAxis.push_back(std::move(tick));
    }
    return;
  }

  const std::int32_t n = TickCountFor(w);
  Layout.XOffset = plot.Left;
  const TRange range = RangeOf(
      seriesList, [](const TPlumeSeries& s) { return s.GetMinX(); },
      [](const TPlumeSeries& s) { return s.GetMaxX(); });
  double step = 0.0;
  double start = 0.0;
  double factor = 0.0;
  if (!range.HasValues() || !ScaleAxis(n, w, range, step, start, factor)) {
    Layout.XMin = 0.0;
    Layout.XFactor = 0.0;
    return;
  }
  Layout.XFactor = factor;
  if (n > 0) Layout.XAxis.reserve(std::size_t(n));
  for (std::int32_t j = 0; j < n; ++j) {
    const double v = static_cast<double>(static_cast<long double>(j) * step);
    TAxisInfo tick;
    tick.Value = static_cast<double>(static_cast<long double>(start) + v);
    tick.Py = plot.Bottom;
    tick.Px = SatAdd(RoundToInt(static_cast<long double>(v) * Layout.XFactor), plot.Left);
    tick.Caption = Chart.FormatAxisValue(static_cast<double>(
        (static_cast<long double>(start) + v) / static_cast<long double>(Chart.AxisXScale())));
    Layout.XAxis.push_back(std::move(tick));
  }
  Layout.XMin = start;
}

void TPlumeChart::CalculateYAxis() {
  plume::chart::detail::CalculateYAxis(*this, Layout_);
}

void TPlumeChart::PlaceYAxis() {
  plume::chart::detail::PlaceYAxis(Layout_);
}

void TPlumeChart::CalculateXAxis() {
  plume::chart::detail::CalculateXAxis(*this, Layout_);
  // Bars need value slots: the mode is forced without a change notification.
  if (!SeriesList_.empty() && Layout_.BarCount > 0) AxisXOnePerValue_ = true;
}
