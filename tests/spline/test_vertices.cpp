// Vertices of TBSpline: corner tripling, phantom ends, the interpolation solve and its table.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/SysUtils.h"
#include "spline/BSplines.h"

namespace {

// Checks how TBSpline turns points and corner flags into the vertices that shape the curve.
// Changing a spline marks it as not built; asking for the vertex count or a curve point then
// builds it, placing vertices 1 to n and a phantom at 0 and n + 1. With interpolation on, the
// build also calls FillMatrix and then SolveMatrix, which work on a table named Matrix that lies
// outside the spline and must be empty again afterwards. Derived splines hook into these virtual
// steps to record, alter or break them.
TVertex V(float x, float y) {
  return TVertex{x, y};
}

// Compares without tolerance, for values that must be copied unchanged or computed with identical
// rounding. A NaN on either side fails, as NaN equals nothing.
void ExpectSame(const TVertex& actual, const TVertex& expected) {
  EXPECT_EQ(actual.X, expected.X);
  EXPECT_EQ(actual.Y, expected.Y);
}

// Agreement to within single-precision rounding of values of the size of `scale`.
void ExpectClose(const TVertex& actual, const TVertex& expected, float scale = 100.0f) {
  // At the default scale of 100 this allows 0.0004; a scale of 1000 allows 0.004.
  const float tolerance = scale * 4e-6f;
  EXPECT_NEAR(actual.X, expected.X, tolerance);
  EXPECT_NEAR(actual.Y, expected.Y, tolerance);
}

// Catches Exception and hands back its message; if the action ends normally, the last return is
// reached. Other exception types that don't derive from Exception pass through to the caller.
std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "";
}

const std::vector<TVertex> kFive = {V(10, 100), V(40, 30), V(70, 80), V(100, 20), V(130, 90)};

void AddAll(TBSpline& spline, const std::vector<TVertex>& points) {
  for (const TVertex& p : points) spline.AddPoint(p);
}

// Points along a wave, distinct enough that the solved vertices differ from them.
std::vector<TVertex> Wave(std::int32_t count) {
  std::vector<TVertex> points;
  // X grows by 3 per point and Y stays between 50 and 150. No three neighbours are equal, so the
  // wave by itself makes no corners.
  for (std::int32_t i = 0; i < count; ++i)
    points.push_back(V(float(i * 3), float(std::sin(i * 0.7) * 50.0 + 100.0)));
  return points;
}

// Records the calls of the solve and snapshots the table as filled, before it is solved.
class TRecordingSpline : public TBSpline {
 public:
  void FillMatrix() override {
    ++fills;
    TBSpline::FillMatrix();
  }
  void SolveMatrix() override {
    ++solves;
    // The copy has to come before the base call, which works on the table in place. It also
    // outlives the build, after which Matrix has no rows left.
    filled.assign(Matrix.begin(), Matrix.end());
    TBSpline::SolveMatrix();
  }
  int fills = 0;
  int solves = 0;
  std::vector<TMatrixRow> filled;
};

// Gaussian elimination over the whole table, without the band shortcut: every row below the
// pivot and every column, with the same precision rules as the band solve.
std::vector<TVertex> FullSolve(std::vector<TMatrixRow> M, std::vector<TVertex> V, int n) {
  for (int i = 1; i <= n; ++i) {
    for (int j = i + 1; j <= n; ++j) {
      // The factor is kept in long double while each stored element is rounded to float. The
      // result is compared bit for bit with the band solve, so changing where rounding happens
      // would break the match.
      const long double f = (long double)M[j][i] / M[i][i];
      // Starting at column 1 also overwrites M[j][i], which is harmless because the factor was
      // taken beforehand. Below the band that element is 0, so the factor is 0 and the row keeps
      // its values.
      for (int c = 1; c <= n; ++c) M[j][c] = float(M[j][c] - f * M[i][c]);
      // V is the parameter here and hides the helper function of that name. It holds the
      // right-hand sides, which must go through the same row operations as the table.
      V[j].X = float(V[j].X - f * V[i].X);
      V[j].Y = float(V[j].Y - f * V[i].Y);
    }
  }
  // Indices are 1-based as in the table; entries 0 and n + 1 stay at zero and are not part of the
  // solution.
  std::vector<TVertex> W(std::size_t(n) + 2);
  W[n].X = float((long double)V[n].X / M[n][n]);
  W[n].Y = float((long double)V[n].Y / M[n][n]);
  // Elimination leaves just the diagonal and its right neighbour in each row of such a table, so
  // working upwards needs one known value, W[i + 1].
  for (int i = n - 1; i >= 1; --i) {
    const long double inverse = 1.0L / M[i][i];
    W[i].X = float(inverse * (V[i].X - (long double)M[i][i + 1] * W[i + 1].X));
    W[i].Y = float(inverse * (V[i].Y - (long double)M[i][i + 1] * W[i + 1].Y));
  }
  return W;
}

}  // namespace

// Four plain points and one corner give 4 + 3 = 7 vertices. Point 3 fills vertices 3 to 5, which
// moves point 4 to vertex 6 and point 5 to vertex 7.
TEST(SplineVertices, ACornerIsTripled) {
  TBSpline spline;
  AddAll(spline, kFive);
  spline.FSetKnuckle(3, true);
  ASSERT_EQ(spline.NumberOfVertices(), 7);
  const std::vector<TVertex> expected = {kFive[0], kFive[1], kFive[2], kFive[2],
                                         kFive[2], kFive[3], kFive[4]};
  for (int k = 1; k <= 7; ++k) {
    SCOPED_TRACE("vertex " + std::to_string(k));
    ExpectSame(spline.FGetVertex(k), expected[std::size_t(k - 1)]);
  }
}

TEST(SplineVertices, AnInterpolatedCornerStaysFixed) {
  TBSpline spline;
  AddAll(spline, kFive);
  spline.FSetKnuckle(3, true);
  spline.SetInterpolated(true);
  ASSERT_EQ(spline.NumberOfVertices(), 7);
  for (int k = 3; k <= 5; ++k) {
    SCOPED_TRACE("vertex " + std::to_string(k));
    ExpectSame(spline.FGetVertex(k), kFive[2]);
  }
  EXPECT_NE(spline.FGetVertex(2).Y, kFive[1].Y);  // the ordinary vertices are solved
  // Each point at the parameter of its vertex (the middle one of the corner).
  const struct {
    const char* label;
    // Vertex k lies at T = (k - 1) / (n - 1). With n = 7, point 2 is vertex 2 at 1/6, the middle
    // of the corner is vertex 4 at 3/6, and point 4 is vertex 6 at 5/6.
    long double T;
    TVertex point;
  } rows[] = {{"point 1", 0.0L, kFive[0]},
              {"point 2", 1.0L / 6.0L, kFive[1]},
              {"corner point 3", 0.5L, kFive[2]},
              {"point 4", 5.0L / 6.0L, kFive[3]},
              {"point 5", 1.0L, kFive[4]}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    ExpectClose(spline.CurvePoint(row.T), row.point);
  }
}

TEST(SplineVertices, InterpolationPassesThroughEveryPoint) {
  TBSpline spline;
  AddAll(spline, kFive);
  spline.SetInterpolated(true);
  const struct {
    const char* label;
    long double T;
    TVertex point;
  } rows[] = {{"T 0", 0.0L, kFive[0]},
              {"T 0.25", 0.25L, kFive[1]},
              {"T 0.5", 0.5L, kFive[2]},
              {"T 0.75", 0.75L, kFive[3]},
              {"T 1", 1.0L, kFive[4]}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    ExpectClose(spline.CurvePoint(row.T), row.point);
  }
  // Without interpolation the curve only approaches the inner points.
  spline.SetInterpolated(false);
  // At a vertex the curve weighs the neighbours by 1/6 and the vertex by 2/3. Here that is (100 +
  // 4 * 30 + 80) / 6 = 50, well away from the point's own 30.
  EXPECT_GT(std::fabs(spline.CurvePoint(0.25L).Y - 30.0f), 5.0f);
}

TEST(SplineVertices, BandSolveMatchesTheFullElimination) {
  // Inner corners and a run of three equal points give fixed rows amid ordinary ones.
  std::vector<TVertex> points = Wave(40);
  // Array index 19 is point 20, so points 20 to 22 coincide. Unlike a flagged corner, such a run
  // adds no vertices.
  points[20] = points[19];
  points[21] = points[19];
  TRecordingSpline spline;
  AddAll(spline, points);
  spline.FSetKnuckle(8, true);
  spline.FSetKnuckle(30, true);
  spline.SetInterpolated(true);
  const int n = spline.NumberOfVertices();
  // 40 points plus two extra vertices for each of the two flagged corners.
  ASSERT_EQ(n, 44);
  ASSERT_EQ(spline.solves, 1);

  TBSpline plain;  // the vertices as built from the points, before the solve
  AddAll(plain, points);
  // The flags must match those of the solved spline, otherwise these right-hand sides would not
  // line up with the rows of the recorded table.
  plain.FSetKnuckle(8, true);
  plain.FSetKnuckle(30, true);
  std::vector<TVertex> built(std::size_t(n) + 2);
  for (int k = 1; k <= n; ++k) built[std::size_t(k)] = plain.FGetVertex(k);

  const std::vector<TVertex> expected = FullSolve(spline.filled, built, n);
  for (int k = 1; k <= n; ++k) {
    SCOPED_TRACE("vertex " + std::to_string(k));
    ExpectSame(spline.FGetVertex(k), expected[std::size_t(k)]);
  }
}

TEST(SplineVertices, CornerFlagsOnTheEndsAddNoVertices) {
  TBSpline spline;
  AddAll(spline, kFive);
  spline.FSetKnuckle(1, true);
  spline.FSetKnuckle(5, true);
  EXPECT_EQ(spline.NumberOfVertices(), 5);
  // An inner flag set after a build still counts: the vertices are rebuilt and grow by two, while
  // the flags on the ends go on adding nothing.
  spline.FSetKnuckle(2, true);
  EXPECT_EQ(spline.NumberOfVertices(), 7);
}

// Seven points without any flag must give the same table pattern and the same vertices as five
// points with point 3 flagged, because a run of three equal vertices is recognised as a corner
// whichever way it arose.
TEST(SplineVertices, ThreeEqualPointsAreFixedLikeACorner) {
  const TVertex p = kFive[2];
  TRecordingSpline equal;
  AddAll(equal, {kFive[0], kFive[1], p, p, p, kFive[3], kFive[4]});
  equal.SetInterpolated(true);
  ASSERT_EQ(equal.NumberOfVertices(), 7);
  ASSERT_EQ(equal.solves, 1);

  // The table holds floats, so the quotient is formed in long double and rounded once, which lets
  // the rows be compared exactly.
  const float sixth = float(1.0L / 6.0L);
  const float twoThirds = float(2.0L / 3.0L);
  const struct {
    const char* label;
    int row;
    // The three band elements of a row, at columns row - 1, row and row + 1. A fixed row is 0, 1,
    // 0 and makes the vertex equal to its point.
    float left, diagonal, right;
  } rows[] = {
      {"ordinary row 2", 2, sixth, twoThirds, sixth},
      {"fixed row 3", 3, 0, 1, 0},
      {"fixed row 4", 4, 0, 1, 0},
      {"fixed row 5", 5, 0, 1, 0},
      {"ordinary row 6", 6, sixth, twoThirds, sixth},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    const TMatrixRow& r = equal.filled[std::size_t(row.row)];
    EXPECT_EQ(r[std::size_t(row.row - 1)], row.left);
    EXPECT_EQ(r[std::size_t(row.row)], row.diagonal);
    EXPECT_EQ(r[std::size_t(row.row + 1)], row.right);
  }
  // The end rows are fixed too. The phantom 2 * v1 - v2 cancels the pull of v2, since (2 * v1 - v2
  // + 4 * v1 + v2) / 6 = v1, so the curve starts on the first point without solving for it.
  EXPECT_EQ(equal.filled[1][1], 1.0f);
  EXPECT_EQ(equal.filled[1][2], 0.0f);
  EXPECT_EQ(equal.filled[7][7], 1.0f);
  EXPECT_EQ(equal.filled[7][6], 0.0f);

  // The same curve as a corner at point 3.
  TBSpline corner;
  AddAll(corner, kFive);
  corner.FSetKnuckle(3, true);
  corner.SetInterpolated(true);
  ASSERT_EQ(corner.NumberOfVertices(), 7);
  // Indices 0 and 8 bring both phantoms into the comparison.
  for (int k = 0; k <= 8; ++k) {
    SCOPED_TRACE("vertex " + std::to_string(k));
    ExpectSame(equal.FGetVertex(k), corner.FGetVertex(k));
  }
}

TEST(SplineVertices, RunsOfEqualVerticesAreFixedOnlyBetweenTheEnds) {
  // The corner rule looks at vertex triples k - 1, k, k + 1 for k = 3 up to n - 2: a run that
  // takes in the first or the last vertex is no corner (those two are fixed by rows 1 and n
  // anyway), and a run of four fixes its first three only, the scan going on after them.
  const TVertex a = V(0, 0), b = V(20, 50), c = V(40, 10), d = V(60, 70), p = V(30, 30);
  // With n = 7 the middle k runs from 3 to 5. A run at 2 to 4 has its middle at 3 and is found;
  // runs at 1 to 3 and 5 to 7 have theirs at 2 and 6 and are missed. For four equal vertices at 3
  // to 6, k = 4 fixes 3 to 5, and vertex 6 stays ordinary because the scan doesn't step back to k
  // = 5.
  const struct {
    const char* label;
    std::vector<TVertex> points;
    std::vector<int> fixed;  // rows 2 .. 6 that are fixed
  } rows[] = {
      {"run at vertices 1 to 3", {p, p, p, a, b, c, d}, {}},
      {"run at vertices 2 to 4", {a, p, p, p, b, c, d}, {2, 3, 4}},
      {"run at vertices 4 to 6", {a, b, c, p, p, p, d}, {4, 5, 6}},
      {"run at vertices 5 to 7", {a, b, c, d, p, p, p}, {}},
      {"run of four at vertices 2 to 5", {a, p, p, p, p, b, c}, {2, 3, 4}},
      {"run of four at vertices 3 to 6", {a, b, p, p, p, p, c}, {3, 4, 5}},
  };
  const float sixth = float(1.0L / 6.0L);
  const float twoThirds = float(2.0L / 3.0L);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    TRecordingSpline spline;
    AddAll(spline, row.points);
    spline.SetInterpolated(true);
    ASSERT_EQ(spline.NumberOfVertices(), 7);
    ASSERT_EQ(spline.solves, 1);
    for (int r = 2; r <= 6; ++r) {
      SCOPED_TRACE("row " + std::to_string(r));
      // Rows missing from the list must carry the ordinary weights, so a row fixed by mistake
      // fails as surely as one left unfixed.
      const bool fixed = std::find(row.fixed.begin(), row.fixed.end(), r) != row.fixed.end();
      const TMatrixRow& m = spline.filled[std::size_t(r)];
      EXPECT_EQ(m[std::size_t(r - 1)], fixed ? 0.0f : sixth);
      EXPECT_EQ(m[std::size_t(r)], fixed ? 1.0f : twoThirds);
      EXPECT_EQ(m[std::size_t(r + 1)], fixed ? 0.0f : sixth);
      // A fixed vertex keeps its point exactly.
      if (fixed) ExpectSame(spline.FGetVertex(r), row.points[std::size_t(r - 1)]);
    }
  }
}

TEST(SplineVertices, OnlyUpTo249VerticesAreSolved) {
  const struct {
    const char* label;
    std::int32_t points;
    int fills;
    int solves;
    // Separate from the call counts, because at 250 vertices both steps are called and yet the
    // vertices remain the plain points.
    bool solved;
  } rows[] = {
      {"248 vertices", 248, 1, 1, true},
      {"249 vertices", 249, 1, 1, true},
      {"250 vertices: filled, not solved", 250, 1, 1, false},
      {"251 vertices: no table", 251, 0, 0, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    const std::vector<TVertex> points = Wave(row.points);
    TRecordingSpline spline;
    AddAll(spline, points);
    spline.SetInterpolated(true);
    ASSERT_EQ(spline.NumberOfVertices(), row.points);
    EXPECT_EQ(spline.fills, row.fills);
    EXPECT_EQ(spline.solves, row.solves);
    if (row.fills > 0) {
      // The snapshot exists only if the solve step was called; without a table, filled has no rows
      // to index.
      EXPECT_EQ(spline.filled[2][2], float(2.0L / 3.0L));
    }
    // The wave has no corners, so vertex k comes from point k, and vertex 100 from points[99].
    // Being far from the fixed ends, it must move when the solve takes place.
    const TVertex v = spline.FGetVertex(100);
    if (row.solved) {
      EXPECT_NE(v.Y, points[99].Y);
      // The curve passes through the points at the parameters of their vertices.
      for (int k : {1, 2, 100, row.points - 1, row.points}) {
        SCOPED_TRACE("point " + std::to_string(k));
        // X reaches 3 * 248 = 744 here, so the tolerance is taken for values of size 1000 instead
        // of 100.
        ExpectClose(spline.CurvePoint((long double)(k - 1) / (row.points - 1)),
                    points[std::size_t(k - 1)], 1000.0f);
      }
    } else {
      ExpectSame(v, points[99]);
    }
    // Whichever way the build went, solved, filled without solving or without a table, it must
    // leave all rows empty for the next spline.
    for (std::size_t r = 0; r < Matrix.size(); ++r) EXPECT_TRUE(Matrix[r].empty()) << r;
  }
}

TEST(SplineVertices, TwoPointsGiveAStraightSegment) {
  TRecordingSpline spline;
  spline.AddPoint(V(1, 2));
  spline.AddPoint(V(5, 10));
  spline.SetInterpolated(true);
  ASSERT_EQ(spline.NumberOfVertices(), 2);
  EXPECT_EQ(spline.solves, 1);  // called, but solves nothing
  // The phantom mirrors the second vertex at the first: 2 * 1 - 5 = -3 and 2 * 2 - 10 = -6. All
  // four vertices are then evenly spaced on one line, so the curve moves along it at constant
  // speed and T 0.25 gives X 1 + 0.25 * 4 = 2.
  ExpectSame(spline.FGetVertex(0), V(-3, -6));
  ExpectSame(spline.FGetVertex(1), V(1, 2));
  ExpectSame(spline.FGetVertex(2), V(5, 10));
  ExpectSame(spline.FGetVertex(3), V(9, 18));
  ExpectClose(spline.CurvePoint(0.25L), V(2, 4));
  ExpectClose(spline.CurvePoint(0.5L), V(3, 6));
}

TEST(SplineVertices, VertexIndexRangeIncludesThePhantoms) {
  TBSpline spline;
  AddAll(spline, kFive);
  ASSERT_EQ(spline.NumberOfVertices(), 5);
  // Worked out, the phantoms are (-20, 170) and (160, 160), each from the end vertex and its
  // neighbour.
  ExpectSame(spline.FGetVertex(0), V(2 * 10 - 40, 2 * 100 - 30));
  ExpectSame(spline.FGetVertex(6), V(2 * 130 - 100, 2 * 90 - 20));

  // With n = 5 the valid indices are 0 to 6, for reading and for storing alike. The message names
  // the method and the rejected index.
  const struct {
    const char* label;
    std::function<void()> action;
    std::string message;
  } rows[] = {
      {"FGetVertex(-1)", [&] { spline.FGetVertex(-1); },
       "List index out of bounds in TBSpline.FGetVertex. (-1)."},
      {"FGetVertex(n + 2)", [&] { spline.FGetVertex(7); },
       "List index out of bounds in TBSpline.FGetVertex. (7)."},
      {"FSetVertex(-1)", [&] { spline.FSetVertex(-1, V(0, 0)); },
       "List index out of bounds in TBSpline.FSetVertex. (-1)."},
      {"FSetVertex(n + 2)", [&] { spline.FSetVertex(7, V(0, 0)); },
       "List index out of bounds in TBSpline.FSetVertex. (7)."},
      {"FGetVertex(n + 1)", [&] { spline.FGetVertex(6); }, ""},
      {"FSetVertex(0)", [&] { spline.FSetVertex(0, V(-20, 170)); }, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    // The lambdas run here, one after another on the same spline, and not when the table of rows
    // is set up.
    EXPECT_EQ(MessageOf(row.action), row.message);
  }
}

TEST(SplineVertices, FewerThanTwoPointsHaveNoVertices) {
  for (int count : {0, 1}) {
    SCOPED_TRACE(std::to_string(count) + " points");
    TBSpline spline;
    if (count == 1) spline.AddPoint(V(5, 5));
    // Not built: any index answers (0, 0) without an error, and nothing is built.
    for (int index : {-5, 0, 1, 2, 100}) ExpectSame(spline.FGetVertex(index), V(0, 0));
    // Reading a vertex of such a spline doesn't start a build, and with no build there is no range
    // to check.
    EXPECT_FALSE(spline.Built());

    // Asking for the count does build, with n = 0. From here on the range 0 to n + 1 is enforced,
    // so 0 and 1 still answer while 2 and -1 raise the error.
    EXPECT_EQ(spline.NumberOfVertices(), 0);
    EXPECT_TRUE(spline.Built());
    ExpectSame(spline.MinPoint(), V(0, 0));
    // The extents are the fixed pair (0, 0) and (1, 1), even when the single point is at (5, 5).
    ExpectSame(spline.MaxPoint(), V(1, 1));
    ExpectSame(spline.FGetVertex(0), V(0, 0));
    ExpectSame(spline.FGetVertex(1), V(0, 0));
    EXPECT_EQ(MessageOf([&] { spline.FGetVertex(2); }),
              "List index out of bounds in TBSpline.FGetVertex. (2).");
    EXPECT_EQ(MessageOf([&] { spline.FGetVertex(-1); }),
              "List index out of bounds in TBSpline.FGetVertex. (-1).");
    // There is nothing to store into; the store at a valid index has no effect.
    EXPECT_EQ(MessageOf([&] { spline.FSetVertex(1, V(3, 3)); }), "");
    ExpectSame(spline.FGetVertex(1), V(0, 0));
    EXPECT_EQ(MessageOf([&] { spline.FSetVertex(2, V(3, 3)); }),
              "List index out of bounds in TBSpline.FSetVertex. (2).");
  }
}

TEST(SplineVertices, AStoredVertexLastsUntilTheNextChange) {
  TBSpline spline;
  AddAll(spline, kFive);
  // This read builds the curve, so the vertex stored next changes a finished build.
  const TVertex before = spline.CurvePoint(0.5L);
  spline.FSetVertex(3, V(70, 280));
  EXPECT_TRUE(spline.Built());
  ExpectSame(spline.FGetVertex(3), V(70, 280));
  // Vertex 3 rises from 80 to 280, by 200, and has weight 2/3 at T 0.5, so the curve rises by
  // about 133.3 there while its X stays put.
  ExpectClose(spline.CurvePoint(0.5L), V(70, before.Y + 200.0f * 2.0f / 3.0f));
  ExpectSame(spline.FGetVertex(0), V(-20, 170));  // phantoms are not recomputed

  // Point 5 receives the value it already had: the call alone is enough to discard the stored
  // vertex.
  spline.FSetPoint(5, kFive[4]);  // any change rebuilds from the points
  ExpectSame(spline.FGetVertex(3), kFive[2]);
  ExpectClose(spline.CurvePoint(0.5L), before);
}

TEST(SplineVertices, BuildRecordsTheExtentsOfThePoints) {
  TBSpline spline;
  AddAll(spline, kFive);
  spline.SetInterpolated(true);
  // Called for its side effect, the build. The solved inner vertices differ from the points, yet
  // the extents below are those of the points, with X and Y taken independently.
  spline.NumberOfVertices();
  ExpectSame(spline.MinPoint(), V(10, 20));
  ExpectSame(spline.MaxPoint(), V(130, 100));
}

namespace {

// Reads the points mirrored at the Y axis.
class TMirroredSpline : public TBSpline {
 public:
  // The stored points stay as added; the mirroring shows up in the vertices only if the build
  // reads through this method.
  TVertex FGetPoint(std::int32_t Index) const override {
    const TVertex p = TBSpline::FGetPoint(Index);
    return TVertex{-p.X, p.Y};
  }
};

// Treats every inner point as a corner.
class TAllCornersSpline : public TBSpline {
 public:
  bool FGetKnuckle(std::int32_t Index) const override {
    // Indices are 1-based, so this leaves out the first and the last point.
    return Index > 1 && Index < NumberOfPoints();
  }
};

// Answers differently on every call, as a faulty override might.
class TFlickeringSpline : public TBSpline {
 public:
  bool FGetKnuckle(std::int32_t Index) const override {
    // Counting comes before the range test, so calls for the end points flip the answer as well.
    // Two questions about the same point can therefore be answered differently.
    ++calls;
    return Index > 1 && Index < NumberOfPoints() && calls % 2 == 0;
  }
  // Mutable because FGetKnuckle is const and still has to count.
  mutable int calls = 0;
};

// Fails while filling the table.
class TFailingSpline : public TBSpline {
 public:
  void FillMatrix() override {
    TBSpline::FillMatrix();
    // Thrown after the base call, so the failure comes once the table has been filled and there
    // are rows to clean up.
    throw std::runtime_error("fill failed");
  }
};

}  // namespace

TEST(SplineVertices, BuildReadsThroughTheVirtualAccessors) {
  TMirroredSpline mirrored;
  AddAll(mirrored, kFive);
  ASSERT_EQ(mirrored.NumberOfVertices(), 5);
  ExpectSame(mirrored.FGetVertex(2), V(-40, 30));
  // The phantom is derived from the mirrored points: 2 * -10 + 40 = 20. Mirroring also swaps the X
  // extents, so the largest X, 130, becomes the minimum -130.
  ExpectSame(mirrored.FGetVertex(0), V(20, 170));
  ExpectSame(mirrored.MinPoint(), V(-130, 20));
  ExpectSame(mirrored.MaxPoint(), V(-10, 100));
  ExpectClose(mirrored.CurvePoint(0.0L), V(-10, 100));

  TAllCornersSpline corners;
  AddAll(corners, kFive);
  // Two ends plus three inner points of three vertices each. Point 2 takes vertices 2 to 4 and
  // point 3 takes 5 to 7, so indices 4 and 5 straddle the border between them.
  EXPECT_EQ(corners.NumberOfVertices(), 11);
  ExpectSame(corners.FGetVertex(4), kFive[1]);
  ExpectSame(corners.FGetVertex(5), kFive[2]);
}

TEST(SplineVertices, AnInconsistentCornerOverrideStaysInsideTheArray) {
  TFlickeringSpline spline;
  AddAll(spline, kFive);
  spline.SetInterpolated(true);
  const std::int32_t n = spline.NumberOfVertices();
  // The bounds are no corner at all, 5, and all three inner points as corners, 5 + 3 * 2 = 11.
  // What the count is in between depends on the order of the calls.
  EXPECT_GE(n, 5);
  EXPECT_LE(n, 11);
  // The phantoms are included, so the whole index range has to be filled with usable values even
  // if the corner answers changed during the build.
  for (int k = 0; k <= n + 1; ++k) EXPECT_TRUE(std::isfinite(spline.FGetVertex(k).X)) << k;
}

TEST(SplineVertices, AFailedBuildLeavesNoTableAndNoHalfBuiltCurve) {
  TFailingSpline spline;
  AddAll(spline, kFive);
  spline.SetInterpolated(true);
  EXPECT_THROW(spline.NumberOfVertices(), std::runtime_error);
  // The exception reaches the caller, and the spline must still count as not built so that the
  // next request starts afresh.
  EXPECT_FALSE(spline.Built());
  for (std::size_t r = 0; r < Matrix.size(); ++r) EXPECT_TRUE(Matrix[r].empty()) << r;
  // Without interpolation the failing step isn't called, so the same object can recover and build
  // its five vertices.
  spline.SetInterpolated(false);
  EXPECT_EQ(spline.NumberOfVertices(), 5);
}

TEST(SplineVertices, TheSolveOutsideBuildDoesNothing) {
  TBSpline spline;
  AddAll(spline, kFive);
  spline.SetInterpolated(true);
  ASSERT_EQ(spline.NumberOfVertices(), 5);
  const TVertex before = spline.FGetVertex(2);
  // The build is over and its table released. Calling the two steps by hand must neither bring the
  // rows back nor change a vertex.
  spline.FillMatrix();
  spline.SolveMatrix();
  ExpectSame(spline.FGetVertex(2), before);
  for (std::size_t r = 0; r < Matrix.size(); ++r) EXPECT_TRUE(Matrix[r].empty()) << r;
}

TEST(SplineVertices, NonFiniteCoordinatesBuildWithoutFault) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* label;
    // The huge row is finite, but doubling 3e38 passes the float maximum of about 3.4e38, so
    // arithmetic on it can overflow to infinity.
    TVertex odd;
  } rows[] = {{"NaN", V(nan, 5)}, {"infinite", V(inf, -inf)}, {"huge", V(3e38f, -3e38f)}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    TBSpline spline;
    AddAll(spline, kFive);
    spline.FSetPoint(3, row.odd);
    spline.FSetKnuckle(2, true);
    spline.SetInterpolated(true);
    // The count follows from the number of points and the corner at point 2, 5 + 2, whatever the
    // coordinates are.
    EXPECT_EQ(spline.NumberOfVertices(), 7);
    // The values are ignored, as they may be NaN or infinite; the evaluations just have to return
    // and leave the spline built.
    spline.CurvePoint(0.5L);
    spline.FirstDerivative(0.5L);
    EXPECT_TRUE(spline.Built());
  }
}

TEST(SplineVertices, SplinesOnDifferentThreadsSolveIndependently) {
  // Every thread solves its own splines again and again; each result must equal the one made
  // alone, which fails when the threads shared one table.
  constexpr int kThreads = 4;
  std::vector<std::vector<TVertex>> inputs;
  std::vector<std::vector<TVertex>> expected;
  for (int t = 0; t < kThreads; ++t) {
    // The threads get 60, 100, 140 and 180 points, all within the limit for solving. Different
    // sizes and the Y shift below make any mixing of tables visible in the results.
    std::vector<TVertex> points = Wave(60 + 40 * t);
    for (TVertex& p : points) p.Y += float(t * 17);
    TBSpline alone;
    AddAll(alone, points);
    alone.SetInterpolated(true);
    std::vector<TVertex> vertices;
    // Runs from 0 to n + 1, so the expected list holds the phantoms too and its index equals the
    // vertex index.
    for (int k = 0; k <= alone.NumberOfVertices() + 1; ++k) vertices.push_back(alone.FGetVertex(k));
    inputs.push_back(points);
    expected.push_back(vertices);
  }
  // One counter per thread: each thread writes to its own element, so no lock is needed.
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The index is captured by value because the loop goes on changing it while the thread runs.
    // The vectors are captured by reference and stay alive until after the joins.
    threads.emplace_back([&, t] {
      for (int round = 0; round < 200; ++round) {
        TBSpline spline;
        AddAll(spline, inputs[std::size_t(t)]);
        spline.SetInterpolated(true);
        const std::vector<TVertex>& want = expected[std::size_t(t)];
        for (int k = 0; k < int(want.size()); ++k) {
          const TVertex v = spline.FGetVertex(k);
          // Exact comparison is right here, as the same input solved by the same steps must round
          // the same way.
          if (v.X != want[std::size_t(k)].X || v.Y != want[std::size_t(k)].Y)
            ++mismatches[std::size_t(t)];
        }
      }
    });
  }
  // All threads must be joined before the counters are read, and a std::thread destroyed while
  // still joinable would end the program.
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[std::size_t(t)], 0) << "thread " << t;
}
