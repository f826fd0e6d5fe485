// The value nearest to a pixel, against a search over every value.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "chart/PlumeChart.h"
#include "tests/chart/EngineFixture.h"

using engine_test::AddValues;
using engine_test::LayoutPlot;
using engine_test::OffscreenChart;

namespace {

// The comparison takes in the two indexes as well, so a miss must leave them at -1 in the searched
// result as it does in the brute-force one.
struct TFound {
  bool Found = false;
  std::int32_t Series = -1;
  std::int32_t Index = -1;
  bool operator==(const TFound&) const = default;
};

// Every value of every series, the nearest inside the plot by pixel distance; ties to the
// lower series, then the lower index.
TFound BruteNearest(const TPlumeChart& chart, std::int32_t X, std::int32_t Y,
                    std::int32_t maxDistance) {
  TFound found;
  // Distances are compared squared, in 64 bits. Squaring drops the sign, so maxDistance must not
  // be negative here; the random queries use 0 to 40.
  std::int64_t best = std::int64_t(maxDistance) * maxDistance;
  const TRect plot = chart.PlotRect();
  for (std::int32_t s = 0; s < chart.SeriesCount(); ++s) {
    const TSeriesValues values = chart.GetSeries(s)->Values();
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (!values.IsPlotted(i)) continue;
      const TPoint p = values.Pixel(i);
      // Values on any of the four plot edges still count.
      if (p.X < plot.Left || p.X > plot.Right || p.Y < plot.Top || p.Y > plot.Bottom) continue;
      const std::int64_t dx = p.X - X, dy = p.Y - Y, d2 = dx * dx + dy * dy;
      // Strictly nearer replaces, so among equals the first one visited stays. The second
      // condition admits a first value exactly at the limit: for a reach of 5 and an offset of 3,
      // 4 the square 25 equals best.
      if (d2 < best || (d2 == best && !found.Found)) {
        best = d2;
        found = {true, s, std::int32_t(i)};
      }
    }
  }
  return found;
}

// Wraps NearestValue and checks that the value it hands out is the one stored under the indexes it
// names.
TFound Nearest(const TPlumeChart& chart, std::int32_t X, std::int32_t Y, std::int32_t maxDistance) {
  TFound found;
  TXYInfo value;
  found.Found = chart.NearestValue(X, Y, maxDistance, found.Series, found.Index, value);
  if (found.Found) {
    const TXYInfo stored = chart.GetSeries(found.Series)->Values()[std::size_t(found.Index)];
    EXPECT_EQ(value.X, stored.X);
    EXPECT_EQ(value.Px, stored.Px);
  }
  return found;
}

void ExpectMatchesBruteForce(const TPlumeChart& chart, std::mt19937& random, int queries) {
  const TRect plot = chart.PlotRect();
  // Queries lie up to 15 pixels outside the plot, where a value inside can still be within reach.
  std::uniform_int_distribution<std::int32_t> column(plot.Left - 15, plot.Right + 15);
  std::uniform_int_distribution<std::int32_t> row(plot.Top - 15, plot.Bottom + 15);
  std::uniform_int_distribution<std::int32_t> reach(0, 40);
  for (int q = 0; q < queries; ++q) {
    const std::int32_t x = column(random), y = row(random), d = reach(random);
    SCOPED_TRACE(testing::Message() << "query " << x << ", " << y << " within " << d);
    ASSERT_EQ(Nearest(chart, x, y, d), BruteNearest(chart, x, y, d));
  }
}

TEST(NearestValue, MatchesASearchOverEveryValue) {
  struct Case {
    const char* label;
    TSeriesKind kind;
    std::size_t count;
    bool sortedX;
    bool gaps;  // NaN and infinite values among the others
  };
  const Case cases[] = {
      {"sparse growing X", skLine, 40, true, false},
      {"dense growing X, many values per column", skLine, 20000, true, false},
      {"unsorted X with gaps", skLine, 3000, false, true},
      {"curve", skSmooth, 200, true, true},
      {"bars", skBar, 30, true, false},
  };
  std::mt19937 random(26);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    OffscreenChart host;
    TPlumeChart& chart = host.Chart();
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int s = 0; s < 3; ++s) {
      std::vector<double> x(c.count), y(c.count);
      for (std::size_t i = 0; i < c.count; ++i) {
        x[i] = c.sortedX ? double(i) : unit(random) * 1000.0;
        // Few distinct rows: many equally near values, so that ties are tested.
        y[i] = std::floor(unit(random) * 50.0) * (s + 1);
        // Odd indexes lose X and even ones Y: 3 gets a NaN X, 20 a NaN Y. The next line makes Y
        // infinite at 5, 28 and so on.
        if (c.gaps && i % 17 == 3) (i % 2 ? x[i] : y[i]) = std::numeric_limits<double>::quiet_NaN();
        if (c.gaps && i % 23 == 5) y[i] = std::numeric_limits<double>::infinity();
      }
      AddValues(chart, c.kind, x, y);
    }
    LayoutPlot(chart, 240, 160);
    ExpectMatchesBruteForce(chart, random, 400);
  }
}

TEST(NearestValue, FollowsTheCurrentLayout) {
  OffscreenChart host;
  TPlumeChart& chart = host.Chart();
  TPlumeSeries* series = AddValues(chart, skLine, {0, 50, 100}, {0, 100, 40});
  LayoutPlot(chart, 250, 250);
  const TXYInfo middle = series->Values()[1];
  // An offset of 3 and -4 is exactly 5 pixels away: found with a reach of 5, refused with 4. A
  // negative reach finds nothing, not even on the value's own pixel.
  TFound hit = Nearest(chart, middle.Px + 3, middle.Py - 4, 5);
  EXPECT_EQ(hit, (TFound{true, 0, 1}));
  EXPECT_FALSE(Nearest(chart, middle.Px + 3, middle.Py - 4, 4).Found);  // 5 pixels away
  EXPECT_FALSE(Nearest(chart, middle.Px, middle.Py, -1).Found);

  // A new layout moves the values; the answer moves with them.
  LayoutPlot(chart, 500, 250);
  const TXYInfo moved = series->Values()[1];
  ASSERT_NE(moved.Px, middle.Px);
  EXPECT_EQ(Nearest(chart, moved.Px, moved.Py, 0), (TFound{true, 0, 1}));

  // A series emptied after the layout offers nothing; removed series neither.
  series->Clear();
  // No layout runs between Clear and this query, so the search must look at the present values,
  // not at what the last layout saw.
  EXPECT_FALSE(Nearest(chart, moved.Px, moved.Py, 10).Found);
  chart.ClearSeries();
  EXPECT_FALSE(Nearest(chart, moved.Px, moved.Py, 1000).Found);
}

}  // namespace
