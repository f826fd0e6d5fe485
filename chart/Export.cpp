// Export of the chart as an enhanced metafile of its own size.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "chart/PlumeChart.h"

namespace {

constexpr std::int32_t ExportWidth = 800;
constexpr std::int32_t ExportHeight = 600;
// Room kept below the legend box when the legend is taller than the nominal export height.
constexpr std::int32_t LegendBottomMargin = 20;

std::int32_t SaturatedSum(std::int64_t a, std::int64_t b) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      a + b, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

// The export size starts at 800 x 600. A legend reaching below 580 makes the picture taller,
// so the box keeps a 20-pixel margin; a plot area taller than wide makes it wider by the
// difference, so the plot comes close to square; neither side grows past MaxSurfaceSide. Both
// rules look at the 800 x 600 layout only;
// a second layout is made only when the size changed. Afterwards the layout is that of the
// window again, without repainting it; this holds too when drawing fails, and the error then
// passes to the caller.
std::unique_ptr<TMetafile> TPlumeChart::CreateMetafile() {
  try {
    std::int32_t width = ExportWidth;
    std::int32_t height = ExportHeight;
    Calculate(width, height);
    if (LegendRect_.Bottom > ExportHeight - LegendBottomMargin) {
      height = SaturatedSum(LegendRect_.Bottom, LegendBottomMargin);
    }
    const std::int64_t plotHeight = std::int64_t(PlotRect_.Bottom) - PlotRect_.Top;
    const std::int64_t plotWidth = std::int64_t(PlotRect_.Right) - PlotRect_.Left;
    if (plotHeight > plotWidth) width = SaturatedSum(ExportWidth, plotHeight - plotWidth);
    // Never larger than a surface: a legend of thousands of entries is cut at the bottom.
    width = std::min(width, MaxSurfaceSide);
    height = std::min(height, MaxSurfaceSide);
    if (width != ExportWidth || height != ExportHeight) Calculate(width, height);

    auto metafile = std::make_unique<TMetafile>();
    metafile->SetWidth(width);
    metafile->SetHeight(height);
    {
      TMetafileCanvas canvas(*metafile);
      DrawChart(canvas);
    }  // freeing the canvas completes the recording

    Calculate(ClientWidth(), ClientHeight());
    return metafile;
  } catch (...) {
    try {
      Calculate(ClientWidth(), ClientHeight());
    } catch (...) {
      // The first error is the one to report.
    }
    throw;
  }
}
