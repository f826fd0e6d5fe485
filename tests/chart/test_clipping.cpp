// Series whose values lie beyond the axes are cut off at the plot's edge, widened by the
// markers' half size; every other series is drawn, and recorded, exactly as it always was.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "chart/PlumeChart.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/RasterSurface.h"
#include "tests/chart/EngineFixture.h"
#include "tests/support/EmfReader.h"

using engine_test::AddValues;
using engine_test::HeightForPlot;
using engine_test::OffscreenChart;

namespace {

constexpr std::int32_t kWidth = 500;

struct TRow {
  const char* Label;
  TSeriesKind Kind;
  std::vector<double> Y;  // at X = 0, 1, 2, ...
  std::int32_t PlotHeight;
  bool Clipped;
};

// The plot rectangle widened by the marker half size, Right and Bottom exclusive.
TRect SeriesArea(const TPlumeChart& chart) {
  const TRect p = chart.PlotRect();
  const std::int32_t s = chart.MarkerSize();
  return TRect{p.Left - s, p.Top - s, p.Right + s + 1, p.Bottom + s + 1};
}

bool Inside(const TRect& r, std::int32_t x, std::int32_t y) {
  return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
}

// A chart with one series in red. A plot 80 pixels high has two Y ticks one step apart, half
// the data's range: values above the second tick lie above the plot. One of 200 covers the
// values 0 to 100 with its ticks 0 to 100.
std::int32_t Prepare(OffscreenChart& host, const TRow& row) {
  TPlumeChart& chart = host.Chart();
  chart.BeginUpdate();
  chart.SetShowTitle(false);
  chart.SetAxisXOnePerValue(true);  // the first value on the left edge, the last on the right
  std::vector<double> x;
  for (std::size_t i = 0; i < row.Y.size(); ++i) x.push_back(double(i));
  AddValues(chart, row.Kind, x, row.Y)->SetCaption("Series");
  const std::int32_t height = HeightForPlot(chart, row.PlotHeight);
  chart.Calculate(kWidth, height);
  return height;
}

const TRow kRows[] = {
    {"line up to twice the top tick", skLine, {0, 50, 100}, 80, true},
    {"bars up to twice the top tick", skBar, {0, 50, 100}, 80, true},
    {"smooth curve up to twice the top tick", skSmooth, {0, 50, 100}, 80, true},
    {"line below the bottom tick", skLine, {100, 50, 0, -100}, 80, true},
    {"line within the axes, markers on the corners", skLine, {0, 50, 100}, 200, false},
    {"bars within the axes", skBar, {0, 50, 100}, 200, false},
    {"smooth curve within the axes", skSmooth, {0, 100, 50, 100, 0}, 200, false},
};

}  // namespace

TEST(SeriesClipping, OnScreenNothingOfTheSeriesLeavesTheWidenedPlot) {
  for (const TRow& row : kRows) {
    SCOPED_TRACE(row.Label);
    OffscreenChart host;
    TPlumeChart& chart = host.Chart();
    const std::int32_t height = Prepare(host, row);
    ASSERT_EQ(chart.PlotRect().Bottom - chart.PlotRect().Top, row.PlotHeight);
    ASSERT_EQ(chart.YAxis().size(), row.PlotHeight == 80 ? 2u : 5u);
    TRasterSurface surface(kWidth, height);
    TCanvas canvas(&surface);
    chart.DrawChart(canvas);
    const TRect area = SeriesArea(chart);
    const TRect legend = chart.LegendRect();
    std::int32_t outside = 0, inside = 0, inLegend = 0;
    for (std::int32_t y = 0; y < height; ++y) {
      for (std::int32_t x = 0; x < kWidth; ++x) {
        if (surface.Pixel(x, y) != clRed) continue;
        if (Inside(legend, x, y)) {
          ++inLegend;
        } else if (Inside(area, x, y)) {
          ++inside;
        } else {
          ++outside;
        }
      }
    }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, 0);
    EXPECT_GT(inLegend, 0) << "the legend symbol is not clipped";
    if (row.Kind == skLine && !row.Clipped) {
      // Square markers centred on the plot's corners reach the widened edges, whole.
      const TRect p = chart.PlotRect();
      const std::int32_t s = chart.MarkerSize();
      EXPECT_EQ(surface.Pixel(p.Left - s, p.Bottom - s), clRed) << "bottom-left marker";
      EXPECT_EQ(surface.Pixel(p.Left - s, p.Bottom + s - 1), clRed) << "bottom-left marker";
      EXPECT_EQ(surface.Pixel(p.Right + s - 1, p.Top - s), clRed) << "top-right marker";
    }
  }
}

TEST(SeriesClipping, InTheMetafileOnlySeriesBeyondTheAxesAreClipped) {
  for (const TRow& row : kRows) {
    SCOPED_TRACE(row.Label);
    OffscreenChart host;
    TPlumeChart& chart = host.Chart();
    const std::int32_t height = Prepare(host, row);
    TMetafile metafile;
    metafile.SetWidth(kWidth);
    metafile.SetHeight(height);
    {
      TMetafileCanvas canvas(metafile);
      chart.DrawChart(canvas);
    }
    const emf::File f(metafile.Data());
    EXPECT_TRUE(f.Problems().empty()) << f.ProblemText();
    const TRect a = SeriesArea(chart);
    const TRect legend = chart.LegendRect();
    int series = 0;
    for (const emf::Shape& shape : f.Shapes()) {
      if (shape.Pen.Color != clRed || shape.Box.Left >= legend.Left) continue;
      ++series;
      if (row.Clipped) {
        ASSERT_EQ(shape.Clips.size(), 1u);
        EXPECT_EQ(shape.Clips[0], (emf::Rect{a.Left, a.Top, a.Right, a.Bottom}));
      } else {
        EXPECT_TRUE(shape.Clips.empty());
      }
    }
    EXPECT_GT(series, 0);
    if (!row.Clipped) {
      EXPECT_TRUE(f.OfType(emf::EMR_INTERSECTCLIPRECT).empty()) << "recorded as before";
    }
    for (const emf::Shape& shape : f.Shapes()) {
      if (shape.Box.Left >= legend.Left) {
        EXPECT_TRUE(shape.Clips.empty()) << "legend";
      }
    }
  }
}
