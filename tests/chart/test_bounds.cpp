// Sizes past the largest surface: the layout, the control size and the export size are
// clamped to MaxSurfaceSide the same way, so that no size argument makes the work grow.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "chart/PlumeChart.h"
#include "demo/DemoData.h"
#include "platform/graphics/DeviceContext.h"
#include "tests/chart/EngineFixture.h"
#include "tests/support/EmfReader.h"

using engine_test::OffscreenChart;

namespace {

// Max is the bound the tests compare with. Huge is the largest 32-bit int, so adding even one
// pixel to an unclamped Huge would overflow.
constexpr std::int32_t Max = MaxSurfaceSide;
constexpr std::int32_t Huge = std::numeric_limits<std::int32_t>::max();

bool HasLine(const emf::File& f, const std::string& text) {
  for (const emf::Text& t : f.Texts())
    if (emf::ToUtf8(t.Chars) == text) return true;
  return false;
}

TEST(Bounds, ALayoutLargerThanASurfaceIsTheLayoutOfTheLargestSurface) {
  OffscreenChart f;
  TPlumeChart& chart = f.Chart();
  chart.BeginUpdate();
  ApplyDemoSettings(chart);
  AddDemoSeries(chart);
  // The baseline is copied into locals here because each later Calculate replaces the chart's
  // layout.
  chart.Calculate(Max, Max);
  const TRect plot = chart.PlotRect();
  const std::size_t yTicks = chart.YAxis().size();
  const std::size_t xTicks = chart.XAxis().size();
  struct Row {
    const char* Label;
    std::int32_t Width;
    std::int32_t Height;
  };
  // Both sides of each row are at least Max, so clamping turns each into the Max by Max baseline.
  const Row rows[] = {
      {"ten million high", Max, 10'000'000},
      {"ten million wide", 10'000'000, Max},
      {"largest int both ways", Huge, Huge},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Label);
    chart.Calculate(row.Width, row.Height);
    EXPECT_EQ(chart.PlotRect(), plot);
    EXPECT_EQ(chart.YAxis().size(), yTicks);
    EXPECT_EQ(chart.XAxis().size(), xTicks);
  }
  // One tick per 50 pixels plus the one at the start: a plot 1000 pixels high may have up to 21.
  // The plot is no higher than the surface, so Max gives the ceiling.
  EXPECT_LE(yTicks, std::size_t(Max / 50 + 1));
}

TEST(Bounds, TicksFollowThePlotUpToTheLargestSurface) {
  OffscreenChart f;
  TPlumeChart& chart = f.Chart();
  chart.BeginUpdate();
  chart.SetShowTitle(false);
  chart.SetShowLegend(false);
  TPlumeSeries* series = chart.AddSeries(skLine);
  series->AddXY(0, 0);
  series->AddXY(1, 1e6);
  chart.Calculate(800, Huge);
  // Widened before subtracting, so that the difference cannot overflow even if the edges were not
  // clamped.
  const std::int64_t plotHeight = std::int64_t(chart.PlotRect().Bottom) - chart.PlotRect().Top;
  EXPECT_LT(plotHeight, Max);
  // The division rounds down: 1049 pixels give 20 + 1 = 21 ticks, 1050 give 22. Here the count
  // must match exactly, so too few ticks fail as well as too many.
  EXPECT_EQ(std::int64_t(chart.YAxis().size()), plotHeight / 50 + 1);
}

TEST(Bounds, AControlIsNoLargerThanASurface) {
  OffscreenChart f;
  TPlumeChart& chart = f.Chart();
  chart.BeginUpdate();
  struct Row {
    const char* Label;
    std::int32_t Width;
    std::int32_t Height;
    std::int32_t ExpectedWidth;
    std::int32_t ExpectedHeight;
  };
  // The negative row comes last, after the control has been at Max, so reading 0 shows that the
  // size was set to zero and not merely left alone.
  const Row rows[] = {
      {"40000 x 40000", 40000, 40000, Max, Max},
      {"largest int", Huge, Huge, Max, Max},
      {"the largest surface itself", Max, Max, Max, Max},
      {"negative", -5, -1, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Label);
    chart.SetBounds(0, 0, row.Width, row.Height);
    EXPECT_EQ(chart.Width(), row.ExpectedWidth);
    EXPECT_EQ(chart.Height(), row.ExpectedHeight);
  }
}

TEST(Bounds, TheExportOfAVeryTallLegendIsCutAtTheLargestSurface) {
  OffscreenChart f;
  TPlumeChart& chart = f.Chart();
  chart.SetBounds(0, 0, 400, 300);
  chart.BeginUpdate();
  // 2000 entries of 22 pixels need 44000 pixels, far more than the control's own height of 300, so
  // it is the legend that drives the height of the export.
  for (int i = 0; i < 2000; ++i) {
    TPlumeSeries* series = chart.AddSeries(skLine);
    series->SetCaption("Series " + std::to_string(i));
    series->AddXY(0, i);
  }
  std::unique_ptr<TMetafile> metafile = chart.CreateMetafile();
  EXPECT_EQ(metafile->Height(), Max) << "2000 entries of 22 pixels reach past the largest side";
  EXPECT_LE(metafile->Width(), Max);
}

TEST(Bounds, LegendLinesBelowTheLargestSurfaceAreNeitherMeasuredNorDrawn) {
  OffscreenChart f;
  TPlumeChart& chart = f.Chart();
  chart.SetBounds(0, 0, 400, 300);
  chart.BeginUpdate();
  std::string caption;
  // Each "\r" ends a line, so a single series yields 100000 legend lines, numbered 0 to 99999.
  for (int i = 0; i < 100000; ++i) caption += "line " + std::to_string(i) + "\r";
  TPlumeSeries* series = chart.AddSeries(skLine);
  series->SetCaption(caption);
  series->AddXY(0, 1);
  std::unique_ptr<TMetafile> metafile = chart.CreateMetafile();
  const emf::File file(metafile->Data());
  EXPECT_TRUE(file.Problems().empty()) << file.ProblemText();
  std::size_t legendTexts = 0;
  // rfind with position 0 matches only at the start of the text, so axis labels are not counted;
  // each match adds 1.
  for (const emf::Text& t : file.Texts())
    legendTexts += emf::ToUtf8(t.Chars).rfind("line ", 0) == 0;
  // The lower bound keeps the test from passing when the legend is dropped altogether.
  EXPECT_GT(legendTexts, 1000u) << "the lines that fit are drawn";
  EXPECT_LT(legendTexts, std::size_t(Max)) << "no more lines than a surface can show";
  // The first line present and the last one absent show that the cut takes lines from the end of
  // the caption.
  EXPECT_TRUE(HasLine(file, "line 0"));
  EXPECT_FALSE(HasLine(file, "line 99999"));
}

}  // namespace
