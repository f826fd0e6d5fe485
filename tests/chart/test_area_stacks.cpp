// Smooth areas and stacked areas on small charts: the fill meets the drawn edge, stacked bands
// meet without gaps or overlaps, stacks of series with different X, per Y axis and on a
// logarithmic axis.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "chart/PlumeChart.h"
#include "chart/SeriesPainters.h"
#include "platform/graphics/RasterSurface.h"
#include "tests/chart/EngineFixture.h"

using engine_test::AddValues;
using engine_test::LayoutPlot;
using engine_test::OffscreenChart;

namespace {

std::unique_ptr<TRasterSurface> Draw(TPlumeChart& chart) {
  return engine_test::DrawnOn<TRasterSurface>(chart);
}

// A chart without grid lines whose Y axis runs from 0 to 100.
void Prepare(TPlumeChart& chart) {
  chart.BeginUpdate();
  chart.SetShowYGrid(false);
  chart.SetShowXGrid(false);
  chart.SetAxisYMin(0);
  chart.SetAxisYMax(100);
}

// One column of a picture from row `from` down to row `to` (exclusive) as runs of colours.
struct TRun {
  TColor Colour;
  std::int32_t From, To;
};
std::vector<TRun> Runs(const TRasterSurface& s, std::int32_t x, std::int32_t from,
                       std::int32_t to) {
  std::vector<TRun> runs;
  for (std::int32_t y = from; y < to; ++y) {
    const TColor c = s.Pixel(x, y);
    if (runs.empty() || runs.back().Colour != c) {
      runs.push_back({c, y, y + 1});
    } else {
      runs.back().To = y + 1;
    }
  }
  return runs;
}

std::string Describe(const std::vector<TRun>& runs) {
  std::string text;
  for (const TRun& r : runs) {
    text += std::to_string(r.From) + ".." + std::to_string(r.To) + ":" +
            std::to_string(std::uint32_t(r.Colour)) + " ";
  }
  return text;
}

const std::vector<double> kX = {0, 1, 2, 3, 4, 5};
const std::vector<double> kWavy = {10, 30, 15, 40, 20, 35};

}  // namespace

TEST(SmoothAreas, TheEdgeIsTheSmoothSeriesCurveAndTheFillMeetsIt) {
  // The same values as a smooth line and as a smooth area: the area's edge has exactly the
  // line's pixels, and under it every column is filled down to the zero line.
  OffscreenChart lineChart, areaChart;
  for (OffscreenChart* on : {&lineChart, &areaChart}) Prepare(on->Chart());
  AddValues(lineChart.Chart(), skSmooth, kX, kWavy)->SetShowMarkers(false);
  AddValues(areaChart.Chart(), skArea, kX, kWavy)->SetSmooth(true);
  LayoutPlot(lineChart.Chart(), 300, 150);
  LayoutPlot(areaChart.Chart(), 300, 150);
  TPlumeChart& chart = areaChart.Chart();
  ASSERT_EQ(chart.PlotRect(), lineChart.Chart().PlotRect());
  const auto line = Draw(lineChart.Chart());
  const auto area = Draw(chart);
  const TRect plot = chart.PlotRect();
  const TColor fill = plume_paint::Tint(clRed);
  const TSeriesValues v = chart.GetSeries(0)->Values();
  std::int32_t curvePixels = 0;
  for (std::int32_t y = plot.Top + 1; y < plot.Bottom; ++y) {
    for (std::int32_t x = plot.Left + 2; x < plot.Right; ++x) {
      const bool onCurve = line->Pixel(x, y) == clRed;
      curvePixels += onCurve ? 1 : 0;
      ASSERT_EQ(area->Pixel(x, y) == clRed, onCurve) << x << ", " << y;
    }
  }
  EXPECT_GT(curvePixels, 250);
  const std::int32_t zero = chart.ZeroPos();
  for (std::int32_t x = std::max(v[0].Px, plot.Left) + 2; x < v[5].Px; ++x) {
    SCOPED_TRACE(testing::Message() << "column " << x);
    const std::vector<TRun> runs = Runs(*area, x, plot.Top + 1, zero);
    // White above, the curve, then fill down to the zero line; nothing else.
    ASSERT_GE(runs.size(), 2u) << Describe(runs);
    std::size_t k = 0;
    if (runs[k].Colour == clWhite) ++k;
    ASSERT_EQ(runs[k].Colour, clRed) << Describe(runs);
    ++k;
    if (k < runs.size()) {
      EXPECT_EQ(runs[k].Colour, fill) << Describe(runs);
      EXPECT_EQ(runs[k].To, zero) << Describe(runs);
      EXPECT_EQ(k + 1, runs.size()) << Describe(runs);
    }
  }
}

TEST(SmoothAreas, StackedBandsMeetWithoutGapsOrOverlaps) {
  struct TCase {
    const char* Label;
    bool Smooth;
    std::vector<double> LowerX, UpperX;
  };
  const TCase cases[] = {
      {"smooth, the same X", true, kX, kX},
      {"straight, other X: the upper band interpolated", false, {0, 2, 5}, {0, 1, 3, 4, 5}},
      {"straight, other X: the lower band interpolated", false, {0, 1, 3, 4, 5}, {0, 2, 5}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    OffscreenChart on;
    TPlumeChart& chart = on.Chart();
    Prepare(chart);
    chart.SetStacking(stStacked);
    std::vector<double> lowerY(c.LowerX.size()), upperY(c.UpperX.size());
    for (std::size_t i = 0; i < lowerY.size(); ++i) lowerY[i] = kWavy[i % kWavy.size()];
    for (std::size_t i = 0; i < upperY.size(); ++i) upperY[i] = 5 + kWavy[(i + 3) % kWavy.size()];
    AddValues(chart, skArea, c.LowerX, lowerY)->SetSmooth(c.Smooth);
    AddValues(chart, skArea, c.UpperX, upperY)->SetSmooth(c.Smooth);
    LayoutPlot(chart, 300, 150);
    const auto picture = Draw(chart);
    const std::vector<TAreaPixel>& upper = chart.Layout().Series[1].Outline.front();
    for (std::int32_t x = std::max(upper.front().X, chart.PlotRect().Left) + 2; x < upper.back().X;
         ++x) {
      SCOPED_TRACE(testing::Message() << "column " << x);
      const std::vector<TRun> runs = Runs(*picture, x, chart.PlotRect().Top + 1, chart.ZeroPos());
      // White, blue edge, blue fill, red edge, red fill, in this order: each fill reaches the
      // next edge (no white between), no fill shows below the next edge (no overlap). Where an
      // edge is steep it may touch the next edge directly.
      std::vector<TColor> got;
      for (const TRun& r : runs) got.push_back(r.Colour);
      if (got.front() == clWhite) got.erase(got.begin());
      const TColor order[] = {clBlue, plume_paint::Tint(clBlue), clRed, plume_paint::Tint(clRed)};
      std::size_t at = 0;
      for (const TColor colour : got) {
        while (at < std::size(order) && order[at] != colour) ++at;
        ASSERT_LT(at, std::size(order)) << Describe(runs);
      }
      EXPECT_EQ(got.front(), clBlue) << Describe(runs);
      EXPECT_EQ(got.back(), plume_paint::Tint(clRed)) << Describe(runs);
    }
  }
}

TEST(StackedAreas, BandsOfDifferentXFollowTheStackBelow) {
  // A lower series over X 0 .. 4, a middle one over 0 .. 2 only and an upper one over 0 .. 4:
  // right of 2 the upper band stands on the lower one, and steps down at 2.
  OffscreenChart on;
  TPlumeChart& chart = on.Chart();
  Prepare(chart);
  chart.SetStacking(stStacked);
  AddValues(chart, skArea, {0, 4}, {10, 10});
  AddValues(chart, skArea, {0, 1, 2}, {10, 10, 10});
  AddValues(chart, skArea, {0, 3, 4}, {10, 10, 10});
  LayoutPlot(chart, 200, 100);
  const TChartLayout& layout = chart.Layout();
  std::int32_t c0 = 0, c2 = 0, c4 = 0, r10 = 0, r20 = 0, r30 = 0;
  chart.ChartToClient(0, 10, c0, r10);
  chart.ChartToClient(2, 20, c2, r20);
  chart.ChartToClient(4, 30, c4, r30);
  const std::int32_t c1 = chart.GetSeries(1)->Values()[1].Px;
  const std::int32_t c3 = chart.GetSeries(2)->Values()[1].Px;
  ASSERT_EQ(layout.Series[2].Outline.size(), 1u);
  const std::vector<TAreaPixel>& upper = layout.Series[2].Outline[0];
  // X 0, 1 (the middle series' value), 2 twice (the step), 3 and 4: the union in 0 .. 4.
  const TAreaPixel want[] = {{c0, r30, r20}, {c1, r30, r20}, {c2, r30, r20},
                             {c2, r20, r10}, {c3, r20, r10}, {c4, r20, r10}};
  ASSERT_EQ(upper.size(), std::size(want));
  for (std::size_t k = 0; k < upper.size(); ++k) {
    SCOPED_TRACE(testing::Message() << "point " << k);
    EXPECT_EQ(upper[k].X, want[k].X);
    EXPECT_EQ(upper[k].Top, want[k].Top);
    EXPECT_EQ(upper[k].Base, want[k].Base);
  }
  // The axis reaches the highest stack.
  EXPECT_GE(chart.YAxis().back().Value, 30);
  // The value at X 3 of the upper series has its band there.
  const TXYInfo v = chart.GetSeries(2)->Values()[1];
  EXPECT_EQ(v.Py, r20);
}

TEST(StackedAreas, SeriesOnTheSecondAxisStackWithEachOtherOnly) {
  OffscreenChart on;
  TPlumeChart& chart = on.Chart();
  chart.BeginUpdate();
  chart.SetStacking(stStacked);
  AddValues(chart, skArea, {0, 1}, {10, 10});
  AddValues(chart, skBar, {0, 1}, {5, 5});
  AddValues(chart, skArea, {0, 1}, {100, 100})->SetAxis(plume::saRight);
  AddValues(chart, skArea, {0, 1}, {10, 10});
  AddValues(chart, skArea, {0, 1}, {100, 100})->SetAxis(plume::saRight);
  AddValues(chart, skBar, {0, 1}, {50, 50})->SetAxis(plume::saRight);
  AddValues(chart, skBar, {0, 1}, {50, 50})->SetAxis(plume::saRight);
  LayoutPlot(chart, 200, 100);
  const TChartLayout& layout = chart.Layout();
  ASSERT_TRUE(layout.Y2Scale.Valid);
  // Left: areas 0 .. 20, a bar 0 .. 5; right: areas 0 .. 200, bars 0 .. 100.
  EXPECT_GE(chart.YAxis().back().Value, 20);
  EXPECT_LT(chart.YAxis().back().Value, 100) << "the right stacks leave the left axis alone";
  EXPECT_GE(layout.Y2Axis.back().Value, 200);
  const auto y2Row = [&](double y) {
    return layout.YBase - std::int32_t(std::lrint(layout.Y2Scale.OffsetOf(y)));
  };
  const std::vector<TAreaPixel>& right = layout.Series[4].Outline.at(0);
  EXPECT_EQ(right[0].Base, y2Row(100)) << "on the other right area, in the right axis's rows";
  EXPECT_EQ(right[0].Top, y2Row(200));
  std::int32_t column = 0, row = 0;
  chart.ChartToClient(0, 10, column, row);
  EXPECT_EQ(layout.Series[3].Outline.at(0)[0].Base, row) << "on the left area";
  const TXYInfo bar = chart.GetSeries(6)->Values()[0];
  EXPECT_EQ(bar.Bounds.Bottom, y2Row(50));
  EXPECT_EQ(bar.Bounds.Top, y2Row(100));
}

TEST(StackedAreas, OnALogarithmicAxisPositiveStacksWorkAndZeroBasesSitOnTheBottom) {
  OffscreenChart on;
  TPlumeChart& chart = on.Chart();
  chart.BeginUpdate();
  chart.SetAxisYLog(true);
  chart.SetStacking(stStacked);
  AddValues(chart, skArea, {0, 1, 2}, {1, 10, 100});
  AddValues(chart, skArea, {0, 1, 2}, {0, 90, -5});
  AddValues(chart, skBar, {0, 1, 2}, {10, 0, -1});
  AddValues(chart, skBar, {0, 1, 2}, {10, 100, 5});
  LayoutPlot(chart, 200, 100);
  const TChartLayout& layout = chart.Layout();
  const TRect plot = chart.PlotRect();
  ASSERT_TRUE(layout.YScale.Valid);
  EXPECT_GE(layout.YScale.Maximum, 100) << "the stack's top, 10 + 90, is on the axis";
  EXPECT_LE(layout.YScale.Minimum, 1);
  // Every row of every outline is a row of the plot: bases at 0 lie on its bottom.
  for (const std::size_t s : {0u, 1u}) {
    for (const auto& run : layout.Series[s].Outline) {
      for (const TAreaPixel& p : run) {
        EXPECT_GE(p.Top, plot.Top);
        EXPECT_LE(p.Top, plot.Bottom);
        EXPECT_GE(p.Base, plot.Top);
        EXPECT_LE(p.Base, plot.Bottom);
      }
    }
  }
  EXPECT_EQ(layout.Series[0].Outline.at(0)[0].Base, plot.Bottom);
  std::int32_t column = 0, row100 = 0;
  chart.ChartToClient(1, 100, column, row100);
  EXPECT_EQ(layout.Series[1].Outline.at(0)[1].Top, row100) << "10 + 90";
  const TXYInfo bar = chart.GetSeries(3)->Values()[0];
  std::int32_t row10 = 0, row20 = 0;
  chart.ChartToClient(0, 10, column, row10);
  chart.ChartToClient(0, 20, column, row20);
  EXPECT_EQ(bar.Bounds.Bottom, row10);
  EXPECT_EQ(bar.Bounds.Top, row20);
  EXPECT_NO_THROW(Draw(chart));
}

TEST(Areas, AValueALogarithmicAxisHasNoPlaceForBreaksTheArea) {
  // The 0 has no row on the axis: the area stops before it and starts again after it, and
  // nothing is filled towards a point it does not have.
  for (const bool smooth : {false, true}) {
    SCOPED_TRACE(smooth ? "smooth" : "straight");
    OffscreenChart on;
    TPlumeChart& chart = on.Chart();
    chart.BeginUpdate();
    chart.SetShowXGrid(false);
    chart.SetShowYGrid(false);
    chart.SetAxisYLog(true);
    AddValues(chart, skArea, {0, 1, 2, 3, 4}, {1, 10, 0, 10, 100})->SetSmooth(smooth);
    LayoutPlot(chart, 200, 100);
    ASSERT_EQ(chart.LogOmittedCount(), 1);
    const auto picture = Draw(chart);
    const TRect plot = chart.PlotRect();
    const TColor fill = plume_paint::Tint(clRed);
    for (std::int32_t y = 0; y < picture->Height(); ++y) {
      for (std::int32_t x = 0; x < picture->Width(); ++x) {
        const bool inside = x >= plot.Left && x <= plot.Right && y >= plot.Top && y <= plot.Bottom;
        if (!inside) {
          ASSERT_NE(picture->Pixel(x, y), fill) << x << ", " << y;
        }
      }
    }
    const TSeriesValues v = chart.GetSeries(0)->Values();
    EXPECT_EQ(picture->Pixel(v[1].Px + (v[3].Px - v[1].Px) / 2, plot.Bottom - 2), clWhite)
        << "no fill across the value left out";
    EXPECT_EQ(picture->Pixel((v[3].Px + v[4].Px) / 2, plot.Bottom - 2), fill);
  }
}
