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

namespace {

struct TPointCase {
  double X, Base, Top;
};

std::vector<TAreaStack> StackArea(const std::vector<TSeriesData>& data, TStacking mode) {
  std::vector<TStackInput> in;
  for (const TSeriesData& s : data) in.push_back(TStackInput{s.X, s.Y});
  return StackAreas(in, mode);
}

}  // namespace

TEST(AreaStacking, OutlinesAtTheUnionOfTheXValues) {
  struct TCase {
    const char* Label;
    std::vector<TSeriesData> Data;
    TStacking Mode;
    // The outline of the last series' first run.
    std::vector<TPointCase> Expected;
  };
  const TCase cases[] = {
      {"the same X: the bands of StackValues",
       {{{1, 2, 3}, {10, 20, 30}}, {{1, 2, 3}, {1, 2, 3}}},
       stStacked,
       {{1, 10, 11}, {2, 20, 22}, {3, 30, 33}}},
      {"an X the upper series lacks: interpolated there",
       {{{1, 2, 3}, {10, 40, 10}}, {{1, 3}, {4, 8}}},
       stStacked,
       {{1, 10, 14}, {2, 40, 46}, {3, 10, 18}}},
      {"an X the lower series lacks: it counts interpolated below",
       {{{0, 4}, {0, 8}}, {{0, 1, 4}, {1, 1, 1}}},
       stStacked,
       {{0, 0, 1}, {1, 2, 3}, {4, 8, 9}}},
      {"a lower series that ends: the band steps down at its end, nothing beyond",
       {{{0, 2}, {5, 5}}, {{0, 1, 2, 3}, {1, 1, 1, 1}}},
       stStacked,
       {{0, 5, 6}, {1, 5, 6}, {2, 5, 6}, {2, 0, 1}, {3, 0, 1}}},
      {"a lower series that starts inside: the band steps up where it starts",
       {{{2, 3}, {5, 5}}, {{0, 3}, {3, 3}}},
       stStacked,
       {{0, 0, 3}, {2, 0, 3}, {2, 5, 8}, {3, 5, 8}}},
      {"a series wholly outside the other's range adds nothing",
       {{{5, 6}, {9, 9}}, {{0, 1}, {2, 2}}},
       stStacked,
       {{0, 0, 2}, {1, 0, 2}}},
      {"unsorted X: the run is taken in ascending X",
       {{{3, 1, 2}, {3, 1, 2}}, {{1, 3}, {1, 1}}},
       stStacked,
       {{1, 1, 2}, {2, 2, 3}, {3, 3, 4}}},
      {"negative values hang from zero, interpolated ones too",
       {{{0, 2}, {-2, -4}}, {{0, 1, 2}, {-1, -1, -1}}},
       stStacked,
       {{0, -2, -3}, {1, -3, -4}, {2, -4, -5}}},
      {"percent: shares at every point of the union",
       {{{0, 2}, {1, 3}}, {{0, 1, 2}, {1, 2, 1}}},
       stPercent,
       {{0, 50, 100}, {1, 50, 100}, {2, 75, 100}}},
      {"X at the ends of the doubles: interpolated without overflow",
       {{{-1e308, 1e308}, {2, 4}}, {{-1e308, 0, 1e308}, {1, 1, 1}}},
       stStacked,
       {{-1e308, 2, 3}, {0, 3, 4}, {1e308, 4, 5}}},
      {"no stacking: the series' own values from zero",
       {{{0, 2}, {1, 3}}, {{0, 2}, {4, 5}}},
       stNone,
       {{0, 0, 4}, {2, 0, 5}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    const auto stacks = StackArea(c.Data, c.Mode);
    ASSERT_EQ(stacks.size(), c.Data.size());
    ASSERT_FALSE(stacks.back().Runs.empty());
    const auto& run = stacks.back().Runs.front();
    ASSERT_EQ(run.size(), c.Expected.size());
    for (std::size_t k = 0; k < run.size(); ++k) {
      SCOPED_TRACE(testing::Message() << "point " << k);
      EXPECT_DOUBLE_EQ(run[k].X, c.Expected[k].X);
      EXPECT_DOUBLE_EQ(run[k].Base, c.Expected[k].Base);
      EXPECT_DOUBLE_EQ(run[k].Top, c.Expected[k].Top);
    }
  }
}

TEST(AreaStacking, EachBandStandsOnTheTopBelowItAndValuesKeepTheirBands) {
  // Three series of different X, a gap in the middle one and a step where it ends: at every
  // point of the upper outline the base is the lower stack's top on the same side.
  const std::vector<TSeriesData> data = {
      {{0, 1, 2, 3, 4}, {4, 1, 3, 2, 5}},
      {{0.5, 1.5, 2, 2.5, 3.5}, {2, 2, kNaN, 1, 3}},
      {{0, 4}, {1, 1}},
  };
  const auto stacks = StackArea(data, stStacked);
  ASSERT_EQ(stacks[1].Runs.size(), 2u) << "the gap splits the middle series";
  // The top series' outline: the union is 0 .. 4 in nine X, with steps at 0.5 (start of the
  // middle series), 1.5 (end of its first run), 2.5 (start of its second) and 3.5.
  const auto& top = stacks[2].Runs.front();
  ASSERT_EQ(top.size(), 13u);
  const auto level = [&](double x, bool right) {
    // The stack of the two lower series at x, as the rule says: each counts between its own
    // ends, interpolated, and at an end only on the side where it lies.
    double sum = 0;
    for (std::size_t s = 0; s < 2; ++s) {
      for (const auto& run : stacks[s].Runs) {
        const double a = run.front().X, b = run.back().X;
        if (x < a || x > b || (x == a && !right) || (x == b && right)) continue;
        for (std::size_t k = 0; k + 1 < run.size(); ++k) {
          if (run[k].X <= x && x <= run[k + 1].X) {
            const double t = (x - run[k].X) / (run[k + 1].X - run[k].X);
            const double own0 = run[k].Top - run[k].Base, own1 = run[k + 1].Top - run[k + 1].Base;
            sum += own0 + t * (own1 - own0);
            break;
          }
        }
      }
    }
    return sum;
  };
  for (std::size_t k = 0; k < top.size(); ++k) {
    SCOPED_TRACE(testing::Message() << "point " << k << " at X " << top[k].X);
    const bool stepUp = k + 1 < top.size() && top[k + 1].X == top[k].X;
    const bool isRight = k == 0 || (k > 0 && top[k - 1].X == top[k].X);
    const bool isLeft = k + 1 == top.size() || stepUp;
    if (isRight) {
      EXPECT_NEAR(top[k].Base, level(top[k].X, true), 1e-12);
    } else if (isLeft) {
      EXPECT_NEAR(top[k].Base, level(top[k].X, false), 1e-12);
    } else {
      EXPECT_NEAR(top[k].Base, level(top[k].X, false), 1e-12);
      EXPECT_NEAR(top[k].Base, level(top[k].X, true), 1e-12);
    }
    EXPECT_DOUBLE_EQ(top[k].Top - top[k].Base, 1);
  }
  // Each value's band is the outline's at its X: the middle series' value at X 2 is a gap.
  EXPECT_DOUBLE_EQ(stacks[1].Values[0].Base, 4 + (1 - 4) * 0.5);
  EXPECT_TRUE(std::isnan(stacks[1].Values[2].Base));
  EXPECT_DOUBLE_EQ(stacks[2].Values[1].Base, 5 + 0) << "nothing of the middle series at X 4";
}

TEST(AreaStacking, ManySeriesOfInterleavedXStackAtTheirOwnXBeyondABudget) {
  // Five series whose X interleave: each outline would hold every X of all five. Small, they
  // do; at 200000 values each (five million points in all) they keep their own X only.
  for (const std::size_t n : {std::size_t(1000), std::size_t(200000)}) {
    SCOPED_TRACE(n);
    std::vector<TSeriesData> data(5);
    for (std::size_t s = 0; s < data.size(); ++s) {
      for (std::size_t i = 0; i < n; ++i) {
        data[s].X.push_back(double(i * data.size() + s));
        data[s].Y.push_back(1);
      }
    }
    const auto stacks = StackArea(data, stStacked);
    const std::size_t points = stacks[4].Runs.at(0).size();
    if (n == 1000) {
      // Every X from the series' first on (5n - 4), and a step where each other series ends.
      EXPECT_EQ(points, 5 * n);
    } else {
      EXPECT_EQ(points, n);
      EXPECT_EQ(stacks[4].Values[0].Base, 0) << "no other series has its X";
    }
  }
}
