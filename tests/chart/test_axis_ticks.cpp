// Round steps, logarithmic decades, label thinning and shortening: exact ticks for spans from
// constant data to the whole range of a double.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "chart/AxisTicks.h"

using plume::DecimalPower;
using plume::LogTicks;
using plume::RoundStep;
using plume::RoundStepTicks;
using plume::TLabelExtent;
using plume::TRangeEnds;

namespace {

using Values = std::vector<double>;

TEST(RoundStep, IsTheLeastOneTwoTwoAndAHalfOrFiveTimesAPowerOfTen) {
  // A step of 0 is the answer for a span that is zero, negative or infinite, so a caller must
  // check for it before dividing by the step.
  struct Row {
    double span;
    std::int32_t intervals;
    double step;
  };
  // The step is the least round number not below span / intervals: 74 / 5 = 14.8 gives 20, 0.7 / 3
  // = 0.233 gives 0.25, and 59 / 8 = 7.375 skips past 5 to 10.
  const Row rows[] = {
      {100, 5, 20},
      {74, 5, 20},
      {1, 4, 0.25},
      {0.7, 3, 0.25},
      {3, 1, 5},
      {7, 1, 10},
      {10, 1, 10},
      {59, 8, 10},
      {2e-300, 8, 2.5e-301},
      {1.7e308, 4, 5e307},
      {0, 5, 0},
      {-1, 5, 0},
      {std::numeric_limits<double>::infinity(), 5, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.span << " in " << row.intervals);
    EXPECT_EQ(RoundStep(row.span, row.intervals), row.step);
  }
}

TEST(RoundStepTicks, LieOnMultiplesOfTheStepAndCoverTheData) {
  struct Row {
    const char* label;
    double minimum, maximum;
    std::int64_t pixels;
    // The flags are for the minimum, then the maximum. A fixed end stays where it is, even between
    // ticks, as -5 does with its first tick at 0. A free end moves outwards to a multiple of the
    // step, unless that multiple overflows, as -2e308 would.
    TRangeEnds ends;
    double step, axisMinimum, axisMaximum;
    Values ticks;
  };
  // In the row from -37 to 52, 200 pixels allow four gaps and 89 / 4 = 22.25 suggests a step of
  // 25. Widened to -50 and 75 that makes five gaps, one too many, so the step becomes 50 and the
  // axis ends at 100.
  const Row rows[] = {
      {"13 to 87", 13, 87, 250, {}, 20, 0, 100, {0, 20, 40, 60, 80, 100}},
      {"years, not 1966.5",
       1966,
       2025,
       400,
       {},
       10,
       1960,
       2030,
       {1960, 1970, 1980, 1990, 2000, 2010, 2020, 2030}},
      {"0 to 85, not steps of 9.5",
       0,
       85,
       450,
       {},
       10,
       0,
       90,
       {0, 10, 20, 30, 40, 50, 60, 70, 80, 90}},
      {"widening needs a larger step", -37, 52, 200, {}, 50, -50, 100, {-50, 0, 50, 100}},
      {"decimals are the nearest doubles",
       0.1,
       0.7,
       300,
       {},
       0.1,
       0.1,
       0.7,
       {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7}},
      {"negative",
       -0.003,
       -0.0012,
       300,
       {},
       0.0005,
       -0.003,
       -0.001,
       {-0.003, -0.0025, -0.002, -0.0015, -0.001}},
      {"constant", 5, 5, 250, {}, 0.25, 4.5, 5.5, {4.5, 4.75, 5, 5.25, 5.5}},
      {"constant zero", 0, 0, 250, {}, 0.5, -1, 1, {-1, -0.5, 0, 0.5, 1}},
      {"swapped ends", 87, 13, 250, {}, 20, 0, 100, {0, 20, 40, 60, 80, 100}},
      {"both ends fixed inside the data's span",
       13,
       87,
       250,
       {true, true},
       20,
       13,
       87,
       {20, 40, 60, 80}},
      {"fixed minimum below the ticks",
       -5,
       120,
       250,
       {true, false},
       25,
       -5,
       125,
       {0, 25, 50, 75, 100, 125}},
      {"tiny",
       1e-300,
       3e-300,
       400,
       {},
       5e-301,
       1e-300,
       3e-300,
       {1e-300, 1.5e-300, 2e-300, 2.5e-300, 3e-300}},
      {"the whole range of a double keeps its finite ends",
       -1.7e308,
       1.7e308,
       400,
       {},
       5e307,
       -1.7e308,
       1.7e308,
       {-1.5e308, -1e308, -5e307, 0, 5e307, 1e308, 1.5e308}},
      {"no tick outside a fixed end, even within rounding of one",
       1e-300,
       1e300,
       400,
       {true, false},
       2e299,
       1e-300,
       1e300,
       {2e299, 4e299, 6e299, 8e299, 1e300}},
      {"a short axis still gets one interval", 0, 7, 20, {}, 10, 0, 10, {0, 10}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const auto t = RoundStepTicks(row.minimum, row.maximum, row.pixels, row.ends);
    EXPECT_EQ(t.Step, row.step);
    EXPECT_EQ(t.Minimum, row.axisMinimum);
    EXPECT_EQ(t.Maximum, row.axisMaximum);
    // Exact equality rules out ticks made by adding the step again and again: 0.1 + 0.1 + 0.1 is
    // 0.30000000000000004, not the double nearest to 0.3.
    EXPECT_EQ(t.Values, row.ticks);
  }
}

TEST(RoundStepTicks, DegenerateRanges) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // A NaN or infinite end gives an empty list, so the first or last tick may be read only after
  // checking that there is one.
  EXPECT_TRUE(RoundStepTicks(nan, 1, 400).Values.empty());
  EXPECT_TRUE(RoundStepTicks(0, inf, 400).Values.empty());
  EXPECT_EQ(RoundStepTicks(0, inf, 400).Step, 0.0);
  // Ends a few units in the last place apart on a long axis: the step stays above the
  // spacing of doubles, so no two ticks are equal.
  const auto close = RoundStepTicks(3.186961699248894e-58, 3.186961699248957e-58, 20768);
  // With fewer than two ticks the loop below would compare nothing and pass.
  ASSERT_GE(close.Values.size(), 2u);
  for (std::size_t i = 1; i < close.Values.size(); ++i) {
    EXPECT_LT(close.Values[i - 1], close.Values[i]);
  }
  // An end at the largest double, where the spacing of doubles above it is infinite.
  const double largest = std::numeric_limits<double>::max();
  // Each pair overflows in its own way: a constant can only be widened upwards to infinity, the
  // span from end to end is twice the largest double, and from 0 eight steps of 2.5e307 would
  // reach 2e308.
  for (const auto& [minimum, maximum] :
       {std::pair{largest, largest}, std::pair{-largest, largest}, std::pair{0.0, largest}}) {
    const auto t = RoundStepTicks(minimum, maximum, 400);
    // The number of ticks is left open here; what counts is that each one made is finite and
    // inside the axis.
    for (const double v : t.Values) {
      EXPECT_TRUE(std::isfinite(v));
      EXPECT_TRUE(v >= t.Minimum && v <= t.Maximum);
    }
  }
}

TEST(RoundStepTicks, KeepTheirSpacingOnAnyPlot) {
  // However the span and the plot's length meet, ticks are at least 50 pixels apart.
  for (const std::int64_t pixels : {50, 99, 100, 333, 1000, 32767}) {
    for (const double maximum : {0.9, 7.0, 13.0, 99.0, 1234.5, 1e9}) {
      const auto t = RoundStepTicks(0.3, maximum, pixels);
      ASSERT_GE(t.Values.size(), 2u) << pixels << " " << maximum;
      // There is one gap fewer than ticks. 333 pixels allow at most 6 gaps, and 50 or 99 pixels
      // still get the one that an axis cannot do without.
      EXPECT_LE(t.Values.size() - 1, std::size_t(std::max<std::int64_t>(1, pixels / 50)));
      EXPECT_LE(t.Minimum, 0.3);
      EXPECT_GE(t.Maximum, maximum);
    }
  }
}

TEST(DecimalPower, IsTheNearestDoubleOfThePower) {
  EXPECT_EQ(DecimalPower(0), 1.0);
  // Compared exactly, because a power built up by repeated multiplication can miss the nearest
  // double by a unit in the last place.
  EXPECT_EQ(DecimalPower(-1), 0.1);
  EXPECT_EQ(DecimalPower(-300), 1e-300);
  EXPECT_EQ(DecimalPower(308), 1e308);
  // The denormal range still gives a value; further down the power becomes zero and above 308
  // infinity, so a caller has to expect both.
  EXPECT_EQ(DecimalPower(-323), 1e-323);
  EXPECT_EQ(DecimalPower(-400), 0.0);
  EXPECT_EQ(DecimalPower(400), std::numeric_limits<double>::infinity());
}

TEST(LogTicks, DecadesWithMinorTicksWhereThereIsRoom) {
  struct Row {
    const char* label;
    double minimum, maximum;
    std::int64_t pixels;
    TRangeEnds ends;
    // The number of decades from one major tick to the next. Twenty decades on 400 pixels are 20
    // pixels each, so labelling every fifth puts the major ticks 100 pixels apart.
    std::int32_t decadeStep;
    double axisMinimum, axisMaximum;
    Values major;
    // A full decade has eight minor ticks, 2 to 9 times its power. The fixed range 5 to 500 cuts
    // two decades short: 5 to 9, 20 to 90 and 200 to 500 make 5 + 8 + 4 = 17, both ends included.
    std::size_t minorCount;
  };
  const Row rows[] = {
      {"three decades", 1, 1000, 400, {}, 1, 1, 1000, {1, 10, 100, 1000}, 24},
      {"inside one decade", 3, 7, 300, {}, 1, 1, 10, {1, 10}, 8},
      {"one power of ten", 100, 100, 300, {}, 1, 10, 1000, {10, 100, 1000}, 16},
      {"decades too narrow for minor ticks",
       0.5,
       2e6,
       600,
       {},
       1,
       0.1,
       1e7,
       {0.1, 1, 10, 100, 1000, 1e4, 1e5, 1e6, 1e7},
       0},
      {"10^-300 to 10^300",
       1e-300,
       1e300,
       400,
       {},
       100,
       1e-300,
       1e300,
       {1e-300, 1e-200, 1e-100, 1, 1e100, 1e200, 1e300},
       0},
      {"twenty decades", 1e-10, 1e10, 400, {}, 5, 1e-10, 1e10, {1e-10, 1e-5, 1, 1e5, 1e10}, 0},
      {"fixed ends", 5, 500, 400, {true, true}, 1, 5, 500, {10, 100}, 17},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const auto t = LogTicks(row.minimum, row.maximum, row.pixels, row.ends);
    EXPECT_EQ(t.DecadeStep, row.decadeStep);
    EXPECT_EQ(t.Minimum, row.axisMinimum);
    EXPECT_EQ(t.Maximum, row.axisMaximum);
    EXPECT_EQ(t.Major, row.major);
    EXPECT_EQ(t.Minor.size(), row.minorCount);
  }
  // Minor ticks are the exact multiples 2 .. 9 of each decade.
  const auto t = LogTicks(0.01, 1, 400);
  // Both decades lie in one ascending list, eight entries each: index 6 is 0.08, and index 9 is
  // the second entry of the next decade, 0.3.
  ASSERT_EQ(t.Minor.size(), 16u);
  EXPECT_EQ(t.Minor.front(), 0.02);
  EXPECT_EQ(t.Minor[6], 0.08);
  EXPECT_EQ(t.Minor[9], 0.3);
  EXPECT_EQ(t.Minor.back(), 0.9);
}

TEST(LogTicks, ValuesThatHaveNoLogarithmGiveNoTicks) {
  for (const auto& [minimum, maximum] : {std::pair{0.0, 10.0},
                                         {-5.0, 10.0},
                                         {1.0, -1.0},
                                         {1.0, std::numeric_limits<double>::infinity()}}) {
    const auto t = LogTicks(minimum, maximum, 400);
    EXPECT_TRUE(t.Major.empty());
    // A decade step of 0 goes with the empty list, as the step of 0 does on a linear axis.
    EXPECT_EQ(t.DecadeStep, 0);
  }
  // The smallest denormal still has a range; no decade below 1E-323 is made.
  const auto t = LogTicks(std::numeric_limits<double>::denorm_min(), 1, 400);
  // The next power of ten down, 1e-324, rounds to zero, which has no logarithm, so the axis begins
  // at the data's own minimum. Major ticks come every 50 decades, the first at 1e-300.
  EXPECT_EQ(t.Minimum, std::numeric_limits<double>::denorm_min());
  EXPECT_EQ(t.Major, (Values{1e-300, 1e-250, 1e-200, 1e-150, 1e-100, 1e-50, 1}));
}

TEST(ThinLabels, SkipsALabelThatWouldTouchTheOneDrawnBeforeIt) {
  // Labels 30 wide centred on 100, 120 and 140: the second starts inside the first.
  const TLabelExtent spaced[] = {{85, 30}, {105, 30}, {125, 30}};
  // A label is measured against the last one kept, not its neighbour: the third starts at 125,
  // clear of the first one's end at 115, though the skipped second would have reached 135.
  EXPECT_EQ(plume::ThinLabels(spaced), (std::vector<bool>{true, false, true}));
  // Starting exactly at the first one's end still touches it; one pixel further does not.
  const TLabelExtent touching[] = {{0, 30}, {30, 30}, {61, 30}};
  EXPECT_EQ(plume::ThinLabels(touching), (std::vector<bool>{true, false, true}));
  // A gap widens the rule; negative positions are fine.
  const TLabelExtent dense[] = {{-40, 20}, {-15, 20}, {10, 20}, {35, 20}};
  // The first label ends at -20 and with the gap blocks up to -10, so -15 is skipped and 10 is
  // kept; that one blocks up to 40, so 35 is skipped. Without the gap all four would stay.
  EXPECT_EQ(plume::ThinLabels(dense, 10), (std::vector<bool>{true, false, true, false}));
  EXPECT_TRUE(plume::ThinLabels({}).empty());
}

TEST(ShortenWithEllipsis, CutsBetweenCharactersToFit) {
  // Ten pixels a character, whatever its UTF-8 length.
  const plume::TTextWidth width = [](const std::string& text) {
    std::int64_t characters = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so the two-byte u
    // umlaut and the three-byte ellipsis are ten pixels wide each.
    for (unsigned char c : text) characters += (c & 0xC0) != 0x80;
    return characters * 10;
  };
  struct Row {
    std::string text;
    std::int64_t maxWidth;
    std::string expected;
  };
  // The ellipsis takes part of the room: 60 pixels hold five letters and the ellipsis. When 9
  // pixels cannot hold even that, the result is empty, not a cut that is too wide.
  const Row rows[] = {
      {"Category", 80, "Category"},
      {"Categories of things", 60, "Categ\u2026"},
      {"ab cd", 40, "ab\u2026"},  // no blank before the ellipsis
      {"Z\u00fcrich Stra\u00dfe", 50, "Z\u00fcri\u2026"},
      {"Long", 10, "\u2026"},
      {"Long", 9, ""},
      {"", 0, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const std::string shortened = plume::ShortenWithEllipsis(row.text, row.maxWidth, width);
    EXPECT_EQ(shortened, row.expected);
    // The limit holds for the finished text with its ellipsis, measured by the same function that
    // did the cutting.
    EXPECT_LE(width(shortened), row.maxWidth);
  }
}

}  // namespace
