// Stacking of bar and area values that share an X.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "chart/Stacking.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct TSeriesData {
  std::vector<double> X, Y;
};

std::vector<std::vector<TStackSpan>> Stack(const std::vector<TSeriesData>& data, TStacking mode) {
  std::vector<TStackInput> in;
  for (const TSeriesData& s : data) in.push_back(TStackInput{s.X, s.Y});
  return StackValues(in, mode);
}

void ExpectSpan(const TStackSpan& span, double base, double top) {
  if (std::isnan(base)) {
    EXPECT_TRUE(std::isnan(span.Base) && std::isnan(span.Top));
    return;
  }
  EXPECT_DOUBLE_EQ(span.Base, base);
  EXPECT_DOUBLE_EQ(span.Top, top);
}

}  // namespace

TEST(Stacking, BandsPerModeWithNegativesAndGaps) {
  // Three series over X 1, 2, 3. The second has a gap at X 2, the third a negative value at
  // X 1 and is one value short.
  const std::vector<TSeriesData> data = {
      {{1, 2, 3}, {10, 20, 30}},
      {{1, 2, 3}, {5, kNaN, 10}},
      {{1, 2}, {-4, 20}},
  };
  struct TCase {
    const char* Label;
    TStacking Mode;
    std::vector<std::vector<std::pair<double, double>>> Expected;
  };
  const TCase cases[] = {
      {"grouped: every band from zero",
       stNone,
       {{{0, 10}, {0, 20}, {0, 30}}, {{0, 5}, {kNaN, kNaN}, {0, 10}}, {{0, -4}, {0, 20}}}},
      {"stacked: negatives hang from zero, the gap adds nothing",
       stStacked,
       {{{0, 10}, {0, 20}, {0, 30}}, {{10, 15}, {kNaN, kNaN}, {30, 40}}, {{0, -4}, {20, 40}}}},
      {"percent: shares of the magnitudes at each X",
       stPercent,
       {{{0, 10.0 / 19 * 100}, {0, 50}, {0, 75}},
        {{10.0 / 19 * 100, 15.0 / 19 * 100}, {kNaN, kNaN}, {75, 100}},
        {{0, -4.0 / 19 * 100}, {50, 100}}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    const auto spans = Stack(data, c.Mode);
    ASSERT_EQ(spans.size(), c.Expected.size());
    for (std::size_t s = 0; s < spans.size(); ++s) {
      ASSERT_EQ(spans[s].size(), c.Expected[s].size());
      for (std::size_t i = 0; i < spans[s].size(); ++i) {
        SCOPED_TRACE(testing::Message() << "series " << s << " value " << i);
        ExpectSpan(spans[s][i], c.Expected[s][i].first, c.Expected[s][i].second);
      }
    }
  }
}

TEST(Stacking, ValuesPairByExactXWhateverTheirOrder) {
  // The second series lists its X in another order, misses X 2 and has one X of its own.
  const auto spans = Stack({{{1, 2, 3}, {1, 2, 3}}, {{3, 1, 2.5}, {10, 10, 10}}}, stStacked);
  ExpectSpan(spans[1][0], 3, 13);
  ExpectSpan(spans[1][1], 1, 11);
  ExpectSpan(spans[1][2], 0, 10);
  // -0 and +0 are one X.
  const auto zeros = Stack({{{0.0}, {1}}, {{-0.0}, {2}}}, stStacked);
  ExpectSpan(zeros[1][0], 1, 3);
}

TEST(Stacking, EdgeColumns) {
  // All zero at an X: percent bands of no height rather than a division by zero.
  const auto zero = Stack({{{1}, {0}}, {{1}, {0}}}, stPercent);
  ExpectSpan(zero[0][0], 0, 0);
  ExpectSpan(zero[1][0], 0, 0);
  // A value with a non-finite X is not drawn and does not take part in the column sums.
  const auto badX = Stack({{{kNaN, 1}, {5, 1}}, {{1}, {1}}}, stPercent);
  ExpectSpan(badX[0][0], kNaN, kNaN);
  ExpectSpan(badX[1][0], 50, 100);
  // A stack that would leave the range of a double stays at its last finite height.
  const double big = std::numeric_limits<double>::max();
  const auto huge = Stack({{{1}, {big}}, {{1}, {big}}}, stStacked);
  ExpectSpan(huge[1][0], big, big);
}

TEST(Stacking, RangeCoversEveryDrawnBand) {
  double lo = 7, hi = 7;
  EXPECT_FALSE(StackRange(Stack({{{1}, {kNaN}}}, stStacked), lo, hi));
  EXPECT_EQ(lo, 7);
  EXPECT_EQ(hi, 7);
  ASSERT_TRUE(StackRange(Stack({{{1, 2}, {3, -2}}, {{1, 2}, {4, -5}}}, stStacked), lo, hi));
  EXPECT_EQ(lo, -7);
  EXPECT_EQ(hi, 7);
}
