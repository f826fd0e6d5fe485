// Results of the spline checked bit for bit against values worked out by hand from the
// curve's formulas, with every rounding to single precision where the formulas put it: the
// parameter of CurvePoint, the sums of the curve and its derivatives, and the crossing search
// with its stopping rule and its cap on refinement steps.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "spline/BSplines.h"

namespace {

std::uint32_t Bits(float f) {
  return std::bit_cast<std::uint32_t>(f);
}

// The two-point spline from (1.5, 3.25) to (1000.1, -7.7): vertices -997.1, 1.5, 1000.1 and
// 1998.7 in X. Its terms differ by three orders of magnitude, so each rounding point shows.
TBSpline TwoPoints() {
  TBSpline spline;
  spline.AddPoint(TVertex{1.5f, 3.25f});
  spline.AddPoint(TVertex{1000.1f, -7.7f});
  return spline;
}

// Counts the curve evaluations a search makes.
class TCountingSpline : public TBSpline {
 public:
  TVertex CurvePoint(long double T) override {
    ++Evaluations;
    return TBSpline::CurvePoint(T);
  }
  int Evaluations = 0;
};

}  // namespace

TEST(SplineExactValues, CurveAndDerivativeSumsRoundWhereTheFormulasSay) {
  // T = k / 199. CurvePoint rounds s = T (n - 1) + 1 to single precision, the derivatives keep
  // it extended; all three round each coordinate to single after every addition. The other
  // choices give other bits in these rows (s kept extended for CurvePoint, rounded for the
  // derivatives, or the sum rounded once at the end).
  enum class Kind { Curve, First, Second };
  const struct {
    const char* label;
    Kind kind;
    int k;
    std::uint32_t x, y;
  } rows[] = {
      {"curve at 1/199", Kind::Curve, 1, 0x40d0946b, 0x404c7a76},
      {"curve at 3/199", Kind::Curve, 3, 0x41846f0d, 0x40456f6b},
      {"curve at 5/199", Kind::Curve, 5, 0x41d4b942, 0x403e6459},
      {"first derivative at 6/199", Kind::First, 6, 0xc479a665, 0x412f3333},
      {"first derivative at 11/199", Kind::First, 11, 0xc479a665, 0x412f3332},
      {"second derivative at 1/199", Kind::Second, 1, 0xb7c7eb6b, 0x33546c0f},
      {"second derivative at 3/199", Kind::Second, 3, 0xb71f8481, 0x3437510c},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    TBSpline spline = TwoPoints();
    const long double T = (long double)row.k / 199.0L;
    const TVertex v = row.kind == Kind::Curve   ? spline.CurvePoint(T)
                      : row.kind == Kind::First ? spline.FirstDerivative(T)
                                                : spline.SecondDerivative(T);
    EXPECT_EQ(Bits(v.X), row.x) << v.X;
    EXPECT_EQ(Bits(v.Y), row.y) << v.Y;
  }
}

TEST(SplineExactValues, SearchStopsOnTheRelativeErrorAndAfter81Steps) {
  // Three points, not interpolated; one crossing each. The search makes 150 scan evaluations,
  // then per result its refinement steps, the stored point and the restart of the scan.
  // With Value 0 the error is absolute; otherwise relative, which at 1.3E6 stops a step
  // earlier than the absolute error would (at 0x3efbb288), and at 1E-7 and 3E-30 never drops
  // below 1E-5: those stop at the cap, after 81 steps (the absolute error needs 2).
  const struct {
    const char* label;
    std::vector<TVertex> points;
    float value;
    int steps;
    std::uint32_t param, y;
  } rows[] = {
      {"large value, relative error",
       {{0, 0}, {1e6f, 1}, {4e6f, 0}},
       1.3e6f,
       2,
       0x3efbb286,
       0x3f2a9842},
      {"large value, first estimate close enough",
       {{0, 0}, {1e6f, 1}, {4e6f, 0}},
       2.9e6f,
       1,
       0x3f5054f9,
       0x3eb5db90},
      {"zero, absolute error", {{-30, 0}, {10, 1}, {100, 0}}, 0.0f, 2, 0x3eaef8aa, 0x3f13b9bd},
      {"tiny value, capped", {{-30, 0}, {10, 1}, {100, 0}}, 1e-7f, 81, 0x3eaef8ab, 0x3f13b9be},
      {"tinier value, capped", {{-30, 0}, {10, 1}, {100, 0}}, 3e-30f, 81, 0x3eaef8ab, 0x3f13b9be},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    TCountingSpline spline;
    for (const TVertex& p : row.points) spline.AddPoint(p);
    TKnownResults results;
    ASSERT_TRUE(spline.KnownX(row.value, results));
    ASSERT_EQ(results.Count, 1);
    EXPECT_EQ(spline.Evaluations, 150 + row.steps + 2);
    EXPECT_EQ(Bits(results.Params[0]), row.param) << results.Params[0];
    EXPECT_EQ(Bits(results.Points[0].X), Bits(row.value));
    EXPECT_EQ(Bits(results.Points[0].Y), row.y) << results.Points[0].Y;
  }
}
