// Value geometry: values to pixels, the marker boxes and bars of every value, the splines of
// smooth series, and pixels back to values (hit testing).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <limits>

#include "chart/ColumnPlacement.h"
#include "chart/EngineMath.h"
#include "chart/LastMarkers.h"
#include "chart/LayoutSteps.h"
#include "chart/PlumeChart.h"
#include "chart/SeriesAppearance.h"
#include "platform/base/PixelMath.h"

using plume::engine::SatAdd;
using plume::engine::Saturate;
using plume::gdi::PtInRect;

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
[[gnu::noinline]] std::int32_t RoundToPixel(long double v) {
  if (!(v > -0x1p52L && v < 0x1p52L)) return RoundToInt(v);
  constexpr long double kRound = 1.5L * PowerOfTwo(std::numeric_limits<long double>::digits - 1);
  const long double whole = (v + kRound) - kRound;
  return Saturate(std::int64_t(double(whole)));
}

// RoundToPixel((V - Min) * Factor) with the difference and the product carried at extended
// precision, mostly computed in double. The double product is within 2^-52 |p| of the exact
// one and the extended product within 2^-62 |p|, so wherever the double product lies farther
// than 2^-50 |p| from a tie (a whole number and a half) both round to the same whole number;
// only near ties, and beyond 2^50, is the extended formula evaluated.
[[gnu::always_inline]] inline std::int32_t ScaledPixel(double V, double Min, double Factor) {
  const double p = (V - Min) * Factor;
  if (p > -0x1p50 && p < 0x1p50) {
    constexpr double kRound = 0x1.8p52;  // (p + kRound) - kRound rounds p to even, as rint
    const double whole = (p + kRound) - kRound;
    const double off = std::abs(p - whole);  // exact, at most 0.5
    if (0.5 - off > std::abs(p) * 0x1p-50 + 0x1p-60) return Saturate(std::int64_t(whole));
  }
  return RoundToPixel((static_cast<long double>(V) - Min) * Factor);
}

// The scaled axes of a layout: the column of an X (on a scaled X axis) and the row of a Y.
struct TScaledAxes {
  double XMin, XFactor;
  std::int32_t XOffset;
  double YMin, YFactor;
  std::int32_t YBase;

  // A logarithmic Y axis maps the decades of Y: YMin is then the value at the bottom and
  // YFactor the pixels per decade.
  bool YLog;
  long double LogYMin;

  explicit TScaledAxes(const TChartLayout& layout)
      : XMin(layout.XMin),
        XFactor(layout.XFactor),
        XOffset(layout.XOffset),
        YMin(layout.YMin),
        YFactor(layout.YFactor),
        YBase(layout.YBase),
        YLog(layout.YScale.Valid && layout.YScale.Logarithmic),
        LogYMin(YLog ? std::log10(static_cast<long double>(layout.YMin)) : 0.0L) {}
  std::int32_t Column(double X) const { return SatAdd(ScaledPixel(X, XMin, XFactor), XOffset); }
  // Whether Y has a place on the axis.
  bool HasRow(double Y) const { return !YLog || Y > 0; }
  std::int32_t Row(double Y) const {
    if (YLog) {
      const long double decades = std::log10(static_cast<long double>(Y)) - LogYMin;
      return SatAdd(YBase, -std::int64_t(RoundToPixel(decades * YFactor)));
    }
    return SatAdd(YBase, -std::int64_t(ScaledPixel(Y, YMin, YFactor)));
  }
};

// The column of a value's category slot; the plot's left edge for a slot the axis lacks.
std::int32_t CategoryColumn(const TChartLayout& layout, std::int32_t slot) {
  if (slot < 0 || std::size_t(slot) >= layout.XAxis.size()) return layout.PlotRect.Left;
  return layout.XAxis[std::size_t(slot)].Px;
}

// The row of Y on the axis series s is drawn against: the second Y axis (linear, every Y has a
// row) or the scaled one.
std::int32_t SeriesRow(const TChartLayout& layout, const TScaledAxes& scaled, double y,
                       bool right) {
  if (!right) return scaled.Row(y);
  const long double offset = layout.Y2Scale.OffsetOf(y);
  return SatAdd(layout.YBase, -std::int64_t(RoundToPixel(offset)));
}
std::int32_t SeriesRow(const TChartLayout& layout, const TScaledAxes& scaled,
                       const TPlumeSeries& series, double y) {
  return SeriesRow(layout, scaled, y, layout.Y2Scale.Valid && series.Axis() == plume::saRight);
}

// Whether the logarithmic Y axis has no place for a plotted value of the series (Y <= 0 on
// it); a series on the second, linear, axis has a row for every Y.
bool NoRow(const TChartLayout& layout, const TScaledAxes& scaled, const TPlumeSeries& series,
           double y) {
  return !scaled.HasRow(y) && !(layout.Y2Scale.Valid && series.Axis() == plume::saRight);
}

// How far beyond the plot a value's marker or its lines to its neighbours may still draw
// something the series' clip lets through: wider than any marker and pen.
std::int64_t ReachMargin(const TResolvedSeriesStyle& look) {
  return 2 * (std::int64_t(look.MarkerSize) + look.LineWidth) + 2;
}

// The positions whose markers are told apart when a line with markers is placed by columns:
// the plot widened by the reach margin, which holds the area the series may cover.
TRect MarkerBounds(const TChartLayout& layout, const TResolvedSeriesStyle& look) {
  const TRect plot = NormalizedRect(layout.PlotRect);
  const std::int64_t margin = ReachMargin(look);
  return TRect{Saturate(plot.Left - margin), Saturate(plot.Top - margin),
               Saturate(plot.Right + margin + 1), Saturate(plot.Bottom + margin + 1)};
}

// Whether the series draws markers.
bool DrawsMarkers(const TPlumeSeries& series, const TResolvedSeriesStyle& look) {
  return series.ShowMarkers() && look.Marker != nullptr;
}

// Whether the markers of a line are better found column by column than from a pixel of each
// value: they must be built-in ones (SeriesMarkers), which a marker at the same position covers
// entirely, and the values many for the positions told apart.
bool MarkersByColumns(const TChartLayout& layout, const TPlumeSeries& series,
                      const TResolvedSeriesStyle& look) {
  return std::find(SeriesMarkers.begin(), SeriesMarkers.end(), look.Marker) !=
             SeriesMarkers.end() &&
         plume::engine::TLastMarkers::Pays(MarkerBounds(layout, look), series.Values().size());
}

// The values of a series that the layout places: those that can reach the plot, and one more
// on each side, for a line or scatter series whose X values ascend on a scaled X axis (every
// value there has its column from X alone); every value otherwise. Beyond the plot by a margin
// wider than any marker and pen, a value's marker and its lines to its neighbours out there
// draw nothing the series' clip lets through. The values a logarithmic axis has no place for
// are counted in LogOmitted also where they are not placed.
void PlacedRange(const TPlumeChart& chart, TChartLayout& layout, const TScaledAxes& scaled,
                 std::size_t s, TSeriesLayout& placed, bool countOmitted) {
  placed.PlacedBegin = 0;
  placed.PlacedEnd = SIZE_MAX;
  const TPlumeSeries& series = *chart.SeriesList()[s];
  const std::size_t n = series.Values().size();
  const bool categories = layout.XScale.Valid && layout.XScale.Kind == plume::akCategory;
  if (!layout.VisibleValuesOnly || n == 0 || !series.XAscending() ||
      (series.Kind() != skLine && series.Kind() != skScatter) || series.ValueLabels() != vlNone ||
      categories || layout.OnePerValue || !(layout.XFactor > 0) || !std::isfinite(layout.XFactor)) {
    return;
  }
  const TResolvedSeriesStyle look =
      ResolveSeriesStyle(series.Style(), std::int32_t(s), chart.Monochrome(), layout.MarkerSize);
  const std::int64_t margin = ReachMargin(look);
  const TRect plot = NormalizedRect(layout.PlotRect);
  const std::int64_t left = plot.Left - margin, right = plot.Right + margin;
  // Columns never decrease with X, so both ends are found by binary search.
  const auto column = [&](std::size_t i) {
    return std::int64_t(scaled.Column(series.Stored(i).X));
  };
  std::size_t low = 0, high = n;
  while (low < high) {
    const std::size_t mid = low + (high - low) / 2;
    if (column(mid) < left) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  const std::size_t first = low;
  high = n;
  while (low < high) {
    const std::size_t mid = low + (high - low) / 2;
    if (column(mid) <= right) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  placed.PlacedBegin = first > 0 ? first - 1 : 0;
  placed.PlacedEnd = low < n ? low + 1 : n;
  if (placed.PlacedBegin == 0 && placed.PlacedEnd == n) {
    placed.PlacedEnd = SIZE_MAX;
    return;
  }
  if (!scaled.YLog || !countOmitted) return;
  const auto omitted = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      const TPlumeSeries::TStoredValue& v = series.Stored(i);
      if (TPlumeSeries::IsPlotted(v) && NoRow(layout, scaled, series, v.Y)) ++layout.LogOmitted;
    }
  };
  omitted(0, placed.PlacedBegin);
  omitted(placed.PlacedEnd, n);
}

// Whether the layout places series s by pixel columns (TSeriesLayout::Reduced): a solid line
// without labels, without markers or with built-in ones, whose X values ascend, in a layout
// for a surface that keeps only pixels; PlacedRange has then set the values that can reach the
// plot.
bool PlacesByColumns(const TPlumeChart& chart, const TChartLayout& layout, std::size_t s) {
  const TPlumeSeries& series = *chart.SeriesList()[s];
  if (series.Kind() != skLine) return false;
  // PlacedRange's conditions: a range found (partial or all of it) on a scaled X axis.
  const bool categories = layout.XScale.Valid && layout.XScale.Kind == plume::akCategory;
  if (!layout.VisibleValuesOnly || !series.XAscending() || series.ValueLabels() != vlNone ||
      categories || layout.OnePerValue || !(layout.XFactor > 0) || !std::isfinite(layout.XFactor)) {
    return false;
  }
  const TResolvedSeriesStyle look =
      ResolveSeriesStyle(series.Style(), std::int32_t(s), chart.Monochrome(), layout.MarkerSize);
  return look.LineStyle == psSolid &&
         (!DrawsMarkers(series, look) || MarkersByColumns(layout, series, look));
}

// Places series s by pixel columns. The summary of its values is kept from the layout before
// of the same series while values were only added since: every other change of the values
// makes the control's layout forget the series (TSeriesLayout::Forget).
void PlaceByColumns(const TPlumeChart& chart, TChartLayout& layout, const TScaledAxes& scaled,
                    std::size_t s) {
  const TPlumeSeries& series = *chart.SeriesList()[s];
  TSeriesLayout& placed = layout.Series[s];
  placed.Summary.Update(series, placed.Summary.Series() == &series);
  // SeriesRow and NoRow with the axis chosen once: rows are asked for value by value.
  struct TMap {
    const TChartLayout& Layout;
    const TScaledAxes& Scaled;
    bool Right;  // on the second Y axis
    std::int32_t Column(double x) const { return Scaled.Column(x); }
    bool HasRow(double y) const { return Right || Scaled.HasRow(y); }
    std::int32_t Row(double y) const {
      return Right ? SeriesRow(Layout, Scaled, y, true) : Scaled.Row(y);
    }
  };
  const TMap map{layout, scaled, layout.Y2Scale.Valid && series.Axis() == plume::saRight};
  const std::size_t n = series.Values().size();
  const std::size_t end = placed.PlacedEndOf(n);
  if (NoRow(layout, scaled, series, 0.0)) {
    // The values a logarithmic axis has no place for beyond the range.
    layout.LogOmitted +=
        std::int32_t(placed.Summary.Span(series, 0, placed.PlacedBegin).NotPositive +
                     placed.Summary.Span(series, end, n).NotPositive);
  }
  placed.Reduced = true;
  placed.Markers.clear();
  const TResolvedSeriesStyle look =
      ResolveSeriesStyle(series.Style(), std::int32_t(s), chart.Monochrome(), layout.MarkerSize);
  if (!DrawsMarkers(series, look)) {
    plume::engine::PlaceColumns(series, placed.PlacedBegin, end, placed.Summary, map, placed,
                                layout.LogOmitted);
    return;
  }
  plume::engine::TLastMarkers markers(MarkerBounds(layout, look), placed.Markers);
  plume::engine::PlaceColumns(series, placed.PlacedBegin, end, placed.Summary, map, placed,
                              layout.LogOmitted, &markers);
}

}  // namespace

bool plume::chart::detail::PixelOf(const TChartLayout& Layout, const TPlumeSeries& Series,
                                   std::size_t Index, TPoint& Pixel) {
  if (Series.Position() >= Layout.Series.size()) return false;
  const TSeriesLayout& placed = Layout.Series[Series.Position()];
  if (placed.Placed(Index)) {
    Pixel = placed.Pixels[Index];
    return true;
  }
  // A value of a partial series' layout is where the layout would have placed it.
  if (!placed.Partial() || Index >= placed.ValueCount || Index >= Series.Values().size()) {
    return false;
  }
  const TPlumeSeries::TStoredValue& v = Series.Stored(Index);
  if (!TPlumeSeries::IsPlotted(v)) {
    Pixel = TPoint{0, 0};
    return true;
  }
  const TScaledAxes scaled(Layout);
  if (NoRow(Layout, scaled, Series, v.Y)) return false;
  Pixel = TPoint{scaled.Column(v.X), SeriesRow(Layout, scaled, Series, v.Y)};
  return true;
}

void plume::chart::detail::PixelsOf(const TChartLayout& Layout, const TPlumeSeries& Series,
                                    std::size_t First, std::size_t End, TPoint Nowhere,
                                    TPoint* Out) {
  const TScaledAxes scaled(Layout);
  for (std::size_t i = First; i < End; ++i) {
    const TPlumeSeries::TStoredValue& v = Series.Stored(i);
    TPoint& p = Out[i - First];
    if (!TPlumeSeries::IsPlotted(v)) {
      p = TPoint{0, 0};
    } else if (NoRow(Layout, scaled, Series, v.Y)) {
      p = Nowhere;
    } else {
      p = TPoint{scaled.Column(v.X), SeriesRow(Layout, scaled, Series, v.Y)};
    }
  }
}

TRect plume::chart::detail::BoundsOf(const TChartLayout& Layout, const TPlumeSeries& Series,
                                     std::size_t Index) {
  if (Series.Position() >= Layout.Series.size() || Index >= Series.Values().size()) return {};
  const TSeriesLayout& placed = Layout.Series[Series.Position()];
  const TPlumeSeries::TStoredValue& v = Series.Stored(Index);
  TPoint p;
  if (placed.Placed(Index) || !PixelOf(Layout, Series, Index, p) || !TPlumeSeries::IsPlotted(v)) {
    return ValueBounds(placed, Series.Kind(), v, Index);
  }
  // Only line and scatter series are partial: the marker box.
  const std::int32_t a = placed.BoxOffset;
  return TRect{SatAdd(p.X, -std::int64_t(a)), SatAdd(p.Y, -std::int64_t(a)), SatAdd(p.X, a),
               SatAdd(p.Y, a)};
}

void plume::chart::detail::PlaceEveryValue(const TPlumeChart& Chart, TChartLayout& Layout) {
  const auto& seriesList = Chart.SeriesList();
  for (std::size_t s = 0; s < Layout.Series.size() && s < seriesList.size(); ++s) {
    TSeriesLayout& placed = Layout.Series[s];
    if (!placed.Partial()) continue;
    const std::size_t count = std::min(placed.ValueCount, seriesList[s]->Values().size());
    placed.Pixels.resize(placed.ValueCount);  // none for a line placed by columns
    const TPlumeSeries& series = *seriesList[s];
    // PixelsOf places what lies outside the range (every value of a line placed by columns)
    // while the range stands.
    const auto place = [&](std::size_t from, std::size_t to) {
      if (from >= to) return;
      constexpr TPoint kNowhere{std::numeric_limits<std::int32_t>::min(),
                                std::numeric_limits<std::int32_t>::min()};
      PixelsOf(Layout, series, from, to, kNowhere, placed.Pixels.data() + from);
      for (std::size_t i = from; i < to; ++i) {
        // A value without a place, unless a value at the far corner is.
        if (!(placed.Pixels[i] == kNowhere) || PixelOf(Layout, series, i, placed.Pixels[i])) {
          continue;
        }
        // No place on the logarithmic axis, as a full layout leaves it out.
        placed.Pixels[i] = TPoint{0, 0};
        if (placed.LeftOut.empty()) placed.LeftOut.resize(series.Values().size(), false);
        placed.LeftOut[i] = true;
      }
    };
    if (placed.Reduced) {
      place(0, count);
    } else {
      place(0, std::min(placed.PlacedBegin, count));
      place(placed.PlacedEndOf(count), count);
    }
    placed.PlacedBegin = 0;
    placed.PlacedEnd = SIZE_MAX;
    placed.Reduced = false;
    placed.Line.clear();
    placed.LineStarts.clear();
    placed.Markers.clear();
  }
}

// Ticks are sorted ascending by value, so the tick of exactly X is found by binary search;
// among equal tick values the first one counts, as a scan from the left would find it.
void plume::chart::detail::ChartToClient(const TChartLayout& Layout, double X, double Y,
                                         std::int32_t& Column, std::int32_t& Row) {
  const TScaledAxes axes(Layout);
  if (Layout.XScale.Valid && Layout.XScale.Kind == plume::akCategory) {
    // The slot whose index is X.
    const double slot = std::nearbyint(X);
    if (slot >= 0 && slot < double(Layout.XAxis.size()))
      Column = Layout.XAxis[std::size_t(slot)].Px;
  } else if (Layout.OnePerValue) {
    const auto& ticks = Layout.XAxis;
    const auto tick =
        std::lower_bound(ticks.begin(), ticks.end(), X,
                         [](const TAxisInfo& info, double value) { return info.Value < value; });
    if (tick != ticks.end() && tick->Value == X) Column = tick->Px;
  } else {
    Column = axes.Column(X);
  }
  if (axes.HasRow(Y)) Row = axes.Row(Y);
}

void TPlumeChart::ChartToClient(double X, double Y, std::int32_t& Column, std::int32_t& Row) const {
  plume::chart::detail::ChartToClient(Layout_, X, Y, Column, Row);
}

TRect ValueBounds(const TSeriesLayout& Layout, TSeriesKind Kind,
                  const TPlumeSeries::TStoredValue& Value, std::size_t Index) {
  if (!Layout.Placed(Index) || !TPlumeSeries::IsPlotted(Value)) return TRect{};
  const TPoint p = Layout.Pixels[Index];
  if (Kind != skBar) {
    const std::int32_t a = Layout.BoxOffset;
    return TRect{SatAdd(p.X, -std::int64_t(a)), SatAdd(p.Y, -std::int64_t(a)), SatAdd(p.X, a),
                 SatAdd(p.Y, a)};
  }
  const std::int32_t left = SatAdd(p.X, Layout.BoxOffset);
  const std::int32_t right = SatAdd(left, Layout.BoxWidth);
  const std::int32_t base = Index < Layout.Bases.size() ? Layout.Bases[Index] : Layout.BoxZero;
  return Value.Y >= 0 ? TRect{left, p.Y, right, base} : TRect{left, base, right, p.Y};
}

namespace {

// The rows of a stacked series' bands: each value's pixel row becomes the row of its band's
// top, and its base the row of the band's bottom. Values that are not drawn keep {0, 0}; a
// band end with no row (at or below 0 on a logarithmic axis) lies on the zero line.
template <class Row>
void PlaceStacked(const TChartLayout& Layout, const std::vector<TStackSpan>& span,
                  TSeriesLayout& placed, const Row& row) {
  if (span.empty()) return;
  placed.Bases.assign(placed.Pixels.size(), Layout.ZeroPos);
  for (std::size_t i = 0; i < span.size() && i < placed.Pixels.size(); ++i) {
    if (std::isnan(span[i].Base)) continue;
    placed.Pixels[i].Y = row(span[i].Top, placed.Pixels[i].Y);
    placed.Bases[i] = row(span[i].Base, Layout.ZeroPos);
  }
}

// The column of every X of the values of stacked areas, from the values the layout placed (so
// that an outline point stands where a value of that X stands, whatever the kind of axis).
class TStackColumns {
 public:
  void Add(double x, std::int32_t column) { Columns_.emplace_back(x, column); }
  void Finish() {
    std::stable_sort(Columns_.begin(), Columns_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  std::int32_t Of(double x) const {
    const auto at = std::lower_bound(Columns_.begin(), Columns_.end(), x,
                                     [](const auto& a, double v) { return a.first < v; });
    return at == Columns_.end() ? 0 : at->second;
  }

 private:
  std::vector<std::pair<double, std::int32_t>> Columns_;
};

// The outlines of stacked areas in pixels: a point's column is that of the values of its X (on
// a category axis, of the first such value the layout placed), its rows those of its band.
template <class StackRow>
void PlaceOutlines(const TPlumeChart& Chart, TChartLayout& Layout,
                   plume::chart::detail::TChartStacks& Stacks, const TScaledAxes& Scaled,
                   const StackRow& stackRow) {
  const auto& seriesList = Chart.SeriesList();
  const bool categories = Layout.XScale.Valid && Layout.XScale.Kind == plume::akCategory;
  TStackColumns slots;
  if (categories) {
    for (std::size_t s = 0; s < seriesList.size(); ++s) {
      if (Stacks.Outlines[s].empty()) continue;
      const TSeriesLayout& placed = Layout.Series[s];
      for (std::size_t i = 0; i < placed.Pixels.size(); ++i) {
        const TPlumeSeries& series = *seriesList[s];
        if (placed.Placed(i) && series.Values().IsPlotted(i))
          slots.Add(series.Stored(i).X, placed.Pixels[i].X);
      }
    }
    slots.Finish();
  }
  const auto column = [&](double x) {
    if (categories) return slots.Of(x);
    if (!Layout.OnePerValue) return Scaled.Column(x);
    std::int32_t c = 0, r = 0;
    plume::chart::detail::ChartToClient(Layout, x, 0.0, c, r);
    return c;
  };
  for (std::size_t s = 0; s < seriesList.size(); ++s) {
    const auto row = stackRow(s);
    for (const std::vector<TAreaStackPoint>& run : Stacks.Outlines[s]) {
      std::vector<TAreaPixel>& out = Layout.Series[s].Outline.emplace_back();
      out.reserve(run.size());
      for (const TAreaStackPoint& p : run)
        out.push_back(
            TAreaPixel{column(p.X), row(p.Top, Layout.ZeroPos), row(p.Base, Layout.ZeroPos)});
    }
    // Each series' outline in data units goes once it is in pixels.
    std::vector<std::vector<TAreaStackPoint>>().swap(Stacks.Outlines[s]);
  }
}

}  // namespace

void plume::chart::detail::CalculateSeries(const TPlumeChart& Chart, TChartLayout& Layout) {
  // Stacked bars stand on one another, so the bars of one X take a single share.
  const bool stacked = Chart.Stacking() != stNone;
  const std::int32_t groups = stacked ? std::min(Layout.BarCount, 1) : Layout.BarCount;
  const std::int32_t share =
      groups > 0 ? RoundToInt(static_cast<long double>(Layout.BarSlotWidth) / (groups + 1.0L)) : 0;
  const auto& seriesList = Chart.SeriesList();
  Layout.Series.resize(seriesList.size());
  Layout.BarsTooNarrow = false;
  TChartStacks stacks = ChartStacks(Chart);
  Layout.LogOmitted = 0;
  const bool categories = Layout.XScale.Valid && Layout.XScale.Kind == plume::akCategory;
  const TScaledAxes scaled(Layout);
  // The pixel of a plotted value, from its category slot on a category axis; false when the
  // value has no place (Y <= 0 on a logarithmic axis).
  // A series on the second Y axis takes its rows from that axis (linear, every Y has a row).
  const auto onRight = [&](std::size_t s) {
    return Layout.Y2Scale.Valid && seriesList[s]->Axis() == plume::saRight;
  };
  const auto row = [&](std::size_t s, double y) {
    return SeriesRow(Layout, scaled, *seriesList[s], y);
  };
  const auto place = [&](std::size_t s, std::size_t i, const TPlumeSeries::TStoredValue& v,
                         TPoint& p) __attribute__((always_inline)) {
    if (!onRight(s) && !scaled.HasRow(v.Y)) {
      p = TPoint{0, 0};
      auto& leftOut = Layout.Series[s].LeftOut;
      if (leftOut.empty()) leftOut.resize(seriesList[s]->Values().size(), false);
      leftOut[i] = true;
      ++Layout.LogOmitted;
      return false;
    }
    if (categories) {
      const auto& slots = Layout.Categories[s];
      p.X = CategoryColumn(Layout, i < slots.size() ? slots[i] : -1);
    } else if (Layout.OnePerValue) {
      p = TPoint{0, 0};
      ChartToClient(Layout, v.X, v.Y, p.X, p.Y);
    } else {
      p.X = scaled.Column(v.X);
    }
    p.Y = row(s, v.Y);
    return true;
  };
  // The row of a stacked band's end, or Otherwise where it has none.
  const auto stackRow = [&](std::size_t s) {
    return [&, s](double y, std::int32_t otherwise) {
      if (onRight(s)) return row(s, y);
      std::int32_t column = 0;
      ChartToClient(Layout, 0.0, y, column, otherwise);
      return otherwise;
    };
  };
  const bool extended =
      categories || Layout.XScale.Valid || Layout.YScale.Valid || Layout.Y2Scale.Valid;
  std::int64_t barIndex = 0;
  for (std::size_t s = 0; s < seriesList.size(); ++s) {
    const TPlumeSeries& series = *seriesList[s];
    TSeriesLayout& placed = Layout.Series[s];
    TBSpline& spline = placed.Spline;
    spline.Clear();
    // Every value gets its entry (but those of a line placed by columns); the room of an
    // earlier layout is reused.
    const bool byColumns = PlacesByColumns(Chart, Layout, s);
    placed.ValueCount = series.Values().size();
    if (byColumns) {
      placed.Pixels.clear();
    } else {
      placed.Pixels.resize(placed.ValueCount);
    }
    placed.Bases.clear();
    placed.LeftOut.clear();
    placed.Outline.clear();
    placed.Reduced = false;
    placed.Line.clear();
    placed.LineStarts.clear();
    placed.Markers.clear();
    if (Layout.PlotBelowChart) {  // no Y scale: no value has a place
      placed.ValueCount = 0;
      placed.Pixels.clear();
      placed.PlacedBegin = 0;
      placed.PlacedEnd = SIZE_MAX;
      placed.BoxOffset = placed.BoxWidth = placed.BoxZero = 0;
      continue;
    }
    // A line placed by columns counts the values left out beyond the range from its summary.
    PlacedRange(Chart, Layout, scaled, s, placed, !byColumns);
    // Each value's Bounds: its marker box, of the series' own size when it has one.
    const std::int32_t markerBox =
        std::max(1, series.Style().MarkerSize.value_or(Layout.MarkerSize));
    if (byColumns) {
      placed.BoxOffset = markerBox;
      PlaceByColumns(Chart, Layout, scaled, s);
      continue;
    }
    if (placed.Summary.Series() != nullptr) placed.Summary.Clear();
    TPoint* pixel = placed.Pixels.data();
    std::size_t index = 0;
    const std::vector<TStackSpan>& span = stacks.Values[s];
    switch (series.Kind()) {
      case skPie:  // drawn as slices (LayOutPie), not at pixels of the axes
        std::fill(placed.Pixels.begin(), placed.Pixels.end(), TPoint{});
        break;
      case skLine:
      case skSmooth:
      case skArea:
      case skScatter: {
        const bool smooth = series.Kind() == skSmooth;
        placed.BoxOffset = markerBox;
        // ChartToClient for each value, with the scaled case inline.
        const TScaledAxes axes(Layout);
        const std::size_t end = placed.PlacedEndOf(series.Values().size());
        index = placed.PlacedBegin;
        pixel += index;
        while (index < end) {
          for (const TPlumeSeries::TStoredValue& v : series.ChunkFrom(index, end)) {
            TPoint& p = *pixel++;
            const std::size_t i = index++;
            if (!TPlumeSeries::IsPlotted(v)) {
              p = TPoint{0, 0};
              continue;
            }
            if (extended) {
              if (place(s, i, v, p) && smooth) spline.AddPoint(TVertex{float(p.X), float(p.Y)});
              continue;
            }
            if (Layout.OnePerValue) {
              p = TPoint{0, 0};
              ChartToClient(Layout, v.X, v.Y, p.X, p.Y);
            } else {
              p.X = axes.Column(v.X);
              p.Y = axes.Row(v.Y);
            }
            if (smooth) spline.AddPoint(TVertex{float(p.X), float(p.Y)});
          }
        }
        if (series.Kind() == skArea) PlaceStacked(Layout, span, placed, stackRow(s));
        if (smooth) {
          spline.SetInterpolated(true);
          spline.SetNumberOfLines(
              Saturate(std::int64_t(spline.NumberOfPoints()) * kSplineLinesPerPoint));
        }
        break;
      }
      case skBar: {
        // The bars of one X value stand side by side, one share each, centred on the tick.
        placed.BoxOffset =
            RoundToInt(share / 2.0L - Layout.BarSlotWidth / 2.0L +
                       static_cast<long double>(barIndex * share) + share * kBarInset);
        placed.BoxWidth = RoundToInt(share * kBarWidth);
        placed.BoxZero = onRight(s)
                             ? SatAdd(Layout.YBase, -std::int64_t(Layout.Y2Scale.BaseOffset()))
                             : Layout.ZeroPos;
        bool any = false;
        for (std::size_t k = 0; k < series.ChunkCount(); ++k) {
          for (const TPlumeSeries::TStoredValue& v : series.Chunk(k)) {
            TPoint& p = *pixel++;
            const std::size_t i = index++;
            p = TPoint{0, 0};
            if (!TPlumeSeries::IsPlotted(v)) continue;
            any = true;
            if (extended) {
              place(s, i, v, p);
              continue;
            }
            ChartToClient(Layout, v.X, v.Y, p.X, p.Y);
          }
        }
        // Bars too many for their slots would have no width and show nothing: they are drawn
        // one pixel wide instead, and the layout says so.
        if (any && placed.BoxWidth < 1) {
          placed.BoxWidth = 1;
          Layout.BarsTooNarrow = true;
        }
        PlaceStacked(Layout, span, placed, stackRow(s));
        if (!stacked) ++barIndex;
        break;
      }
    }
  }
  if (!Layout.PlotBelowChart) PlaceOutlines(Chart, Layout, stacks, scaled, stackRow);
}

void TPlumeChart::CalculateSeries() {
  plume::chart::detail::CalculateSeries(*this, Layout_);
}

bool plume::chart::detail::ClientToChart(const TChartLayout& Layout, std::int32_t X, std::int32_t Y,
                                         double& XValue, double& YValue) {
  if (!PtInRect(Layout.PlotRect, TPoint{X, Y})) return false;
  // Factors of 0: no layout with data has given the axes a scale yet.
  if (Layout.YFactor == 0.0 || (!Layout.OnePerValue && Layout.XFactor == 0.0)) return false;
  if (Layout.OnePerValue || (Layout.XScale.Valid && Layout.XScale.Kind == plume::akCategory)) {
    const auto& ticks = Layout.XAxis;
    // Tick columns never decrease from left to right, so the nearest tick is next to the
    // first tick at or right of X; of equally near ticks the first (leftmost) one wins.
    const auto byColumn = [](const TAxisInfo& info, std::int64_t column) {
      return info.Px < column;
    };
    const auto right = std::lower_bound(ticks.begin(), ticks.end(), std::int64_t(X), byColumn);
    auto best = ticks.end();
    std::int64_t bestDistance = std::numeric_limits<std::int32_t>::max();
    if (right != ticks.begin()) {
      // The first of the ticks that share the column of the nearest one on the left.
      const auto left =
          std::lower_bound(ticks.begin(), right, std::int64_t(std::prev(right)->Px), byColumn);
      const std::int64_t distance = std::int64_t(X) - left->Px;
      if (distance < bestDistance) {
        best = left;
        bestDistance = distance;
      }
    }
    if (right != ticks.end()) {
      const std::int64_t distance = std::int64_t(right->Px) - X;
      if (distance < bestDistance) best = right;
    }
    if (best != ticks.end()) XValue = best->Value;
  } else {
    XValue = static_cast<double>((static_cast<long double>(X) - Layout.XOffset) / Layout.XFactor +
                                 Layout.XMin);
  }
  const long double units = (static_cast<long double>(Layout.YBase) - Y) / Layout.YFactor;
  if (Layout.YScale.Valid && Layout.YScale.Logarithmic) {
    YValue = static_cast<double>(
        std::pow(10.0L, std::log10(static_cast<long double>(Layout.YMin)) + units));
  } else {
    YValue = static_cast<double>(units + Layout.YMin);
  }
  return true;
}

bool TPlumeChart::ClientToChart(std::int32_t X, std::int32_t Y, double& XValue,
                                double& YValue) const {
  return plume::chart::detail::ClientToChart(Layout_, X, Y, XValue, YValue);
}

bool TPlumeChart::ClientToChart(std::int32_t X, std::int32_t Y, double& XValue, double& YValue,
                                double& Y2Value) const {
  if (!plume::chart::detail::ClientToChart(Layout_, X, Y, XValue, YValue)) return false;
  if (Layout_.Y2Scale.Valid) Y2Value = Layout_.Y2Scale.ValueAt(double(Layout_.YBase) - Y);
  return true;
}
