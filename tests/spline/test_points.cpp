// Control points of TBSpline: storage, corner flags, properties, invalidation and index errors.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/SysUtils.h"
#include "spline/BSplines.h"

namespace {

// Exercises the point list of TBSpline through its public accessors: adding, replacing and reading
// points, corner flags, capacity, and the properties that steer building and drawing. Indices are
// 1-based, and a bad one raises an Exception whose text is compared in full. Many tests follow one
// pattern: NumberOfVertices is called to build the curve, something is changed, and Built then
// tells whether the change discarded it. The vertex count also reveals corners, because a corner
// adds two vertices to the one per point.
TVertex V(float x, float y) {
  return TVertex{x, y};
}

void ExpectVertex(const TVertex& actual, float x, float y) {
  EXPECT_FLOAT_EQ(actual.X, x);
  EXPECT_FLOAT_EQ(actual.Y, y);
}

// Runs action and returns the message of the Exception it raises ("" when it raises none).
std::string MessageOf(const std::function<void()>& action) {
  // Only Exception is turned into a message; anything else thrown leaves the helper and fails the
  // test.
  try {
    action();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "";
}

void AddPoints(TBSpline& spline, std::int32_t count) {
  // Point i becomes (i, 2i), so a value read back shows which point it came from. Numbering
  // restarts at 1 on every call, even when the spline already holds points.
  for (std::int32_t i = 1; i <= count; ++i) spline.AddPoint(V(float(i), float(2 * i)));
}

// Built must be false here, so this has to run before any call that builds the curve. The box from
// (0, 0) to (1, 1) is what MinPoint and MaxPoint report without a built curve.
void ExpectEmptyDefaults(const TBSpline& spline) {
  EXPECT_EQ(spline.NumberOfPoints(), 0);
  EXPECT_EQ(spline.Capacity(), 0);
  EXPECT_FALSE(spline.Interpolated());
  EXPECT_EQ(spline.NumberOfLines(), 100);
  EXPECT_FALSE(spline.ShowPoints());
  EXPECT_FALSE(spline.Built());
  ExpectVertex(spline.MinPoint(), 0, 0);
  ExpectVertex(spline.MaxPoint(), 1, 1);
}

// Adds nothing but a class name, which the index errors are expected to carry.
class TNamedSpline : public TBSpline {};

}  // namespace

TEST(SplinePoints, NewAndClearedSplinesHaveTheDefaults) {
  TBSpline fresh;
  {
    SCOPED_TRACE("new spline");
    ExpectEmptyDefaults(fresh);
  }

  TBSpline used;
  AddPoints(used, 30);
  used.FSetKnuckle(5, true);
  used.SetInterpolated(true);
  used.SetNumberOfLines(600);
  used.SetShowPoints(true);
  // 30 points plus two extra vertices for the corner at point 5. The call also builds the curve,
  // which the next check relies on.
  EXPECT_EQ(used.NumberOfVertices(), 32);
  EXPECT_TRUE(used.Built());
  used.Clear();
  {
    SCOPED_TRACE("cleared spline");
    ExpectEmptyDefaults(used);
    // Asked after the defaults, because this call can build the curve and the defaults include an
    // unbuilt one.
    EXPECT_EQ(used.NumberOfVertices(), 0);
  }
}

TEST(SplinePoints, StorageGrowsBy25AndKeepsPointsAndFlags) {
  TBSpline spline;
  // Exactly fills the first block, so the next point is the one that forces growth.
  AddPoints(spline, 25);
  EXPECT_EQ(spline.Capacity(), 25);
  spline.FSetKnuckle(7, true);
  spline.FSetKnuckle(24, true);

  spline.AddPoint(V(100, 200));
  EXPECT_EQ(spline.Capacity(), 50);
  EXPECT_EQ(spline.NumberOfPoints(), 26);
  for (std::int32_t i = 1; i <= 25; ++i) {
    SCOPED_TRACE("point " + std::to_string(i));
    ExpectVertex(spline.FGetPoint(i), float(i), float(2 * i));
    // With 26 points, point 25 is an inner one, so its stored flag is read and not the fixed
    // answer for a last point.
    EXPECT_EQ(spline.FGetKnuckle(i), i == 7 || i == 24);
  }
  ExpectVertex(spline.FGetPoint(26), 100, 200);
  EXPECT_FALSE(spline.FGetKnuckle(25));  // a fresh slot of the grown storage

  // 26 + 24 = 50 fills the second block without growing it; the point after that moves the
  // capacity to 75.
  AddPoints(spline, 24);
  EXPECT_EQ(spline.Capacity(), 50);
  spline.AddPoint(V(0, 0));
  EXPECT_EQ(spline.Capacity(), 75);
}

TEST(SplinePoints, StorageHoldsMoreThan8175Points) {
  TBSpline spline;
  // 8175 is 327 blocks of 25, so the storage is exactly full and the next point has to enlarge it.
  AddPoints(spline, 8175);
  EXPECT_EQ(spline.Capacity(), 8175);
  spline.FSetKnuckle(8000, true);
  spline.AddPoint(V(-1, -2));
  // Asks only for spare room beyond the new point and leaves the size of the step open.
  EXPECT_GT(spline.Capacity(), 8176);
  EXPECT_EQ(spline.NumberOfPoints(), 8176);
  ExpectVertex(spline.FGetPoint(8175), 8175, 16350);
  ExpectVertex(spline.FGetPoint(8176), -1, -2);
  EXPECT_TRUE(spline.FGetKnuckle(8000));
  EXPECT_EQ(spline.NumberOfVertices(), 8176 + 2);
}

TEST(SplinePoints, AMillionPointsAreAllKept) {
  TBSpline spline;
  constexpr std::int32_t count = 1000000;
  for (std::int32_t i = 0; i < count; ++i) spline.AddPoint(V(float(i % 1000), float(i / 1000)));
  EXPECT_EQ(spline.NumberOfPoints(), count);
  EXPECT_GE(spline.Capacity(), count);
  ExpectVertex(spline.FGetPoint(1), 0, 0);
  ExpectVertex(spline.FGetPoint(count), 999, 999);
  // Points are read from 1 but were generated from 0, so point 123457 comes from i = 123456: X is
  // 456 and Y is 123.
  ExpectVertex(spline.FGetPoint(123457), 456, 123);
}

TEST(SplinePoints, IndexErrorsNameTheAccessorAndIndex) {
  struct Row {
    const char* label;
    std::int32_t points;
    std::function<void(TBSpline&)> action;
    std::string message;
  };
  const std::vector<Row> rows = {
      {"FGetPoint(0)", 3, [](TBSpline& s) { s.FGetPoint(0); },
       "List index out of bounds in TBSpline.FGetPoint. (0)."},
      {"FGetPoint past the end", 3, [](TBSpline& s) { s.FGetPoint(4); },
       "List index out of bounds in TBSpline.FGetPoint. (4)."},
      {"FGetPoint on empty", 0, [](TBSpline& s) { s.FGetPoint(1); },
       "List index out of bounds in TBSpline.FGetPoint. (1)."},
      {"FSetPoint negative", 3, [](TBSpline& s) { s.FSetPoint(-3, V(1, 1)); },
       "List index out of bounds in TBSpline.FSetPoint. (-3)."},
      {"FSetPoint past the end", 3, [](TBSpline& s) { s.FSetPoint(4, V(1, 1)); },
       "List index out of bounds in TBSpline.FSetPoint. (4)."},
      {"FGetKnuckle(2) on empty", 0, [](TBSpline& s) { s.FGetKnuckle(2); },
       "List index out of bounds in TBSplineFGetKnuckle. (2)."},
      {"FGetKnuckle(0) with points", 3, [](TBSpline& s) { s.FGetKnuckle(0); },
       "List index out of bounds in TBSplineFGetKnuckle. (0)."},
      {"FGetKnuckle past the end", 3, [](TBSpline& s) { s.FGetKnuckle(4); },
       "List index out of bounds in TBSplineFGetKnuckle. (4)."},
      {"FSetKnuckle(0)", 3, [](TBSpline& s) { s.FSetKnuckle(0, true); },
       "List index out of bounds in TBSpline.FSetKnuckle. (0)."},
      {"FSetKnuckle past the end", 3, [](TBSpline& s) { s.FSetKnuckle(4, true); },
       "List index out of bounds in TBSpline.FSetKnuckle. (4)."},
      {"FSetKnuckle on empty", 0, [](TBSpline& s) { s.FSetKnuckle(1, true); },
       "List index out of bounds in TBSpline.FSetKnuckle. (1)."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    TBSpline spline;
    AddPoints(spline, row.points);
    // The lambda delays the access until MessageOf is inside its try block.
    EXPECT_EQ(MessageOf([&] { row.action(spline); }), row.message);
  }
}

TEST(SplinePoints, IndexErrorsNameADerivedClass) {
  TNamedSpline spline;
  spline.AddPoint(V(1, 1));
  EXPECT_EQ(MessageOf([&] { spline.FGetPoint(0); }),
            "List index out of bounds in TNamedSpline.FGetPoint. (0).");
  EXPECT_EQ(MessageOf([&] { spline.FGetKnuckle(5); }),
            "List index out of bounds in TNamedSplineFGetKnuckle. (5).");
}

TEST(SplinePoints, FailingSettersChangeNothing) {
  TBSpline spline;
  AddPoints(spline, 4);
  spline.FSetKnuckle(2, true);
  // Four points and one corner make 6 vertices. Building here matters: Built can show that a
  // failing setter left the curve alone only if it was true before.
  EXPECT_EQ(spline.NumberOfVertices(), 6);
  ASSERT_TRUE(spline.Built());

  // The index has to be checked before anything is stored or invalidated, otherwise the checks
  // below would see a discarded curve.
  EXPECT_THROW(spline.FSetPoint(5, V(9, 9)), Exception);
  EXPECT_THROW(spline.FSetKnuckle(0, false), Exception);
  EXPECT_TRUE(spline.Built());
  EXPECT_EQ(spline.NumberOfPoints(), 4);
  for (std::int32_t i = 1; i <= 4; ++i) ExpectVertex(spline.FGetPoint(i), float(i), float(2 * i));
  EXPECT_TRUE(spline.FGetKnuckle(2));
}

TEST(SplinePoints, FirstAndLastPointAreNeverCorners) {
  TBSpline empty;
  // On an empty spline indices 0 and 1 answer false without an error, while 2 raises one. Once
  // there are points, 0 raises as well.
  EXPECT_FALSE(empty.FGetKnuckle(0));
  EXPECT_FALSE(empty.FGetKnuckle(1));

  TBSpline spline;
  AddPoints(spline, 4);
  // Setting a flag on an end point is accepted silently; only reading it back gives false.
  spline.FSetKnuckle(1, true);
  spline.FSetKnuckle(4, true);
  spline.FSetKnuckle(3, true);
  EXPECT_FALSE(spline.FGetKnuckle(1));
  EXPECT_FALSE(spline.FGetKnuckle(4));
  EXPECT_TRUE(spline.FGetKnuckle(3));
  EXPECT_FALSE(spline.FGetKnuckle(2));

  // The stored flag of the old last point counts once it is no longer last.
  spline.AddPoint(V(50, 50));
  EXPECT_TRUE(spline.FGetKnuckle(4));
}

TEST(SplinePoints, APointAddedAfterClearIsNoCorner) {
  TBSpline spline;
  AddPoints(spline, 5);
  spline.FSetKnuckle(2, true);
  spline.FSetKnuckle(3, true);
  spline.Clear();
  AddPoints(spline, 5);
  EXPECT_FALSE(spline.FGetKnuckle(2));
  EXPECT_FALSE(spline.FGetKnuckle(3));
  // One vertex per point means no corner took part in the build; a flag left over from before
  // Clear would raise the count.
  EXPECT_EQ(spline.NumberOfVertices(), 5);
}

TEST(SplinePoints, NumberOfLinesIsCappedAt600Only) {
  const struct {
    const char* label;
    std::int32_t written;
    std::int32_t stored;
  } rows[] = {
      {"above the cap", 1000, 600},
      {"at the cap", 600, 600},
      {"ordinary", 50, 50},
      {"one", 1, 1},
      {"zero", 0, 0},
      {"negative", -7, -7},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    TBSpline spline;
    AddPoints(spline, 3);
    // Builds the curve first, so that the check of Built below says something about the setter.
    spline.NumberOfVertices();
    spline.SetNumberOfLines(row.written);
    EXPECT_EQ(spline.NumberOfLines(), row.stored);
    EXPECT_TRUE(spline.Built());  // drawing only: the curve stays built
  }
}

// Each change starts from a freshly built curve. A corner flag on an end point discards it too,
// although reading that flag still gives false.
TEST(SplinePoints, ChangesOfTheCurveInvalidateIt) {
  struct Row {
    const char* label;
    std::function<void(TBSpline&)> change;
    bool stillBuilt;
  };
  const std::vector<Row> rows = {
      {"AddPoint", [](TBSpline& s) { s.AddPoint(V(7, 7)); }, false},
      {"FSetPoint", [](TBSpline& s) { s.FSetPoint(2, V(7, 7)); }, false},
      {"FSetKnuckle", [](TBSpline& s) { s.FSetKnuckle(2, true); }, false},
      {"FSetKnuckle on an end", [](TBSpline& s) { s.FSetKnuckle(1, true); }, false},
      {"Interpolated changed", [](TBSpline& s) { s.SetInterpolated(true); }, false},
      {"Interpolated unchanged", [](TBSpline& s) { s.SetInterpolated(false); }, true},
      {"Clear", [](TBSpline& s) { s.Clear(); }, false},
      {"NumberOfLines", [](TBSpline& s) { s.SetNumberOfLines(20); }, true},
      {"ShowPoints", [](TBSpline& s) { s.SetShowPoints(true); }, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    TBSpline spline;
    AddPoints(spline, 4);
    EXPECT_EQ(spline.NumberOfVertices(), 4);
    row.change(spline);
    EXPECT_EQ(spline.Built(), row.stillBuilt);
    if (!row.stillBuilt) {
      // Once the curve is discarded, the box falls back to its default and no longer describes the
      // old points.
      ExpectVertex(spline.MinPoint(), 0, 0);
      ExpectVertex(spline.MaxPoint(), 1, 1);
    }
  }
}

TEST(SplinePoints, InterpolatedSetterStoresOnlyChanges) {
  TBSpline spline;
  AddPoints(spline, 4);
  spline.SetInterpolated(true);
  EXPECT_TRUE(spline.Interpolated());
  // Rebuilds after the change above, so the next call shows that writing the same value keeps the
  // curve.
  spline.NumberOfVertices();
  spline.SetInterpolated(true);
  EXPECT_TRUE(spline.Built());
  spline.SetInterpolated(false);
  EXPECT_FALSE(spline.Interpolated());
  EXPECT_FALSE(spline.Built());
}

TEST(SplinePoints, CapacityBelowThePointsDropsTheRest) {
  TBSpline spline;
  AddPoints(spline, 30);
  spline.FSetKnuckle(3, true);
  spline.FSetCapacity(10);
  EXPECT_EQ(spline.Capacity(), 10);
  EXPECT_EQ(spline.NumberOfPoints(), 10);
  ExpectVertex(spline.FGetPoint(10), 10, 20);
  EXPECT_TRUE(spline.FGetKnuckle(3));
  // The ten points that remain include the corner at point 3, hence 10 + 2 vertices.
  EXPECT_EQ(spline.NumberOfVertices(), 12);
  spline.AddPoint(V(-5, -5));
  // Growth adds 25 to the current capacity, 10 + 25, and does not round to a multiple of 25.
  EXPECT_EQ(spline.Capacity(), 35);
  ExpectVertex(spline.FGetPoint(11), -5, -5);

  // A negative capacity acts as zero and drops every point.
  spline.FSetCapacity(-4);
  EXPECT_EQ(spline.Capacity(), 0);
  EXPECT_EQ(spline.NumberOfPoints(), 0);
}

TEST(SplinePoints, CopiesAreIndependent) {
  TBSpline original;
  AddPoints(original, 5);
  original.SetInterpolated(true);
  TBSpline copy = original;
  // The copy owns its points: moving one in it must not show in the original.
  copy.FSetPoint(3, V(100, 100));
  ExpectVertex(original.FGetPoint(3), 3, 6);
  ExpectVertex(copy.FGetPoint(3), 100, 100);
  EXPECT_TRUE(copy.Interpolated());
}
