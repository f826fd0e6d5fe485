#pragma once
// The steps of a layout as functions of the chart's data and the layout they fill in, shared by
// the engine's sources: TPlumeChart's public step members run them on its current layout,
// ComputeLayout on a layout of its own. None of them changes the chart.

#include <cstdint>

#include "chart/ChartLayout.h"
#include "chart/PlumeChart.h"

namespace plume::chart::detail {

// Lays Chart out into Layout for a Width x Height surface, measuring on Measure. Overwrites
// every field except the LegendOffset of the series while no legend is shown, and reuses the
// room Layout already holds.
void LayOut(const TPlumeChart& Chart, TCanvas& Measure, std::int32_t Width, std::int32_t Height,
            TChartLayout& Layout);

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
bool ClientToChart(const TChartLayout& Layout, std::int32_t X, std::int32_t Y, double& XValue,
                   double& YValue);

}  // namespace plume::chart::detail
