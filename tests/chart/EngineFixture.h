#pragma once
// Helpers shared by the chart engine's tests: an offscreen chart, and layouts that give
// the plot an exact size whatever font the machine measures with.

#include <cstdint>
#include <memory>
#include <vector>

#include "chart/PlumeChart.h"
#include "platform/graphics/RasterSurface.h"

namespace engine_test {

// A chart of its own hidden window (300 x 200 pixels), so that it can measure and draw.
class OffscreenChart {
 public:
  OffscreenChart() : Chart_(TPlumeChart::CreateOffscreen(300, 200)) {}
  TPlumeChart& Chart() { return *Chart_; }

 private:
  std::unique_ptr<TPlumeChart> Chart_;
};

// The line height the layout uses: "Ag" in the axis font on the chart's canvas.
inline std::int32_t AxisLineHeight(TPlumeChart& chart) {
  chart.Canvas().Font().Assign(chart.AxisFont());
  return chart.Canvas().TextHeight("Ag");
}

inline std::int32_t TitleLineHeight(TPlumeChart& chart) {
  chart.Canvas().Font().Assign(chart.TitleFont());
  return chart.Canvas().TextHeight("Ag");
}

// The chart height that leaves a plot of plotHeight pixels when no title is shown.
inline std::int32_t HeightForPlot(TPlumeChart& chart, std::int32_t plotHeight) {
  return plotHeight + 20 + 20 + 2 * AxisLineHeight(chart) + 14;
}

// Lays the chart out (title and legend off) so that its plot is plotWidth x plotHeight pixels.
// The Y labels, and with them the left edge of the plot, depend only on the height, so a
// first pass finds the left edge and a second one sets the width.
// The chart drawn on a new surface (a raster, or one made from the same width and height) of
// its last layout's size.
template <class TSurface = TRasterSurface>
std::unique_ptr<TSurface> DrawnOn(TPlumeChart& chart) {
  auto surface = std::make_unique<TSurface>(chart.ChartWidth(), chart.ChartHeight());
  TCanvas canvas(surface.get());
  chart.DrawChart(canvas);
  return surface;
}

inline void LayoutPlot(TPlumeChart& chart, std::int32_t plotWidth, std::int32_t plotHeight) {
  chart.BeginUpdate();
  chart.SetShowTitle(false);
  chart.SetShowLegend(false);
  const std::int32_t height = HeightForPlot(chart, plotHeight);
  chart.Calculate(2000, height);
  chart.Calculate(chart.PlotRect().Left + plotWidth + 20, height);
}

// Adds a series of the given kind with the values (x[i], y[i]) while updates are suspended.
inline TPlumeSeries* AddValues(TPlumeChart& chart, TSeriesKind kind, const std::vector<double>& x,
                               const std::vector<double>& y) {
  const bool wasLocked = chart.UpdateLocked();
  chart.BeginUpdate();
  TPlumeSeries* series = chart.AddSeries(kind);
  for (std::size_t i = 0; i < x.size(); ++i) series->AddXY(x[i], y[i]);
  if (!wasLocked) chart.EndUpdate();
  return series;
}

}  // namespace engine_test
