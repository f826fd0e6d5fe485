// Value geometry: pixel positions, marker boxes, bars, the splines of smooth series, and
// hit testing from pixels back to values.

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <vector>

#include "chart/PlumeChart.h"
#include "tests/chart/EngineFixture.h"

using engine_test::AddValues;
using engine_test::LayoutPlot;
using engine_test::OffscreenChart;

namespace {

TEST(Geometry, LineValuesGetAMarkerBoxAroundTheirPixel) {
  OffscreenChart host;
  TPlumeChart& chart = host.Chart();
  TPlumeSeries* series = AddValues(chart, skLine, {0, 50, 100}, {0, 100, 40});
  struct Row {
    const char* label;
    std::int32_t width;
    std::int32_t markerSize;
  };
  const Row rows[] = {{"narrow", 300, 1}, {"medium", 500, 2}, {"wide", 1000, 4}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    chart.Calculate(row.width, 400);
    ASSERT_EQ(chart.MarkerSize(), row.markerSize);
    // The box reaches m pixels to each side of the value's pixel: with a marker size of 2 and Px =
    // 100 it runs from 98 to 102.
    const std::int32_t m = row.markerSize;
    for (const TXYInfo& v : series->Values()) {
      SCOPED_TRACE(v.X);
      EXPECT_EQ(v.Bounds, (TRect{v.Px - m, v.Py - m, v.Px + m, v.Py + m}));
    }
  }
  LayoutPlot(chart, 250, 250);  // ticks 0, 20, ..., 100 on both axes
  // Values on tick values land on the ticks' columns and rows.
  const TRect plot = chart.PlotRect();
  // The three values are chosen to touch every edge: (0, 0) lies at the left and bottom, 100 on Y
  // at the top and 100 on X at the right. The Right and Bottom coordinates therefore carry ticks,
  // although ClientToChart no longer counts them as inside the plot.
  EXPECT_EQ(series->Values()[0].Px, plot.Left);
  EXPECT_EQ(series->Values()[0].Py, plot.Bottom);
  EXPECT_EQ(series->Values()[2].Px, plot.Right);
  EXPECT_EQ(series->Values()[1].Py, plot.Top);
}

TEST(Geometry, SmoothSeriesFeedTheirSplineWithThePixelPositions) {
  struct Row {
    const char* label;
    std::int32_t values;
    std::int32_t lines;
  };
  // The expected counts are 20 lines per value up to a limit of 600: 4 values give 80, 30 reach
  // the limit exactly, and 40 would give 800 but stay at 600.
  const Row rows[] = {
      {"no values", 0, 0},
      {"four values", 4, 80},
      {"thirty values", 30, 600},
      {"forty values are capped", 40, 600},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    OffscreenChart host;
    TPlumeChart& chart = host.Chart();
    std::vector<double> x;
    std::vector<double> y;
    for (std::int32_t i = 0; i < row.values; ++i) {
      x.push_back(i);
      // Makes the values rise and fall (0, 4, 8, 1, 5, ...) so that neighbouring points differ in
      // height and a mix-up in their order shows.
      y.push_back((i * 37) % 11);
    }
    TPlumeSeries* series = AddValues(chart, skSmooth, x, y);
    const TBSpline& spline = series->Spline();
    ASSERT_EQ(spline.NumberOfPoints(), row.values);
    // Holds for the row without values too: an empty smooth series still counts as interpolated,
    // with no points and no lines.
    EXPECT_TRUE(spline.Interpolated());
    EXPECT_EQ(spline.NumberOfLines(), row.lines);
    for (std::int32_t i = 0; i < row.values; ++i) {
      const TXYInfo& v = series->Values()[std::size_t(i)];
      // The spline numbers its points from 1 and the series its values from 0, hence i + 1. Pixel
      // positions of this size are exact in a float, so plain equality is right.
      EXPECT_EQ(spline.FGetPoint(i + 1).X, float(v.Px));
      EXPECT_EQ(spline.FGetPoint(i + 1).Y, float(v.Py));
    }
  }
}

TEST(Geometry, EverySplineIsRefilledNotAppended) {
  OffscreenChart host;
  TPlumeChart& chart = host.Chart();
  TPlumeSeries* smooth = AddValues(chart, skSmooth, {1, 2, 3}, {1, 2, 3});
  TPlumeSeries* line = AddValues(chart, skLine, {1, 2}, {1, 2});
  // Each layout fills the splines anew from the current pixels. If points were appended, the three
  // values would have become at least six after the second call.
  chart.Calculate(400, 300);
  chart.Calculate(600, 300);
  EXPECT_EQ(smooth->Spline().NumberOfPoints(), 3);
  EXPECT_EQ(line->Spline().NumberOfPoints(), 0);
  EXPECT_FALSE(line->Spline().Interpolated());
}

TEST(Geometry, BarsShareTheSlotAroundTheirTick) {
  struct Row {
    const char* label;
    std::int32_t slot;
    std::int32_t bars;
    std::vector<std::int32_t> lefts;  // relative to the value's column
    std::vector<std::int32_t> rights;
  };
  // The edges fit shares of slot / (bars + 1) whole pixels, with half a share left free on both
  // sides and each bar filling 0.8 of its share. Two bars in 31 get shares of 10 and are 8 wide;
  // their lefts are -15.5 + 5 + 1 = -9.5 and 0.5, which round to -10 and 0.
  const Row rows[] = {
      {"one bar in 100", 100, 1, {-20}, {20}},
      {"two bars in 40", 40, 2, {-12, 1}, {-2, 11}},
      {"two bars in 31: the ties round to even", 31, 2, {-10, 0}, {-2, 8}},
      {"three bars in 60", 60, 3, {-21, -6, 9}, {-9, 6, 21}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    OffscreenChart host;
    TPlumeChart& chart = host.Chart();
    chart.BeginUpdate();
    // All the bars stand at X = 5, so they compete for a single slot.
    for (std::int32_t b = 0; b < row.bars; ++b) AddValues(chart, skBar, {5}, {10});
    // One distinct X: the slot is the whole plot width.
    LayoutPlot(chart, row.slot, 250);
    ASSERT_EQ(chart.BarSlotWidth(), row.slot);
    ASSERT_EQ(chart.BarCount(), row.bars);
    for (std::int32_t b = 0; b < row.bars; ++b) {
      SCOPED_TRACE(b);
      const TXYInfo& v = chart.GetSeries(b)->Values()[0];
      // Every bar of the group keeps the tick's column as its Px; the sideways shift is found in
      // Bounds alone. Code that needs the drawn position has to use Bounds.
      EXPECT_EQ(v.Px, chart.XAxis()[0].Px);
      EXPECT_EQ(v.Bounds.Left - v.Px, row.lefts[std::size_t(b)]);
      EXPECT_EQ(v.Bounds.Right - v.Px, row.rights[std::size_t(b)]);
      EXPECT_EQ(v.Bounds.Top, v.Py);
      EXPECT_EQ(v.Bounds.Bottom, chart.ZeroPos());
    }
  }
}

TEST(Geometry, BarsSpanFromTheZeroLineToTheirValue) {
  struct Row {
    const char* label;
    std::vector<double> y;
    bool zeroIsTick;
  };
  const Row rows[] = {
      {"zero is a tick", {0, 100, 40}, true},
      {"no tick at zero: bars rise from the bottom edge", {50, 100, 70}, false},
      {"all negative: the band lies above the bottom edge", {-50, -10, -30}, false},
      {"across zero", {-37, 52, 0}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    OffscreenChart host;
    TPlumeChart& chart = host.Chart();
    TPlumeSeries* series = AddValues(chart, skBar, {1, 2, 3}, row.y);
    LayoutPlot(chart, 300, 250);
    if (!row.zeroIsTick) {
      // Without a tick at zero the bars have no zero line to stand on and start from the plot's
      // bottom edge instead.
      EXPECT_EQ(chart.ZeroPos(), chart.PlotRect().Bottom);
    }
    for (const TXYInfo& v : series->Values()) {
      SCOPED_TRACE(v.Y);
      // Zero belongs to the upward bars: its row is the zero line itself, so Top and Bottom
      // coincide and the bar has no height.
      if (v.Y >= 0) {
        EXPECT_EQ(v.Bounds.Top, v.Py);
        EXPECT_EQ(v.Bounds.Bottom, chart.ZeroPos());
      } else {
        // Not normalised: Top is the zero line, Bottom the value's row.
        EXPECT_EQ(v.Bounds.Top, chart.ZeroPos());
        // When all values are negative and zero is no tick, the zero position is the plot's bottom
        // edge and the value's row lies above it, so Top is greater than Bottom. Whoever needs an
        // ordered rectangle has to normalise it first.
        EXPECT_EQ(v.Bounds.Bottom, v.Py);
      }
      if (v.Y == 0) {
        EXPECT_EQ(v.Bounds.Top, v.Bounds.Bottom);
      }
    }
  }
}

TEST(Geometry, OnlyBarSeriesTakeShares) {
  OffscreenChart host;
  TPlumeChart& chart = host.Chart();
  chart.BeginUpdate();
  AddValues(chart, skBar, {1, 2}, {5, 6});
  TPlumeSeries* line = AddValues(chart, skLine, {1, 2}, {3, 4});
  AddValues(chart, skBar, {1, 2}, {7, 8});
  LayoutPlot(chart, 200, 250);  // two slots of 100: share 33, offsets -30 and 3
  ASSERT_EQ(chart.BarSlotWidth(), 100);
  for (std::size_t k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    const std::int32_t column = chart.XAxis()[k].Px;
    EXPECT_EQ(line->Values()[k].Px, column);
    // The line series sits between the two bar series but takes no share, so series 2 gets the
    // second one. If the line counted as well, a share would be 100 / 4 = 25 pixels and both
    // offsets would differ.
    EXPECT_EQ(chart.GetSeries(0)->Values()[k].Bounds.Left - column, -30);
    EXPECT_EQ(chart.GetSeries(2)->Values()[k].Bounds.Left - column, 3);
  }
}

TEST(ClientToChart, OnlyPixelsInsideThePlotAnswer) {
  OffscreenChart host;
  TPlumeChart& chart = host.Chart();
  AddValues(chart, skLine, {0, 100}, {0, 100});
  LayoutPlot(chart, 300, 250);
  const TRect plot = chart.PlotRect();
  struct Row {
    const char* label;
    std::int32_t x;
    std::int32_t y;
    bool inside;
  };
  // The plot is half open: the left column and top row belong to it, the right column and bottom
  // row do not.
  const Row rows[] = {
      {"top left corner", plot.Left, plot.Top, true},
      {"last column and row", plot.Right - 1, plot.Bottom - 1, true},
      {"right edge", plot.Right, plot.Top, false},
      {"bottom edge", plot.Left, plot.Bottom, false},
      {"left of the plot", plot.Left - 1, plot.Top + 5, false},
      {"above the plot", plot.Left + 5, plot.Top - 1, false},
      {"far away", -100000, 100000, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // A starting value that the plot's range of 0 to 100 cannot produce shows whether a refused
    // pixel left the outputs alone.
    double x = -7.5;
    double y = -7.5;
    EXPECT_EQ(chart.ClientToChart(row.x, row.y, x, y), row.inside);
    if (!row.inside) {
      EXPECT_EQ(x, -7.5);
      EXPECT_EQ(y, -7.5);
    }
  }
}

TEST(ClientToChart, ScaledModeInvertsTheValueMapping) {
  OffscreenChart host;
  TPlumeChart& chart = host.Chart();
  AddValues(chart, skLine, {10, 70}, {0, 100});
  LayoutPlot(chart, 300, 250);
  double x = 0;
  double y = 0;
  // The base row itself is the plot's bottom edge and would be refused, so the test uses the row
  // above it, which is worth 1 / YFactor more than YMin.
  ASSERT_TRUE(chart.ClientToChart(chart.XOffset(), chart.YBase() - 1, x, y));
  EXPECT_DOUBLE_EQ(x, chart.XMin());
  EXPECT_DOUBLE_EQ(y, chart.YMin() + 1 / chart.YFactor());
  // Continuous values, not snapped to ticks.
  ASSERT_TRUE(chart.ClientToChart(chart.XOffset() + 75, chart.YBase() - 125, x, y));
  EXPECT_DOUBLE_EQ(x, chart.XMin() + 75 / chart.XFactor());
  // The plot is 250 pixels high for the range 0 to 100, which is 2.5 pixels per unit, so 125
  // pixels above the base is 50.
  EXPECT_DOUBLE_EQ(y, 50);
}

TEST(ClientToChart, OnePerValueModeAnswersTheNearestTick) {
  OffscreenChart host;
  TPlumeChart& chart = host.Chart();
  chart.SetAxisXOnePerValue(true);
  // The values are given out of order on purpose: the ticks are sorted by X, so the columns from
  // left to right mean 10, 20 and 30.
  AddValues(chart, skLine, {30, 10, 20}, {1, 2, 3});
  LayoutPlot(chart, 20, 250);  // ticks at offsets 0, 10, 20
  const std::int32_t left = chart.PlotRect().Left;
  struct Row {
    const char* label;
    std::int32_t offset;
    double x;
  };
  // Offset 5 is 5 pixels from both 10 and 20, and a tie goes to the earlier tick; offset 6 is 4
  // pixels from 20 and 6 from 10.
  const Row rows[] = {
      {"on the first tick", 0, 10},   {"halfway: the first of two equally near ticks", 5, 10},
      {"just past halfway", 6, 20},   {"halfway between the last two", 15, 20},
      {"near the last tick", 16, 30},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    double x = 0;
    double y = 0;
    ASSERT_TRUE(chart.ClientToChart(left + row.offset, chart.PlotRect().Top, x, y));
    EXPECT_EQ(x, row.x);
  }
}

TEST(ClientToChart, TicksSharingAColumnAnswerTheFirstOfThem) {
  OffscreenChart host;
  TPlumeChart& chart = host.Chart();
  chart.SetAxisXOnePerValue(true);
  AddValues(chart, skLine, {0, 1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 1, 1, 1});
  LayoutPlot(chart, 3, 250);  // slot 0.5: offsets 0, 0, 1, 2, 2, 2, 3
  const std::int32_t left = chart.PlotRect().Left;
  // Ticks 0 and 1 share column 0, tick 2 is alone in column 1, and ticks 3, 4 and 5 share column
  // 2, so the first of each gives 0, 2, 3. Tick 6 lies on the right edge, which is outside the
  // plot, and so cannot be answered.
  const double expected[] = {0, 2, 3};
  for (std::int32_t offset = 0; offset < 3; ++offset) {
    SCOPED_TRACE(offset);
    double x = -1;
    double y = 0;
    ASSERT_TRUE(chart.ClientToChart(left + offset, chart.PlotRect().Top, x, y));
    EXPECT_EQ(x, expected[offset]);
  }
}

// The nearest-tick rule written as the plain scan it is defined by.
double NearestTickByScan(const std::vector<TAxisInfo>& ticks, std::int32_t column, double none) {
  std::int64_t best = std::numeric_limits<std::int32_t>::max();
  double value = none;
  for (const TAxisInfo& tick : ticks) {
    // The subtraction is done in 64 bits so that it cannot overflow for far-apart columns. The
    // strict comparison below keeps the first of several equally near ticks, and with no ticks at
    // all the result stays none.
    const std::int64_t distance = std::llabs(std::int64_t(column) - tick.Px);
    if (distance < best) {
      best = distance;
      value = tick.Value;
    }
  }
  return value;
}

TEST(ClientToChart, NearestTickAgreesWithAScanAtEveryColumn) {
  struct Row {
    const char* label;
    std::int32_t values;
    std::int32_t plotWidth;
    bool bars;
  };
  const Row rows[] = {
      {"sparse ticks", 7, 500, false},
      {"dense ticks", 300, 250, false},
      {"bars", 13, 410, true},
      {"many bars in a narrow plot", 97, 60, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    OffscreenChart host;
    TPlumeChart& chart = host.Chart();
    chart.SetAxisXOnePerValue(true);
    std::vector<double> x;
    // 1009 is prime and larger than any count in the table, so the X values are all different, yet
    // far from sorted. Each one therefore gets its own tick, and the 300 dense ones must share the
    // 250 columns.
    for (std::int32_t i = 0; i < row.values; ++i) x.push_back((i * 7919) % 1009);
    AddValues(chart, row.bars ? skBar : skLine, x, std::vector<double>(x.size(), 1));
    LayoutPlot(chart, row.plotWidth, 250);
    const TRect plot = chart.PlotRect();
    for (std::int32_t column = plot.Left; column < plot.Right; ++column) {
      double value = -1;
      double y = 0;
      ASSERT_TRUE(chart.ClientToChart(column, plot.Top, value, y));
      ASSERT_EQ(value, NearestTickByScan(chart.XAxis(), column, -1)) << "column " << column;
    }
  }
}

TEST(ClientToChart, WithoutAScaleAnswersFalseAndWritesNothing) {
  struct Row {
    const char* label;
    bool addEmptySeries;
    bool onePerValue;
  };
  const Row rows[] = {
      {"never calculated with data", false, false},
      {"series without values", true, false},
      {"series without values, one per value", true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    OffscreenChart host;
    TPlumeChart& chart = host.Chart();
    chart.SetAxisXOnePerValue(row.onePerValue);
    if (row.addEmptySeries) chart.AddSeries(skLine);
    chart.Calculate(400, 300);
    // The probe lies 10 pixels in from the plot's corner, so a refusal comes from the missing
    // scale and not from the position.
    const TRect plot = chart.PlotRect();
    double x = 3.25;
    double y = 3.25;
    EXPECT_FALSE(chart.ClientToChart(plot.Left + 10, plot.Top + 10, x, y));
    EXPECT_EQ(x, 3.25);
    EXPECT_EQ(y, 3.25);
  }
}

TEST(ChartToClient, OnePerValueLeavesTheColumnOfAnUnknownX) {
  OffscreenChart host;
  TPlumeChart& chart = host.Chart();
  chart.SetAxisXOnePerValue(true);
  AddValues(chart, skLine, {1, 2, 3}, {1, 2, 3});
  std::int32_t column = -42;
  std::int32_t row = 0;
  // No tick has the value 2.5, so the column keeps what the caller put in; the caller must set it
  // beforehand or it cannot tell that nothing was found.
  chart.ChartToClient(2.5, 2, column, row);
  EXPECT_EQ(column, -42);
  chart.ChartToClient(3, 2, column, row);
  EXPECT_EQ(column, chart.XAxis()[2].Px);
}

}  // namespace
