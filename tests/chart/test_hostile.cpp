// Hostile input: values that are not finite, huge or denormal, many equal values, and sizes
// too small for the margins. The chart must lay out and draw without hanging, crashing or
// converting a value out of range into a pixel, and the finite values must be laid out as if
// the others were not there.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "chart/PlumeChart.h"
#include "tests/chart/EngineFixture.h"

using engine_test::OffscreenChart;

namespace {

// NaN compares unequal to everything, itself included, so the tests below look for it with isnan
// or isfinite and not with ==.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// The smallest positive double. Dividing a range of a few of these into steps leaves hardly any
// values to step through.
constexpr double kDenormal = std::numeric_limits<double>::denorm_min();

struct SeriesData {
  TSeriesKind kind;
  // x and y are parallel lists. The loops run over the length of x and index y with it, so y must
  // be at least as long.
  std::vector<double> x;
  std::vector<double> y;
};

// The size to lay out for: of the chart, or of the plot itself (title and legend off).
struct LayoutSize {
  std::int32_t width;
  std::int32_t height;
  // Decides which call LayOut makes. With true, width and height are those of the plot and may be
  // zero or negative.
  bool exactPlot;
};

// Tells for each axis whether it must have at least one tick; the number of ticks and their values
// are left to the comparison with a reference chart.
struct ExpectedTicks {
  bool x;
  bool y;
};

struct HostileRow {
  const char* label;
  std::vector<SeriesData> series;
  bool onePerValue;
  LayoutSize size;
  ExpectedTicks ticks;
};

std::vector<double> Repeated(std::size_t count, double value) {
  return std::vector<double>(count, value);
}

constexpr LayoutSize kChart{500, 400, false};
constexpr ExpectedTicks kBoth{true, true};
constexpr ExpectedTicks kNone{false, false};
// For a chart narrower than its margins: no width is left for an X axis, while the height still
// allows a Y axis.
constexpr ExpectedTicks kOnlyY{false, true};

std::vector<HostileRow> HostileRows() {
  // Large enough that work growing with the square of the number of values would seem to hang. The
  // same list serves as X and Y, so a whole series falls on a single point.
  const std::vector<double> million = Repeated(1000000, 5);
  // A point is dropped as a whole when either coordinate is not finite, so the bars (inf, 1) and
  // (1, -inf) leave nothing to lay out. A line from -1.7E308 to 1.7E308 expects no ticks because
  // its range of 3.4E308 exceeds the largest double, but bars at those same X values still get
  // theirs.
  return {
      {"NaN Y among values", {{skLine, {1, 2, 3, 4}, {1, kNaN, 3, 8}}}, false, kChart, kBoth},
      {"NaN X among bars", {{skBar, {1, kNaN, 3}, {5, 6, 7}}}, false, kChart, kBoth},
      {"infinite Y in a smooth series",
       {{skSmooth, {1, 2, 3, 4}, {2, kInf, -kInf, 4}}},
       false,
       kChart,
       kBoth},
      {"infinite X, one per value",
       {{skLine, {-kInf, 2, kInf, 5}, {1, 2, 3, 4}}},
       true,
       kChart,
       kBoth},
      {"only NaN values", {{skLine, {kNaN, kNaN}, {kNaN, 1}}}, false, kChart, kNone},
      {"only infinite bars", {{skBar, {kInf, 1}, {1, -kInf}}}, false, kChart, kNone},
      {"series without values",
       {{skLine, {}, {}}, {skSmooth, {}, {}}, {skBar, {}, {}}},
       false,
       kChart,
       kNone},
      {"empty bar and line series, one per value",
       {{skBar, {}, {}}, {skLine, {}, {}}},
       true,
       kChart,
       kNone},
      {"plus and minus 1.7E308",
       {{skLine, {-1.7E308, 1.7E308}, {1.7E308, -1.7E308}}},
       false,
       kChart,
       kNone},
      {"largest doubles",
       {{skLine, {-DBL_MAX, DBL_MAX}, {DBL_MAX, -DBL_MAX}}},
       false,
       kChart,
       kNone},
      {"one huge value", {{skLine, {1.7E308}, {1.7E308}}}, false, kChart, kBoth},
      {"huge values with bars", {{skBar, {1.7E308, -1.7E308}, {1e308, 1}}}, false, kChart, kBoth},
      {"huge values beside small ones",
       {{skLine, {0, 1, 1.7E308}, {0, 1, 1e308}}, {skSmooth, {2, 3}, {-1e308, 5}}},
       false,
       kChart,
       kNone},
      {"denormal range",
       {{skLine, {0, 50 * kDenormal, 100 * kDenormal}, {100 * kDenormal, 0, 30 * kDenormal}}},
       false,
       kChart,
       kNone},
      {"denormals, one per value",
       {{skBar, {kDenormal, 0, 2 * kDenormal}, {1, 2, 3}}},
       true,
       kChart,
       kBoth},
      {"denormals around the smallest normal",
       {{skLine, {DBL_MIN, -DBL_MIN}, {DBL_MIN / 3, 0}}},
       false,
       kChart,
       kNone},
      {"a million equal values, one per value", {{skLine, million, million}}, true, kChart, kBoth},
      {"a million equal values, smooth and scaled",
       {{skSmooth, million, million}},
       false,
       kChart,
       kBoth},
      {"ten thousand equal bars",
       {{skBar, Repeated(10000, -2), Repeated(10000, -2)}},
       false,
       kChart,
       kBoth},
      {"a plot of -5 pixels",
       {{skBar, {1, 2, 3}, {4, -5, 6}}, {skLine, {1, 2}, {3, 4}}},
       false,
       {-5, -5, true},
       kBoth},
      {"a plot of 0 pixels", {{skLine, {1, 2, 3}, {4, -5, 6}}}, false, {0, 0, true}, kBoth},
      {"zero size", {{skSmooth, {1, 2, 3}, {1, 2, 3}}}, false, {0, 0, false}, kNone},
      {"negative size", {{skLine, {1, 2, 3}, {3, 2, 1}}}, false, {-300, -200, false}, kNone},
      {"narrower than the margins", {{skLine, {1, 2}, {3, 4}}}, false, {60, 500, false}, kOnlyY},
  };
}

// Both the chart under test and the reference chart go through here, so any difference between
// them comes from their values and not from the way they were sized.
void LayOut(TPlumeChart& chart, const HostileRow& row) {
  if (row.size.exactPlot) {
    engine_test::LayoutPlot(chart, row.size.width, row.size.height);
  } else {
    chart.Calculate(row.size.width, row.size.height);
  }
}

// The layout of the chart's finite values is the one a chart holding only them gets.
void ExpectSameLayoutAsFiniteValuesAlone(const HostileRow& row, TPlumeChart& chart) {
  OffscreenChart referenceHost;
  TPlumeChart& reference = referenceHost.Chart();
  reference.BeginUpdate();
  // The mode decides how the X ticks are formed, so the reference must share it or the comparison
  // would mean nothing.
  reference.SetAxisXOnePerValue(row.onePerValue);
  for (const SeriesData& data : row.series) {
    TPlumeSeries* s = reference.AddSeries(data.kind);
    for (std::size_t i = 0; i < data.x.size(); ++i) {
      // Both coordinates must be finite, which is the same condition the chart has to apply in
      // IsPlottedValue; otherwise the pairing of values further down would slip.
      if (std::isfinite(data.x[i]) && std::isfinite(data.y[i])) s->AddXY(data.x[i], data.y[i]);
    }
  }
  LayOut(reference, row);
  // An ASSERT, because the loop indexes both lists by the size of the first.
  ASSERT_EQ(chart.XAxis().size(), reference.XAxis().size());
  for (std::size_t k = 0; k < chart.XAxis().size(); ++k) {
    EXPECT_EQ(chart.XAxis()[k].Value, reference.XAxis()[k].Value);
    EXPECT_EQ(chart.XAxis()[k].Px, reference.XAxis()[k].Px);
  }
  ASSERT_EQ(chart.YAxis().size(), reference.YAxis().size());
  for (std::size_t k = 0; k < chart.YAxis().size(); ++k) {
    EXPECT_EQ(chart.YAxis()[k].Value, reference.YAxis()[k].Value);
    EXPECT_EQ(chart.YAxis()[k].Py, reference.YAxis()[k].Py);
  }
  for (std::int32_t s = 0; s < chart.SeriesCount(); ++s) {
    // r counts the plotted values alone and so follows the shorter reference list. For Y values 1,
    // NaN, 3, 8 the chart's values 0, 2 and 3 are paired with the reference's 0, 1 and 2.
    std::size_t r = 0;
    for (const TXYInfo& v : chart.GetSeries(s)->Values()) {
      if (!IsPlottedValue(v)) continue;
      const TXYInfo& expected = reference.GetSeries(s)->Values()[r++];
      EXPECT_EQ(v.Px, expected.Px);
      EXPECT_EQ(v.Py, expected.Py);
      EXPECT_EQ(v.Bounds, expected.Bounds);
    }
    // Catches a spline that was also fed with the skipped values, which the positions compared
    // above would not reveal.
    EXPECT_EQ(chart.GetSeries(s)->Spline().NumberOfPoints(),
              reference.GetSeries(s)->Spline().NumberOfPoints());
  }
}

TEST(Hostile, LaysOutAndDrawsEveryHostileInput) {
  for (const HostileRow& row : HostileRows()) {
    SCOPED_TRACE(row.label);
    OffscreenChart host;
    TPlumeChart& chart = host.Chart();
    chart.BeginUpdate();
    chart.SetAxisXOnePerValue(row.onePerValue);
    for (const SeriesData& data : row.series) {
      TPlumeSeries* s = chart.AddSeries(data.kind);
      for (std::size_t i = 0; i < data.x.size(); ++i) s->AddXY(data.x[i], data.y[i]);
    }
    LayOut(chart, row);
    // Confirms that the fixture really produced the odd plot size, a width of -5 for example; if
    // it did not, the row would pass without testing what its label says.
    if (row.size.exactPlot) {
      ASSERT_EQ(chart.PlotRect().Right - chart.PlotRect().Left, row.size.width);
      ASSERT_EQ(chart.PlotRect().Bottom - chart.PlotRect().Top, row.size.height);
    }
    // Drawing has no result to compare here; the row passes this step when the call returns
    // without an exception.
    chart.Redraw();

    EXPECT_EQ(!chart.XAxis().empty(), row.ticks.x);
    EXPECT_EQ(!chart.YAxis().empty(), row.ticks.y);
    for (const TAxisInfo& tick : chart.XAxis()) {
      EXPECT_TRUE(std::isfinite(tick.Value));
      EXPECT_FALSE(tick.Caption.empty());
    }
    for (const TAxisInfo& tick : chart.YAxis()) {
      EXPECT_TRUE(std::isfinite(tick.Value));
      EXPECT_FALSE(tick.Caption.empty());
    }
    // Must hold for the rows without ticks too: a factor that became infinite or NaN from an empty
    // or overflowing range would spoil every position calculated with it.
    EXPECT_TRUE(std::isfinite(chart.XFactor()));
    EXPECT_TRUE(std::isfinite(chart.YFactor()));
    // Values that are not plotted keep no position.
    for (const auto& series : chart.SeriesList()) {
      for (const TXYInfo& v : series->Values()) {
        if (IsPlottedValue(v)) continue;
        // Converting a value that is not finite into an integer pixel is undefined in C++, so such
        // values must be left out before any conversion and keep zeros.
        EXPECT_EQ(v.Px, 0);
        EXPECT_EQ(v.Py, 0);
        EXPECT_EQ(v.Bounds, TRect{});
      }
    }
    // Hit testing anywhere answers finite values or nothing.
    const TRect plot = chart.PlotRect();
    const TPoint probes[] = {{plot.Left, plot.Top},
                             {(plot.Left + plot.Right) / 2, (plot.Top + plot.Bottom) / 2},
                             {plot.Right - 1, plot.Bottom - 1}};
    for (const TPoint& p : probes) {
      double x = 0;
      double y = 0;
      // Either answer is accepted, since the probes fall outside a plot of zero or negative size,
      // but a true answer obliges both outputs to be finite.
      if (chart.ClientToChart(p.X, p.Y, x, y)) {
        EXPECT_TRUE(std::isfinite(x));
        EXPECT_TRUE(std::isfinite(y));
      }
    }
    ExpectSameLayoutAsFiniteValuesAlone(row, chart);
  }
}

TEST(Hostile, StepSearchEndsForEveryInput) {
  struct Row {
    const char* label;
    std::int32_t ticks;
    double minimum;
    double maximum;
    bool found;  // false: Step and Start are 0
  };
  // Finite limits are not enough for a step to be found: from 1e308 to 1.7E308 the ticks would run
  // past the largest double. Equal limits do succeed, even at 1.7E308, and so do tick counts at
  // both ends of the integer range.
  const Row rows[] = {
      {"NaN minimum", 6, kNaN, 1, false},
      {"NaN maximum", 6, 1, kNaN, false},
      {"infinite maximum", 6, 0, kInf, false},
      {"infinite both", 6, -kInf, kInf, false},
      {"range of the sentinels", 6, -1.7E308, 1.7E308, false},
      {"empty range of the sentinels", 6, 1.7E308, -1.7E308, false},
      {"largest doubles", 2, -DBL_MAX, DBL_MAX, false},
      {"ticks beyond the largest double", 6, 1e308, 1.7E308, false},
      {"huge equal values", 6, 1.7E308, 1.7E308, true},
      {"smallest denormal range", 6, 0, kDenormal, true},
      {"two denormals", 3, kDenormal, 2 * kDenormal, true},
      {"denormal up to normal", 6, kDenormal, DBL_MIN, true},
      {"most negative tick count", std::numeric_limits<std::int32_t>::min(), 0, 1, true},
      {"largest tick count", std::numeric_limits<std::int32_t>::max(), 0, 1, true},
      {"no ticks", 0, -3, 3, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // Neither -1 is a valid result for a failed search, so outputs that were never written are
    // noticed when zeros are expected.
    double step = -1;
    double start = -1;
    CalculateAxisStep(row.ticks, step, start, row.minimum, row.maximum);
    if (!row.found) {
      EXPECT_EQ(step, 0);
      EXPECT_EQ(start, 0);
      continue;
    }
    // Zero is the mark of failure, and a step of zero would keep a loop over the ticks from
    // advancing, so a found step has to be greater.
    ASSERT_GT(step, 0);
    ASSERT_TRUE(std::isfinite(step));
    ASSERT_TRUE(std::isfinite(start));
    // The first tick may lie below the minimum but not above it, or the smallest value would fall
    // outside the axis.
    EXPECT_LE(start, row.minimum);
  }
}

TEST(Hostile, SortValuesKeepsNaNAwayFromTheComparison) {
  std::vector<double> values;
  // Every third entry from 0 to 999 is NaN, which makes 334 of them and leaves 666 numbers. The
  // numbers repeat because they are taken modulo 101, so equal values are sorted as well.
  for (int i = 0; i < 1000; ++i) values.push_back(i % 3 == 0 ? kNaN : double((i * 37) % 101));
  // The last argument is the index of the last element, not the count. NaN is neither less than
  // nor greater than anything, so a sort that compared it could leave the numbers out of order or
  // run past the ends.
  SortValues(values, 0, std::int32_t(values.size() - 1));
  std::size_t numbers = 0;
  while (numbers < values.size() && !std::isnan(values[numbers])) ++numbers;
  // The count stops at the first NaN, so a single one left among the numbers would make it smaller
  // than 666.
  EXPECT_EQ(numbers, 666u);
  for (std::size_t i = 1; i < numbers; ++i) EXPECT_LE(values[i - 1], values[i]);
  for (std::size_t i = numbers; i < values.size(); ++i) EXPECT_TRUE(std::isnan(values[i]));
}

TEST(Hostile, ValueAtTheRangeSentinelGetsItsTick) {
  OffscreenChart host;
  TPlumeChart& chart = host.Chart();
  chart.BeginUpdate();
  TPlumeSeries* bars = chart.AddSeries(skBar);
  // The value equals the limit that the step search treats as a sentinel, so a range that
  // recognises "no value yet" by this number must not mistake the bar for an absent one.
  bars->AddXY(1.7E308, 4);
  chart.Calculate(400, 300);
  ASSERT_EQ(chart.XAxis().size(), 1u);
  EXPECT_EQ(chart.XAxis()[0].Caption, "~");
  // The bar must find its own tick by value; a failed search would leave its column different from
  // the tick's.
  EXPECT_EQ(bars->Values()[0].Px, chart.XAxis()[0].Px);
}

}  // namespace
