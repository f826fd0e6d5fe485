// Axis scaling: the power of ten, the tick step search, the value sort, labels, the Y axis and
// both modes of the X axis.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "chart/PlumeChart.h"
#include "platform/base/SysUtils.h"
#include "tests/chart/EngineFixture.h"

using engine_test::AddValues;
using engine_test::LayoutPlot;
using engine_test::OffscreenChart;

namespace {

// Checks the axis arithmetic from the bottom up: first the free functions for the power of ten,
// the tick step and the value order, then the ticks a chart builds. The tests of pixel positions
// share one path: create an offscreen chart, set its axis mode or scale, add series, call
// LayoutPlot for an exact plot size, and only then read ticks and factors. Expected pixels are
// counted from the edges of PlotRect, because the measured font moves the plot within the chart.
// NaN and the infinities serve the sorting tests.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(PowerOfTen, IsThePowerOfTheFifteenDigitExponent) {
  struct Row {
    const char* label;
    double x;
    double expected;
  };
  // The exponent is taken after rounding to 15 digits. 99.99999999999999 has sixteen nines,
  // becomes 1.00000000000000E+002 and so gives 100, while 9.9 stays in its decade and gives 1.
  // Zero has the exponent 0 and therefore gives 1, which keeps the result usable as a factor.
  const Row rows[] = {
      {"twenty", 20, 10},
      {"a quarter", 0.25, 0.1},
      {"1234.5", 1234.5, 1000},
      {"just below 100 rounds up at 15 digits", 99.99999999999999, 100},
      {"zero", 0, 1},
      {"one", 1, 1},
      {"nine point nine", 9.9, 1},
      {"tiny", 3e-300, 1e-300},
      {"huge", 1.7e308, 1e308},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // The comparison is exact: 0.1 and 1e-300 have to be the same doubles as the literals, so a
    // power built up with rounding errors would fail.
    EXPECT_EQ(PowerOfTen(row.x), row.expected);
  }
}

TEST(CalculateAxisStep, FindsTheStepAndStartOfTheWorkedExamples) {
  struct Row {
    const char* label;
    std::int32_t ticks;
    double minimum;
    double maximum;
    double step;
    double start;
  };
  // Candidate steps are multiples of half the power of ten. For 13 to 87 with six ticks the least
  // step is 74 / 5 = 14.8, so the first candidate is 15; it starts at 0 and ends at 75, short of
  // 87. The next, 20, reaches 100. For -37 to 52 with five ticks, 25 runs from -50 to 50 and just
  // misses 52, so 30 is taken from -60. With equal bounds the step is 1 and three ticks lie below
  // the value, for six ticks as for seven.
  const Row rows[] = {
      {"0 to 100, six ticks", 6, 0, 100, 20, 0},
      {"13 to 87: 15 is too small, 20 fits", 6, 13, 87, 20, 0},
      {"-37 to 52: start moves below the minimum", 5, -37, 52, 30, -60},
      {"-94 to 150, nine ticks", 9, -94, 150, 35, -105},
      {"all equal, seven ticks", 7, 5, 5, 1, 2},
      {"all equal, six ticks", 6, 5, 5, 1, 2},
      {"two ticks search over two intervals", 2, 0, 100, 50, 0},
      {"one tick searches over two intervals", 1, 0, 100, 50, 0},
      {"negative range", 6, -100, -13, 20, -100},
      {"fractional range", 6, 0.25, 0.75, 0.15, 0.15},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // No row expects -1, so an output the call leaves unwritten shows up as a failure.
    double step = -1;
    double start = -1;
    CalculateAxisStep(row.ticks, step, start, row.minimum, row.maximum);
    EXPECT_DOUBLE_EQ(step, row.step);
    EXPECT_DOUBLE_EQ(start, row.start);
  }
}

TEST(CalculateAxisStep, TicksStartAtOrBelowTheMinimumAndCoverTheRange) {
  struct Row {
    const char* label;
    std::int32_t ticks;
    double minimum;
    double maximum;
  };
  const Row rows[] = {
      {"millions", 8, 1234567, 9876543},  {"fractions", 5, -0.333, 0.777},
      {"wide", 11, -3.5e12, 7.25e14},     {"narrow", 4, 1000.001, 1000.002},
      {"just above zero", 6, 1e-9, 3e-9}, {"huge but finite", 6, -1e300, 1e300},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    double step = 0;
    double start = 0;
    CalculateAxisStep(row.ticks, step, start, row.minimum, row.maximum);
    ASSERT_GT(step, 0);
    // Together these three checks fix the start: it is not above the minimum, the next tick is,
    // and the last of the ticks reaches the maximum. A start one step lower would waste a tick
    // below the data.
    EXPECT_LE(start, row.minimum);
    EXPECT_GT(start + step, row.minimum);
    EXPECT_GE(start + step * (row.ticks - 1), row.maximum);
    // A whole multiple of half the power of ten of the least step.
    const double half = 0.5 * PowerOfTen((row.maximum - row.minimum) / (row.ticks - 1));
    const double multiple = step / half;
    // Steps such as 0.15 have no exact binary form, so the quotient is compared with the nearest
    // whole number within a tolerance.
    EXPECT_NEAR(multiple, std::round(multiple), 1e-6);
  }
}

TEST(SortValues, SortsTheGivenRangeAscending) {
  struct Row {
    const char* label;
    std::vector<double> values;
    // Both bounds are inclusive, so n values span 0 to n - 1, and a high bound below the low one
    // means an empty range. That is why 0 and -1 are valid for a vector without values.
    std::int32_t low;
    std::int32_t high;
    std::vector<double> expected;
  };
  const Row rows[] = {
      {"reversed", {5, 4, 3, 2, 1}, 0, 4, {1, 2, 3, 4, 5}},
      {"duplicates", {2, 1, 2, 1, 2}, 0, 4, {1, 1, 2, 2, 2}},
      {"only the inner range", {9, 3, 2, 1, 0}, 1, 3, {9, 1, 2, 3, 0}},
      {"empty range is left alone", {3, 1}, 1, 0, {3, 1}},
      {"no values at all", {}, 0, -1, {}},
      {"infinities order at the ends", {kInf, 0, -kInf, -1}, 0, 3, {-kInf, -1, 0, kInf}},
      {"one value", {7}, 0, 0, {7}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // The sort works in place and the row is const, so it gets a copy.
    std::vector<double> values = row.values;
    SortValues(values, row.low, row.high);
    EXPECT_EQ(values, row.expected);
  }
}

TEST(SortValues, LeavesMinusAndPlusZeroWhereTheQuicksortPutsThem) {
  // -0 and +0 compare equal, so only the sequence of swaps decides their order (worked by hand
  // through the middle-pivot partitions), and the first of them gives the one-per-value tick.
  constexpr double m = -0.0;
  struct Row {
    const char* label;
    std::vector<double> values;
    std::vector<double> expected;  // compared bit for bit
  };
  // For 1 -0 +0 -1 the pivot is the -0 at index 1. The scans stop at 1 and -1 and swap them, then
  // stop at the two zeros, since neither is less or greater than the pivot, and swap those too: -1
  // +0 -0 1. Changing the pivot choice or skipping swaps of equal values would break these rows.
  const Row rows[] = {
      {"+0 -0: swapped around the pivot +0", {0.0, m}, {m, 0.0}},
      {"-0 +0: swapped around the pivot -0", {m, 0.0}, {0.0, m}},
      {"+0 -0 +0: the outer pair swaps with itself", {0.0, m, 0.0}, {0.0, m, 0.0}},
      {"1 -0 +0 -1: +0 ends before -0", {1, m, 0.0, -1}, {-1, 0.0, m, 1}},
      {"NaN first: +0 -0 1 sorted as if alone", {kNaN, 0.0, m, 1}, {m, 0.0, 1, kNaN}},
      {"-0 -0 +0 +0: the zeros change sides", {m, m, 0.0, 0.0}, {0.0, 0.0, m, m}},
  };
  // Comparing doubles with == treats -0 and +0 as equal and would miss a wrong order, so the bit
  // patterns are compared, where the sign shows.
  const auto bits = [](const std::vector<double>& v) {
    std::vector<std::uint64_t> out;
    for (double d : v) out.push_back(std::bit_cast<std::uint64_t>(d));
    return out;
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    std::vector<double> values = row.values;
    SortValues(values, 0, std::int32_t(values.size()) - 1);
    // NaN has many bit patterns, so the last value is tested with isnan and removed before the
    // rest is compared bit for bit.
    if (std::isnan(row.expected.back())) {
      ASSERT_TRUE(std::isnan(values.back()));
      values.pop_back();
      EXPECT_EQ(bits(values), bits({row.expected.begin(), row.expected.end() - 1}));
    } else {
      EXPECT_EQ(bits(values), bits(row.expected));
    }
  }
}

TEST(SortValues, ManyValuesWithFewDistinctOnesComeOutAscending) {
  std::vector<double> values;
  // Gives the 13 values -6 to 6, each about 15385 times. A partition that does not split runs of
  // equal values would take quadratic time here. The product stays within an int: 199999 * 7919 is
  // about 1.58e9.
  for (int i = 0; i < 200000; ++i) values.push_back(double((i * 7919) % 13) - 6.0);
  SortValues(values, 0, std::int32_t(values.size()) - 1);
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
}

TEST(SortValues, PutsNaNBehindTheNumbers) {
  std::vector<double> values = {3, kNaN, 1, kNaN, 2};
  SortValues(values, 0, 4);
  // The elements are checked one by one because NaN is unequal to itself, so comparing whole
  // vectors would fail even on the right order.
  EXPECT_EQ(values[0], 1);
  EXPECT_EQ(values[1], 2);
  EXPECT_EQ(values[2], 3);
  EXPECT_TRUE(std::isnan(values[3]));
  EXPECT_TRUE(std::isnan(values[4]));
}

TEST(SortValues, RejectsARangeOutsideTheArray) {
  struct Row {
    const char* label;
    std::int32_t low;
    std::int32_t high;
    const char* message;
  };
  // Each row has exactly one bound outside the three values, and the message must name that bound.
  const Row rows[] = {
      {"low below zero", -1, 2, "List index out of bounds (-1)"},
      {"high at the size", 0, 3, "List index out of bounds (3)"},
      {"high far beyond", 1, 100, "List index out of bounds (100)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    std::vector<double> values = {3, 2, 1};
    try {
      SortValues(values, row.low, row.high);
      ADD_FAILURE() << "no error raised";
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message(), row.message);
    }
    // The bounds have to be checked before the first swap, so a rejected call leaves the values as
    // they were.
    EXPECT_EQ(values, (std::vector<double>{3, 2, 1}));
  }
}

TEST(FormatAxisValue, ShowsAtMostTwoDecimalsAndTheSentinelAsTilde) {
  OffscreenChart host;
  struct Row {
    const char* label;
    double value;
    const char* expected;
  };
  // The sentinel would otherwise print as a number of 309 digits. The last row lies just above the
  // tie at 0.125, so its result does not depend on how ties are rounded.
  const Row rows[] = {
      {"range sentinel", 1.7E308, "~"},
      {"two and a half", 2.5, "2.5"},
      {"whole number", 2, "2"},
      {"a third", 1.0 / 3.0, "0.33"},
      {"negative", -3500, "-3500"},
      {"zero", 0, "0"},
      {"rounds to two places", 0.125 + 1e-9, "0.13"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(host.Chart().FormatAxisValue(row.value), row.expected);
  }
}

// --- Y axis --------------------------------------------------------------------------------

TEST(YAxis, TicksValuesRowsAndZeroLine) {
  struct Row {
    const char* label;
    std::vector<double> y;
    // The height decides the number of ticks: the rows fit one per full 50 pixels plus one, so 250
    // gives 6, 80 gives 2 and 40 gives 1.
    std::int32_t plotHeight;
    // Divides the captions only; tick values and rows stay in data units.
    float scale;
    std::vector<double> values;
    std::vector<std::int32_t> heights;  // pixels above the plot's bottom edge
    std::vector<std::string> captions;
    std::int32_t zeroTick;  // index of the tick at 0, -1: none (ZeroPos is the bottom edge)
  };
  // In the first row, 250 pixels give six ticks, and 250 / 5 intervals puts them 50 pixels apart.
  // In the row of 80 pixels the step is searched over two intervals and becomes 50, but only the
  // ticks 0 and 50 exist, so they are spread over the whole 80 pixels.
  const Row rows[] = {
      {"0 to 100 in 250 pixels",
       {0, 100},
       250,
       1.0f,
       {0, 20, 40, 60, 80, 100},
       {0, 50, 100, 150, 200, 250},
       {"0", "20", "40", "60", "80", "100"},
       0},
      {"labels divided by the scale",
       {0, 100000},
       250,
       1000.0f,
       {0, 20000, 40000, 60000, 80000, 100000},
       {0, 50, 100, 150, 200, 250},
       {"0", "20", "40", "60", "80", "100"},
       0},
      {"-37 to 52 with five ticks",
       {-37, 52},
       200,
       1.0f,
       {-60, -30, 0, 30, 60},
       {0, 50, 100, 150, 200},
       {"-60", "-30", "0", "30", "60"},
       2},
      {"-94 to 150 with nine ticks",
       {-94, 150},
       400,
       1.0f,
       {-105, -70, -35, 0, 35, 70, 105, 140, 175},
       {0, 50, 100, 150, 200, 250, 300, 350, 400},
       {"-105", "-70", "-35", "0", "35", "70", "105", "140", "175"},
       3},
      {"all equal with seven ticks",
       {5, 5, 5},
       300,
       1.0f,
       {2, 3, 4, 5, 6, 7, 8},
       {0, 50, 100, 150, 200, 250, 300},
       {"2", "3", "4", "5", "6", "7", "8"},
       -1},
      {"all equal with six ticks",
       {5},
       250,
       1.0f,
       {2, 3, 4, 5, 6, 7},
       {0, 50, 100, 150, 200, 250},
       {"2", "3", "4", "5", "6", "7"},
       -1},
      {"50 to 100: no tick at zero",
       {50, 100},
       250,
       1.0f,
       {50, 60, 70, 80, 90, 100},
       {0, 50, 100, 150, 200, 250},
       {"50", "60", "70", "80", "90", "100"},
       -1},
      {"80 pixels: two ticks from a two-interval step",
       {0, 100},
       80,
       1.0f,
       {0, 50},
       {0, 80},
       {"0", "50"},
       0},
      {"40 pixels: one tick", {0, 100}, 40, 1.0f, {0}, {0}, {"0"}, 0},
      {"fractional labels",
       {0, 0.5},
       250,
       1.0f,
       {0, 0.1, 0.2, 0.3, 0.4, 0.5},
       {0, 50, 100, 150, 200, 250},
       {"0", "0.1", "0.2", "0.3", "0.4", "0.5"},
       0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    OffscreenChart host;
    TPlumeChart& chart = host.Chart();
    chart.SetAxisYScale(row.scale);
    AddValues(chart, skLine, std::vector<double>(row.y.size(), 1.0), row.y);
    LayoutPlot(chart, 300, row.plotHeight);
    const TRect plot = chart.PlotRect();
    // The expected rows hold only for this exact height. If the layout's margins no longer match
    // the fixture's, the test ends here instead of reporting many wrong ticks.
    ASSERT_EQ(plot.Bottom - plot.Top, row.plotHeight);
    const auto& ticks = chart.YAxis();
    // Must stop on a mismatch, because the loop uses the tick index for the row's expected lists
    // as well.
    ASSERT_EQ(ticks.size(), row.values.size());
    for (std::size_t j = 0; j < ticks.size(); ++j) {
      SCOPED_TRACE(j);
      EXPECT_DOUBLE_EQ(ticks[j].Value, row.values[j]);
      EXPECT_EQ(ticks[j].Py, plot.Bottom - row.heights[j]);
      EXPECT_EQ(ticks[j].Px, plot.Left);
      EXPECT_EQ(ticks[j].Caption, row.captions[j]);
    }
    // The axis minimum is the first tick, not the smallest value: -60 for data that starts at -37.
    EXPECT_DOUBLE_EQ(chart.YMin(), row.values.front());
    EXPECT_EQ(chart.YBase(), plot.Bottom);
    EXPECT_EQ(chart.ZeroPos(),
              row.zeroTick < 0 ? plot.Bottom : ticks[std::size_t(row.zeroTick)].Py);
  }
}

TEST(YAxis, TwoTicksSpreadOneStepSoTheMaximumLiesAboveThePlot) {
  OffscreenChart host;
  TPlumeChart& chart = host.Chart();
  TPlumeSeries* series = AddValues(chart, skLine, {1, 2}, {0, 100});
  LayoutPlot(chart, 300, 80);
  // The two ticks are one step of 50 apart over 80 pixels, so a unit takes 80 / 50 = 1.6 pixels.
  // The value 100 then lies 160 pixels above the bottom edge, twice the height of the plot.
  EXPECT_DOUBLE_EQ(chart.YFactor(), 1.6);
  EXPECT_EQ(series->Values()[1].Py, chart.PlotRect().Bottom - 160);
  EXPECT_LT(series->Values()[1].Py, chart.PlotRect().Top);
}

TEST(Axes, NoSeriesGiveNoTicksAndTheBottomEdgeAsZeroLine) {
  OffscreenChart host;
  TPlumeChart& chart = host.Chart();
  // Without a series there is no range to search a step for. The layout still has to finish, and
  // the zero line and the Y base fall back to the bottom edge.
  LayoutPlot(chart, 300, 250);
  EXPECT_TRUE(chart.XAxis().empty());
  EXPECT_TRUE(chart.YAxis().empty());
  EXPECT_EQ(chart.ZeroPos(), chart.PlotRect().Bottom);
  EXPECT_EQ(chart.YBase(), chart.PlotRect().Bottom);
}

// --- X axis --------------------------------------------------------------------------------

TEST(XAxis, OnePerValueTicksAreEvenlySpacedDistinctValues) {
  struct Row {
    const char* label;
    // One inner list per series; the ticks come from the values of all series together.
    std::vector<std::vector<double>> seriesX;
    TSeriesKind kind;
    std::int32_t plotWidth;
    std::vector<double> values;
    std::vector<std::int32_t> offsets;  // from the plot's left edge
    std::int32_t slotWidth;             // BarSlotWidth, -1: not checked (no bars)
  };
  // With bars, n values get n equal slots and each tick stands in the middle of its slot: 300 / 3
  // = 100 gives 50, 150, 250. Without bars the ticks run from edge to edge over n - 1 gaps: 300 /
  // 2 = 150. In the row of 100 pixels the first middle is rounded to 12 and whole slots of 25 are
  // added, which gives 37; rounding 37.5 by itself to even would give 38.
  const Row rows[] = {
      {"3 1 2 2 without bars", {{3, 1, 2, 2}}, skLine, 300, {1, 2, 3}, {0, 150, 300}, -1},
      {"3 1 2 2 with a bar series", {{3, 1, 2, 2}}, skBar, 300, {1, 2, 3}, {50, 150, 250}, 100},
      {"four values with bars, half slot 12.5 rounds to 12",
       {{4, 3, 2, 1}},
       skBar,
       100,
       {1, 2, 3, 4},
       {12, 37, 62, 87},
       25},
      {"duplicates across series give one tick",
       {{1, 2}, {2, 3}, {3, 1}},
       skLine,
       300,
       {1, 2, 3},
       {0, 150, 300},
       -1},
      {"gaps between values do not matter",
       {{2001, 0, 2000}},
       skSmooth,
       300,
       {0, 2000, 2001},
       {0, 150, 300},
       -1},
      {"one value with bars: one slot as wide as the plot", {{7, 7}}, skBar, 101, {7}, {50}, 101},
      {"one value without bars: the middle of the plot", {{7}}, skLine, 101, {7}, {50}, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    OffscreenChart host;
    TPlumeChart& chart = host.Chart();
    // Needed for the line and smooth rows; bar series switch this mode on themselves.
    chart.SetAxisXOnePerValue(true);
    for (const auto& xs : row.seriesX) {
      AddValues(chart, row.kind, xs, std::vector<double>(xs.size(), 1.0));
    }
    LayoutPlot(chart, row.plotWidth, 250);
    const TRect plot = chart.PlotRect();
    ASSERT_EQ(plot.Right - plot.Left, row.plotWidth);
    const auto& ticks = chart.XAxis();
    ASSERT_EQ(ticks.size(), row.values.size());
    for (std::size_t k = 0; k < ticks.size(); ++k) {
      SCOPED_TRACE(k);
      // Tick values are the series' own X values, not computed ones, so they can be compared
      // exactly.
      EXPECT_EQ(ticks[k].Value, row.values[k]);
      EXPECT_EQ(ticks[k].Px - plot.Left, row.offsets[k]);
      EXPECT_EQ(ticks[k].Py, plot.Bottom);
      EXPECT_EQ(ticks[k].Caption, chart.FormatAxisValue(row.values[k]));
    }
    if (row.slotWidth >= 0) {
      EXPECT_EQ(chart.BarSlotWidth(), row.slotWidth);
    }
    // Every value sits on the tick of its X.
    for (const auto& series : chart.SeriesList()) {
      for (const TXYInfo& v : series->Values()) {
        std::size_t k = 0;
        while (ticks[k].Value != v.X) ++k;
        // Values with the same X share one tick: in the first row both values at 2 lie 150 pixels
        // from the left edge.
        EXPECT_EQ(v.Px, ticks[k].Px);
      }
    }
  }
}

TEST(XAxis, OfMinusAndPlusZeroTheOneTheSortLeavesFirstNamesTheTick) {
  struct Row {
    const char* label;
    std::vector<double> x;
    bool negative;  // the sign of the first tick's value
  };
  // In the first row the pivot is the -0 in the middle. The scan from the right passes 1 and stops
  // at -0, the one from the left stops at +0, and the swap puts -0 in front. Dropping duplicates
  // then keeps the first zero.
  const Row rows[] = {
      {"+0 -0 1: the partition swaps -0 to the front", {0.0, -0.0, 1}, true},
      {"-0 +0 1: the partition swaps +0 to the front", {-0.0, 0.0, 1}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    OffscreenChart host;
    TPlumeChart& chart = host.Chart();
    chart.SetAxisXOnePerValue(true);
    AddValues(chart, skLine, row.x, std::vector<double>(row.x.size(), 1.0));
    LayoutPlot(chart, 300, 250);
    ASSERT_EQ(chart.XAxis().size(), 2u);
    // signbit is needed because -0 == +0 holds, so comparing values could not tell which zero was
    // kept.
    EXPECT_EQ(std::signbit(chart.XAxis()[0].Value), row.negative);
    EXPECT_EQ(chart.XAxis()[0].Caption, chart.FormatAxisValue(chart.XAxis()[0].Value));
  }
}

TEST(XAxis, LabelsAreDividedByTheXScale) {
  OffscreenChart host;
  TPlumeChart& chart = host.Chart();
  chart.SetAxisXOnePerValue(true);
  // The captions are the X values divided by 4: 2 / 4 = 0.5 and 10 / 4 = 2.5.
  chart.SetAxisXScale(4.0f);
  AddValues(chart, skLine, {2, 10}, {1, 1});
  LayoutPlot(chart, 300, 250);
  ASSERT_EQ(chart.XAxis().size(), 2u);
  EXPECT_EQ(chart.XAxis()[0].Caption, "0.5");
  EXPECT_EQ(chart.XAxis()[1].Caption, "2.5");
}

TEST(XAxis, ABarSeriesForcesOnePerValueWithoutNotification) {
  OffscreenChart host;
  TPlumeChart& chart = host.Chart();
  // The chart is not locked here, so AddValues ends the update itself and the forced mode can be
  // read without a layout call.
  AddValues(chart, skBar, {1, 2}, {3, 4});
  EXPECT_TRUE(chart.AxisXOnePerValue());
  // Writing false recalculates, and the recalculation forces it back on.
  const auto calculations = chart.CalculateRuns();
  chart.SetAxisXOnePerValue(false);
  // Exactly one more run: forcing the mode back on inside the recalculation must not start another
  // one.
  EXPECT_EQ(chart.CalculateRuns(), calculations + 1);
  EXPECT_TRUE(chart.AxisXOnePerValue());
  // Counts series, not values: one bar series with two values gives 1.
  EXPECT_EQ(chart.BarCount(), 1);
}

TEST(XAxis, ScaledModeSpreadsTicksOverThePlot) {
  OffscreenChart host;
  TPlumeChart& chart = host.Chart();
  // A single value makes minimum and maximum equal, so both axes take the step 1 and begin three
  // ticks below it: 2005 - 3 = 2002 and 7 - 3 = 4.
  TPlumeSeries* series = AddValues(chart, skLine, {2005}, {7});
  LayoutPlot(chart, 300, 300);  // seven ticks on each axis
  const TRect plot = chart.PlotRect();
  const auto& x = chart.XAxis();
  const auto& y = chart.YAxis();
  ASSERT_EQ(x.size(), 7u);
  ASSERT_EQ(y.size(), 7u);
  for (std::size_t j = 0; j < 7; ++j) {
    SCOPED_TRACE(j);
    EXPECT_EQ(x[j].Caption, std::to_string(2002 + j));
    // Seven ticks have six intervals, and 300 / 6 gives 50 pixels each, which is also the X factor
    // because the step is 1.
    EXPECT_EQ(x[j].Px, plot.Left + std::int32_t(50 * j));
    EXPECT_EQ(x[j].Py, plot.Bottom);
    EXPECT_EQ(y[j].Caption, std::to_string(4 + j));
  }
  EXPECT_EQ(chart.XMin(), 2002);
  EXPECT_EQ(chart.XOffset(), plot.Left);
  EXPECT_DOUBLE_EQ(chart.XFactor(), 50);
  // The value is three steps above the start on both axes, so it must lie exactly on the tick with
  // index 3.
  EXPECT_EQ(series->Values()[0].Px, x[3].Px);
  EXPECT_EQ(series->Values()[0].Py, y[3].Py);
}

}  // namespace
