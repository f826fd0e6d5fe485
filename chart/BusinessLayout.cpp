// The layout of business charts: stacked bands, the legend entries of a pie chart and its
// pie.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "chart/LayoutSteps.h"
#include "chart/PlumeChart.h"
#include "platform/graphics/LongWords.h"

namespace detail = plume::chart::detail;

// Values and Outlines are indexed by a series' position in SeriesList(). Both are sized to the
// whole list before the early return, so callers can index them with any series position; a series
// that is not stacked keeps empty entries. Each pass of the two outer loops gathers the points of
// one kind on one axis, stacks them together and files the results back under their series.
detail::TChartStacks detail::ChartStacks(const TPlumeChart& Chart) {
  const auto& seriesList = Chart.SeriesList();
  TChartStacks stacks;
  stacks.Values.resize(seriesList.size());
  stacks.Outlines.resize(seriesList.size());
  if (Chart.Stacking() == stNone) return stacks;
  // Bars stack with bars and areas with areas, each against their own Y axis.
  for (const TSeriesKind kind : {skBar, skArea}) {
    for (const plume::TSeriesAxis axis : {plume::saLeft, plume::saRight}) {
      std::vector<std::vector<double>> xs, ys;
      std::vector<std::size_t> positions;
      for (std::size_t s = 0; s < seriesList.size(); ++s) {
        const TPlumeSeries& series = *seriesList[s];
        if (series.Kind() != kind || series.Axis() != axis) continue;
        // Remembers which series the i-th input came from, as the stacking sees only the matching
        // ones. With bars at 0 and 2 and a line at 1, positions is {0, 2}, so stacked[1] goes to
        // Values[2].
        positions.push_back(s);
        std::vector<double>& x = xs.emplace_back();
        std::vector<double>& y = ys.emplace_back();
        x.reserve(series.Values().size());
        y.reserve(series.Values().size());
        for (std::size_t k = 0; k < series.ChunkCount(); ++k) {
          for (const TPlumeSeries::TStoredValue& v : series.Chunk(k)) {
            x.push_back(v.X);
            y.push_back(v.Y);
          }
        }
      }
      if (positions.empty()) continue;
      std::vector<TStackInput> in;
      for (std::size_t i = 0; i < positions.size(); ++i) in.push_back(TStackInput{xs[i], ys[i]});
      if (kind == skBar) {
        std::vector<std::vector<TStackSpan>> stacked = StackValues(in, Chart.Stacking());
        for (std::size_t i = 0; i < positions.size(); ++i)
          stacks.Values[positions[i]] = std::move(stacked[i]);
        continue;
      }
      std::vector<TAreaStack> stacked = StackAreas(in, Chart.Stacking());
      for (std::size_t i = 0; i < positions.size(); ++i) {
        stacks.Values[positions[i]] = std::move(stacked[i].Values);
        stacks.Outlines[positions[i]] = std::move(stacked[i].Runs);
      }
    }
  }
  return stacks;
}

// Minimum and Maximum are read as well as written: they are only ever widened, and stay untouched
// when the result is false. With 3 and 8 passed in and spans 0 to 5 and 5 to 12, they become 0 and
// 12; with Positive the zero is skipped, leaving 3 and 12. Every call computes the stacks of the
// whole chart anew.
bool detail::StackedRange(const TPlumeChart& Chart, plume::TSeriesAxis Axis, bool Positive,
                          double& Minimum, double& Maximum) {
  if (Chart.Stacking() == stNone) return false;
  const TChartStacks stacks = ChartStacks(Chart);
  bool any = false;
  double lo = 0.0, hi = 0.0;
  const auto widen = [&](double a, double b) {
    for (const double v : {a, b}) {
      // A NaN taken as the first value would stick, since std::min and std::max keep their first
      // argument when a comparison with NaN fails.
      if (std::isnan(v) || (Positive && !(v > 0))) continue;
      lo = any ? std::min(lo, v) : v;
      hi = any ? std::max(hi, v) : v;
      any = true;
    }
  };
  const auto& seriesList = Chart.SeriesList();
  for (std::size_t s = 0; s < seriesList.size(); ++s) {
    if (seriesList[s]->Axis() != Axis) continue;
    for (const TStackSpan& span : stacks.Values[s]) widen(span.Base, span.Top);
    for (const auto& run : stacks.Outlines[s]) {
      for (const TAreaStackPoint& p : run) widen(p.Base, p.Top);
    }
  }
  if (!any) return false;
  Minimum = std::min(Minimum, lo);
  Maximum = std::max(Maximum, hi);
  return true;
}

std::vector<std::string> detail::LegendCaptions(const TPlumeChart& Chart,
                                                const TChartLayout& Layout) {
  std::vector<std::string> captions;
  if (Layout.Pie < 0) {
    // A word longer than any line can show is cut to what its line can lay out, so that the
    // legend neither copies nor splits the rest of a huge caption.
    std::string shortened;
    for (const auto& series : Chart.SeriesList()) {
      // The buffer is reused in each round; emplace_back makes a string of its own from the result
      // before that happens.
      captions.emplace_back(WithShortWords(series->Caption(), shortened));
    }
    return captions;
  }
  // A layout painted after series or values were removed (while updates are suspended) may
  // name slices that are gone: they are listed without a caption.
  const auto& seriesList = Chart.SeriesList();
  // Pie is not negative here, so the cast keeps its value. One empty caption per slice keeps the
  // list as long as Slices.
  if (std::size_t(Layout.Pie) >= seriesList.size()) {
    captions.resize(Layout.PieGeometry.Slices.size());
    return captions;
  }
  const TSeriesValues values = seriesList[std::size_t(Layout.Pie)]->Values();
  for (const TPieSlice& slice : Layout.PieGeometry.Slices) {
    if (slice.Index >= values.size()) {
      // The empty entry holds the slice's place, so later captions still line up with their
      // slices.
      captions.emplace_back();
      continue;
    }
    const TXYInfo v = values[slice.Index];
    // A value without a name is labelled with its X, written as the axis would write it, and not
    // with the Y that sizes its slice.
    captions.push_back(v.Name.empty() ? Chart.FormatAxisValue(v.X) : v.Name);
  }
  return captions;
}

// K counts slices when the layout has a pie and series otherwise. A position with no stored offset
// reads as 0.
std::int32_t detail::LegendOffsetOf(const TChartLayout& Layout, std::size_t K) {
  if (Layout.Pie >= 0)
    return K < Layout.SliceLegendOffsets.size() ? Layout.SliceLegendOffsets[K] : 0;
  return K < Layout.Series.size() ? Layout.Series[K].LegendOffset : 0;
}

void detail::SetLegendOffset(TChartLayout& Layout, std::size_t K, std::int32_t Offset) {
  if (Layout.Pie >= 0) {
    // The slice list grows on demand and fills gaps with zeros: setting K = 2 on an empty list
    // leaves 0, 0, Offset. Series entries are not created this way, so a K past their end is
    // ignored.
    if (Layout.SliceLegendOffsets.size() <= K) Layout.SliceLegendOffsets.resize(K + 1);
    Layout.SliceLegendOffsets[K] = Offset;
  } else if (K < Layout.Series.size()) {
    Layout.Series[K].LegendOffset = Offset;
  }
}

// Needs Pie and PlotRect set beforehand, and Pie must be a current position in SeriesList(), as it
// is not checked against the list's size here.
void detail::LayOutPie(const TPlumeChart& Chart, TChartLayout& Layout) {
  if (Layout.Pie < 0) return;
  const TPlumeSeries& series = *Chart.SeriesList()[std::size_t(Layout.Pie)];
  std::vector<double> y;
  y.reserve(series.Values().size());
  for (std::size_t k = 0; k < series.ChunkCount(); ++k) {
    for (const TPlumeSeries::TStoredValue& v : series.Chunk(k)) {
      // A point without a finite X becomes NaN instead of being dropped, so that positions in y
      // remain positions in the series; LegendCaptions looks names up by slice.Index. For X of 1,
      // NaN, 3 the third point stays at index 2.
      y.push_back(std::isfinite(v.X) ? v.Y : std::nan(""));
    }
  }
  // The leading :: selects the global function; the plain name would find this one in detail
  // first.
  Layout.PieGeometry = ::LayOutPie(y, Layout.PlotRect, series.DonutHole());
}
