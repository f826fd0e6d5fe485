// The crossing search of TBSpline: KnownX and KnownY.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "spline/BSplines.h"

namespace {

// Exercises the search for the places where a curve takes a given X or Y. A test fills a TBSpline
// with points, may turn interpolation on, and sends the value through KnownX or KnownY, which
// write parameters and points into a TKnownResults and return whether there were any. Count says
// how many entries are valid, so it is checked before the entries are read. Reported parameters
// are fed back into CurvePoint in some tests to confirm that the curve really passes there.
TVertex V(float x, float y) {
  return TVertex{x, y};
}

// X climbs in even steps of 30 while Y swings up and down, so a vertical line meets the
// interpolated curve once and a horizontal one can meet it several times.
const std::vector<TVertex> kFive = {V(10, 100), V(40, 30), V(70, 80), V(100, 20), V(130, 90)};

void AddAll(TBSpline& spline, const std::vector<TVertex>& points) {
  for (const TVertex& p : points) spline.AddPoint(p);
}

enum class Axis { X, Y };

bool Search(TBSpline& spline, Axis axis, float value, TKnownResults& results) {
  return axis == Axis::X ? spline.KnownX(value, results) : spline.KnownY(value, results);
}

float Coordinate(const TVertex& p, Axis axis) {
  return axis == Axis::X ? p.X : p.Y;
}

}  // namespace

TEST(SplineSearch, FewerThanTwoPointsMakeNoCurveToCross) {
  // Every evaluation of such a spline gives (0, 0); a search must not report crossings there.
  const struct {
    const char* label;
    std::vector<TVertex> points;
    float value;
  } rows[] = {
      {"empty, at 0", {}, 0},
      {"one point, at the origin the evaluations return", {V(3, 1.5f)}, 0},
      {"one point, at its own coordinate", {V(1.5f, 1.5f)}, 1.5f},
      {"one point at the origin", {V(0, 0)}, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    for (bool interpolated : {false, true}) {
      TBSpline spline;
      AddAll(spline, row.points);
      spline.SetInterpolated(interpolated);
      for (Axis axis : {Axis::X, Axis::Y}) {
        TKnownResults results;
        // A stale count is planted first, so the check below proves that a failed search resets it
        // to 0.
        results.Count = 5;
        EXPECT_FALSE(Search(spline, axis, row.value, results));
        EXPECT_EQ(results.Count, 0);
      }
    }
  }
}

// With two points the curve is a straight segment run at even speed, so T is the fraction of the
// way. Going from (10, 20) to (0, 0), X is 2.5 after 7.5 of 10 units, which gives T 0.75 and Y 20
// - 15 = 5. When the searched coordinate is constant and equal to the value, the whole segment
// matches and one result at its middle stands for it.
TEST(SplineSearch, TwoPointSegments) {
  const struct {
    const char* label;
    TVertex from, to;
    Axis axis;
    float value;
    bool found;
    float T;
    TVertex point;
  } rows[] = {
      {"KnownX in the middle", V(0, 0), V(10, 20), Axis::X, 5, true, 0.5f, V(5, 10)},
      {"KnownY a quarter along", V(0, 0), V(10, 20), Axis::Y, 5, true, 0.25f, V(2.5f, 5)},
      {"KnownX beyond the end", V(0, 0), V(10, 20), Axis::X, 11, false, 0, V(0, 0)},
      {"KnownX at the end", V(0, 0), V(10, 20), Axis::X, 10, true, 1.0f, V(10, 20)},
      {"KnownX backwards", V(10, 20), V(0, 0), Axis::X, 2.5f, true, 0.75f, V(2.5f, 5)},
      {"vertical segment", V(3, 0), V(3, 10), Axis::X, 3, true, 0.5f, V(3, 5)},
      {"horizontal segment", V(0, 4), V(8, 4), Axis::Y, 4, true, 0.5f, V(4, 4)},
      {"beside a vertical segment", V(3, 0), V(3, 10), Axis::X, 3.5f, false, 0, V(0, 0)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    TBSpline spline;
    AddAll(spline, {row.from, row.to});
    TKnownResults results;
    EXPECT_EQ(Search(spline, row.axis, row.value, results), row.found);
    ASSERT_EQ(results.Count, row.found ? 1 : 0);
    // For a row without a crossing, T and point are fillers and the result entries hold nothing to
    // compare.
    if (!row.found) continue;
    EXPECT_NEAR(results.Params[0], row.T, 1e-6f);
    EXPECT_NEAR(results.Points[0].X, row.point.X, 1e-5f);
    EXPECT_NEAR(results.Points[0].Y, row.point.Y, 1e-5f);
    EXPECT_EQ(Coordinate(results.Points[0], row.axis), row.value);  // exactly the value
  }
}

TEST(SplineSearch, InterpolatedFivePointsFindThePoint) {
  TBSpline spline;
  AddAll(spline, kFive);
  spline.SetInterpolated(true);
  TKnownResults results;
  ASSERT_TRUE(spline.KnownX(40, results));
  ASSERT_GE(results.Count, 1);
  int nearQuarter = 0;
  for (int k = 0; k < results.Count; ++k) {
    // T 0.25 lies at 37.5 of the 150 scan steps, between two samples, so this crossing must be
    // counted once and not twice.
    if (std::fabs(results.Params[std::size_t(k)] - 0.25f) < 1e-4f) {
      ++nearQuarter;
      EXPECT_NEAR(results.Points[std::size_t(k)].Y, 30.0f, 0.01f);
      EXPECT_EQ(results.Points[std::size_t(k)].X, 40.0f);
    }
  }
  EXPECT_EQ(nearQuarter, 1);
}

TEST(SplineSearch, EveryCrossingOnceInAscendingOrder) {
  TBSpline spline;
  AddAll(spline, kFive);
  spline.SetInterpolated(true);
  // The curve's Y runs 100, 30, 80, 20, 90: the line Y = 50 is crossed four times, Y = 95 once.
  const struct {
    const char* label;
    float value;
    int count;
  } rows[] = {{"Y 50", 50, 4}, {"Y 95", 95, 1}, {"Y 200", 200, 0}, {"Y -50", -50, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    TKnownResults results;
    EXPECT_EQ(spline.KnownY(row.value, results), row.count > 0);
    ASSERT_EQ(results.Count, row.count);
    for (int k = 0; k < results.Count; ++k) {
      SCOPED_TRACE("result " + std::to_string(k + 1));
      const float T = results.Params[std::size_t(k)];
      // Strictly greater, not greater or equal: a crossing stored twice would fail here as well as
      // one out of order.
      if (k > 0) {
        EXPECT_GT(T, results.Params[std::size_t(k - 1)]);
      }
      const TVertex on = spline.CurvePoint(T);
      // The tolerance grows with the value: 0.001 for Y 50 and 0.0019 for Y 95. It would shrink to
      // nothing for a value of 0.
      EXPECT_NEAR(on.Y, row.value, std::fabs(row.value) * 2e-5f);
      EXPECT_NEAR(results.Points[std::size_t(k)].X, on.X, 1e-3f);
      EXPECT_EQ(results.Points[std::size_t(k)].Y, row.value);
    }
  }
}

TEST(SplineSearch, ACrossingAtAnExactSampleIsStoredTwice) {
  TBSpline spline;
  AddAll(spline, {V(0, 0), V(30, 40), V(70, 10), V(100, 60)});
  spline.SetInterpolated(true);
  // X grows along this curve; take the X of the 60th scan sample as the value.
  const float value = spline.CurvePoint(60.0L / 150.0L).X;
  // The value came from CurvePoint at 60/150, so it can equal the scan's own sample exactly. That
  // sample ends one step and starts the next, and both report it, hence two equal entries at T
  // 0.4.
  TKnownResults results;
  ASSERT_TRUE(spline.KnownX(value, results));
  ASSERT_EQ(results.Count, 2);
  EXPECT_EQ(results.Params[0], results.Params[1]);
  EXPECT_NEAR(results.Params[0], 0.4f, 1e-6f);
  EXPECT_EQ(results.Points[0].X, value);
  EXPECT_EQ(results.Points[0].Y, results.Points[1].Y);

  // Between two samples the same monotone curve crosses once.
  const float between = spline.CurvePoint(60.5L / 150.0L).X;
  // The same results object is used again, so the count also has to drop from 2 to 1.
  ASSERT_TRUE(spline.KnownX(between, results));
  EXPECT_EQ(results.Count, 1);
}

TEST(SplineSearch, CrossingsOfZeroAreFoundWithTheAbsoluteError) {
  TBSpline spline;
  AddAll(spline, {V(-10, 5), V(0, -20), V(10, 15), V(20, -5)});
  spline.SetInterpolated(true);
  for (Axis axis : {Axis::X, Axis::Y}) {
    SCOPED_TRACE(axis == Axis::X ? "KnownX(0)" : "KnownY(0)");
    TKnownResults results;
    ASSERT_TRUE(Search(spline, axis, 0, results));
    // No count is pinned here. X rises by 10 per point from -10, reaching 0 at T 1/3, which is 50
    // of 150 steps, and a crossing on a sample may be stored twice.
    for (int k = 0; k < results.Count; ++k) {
      const TVertex on = spline.CurvePoint(results.Params[std::size_t(k)]);
      EXPECT_NEAR(Coordinate(on, axis), 0.0f, 1e-4f);
      EXPECT_EQ(Coordinate(results.Points[std::size_t(k)], axis), 0.0f);
    }
  }
}

TEST(SplineSearch, EntriesBeyondTheCountAreLeftAlone) {
  TBSpline spline;
  AddAll(spline, {V(0, 0), V(10, 20)});
  TKnownResults results;
  // No parameter can be -7, since T stays within 0 to 1, so any write past the count would show.
  results.Params.fill(-7.0f);
  results.Points.fill(V(-7, -7));
  ASSERT_TRUE(spline.KnownX(5, results));
  EXPECT_EQ(results.Count, 1);
  EXPECT_EQ(results.Params[1], -7.0f);
  EXPECT_EQ(results.Points[1].X, -7.0f);
  EXPECT_EQ(results.Params[TKnownResults::MaxResults - 1], -7.0f);
}

// The exact results don't matter for these inputs; the search must return, its answer must agree
// with Count, and the entries must be plausible.
TEST(SplineSearch, OddValuesAndCurvesNeitherHangNorFail) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* label;
    std::vector<TVertex> points;
    float value;
  } rows[] = {
      {"NaN value", kFive, nan},
      {"infinite value", kFive, inf},
      {"NaN point", {V(0, 0), V(nan, 5), V(10, 10), V(20, 0)}, 5},
      {"infinite point", {V(0, 0), V(inf, 5), V(10, 10), V(20, 0)}, 5},
      {"two NaN points", {V(nan, nan), V(nan, 1)}, 1},
      {"one point", {V(10, 10)}, 5},
      {"flat curve on the value", {V(0, 3), V(5, 3), V(10, 3)}, 3},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    TBSpline spline;
    AddAll(spline, row.points);
    spline.SetInterpolated(true);
    for (Axis axis : {Axis::X, Axis::Y}) {
      TKnownResults results;
      const bool found = Search(spline, axis, row.value, results);
      EXPECT_EQ(found, results.Count > 0);
      // The limit equals the number of scan steps. The flat curve puts it to the test, because Y
      // is 3 along its whole length.
      EXPECT_LE(results.Count, 150);
      for (int k = 0; k < results.Count; ++k) {
        const float T = results.Params[std::size_t(k)];
        // NaN fails both range comparisons, so it has to be allowed by name.
        EXPECT_TRUE(std::isnan(T) || (T >= 0.0f && T <= 1.0f)) << T;
      }
    }
  }
}
