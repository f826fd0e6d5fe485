// Pie and donut slices: angles, shares, label places and outlines.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "chart/PieGeometry.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/RasterSurface.h"

// Lays out pies and donuts with LayOutPie and compares slice angles, labels, label places and hole
// radii with figures that can be worked out by hand. The last test carries a layout further:
// SliceOutline turns its slices into polygons, a canvas fills them on a raster surface, and single
// pixels are probed. Angles are degrees, growing clockwise from twelve o'clock. Each test builds
// its own layout, so their order does not matter.
TEST(PieGeometry, SlicesFollowTheValuesClockwiseFromTwelve) {
  // The positive values sum to 4, so 1, 2 and 1 take 90, 180 and 90 degrees; Index still counts
  // the skipped entries, hence 0, 2 and 5.
  const std::vector<double> values = {1, 0, 2, -3, std::numeric_limits<double>::quiet_NaN(), 1};
  const TPieLayout pie = LayOutPie(values, TRect{0, 0, 200, 100}, 0.0);
  EXPECT_EQ(pie.Centre, (TPoint{100, 50}));
  EXPECT_EQ(pie.Radius, 50);
  EXPECT_EQ(pie.HoleRadius, 0);
  struct TExpected {
    std::size_t Index;
    double Start, End;
    const char* Label;
    TPoint LabelAt;
  };
  // Only the positive values have slices; label centres at 0.6 of the radius (30 pixels).
  const TExpected expected[] = {
      {0, 0, 90, "25%", {121, 29}},
      {2, 90, 270, "50%", {100, 80}},
      {5, 270, 360, "25%", {79, 29}},
  };
  ASSERT_EQ(pie.Slices.size(), std::size(expected));
  for (std::size_t k = 0; k < pie.Slices.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(pie.Slices[k].Index, expected[k].Index);
    EXPECT_DOUBLE_EQ(pie.Slices[k].StartAngle, expected[k].Start);
    EXPECT_DOUBLE_EQ(pie.Slices[k].EndAngle, expected[k].End);
    EXPECT_EQ(pie.Slices[k].Label, expected[k].Label);
    EXPECT_EQ(pie.Slices[k].LabelAt, expected[k].LabelAt);
  }
}

TEST(PieGeometry, WholePercentagesAddUpToAHundred) {
  struct TCase {
    std::vector<double> Values;
    std::vector<std::string> Labels;
  };
  // Rounding each share alone would give 33 three times, or 99. The missing point goes to the
  // largest fraction, the first one on a tie: 2, 2 and 496 are 0.4, 0.4 and 99.2 percent, so the
  // first gets 1.
  const TCase cases[] = {
      {{1, 1, 1}, {"34%", "33%", "33%"}},
      {{1, 2, 3, 4}, {"10%", "20%", "30%", "40%"}},
      {{2, 2, 496}, {"1%", "0%", "99%"}},
      {{5}, {"100%"}},
  };
  for (const TCase& c : cases) {
    const TPieLayout pie = LayOutPie(c.Values, TRect{0, 0, 100, 100}, 0.0);
    ASSERT_EQ(pie.Slices.size(), c.Labels.size());
    for (std::size_t k = 0; k < c.Labels.size(); ++k) EXPECT_EQ(pie.Slices[k].Label, c.Labels[k]);
    EXPECT_DOUBLE_EQ(pie.Slices.back().EndAngle, 360.0);
  }
}

TEST(PieGeometry, NothingToShareGivesNoSlices) {
  // Two values of the largest double are finite, but their sum overflows to infinity, so no share
  // can be formed.
  for (const std::vector<double>& values :
       {std::vector<double>{},
        {0, -1},
        {std::numeric_limits<double>::infinity()},
        {std::numeric_limits<double>::max(), std::numeric_limits<double>::max()}}) {
    EXPECT_TRUE(LayOutPie(values, TRect{0, 0, 100, 100}, 0.5).Slices.empty());
  }
}

TEST(PieGeometry, DonutHoleIsAClampedFractionAndLabelsSitMidRing) {
  const std::vector<double> values = {1, 1};
  EXPECT_EQ(LayOutPie(values, TRect{0, 0, 100, 100}, 0.5).HoleRadius, 25);
  EXPECT_EQ(LayOutPie(values, TRect{0, 0, 200, 200}, 2.0).HoleRadius, 95);  // 0.95 of 100
  EXPECT_EQ(LayOutPie(values, TRect{0, 0, 100, 100}, -1.0).HoleRadius, 0);
  EXPECT_EQ(LayOutPie(values, TRect{0, 0, 100, 100}, std::nan("")).HoleRadius, 0);
  const TPieLayout donut = LayOutPie(values, TRect{0, 0, 100, 100}, 0.5);
  // The first half spans 0 to 180 degrees, so its middle points right and only X moves.
  EXPECT_EQ(donut.Slices[0].LabelAt, (TPoint{50 + 38, 50}));  // at 37.5 of radius, rounded
}

TEST(PieGeometry, FilledOutlinesCoverTheirSliceOnly) {
  // A pie of two halves and a donut of one whole ring, filled on real pixels.
  TRasterSurface surface(101, 101);
  TCanvas canvas(&surface);
  canvas.Brush().SetColor(clWhite);
  canvas.FillRect(TRect{0, 0, 101, 101});
  // Without a pen the polygons are filled only, so the probed pixels show the brush alone.
  canvas.Pen().SetStyle(psClear);
  const TPieLayout halves = LayOutPie(std::vector<double>{1, 1}, TRect{0, 0, 101, 101}, 0.0);
  const TColor colours[] = {clRed, clBlue};
  for (std::size_t k = 0; k < 2; ++k) {
    canvas.Brush().SetColor(colours[k]);
    canvas.Polygon(SliceOutline(halves, halves.Slices[k]));
  }
  EXPECT_EQ(surface.Pixel(75, 50), clRed);   // right half: the first slice
  EXPECT_EQ(surface.Pixel(25, 50), clBlue);  // left half: the second
  EXPECT_EQ(surface.Pixel(3, 3), clWhite);   // a corner outside the circle

  const TPieLayout ring = LayOutPie(std::vector<double>{1}, TRect{0, 0, 101, 101}, 0.5);
  canvas.Brush().SetColor(clWhite);
  canvas.FillRect(TRect{0, 0, 101, 101});
  canvas.Brush().SetColor(clGreen);
  canvas.Polygon(SliceOutline(ring, ring.Slices[0]));
  EXPECT_EQ(surface.Pixel(50, 50), clWhite) << "the hole stays empty";
  // Mid-ring points, 38 pixels from the centre, between the hole at about 25 and the rim at about
  // 50.
  for (const TPoint p : {TPoint{50, 12}, TPoint{88, 50}, TPoint{50, 88}, TPoint{12, 50}}) {
    EXPECT_EQ(surface.Pixel(p.X, p.Y), clGreen) << p.X << "," << p.Y;
  }
}
