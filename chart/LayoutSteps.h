#pragma once
// The steps of a layout as functions of the chart's data and the layout they fill in, shared by
// the engine's sources: TPlumeChart's public step members run them on its current layout,
// ComputeLayout on a layout of its own. None of them changes the chart.

#include <cstdint>
#include <string>
#include <vector>

#include "chart/ChartLayout.h"
#include "chart/PlumeChart.h"

namespace plume::chart::detail {

// Lays Chart out into Layout for a Width x Height surface, measuring on Measure. Overwrites
// every field except the LegendOffset of the series while no legend is shown, and reuses the
// room Layout already holds.
void LayOut(const TPlumeChart& Chart, TCanvas& Measure, std::int32_t Width, std::int32_t Height,
            TChartLayout& Layout);
// As LayOut, with a long title laid out down to the row TitleReach at least, where the layout
// would stop at a higher one: for checking that the rest of such a title cannot be seen.
void LayOut(const TPlumeChart& Chart, TCanvas& Measure, std::int32_t Width, std::int32_t Height,
            TChartLayout& Layout, std::int64_t TitleReach);

void ClearAxes(TChartLayout& Layout);
void CalculateYAxis(const TPlumeChart& Chart, TChartLayout& Layout);
void PlaceYAxis(TChartLayout& Layout);
// The second Y axis of the series drawn against it (none without such series); placed on the
// plot's right edge once that is final.
void CalculateY2Axis(const TPlumeChart& Chart, TChartLayout& Layout);
void PlaceY2Axis(TChartLayout& Layout);
void CalculateXAxis(const TPlumeChart& Chart, TChartLayout& Layout);
// With label widths as Width measures them (time and category axes fit their labels).
void CalculateXAxis(const TPlumeChart& Chart, TChartLayout& Layout, const plume::TTextWidth& Width);
void CalculateSeries(const TPlumeChart& Chart, TChartLayout& Layout);
void ChartToClient(const TChartLayout& Layout, double X, double Y, std::int32_t& Column,
                   std::int32_t& Row);
// The pixel and the box of value Index of Series in Layout, also of a value a partial series
// layout left unplaced (TSeriesLayout::PlacedBegin): where a full layout places it. False, and
// an empty box, for a value the layout has no place for.
bool PixelOf(const TChartLayout& Layout, const TPlumeSeries& Series, std::size_t Index,
             TPoint& Pixel);
TRect BoundsOf(const TChartLayout& Layout, const TPlumeSeries& Series, std::size_t Index);
// PixelOf for the values [First, End) of a line or scatter series, into Out[0 .. End - First):
// Nowhere for a value without a place.
void PixelsOf(const TChartLayout& Layout, const TPlumeSeries& Series, std::size_t First,
              std::size_t End, TPoint Nowhere, TPoint* Out);
// Places the values that Layout left unplaced, as a layout without VisibleValuesOnly does.
void PlaceEveryValue(const TPlumeChart& Chart, TChartLayout& Layout);
bool ClientToChart(const TChartLayout& Layout, std::int32_t X, std::int32_t Y, double& XValue,
                   double& YValue);

// Business charts (BusinessLayout.cpp).
// The stacks of the bar and area series when the chart stacks them (bars with bars, areas with
// areas, each with the series on the same Y axis), one entry per series in the chart's order:
// the band of each value, and for areas the outline of each run. Empty for series that do not
// stack, and all empty with stNone.
struct TChartStacks {
  std::vector<std::vector<TStackSpan>> Values;
  std::vector<std::vector<std::vector<TAreaStackPoint>>> Outlines;
};
TChartStacks ChartStacks(const TPlumeChart& Chart);
// Widens Minimum .. Maximum to the stacked bands of the series on Axis (with Positive, only
// their ends above 0, for a logarithmic axis); false when nothing stacks there.
bool StackedRange(const TPlumeChart& Chart, plume::TSeriesAxis Axis, bool Positive, double& Minimum,
                  double& Maximum);
// The legend's entries: one caption per series, or for a pie chart one per slice (the value's
// name, or its X when it has none).
std::vector<std::string> LegendCaptions(const TPlumeChart& Chart, const TChartLayout& Layout);
// Where the legend entry K starts below the top of LegendRect.
std::int32_t LegendOffsetOf(const TChartLayout& Layout, std::size_t K);
void SetLegendOffset(TChartLayout& Layout, std::size_t K, std::int32_t Offset);
// Lays the pie of a pie chart out in the plot, once the areas are placed.
void LayOutPie(const TPlumeChart& Chart, TChartLayout& Layout);

}  // namespace plume::chart::detail
