// The layout as a value: ComputeLayout gives what Calculate keeps, saves lay the chart out on
// their own and leave the control as it was, several threads save one chart at once, and an
// offscreen chart draws and saves at exactly its size.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "chart/PlumeChart.h"
#include "demo/DemoData.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/RasterSurface.h"
#include "platform/ui/WindowBackend.h"
#include "tests/support/ImageCompare.h"

namespace {

void ExpectSameAxis(const std::vector<TAxisInfo>& a, const std::vector<TAxisInfo>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].Value, b[i].Value) << "tick " << i;
    EXPECT_EQ(a[i].Px, b[i].Px) << "tick " << i;
    EXPECT_EQ(a[i].Py, b[i].Py) << "tick " << i;
    EXPECT_EQ(a[i].Caption, b[i].Caption) << "tick " << i;
  }
}

// Every field of two layouts, down to each value's pixel and each curve's points.
void ExpectSameLayout(const TChartLayout& a, const TChartLayout& b) {
  EXPECT_EQ(a.ChartWidth, b.ChartWidth);
  EXPECT_EQ(a.ChartHeight, b.ChartHeight);
  EXPECT_EQ(a.PlotRect, b.PlotRect);
  EXPECT_EQ(a.LegendRect, b.LegendRect);
  EXPECT_EQ(a.TitleRect, b.TitleRect);
  EXPECT_EQ(a.MarkerSize, b.MarkerSize);
  EXPECT_EQ(a.BarCount, b.BarCount);
  EXPECT_EQ(a.BarSlotWidth, b.BarSlotWidth);
  EXPECT_EQ(a.ZeroPos, b.ZeroPos);
  EXPECT_EQ(a.OnePerValue, b.OnePerValue);
  EXPECT_EQ(a.XMin, b.XMin);
  EXPECT_EQ(a.XFactor, b.XFactor);
  EXPECT_EQ(a.XOffset, b.XOffset);
  EXPECT_EQ(a.YMin, b.YMin);
  EXPECT_EQ(a.YFactor, b.YFactor);
  EXPECT_EQ(a.YBase, b.YBase);
  ExpectSameAxis(a.XAxis, b.XAxis);
  ExpectSameAxis(a.YAxis, b.YAxis);
  ASSERT_EQ(a.Series.size(), b.Series.size());
  for (std::size_t s = 0; s < a.Series.size(); ++s) {
    SCOPED_TRACE("series " + std::to_string(s));
    const TSeriesLayout &x = a.Series[s], &y = b.Series[s];
    EXPECT_EQ(x.LegendOffset, y.LegendOffset);
    EXPECT_EQ(x.Pixels, y.Pixels);
    EXPECT_EQ(x.BoxOffset, y.BoxOffset);
    EXPECT_EQ(x.BoxWidth, y.BoxWidth);
    EXPECT_EQ(x.BoxZero, y.BoxZero);
    ASSERT_EQ(x.Spline.NumberOfPoints(), y.Spline.NumberOfPoints());
    EXPECT_EQ(x.Spline.NumberOfLines(), y.Spline.NumberOfLines());
    for (std::int32_t i = 1; i <= x.Spline.NumberOfPoints(); ++i) {
      EXPECT_EQ(x.Spline.FGetPoint(i).X, y.Spline.FGetPoint(i).X);
      EXPECT_EQ(x.Spline.FGetPoint(i).Y, y.Spline.FGetPoint(i).Y);
    }
  }
}

// The demo chart, laid out and drawn for its window.
std::unique_ptr<TPlumeChart> DemoChart(bool monochrome) {
  auto chart = TPlumeChart::CreateOffscreen(752, 508);
  chart->BeginUpdate();
  ApplyDemoSettings(*chart);
  AddDemoSeries(*chart);
  chart->SetMonochrome(monochrome);
  chart->EndUpdate();
  return chart;
}

TSaveOptions Sized(std::int32_t width, std::int32_t height, double scale = 1.0) {
  TSaveOptions options;
  options.Width = width;
  options.Height = height;
  options.Scale = scale;
  return options;
}

}  // namespace

TEST(LayoutValue, ComputeLayoutIsWhatCalculateKeepsAndChangesNothing) {
  const auto chart = DemoChart(false);
  TRasterSurface measureSurface(1, 1);
  TCanvas measure(&measureSurface);
  for (const auto& [w, h] : {std::pair{900, 640}, std::pair{120, 90}, std::pair{40000, 300}}) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    const TChartLayout before = chart->Layout();
    const std::int64_t runs = chart->CalculateRuns();
    const TChartLayout computed = chart->ComputeLayout(measure, w, h);
    EXPECT_EQ(chart->CalculateRuns(), runs);
    ExpectSameLayout(chart->Layout(), before);
    chart->Calculate(w, h);
    ExpectSameLayout(computed, chart->Layout());
  }
}

// Every format at sizes above, below and at the window's: afterwards the control's layout, its
// window's pixels and its counters are what they were.
TEST(LayoutValue, SavesLeaveTheLayoutTheWindowAndTheCountersAlone) {
  for (const bool monochrome : {false, true}) {
    SCOPED_TRACE(monochrome ? "monochrome" : "colour");
    const auto chart = DemoChart(monochrome);
    const TChartLayout layout = chart->Layout();
    const imagecompare::Image window = imagecompare::FromSurface(chart->Window().Surface());
    const std::int64_t calculated = chart->CalculateRuns(), redrawn = chart->RedrawRuns();
    const std::vector<TXYInfo> values(chart->GetSeries(2)->Values().begin(),
                                      chart->GetSeries(2)->Values().end());
    for (const TChartFormat format : {cfPng, cfSvg, cfPdf, cfEmf}) {
      for (const TSaveOptions& options : {Sized(1600, 300), Sized(200, 900, 2), TSaveOptions()}) {
        EXPECT_FALSE(chart->SaveToBytes(format, options).empty());
      }
    }
    ExpectSameLayout(chart->Layout(), layout);
    EXPECT_EQ(chart->CalculateRuns(), calculated);
    EXPECT_EQ(chart->RedrawRuns(), redrawn);
    EXPECT_EQ(imagecompare::FromSurface(chart->Window().Surface()).Pixels, window.Pixels);
    std::size_t i = 0;
    for (const TXYInfo& v : chart->GetSeries(2)->Values()) {
      EXPECT_EQ(v.Px, values[i].Px);
      EXPECT_EQ(v.Py, values[i].Py);
      EXPECT_EQ(v.Bounds, values[i].Bounds);
      ++i;
    }
  }
}

// Threads save one chart at once, in every format, while the window is repainted: each file is
// the one a single thread makes of an equal chart, and the window shows the picture of its own
// layout. The monochrome patterns are loaded by whichever thread needs one first.
TEST(LayoutValue, SeveralThreadsSaveOneChartAtOnce) {
  constexpr int kThreads = 4;
  const std::vector<TChartFormat> formats = {cfPng, cfEmf, cfSvg, cfPng};
  const std::vector<TSaveOptions> sizes = {Sized(640, 480), Sized(300, 700), Sized(500, 400, 1.5),
                                           TSaveOptions()};
  const auto reference = DemoChart(true);
  std::vector<std::vector<std::uint8_t>> expected;
  for (int t = 0; t < kThreads; ++t) {
    expected.push_back(reference->SaveToBytes(formats[std::size_t(t)], sizes[std::size_t(t)]));
  }
  const auto shared = DemoChart(false);
  shared->BeginUpdate();
  shared->SetMonochrome(true);  // not drawn yet: no pattern is loaded
  ASSERT_EQ(shared->BrushBitmaps(0), nullptr);

  std::vector<std::vector<std::uint8_t>> saved(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 3; ++round) {
        saved[std::size_t(t)] = shared->SaveToBytes(formats[std::size_t(t)], sizes[std::size_t(t)]);
      }
    });
  }
  for (int i = 0; i < 5; ++i) shared->Redraw();
  for (std::thread& thread : threads) thread.join();

  for (int t = 0; t < kThreads; ++t) {
    EXPECT_TRUE(saved[std::size_t(t)] == expected[std::size_t(t)]) << "thread " << t;
  }
  EXPECT_EQ(imagecompare::FromSurface(shared->Window().Surface()).Pixels,
            imagecompare::FromSurface(reference->Window().Surface()).Pixels);
}

TEST(OffscreenChart, DrawsAndSavesAtExactlyItsSize) {
  const auto chart = TPlumeChart::CreateOffscreen(800, 600);
  EXPECT_EQ(chart->ClientWidth(), 800);
  EXPECT_EQ(chart->ClientHeight(), 600);
  chart->BeginUpdate();
  chart->AddSeries(skBar)->AddXY(1, 5);
  chart->EndUpdate();
  EXPECT_EQ(chart->ChartWidth(), 800);
  EXPECT_EQ(chart->ChartHeight(), 600);
  EXPECT_EQ(chart->Window().Surface().Width(), 800);
  EXPECT_EQ(chart->Window().Surface().Height(), 600);
  const imagecompare::Image window = imagecompare::FromSurface(chart->Window().Surface());
  const imagecompare::Image png = imagecompare::DecodePng(chart->SaveToBytes(cfPng));
  EXPECT_EQ(png.Width, 800);
  EXPECT_EQ(png.Height, 600);
  EXPECT_EQ(png.Pixels, window.Pixels) << "the saved picture is the window's";
}

TEST(OffscreenChart, SizesOutsideASurfaceAreRefused) {
  for (const auto& [w, h] : {std::pair{0, 10}, std::pair{10, -1}, std::pair{32768, 10}}) {
    EXPECT_THROW(TPlumeChart::CreateOffscreen(w, h), EInvalidOperation) << w << " x " << h;
  }
  EXPECT_NO_THROW(TPlumeChart::CreateOffscreen(1, MaxSurfaceSide));
}
