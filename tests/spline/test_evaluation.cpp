// Evaluation of TBSpline: curve points, both derivative sums and the control-point box.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "spline/BSplines.h"

namespace {

// Evaluates TBSpline at chosen parameters and compares the curve, its two derivative sums and the
// control-point box with known or independently computed results. A shared table of shapes, with
// and without corners and interpolation, feeds the tests of properties that hold for every spline
// in it. The parameter T runs from 0 to 1 over the whole curve, while the derivatives are taken
// with respect to the vertex parameter s, which explains the sign and scale factors in the
// expectations. Evaluation builds the curve on demand, so no test has to build it first.
TVertex V(float x, float y) {
  return TVertex{x, y};
}

void ExpectClose(const TVertex& actual, const TVertex& expected, float tolerance = 4e-4f) {
  EXPECT_NEAR(actual.X, expected.X, tolerance);
  EXPECT_NEAR(actual.Y, expected.Y, tolerance);
}

const std::vector<TVertex> kFive = {V(10, 100), V(40, 30), V(70, 80), V(100, 20), V(130, 90)};

void AddAll(TBSpline& spline, const std::vector<TVertex>& points) {
  for (const TVertex& p : points) spline.AddPoint(p);
}

// The corner numbers are 1-based point indices, as FSetKnuckle takes them.
struct Shape {
  const char* label;
  std::vector<TVertex> points;
  std::vector<std::int32_t> corners;
  bool interpolated;
};

const std::vector<Shape> kShapes = {
    {"two points", {V(0, 0), V(10, 0)}, {}, false},
    {"two points interpolated", {V(3, -4), V(-8, 12)}, {}, true},
    {"five points", kFive, {}, false},
    {"five points interpolated", kFive, {}, true},
    {"corner", kFive, {3}, false},
    {"corner interpolated", kFive, {2, 4}, true},
};

void Fill(TBSpline& spline, const Shape& shape) {
  AddAll(spline, shape.points);
  // The points must be in place before this loop, since FSetKnuckle raises an exception for an
  // index past the last point.
  for (std::int32_t corner : shape.corners) spline.FSetKnuckle(corner, true);
  spline.SetInterpolated(shape.interpolated);
}

}  // namespace

TEST(SplineEvaluation, TheCurveRunsFromTheFirstToTheLastPoint) {
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(shape.label);
    TBSpline spline;
    Fill(spline, shape);
    // Both ends are met even by the shapes that are not interpolated and so need not pass through
    // their inner points.
    ExpectClose(spline.CurvePoint(0.0L), shape.points.front());
    ExpectClose(spline.CurvePoint(1.0L), shape.points.back());
  }
}

TEST(SplineEvaluation, TwoPointSplineAndItsDerivatives) {
  TBSpline spline;
  spline.AddPoint(V(0, 0));
  spline.AddPoint(V(10, 0));
  ExpectClose(spline.CurvePoint(0.5L), V(5, 0));
  // With two vertices s = T + 1, so the scale is 1 and only the sign differs: X grows by 10 over
  // the range and the first derivative is -10.
  ExpectClose(spline.FirstDerivative(0.5L), V(-10, 0));
  ExpectClose(spline.SecondDerivative(0.5L), V(0, 0));
  // A straight segment has the same speed everywhere.
  ExpectClose(spline.FirstDerivative(0.1L), V(-10, 0));
  ExpectClose(spline.CurvePoint(0.3L), V(3, 0));
}

TEST(SplineEvaluation, FewerThanTwoPointsEvaluateToTheOrigin) {
  for (int count : {0, 1}) {
    SCOPED_TRACE(std::to_string(count) + " points");
    TBSpline spline;
    if (count == 1) spline.AddPoint(V(7, 9));
    for (long double T : {0.0L, 0.5L, 1.0L}) {
      EXPECT_EQ(spline.CurvePoint(T).X, 0.0f);
      EXPECT_EQ(spline.CurvePoint(T).Y, 0.0f);
      EXPECT_EQ(spline.FirstDerivative(T).X, 0.0f);
      EXPECT_EQ(spline.SecondDerivative(T).Y, 0.0f);
    }
  }
}

TEST(SplineEvaluation, DerivativesMatchDifferencesOfTheCurve) {
  // FirstDerivative is -dP/ds and SecondDerivative d2P/ds2 with s = T * (n - 1) + 1, so with
  // respect to T: dP/dT = -(n - 1) * First and d(First)/dT = -(n - 1) * Second.
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(shape.label);
    TBSpline spline;
    Fill(spline, shape);
    // The scale counts vertices, not points. A corner adds two, so five points with one corner
    // have 7 vertices and a scale of 6.
    const long double scale = spline.NumberOfVertices() - 1;
    // The samples keep clear of 0 and 1, so T - h and T + h both stay inside the curve.
    for (long double T : {0.13L, 0.37L, 0.61L, 0.88L}) {
      SCOPED_TRACE("T " + std::to_string(double(T)));
      const long double h = 1e-3L;
      const TVertex ahead = spline.CurvePoint(T + h);
      const TVertex behind = spline.CurvePoint(T - h);
      const TVertex first = spline.FirstDerivative(T);
      // Two percent of the expected size covers the error of the difference quotient; the constant
      // 0.05 keeps the check usable where the derivative is close to zero and rounding dominates.
      const double tolerance =
          0.02 * (std::fabs(first.X) + std::fabs(first.Y)) * double(scale) + 0.05;
      EXPECT_NEAR((ahead.X - behind.X) / double(2 * h), -double(scale) * first.X, tolerance);
      EXPECT_NEAR((ahead.Y - behind.Y) / double(2 * h), -double(scale) * first.Y, tolerance);

      const TVertex firstAhead = spline.FirstDerivative(T + h);
      const TVertex firstBehind = spline.FirstDerivative(T - h);
      const TVertex second = spline.SecondDerivative(T);
      // Dividing by 2h = 0.002 magnifies single-precision rounding 500 times, so the second
      // derivative needs the same kind of allowance.
      const double tolerance2 =
          0.02 * (std::fabs(second.X) + std::fabs(second.Y)) * double(scale) + 0.05;
      EXPECT_NEAR((firstAhead.X - firstBehind.X) / double(2 * h), -double(scale) * second.X,
                  tolerance2);
      EXPECT_NEAR((firstAhead.Y - firstBehind.Y) / double(2 * h), -double(scale) * second.Y,
                  tolerance2);
    }
  }
}

TEST(SplineEvaluation, ACurveTowardLargerXHasANegativeFirstDerivativeX) {
  TBSpline spline;
  AddAll(spline, kFive);
  spline.SetInterpolated(true);
  // The X values of the points rise steadily, so the sign must hold along the whole curve, both
  // ends included.
  for (long double T : {0.0L, 0.2L, 0.5L, 0.9L, 1.0L}) {
    SCOPED_TRACE("T " + std::to_string(double(T)));
    EXPECT_LT(spline.FirstDerivative(T).X, 0.0f);
  }
}

TEST(SplineEvaluation, EvaluationBuildsTheCurveOnce) {
  TBSpline spline;
  AddAll(spline, kFive);
  EXPECT_FALSE(spline.Built());
  spline.CurvePoint(0.5L);
  EXPECT_TRUE(spline.Built());
  // Changing a point discards the built curve, and the next evaluation, here a derivative, builds
  // it again.
  spline.FSetPoint(2, V(40, 60));
  EXPECT_FALSE(spline.Built());
  spline.SecondDerivative(0.5L);
  EXPECT_TRUE(spline.Built());
}

TEST(SplineEvaluation, ParametersOutsideTheRangeStayInsideTheVertices) {
  const long double inf = std::numeric_limits<long double>::infinity();
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  const struct {
    const char* label;
    long double T;
    bool origin;  // nothing of the curve lies there
  } rows[] = {
      {"slightly below 0", -0.01L, false},
      {"slightly above 1", 1.01L, false},
      {"far below", -3.0L, true},
      {"far above", 5.0L, true},
      {"huge", 1e30L, true},
      {"huge negative", -1e30L, true},
      {"infinite", inf, true},
      {"negative infinite", -inf, true},
      {"NaN", nan, true},
  };
  // The same T lands at different places for the two sizes: T = 5 gives s = 6 with two vertices
  // and s = 21 with five.
  for (int count : {2, 5}) {
    TBSpline spline;
    AddAll(spline, std::vector<TVertex>(kFive.begin(), kFive.begin() + count));
    spline.SetInterpolated(true);
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(row.label) + ", " + std::to_string(count) + " points");
      const std::function<TVertex(long double)> evaluations[] = {
          [&](long double T) { return spline.CurvePoint(T); },
          [&](long double T) { return spline.FirstDerivative(T); },
          [&](long double T) { return spline.SecondDerivative(T); },
      };
      for (const auto& evaluate : evaluations) {
        const TVertex p = evaluate(row.T);
        EXPECT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y));
        // Just outside the range some vertices still contribute, so those rows require finite
        // values only.
        if (row.origin) {
          EXPECT_EQ(p.X, 0.0f);
          EXPECT_EQ(p.Y, 0.0f);
        }
      }
    }
  }
}

TEST(SplineEvaluation, UpdateMinMaxWidensTheGivenBox) {
  TBSpline spline;
  AddAll(spline, {V(10, 100), V(40, 30), V(70, 80)});
  // Each coordinate is widened on its own. In the last row min X drops from 20 to 10 while min Y
  // stays 0, because the lowest point is at 30; max grows from (50, 90) to (70, 100).
  const struct {
    const char* label;
    TVertex min, max;
    TVertex wantMin, wantMax;
  } rows[] = {
      {"inverted box", V(1000, 1000), V(-1000, -1000), V(10, 30), V(70, 100)},
      {"box from elsewhere is kept", V(0, 0), V(500, 500), V(0, 0), V(500, 500)},
      {"partly wider box", V(20, 0), V(50, 90), V(10, 0), V(70, 100)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    // UpdateMinMax writes through its arguments, so it works on copies and leaves the row as it
    // is.
    TVertex min = row.min;
    TVertex max = row.max;
    spline.UpdateMinMax(min, max);
    EXPECT_EQ(min.X, row.wantMin.X);
    EXPECT_EQ(min.Y, row.wantMin.Y);
    EXPECT_EQ(max.X, row.wantMax.X);
    EXPECT_EQ(max.Y, row.wantMax.Y);
  }

  // Without points there is nothing to widen by, and even an inverted box comes back unchanged.
  TBSpline empty;
  TVertex min = V(3, 4);
  TVertex max = V(-3, -4);
  empty.UpdateMinMax(min, max);
  EXPECT_EQ(min.X, 3.0f);
  EXPECT_EQ(max.Y, -4.0f);
}
