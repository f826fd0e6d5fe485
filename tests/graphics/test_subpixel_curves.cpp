// Curves through exact points: whole-pixel surfaces get them rounded, exactly as MoveTo and
// LineTo of the rounded points give them; scaled pictures (the HiDPI window's image, a scaled
// PNG) follow the exact curve instead of the staircase of the rounded one.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <vector>

#include "platform/base/PixelMath.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/RasterSurface.h"
#include "platform/graphics/ScaledRasterSurface.h"
#include "platform/graphics/VectorSurface.h"
#include "tests/support/ImageCompare.h"

namespace {

constexpr std::int32_t W = 64, H = 32;

// A gentle slope: rounded to pixels it is a staircase of steps a third of a pixel off.
std::vector<TPointF> Slope() {
  std::vector<TPointF> points;
  for (int i = 0; i <= 48; ++i) points.push_back({8.0 + i, 10.2 + i * 0.3});
  return points;
}

void DrawRounded(TDeviceContext& dc, const std::vector<TPointF>& points) {
  dc.MoveTo(RoundToInt(points[0].X), RoundToInt(points[0].Y));
  for (std::size_t i = 1; i < points.size(); ++i) {
    dc.LineTo(RoundToInt(points[i].X), RoundToInt(points[i].Y));
  }
}

// The largest distance, in logical pixels, between the ink's centre in a column of the image
// (scale device pixels per logical pixel) and the exact slope's centre line there.
double WorstOffset(const imagecompare::Image& image, int scale) {
  double worst = 0;
  for (int x = 12 * scale; x < 50 * scale; ++x) {
    double sum = 0, weight = 0;
    for (int y = 0; y < image.Height; ++y) {
      const double ink = 255 - GetGValue(image.At(x, y));
      sum += ink * (y + 0.5);
      weight += ink;
    }
    if (weight == 0) return 1e9;
    const double logicalX = (x + 0.5) / scale - 0.5;  // pixel centres run through the points
    const double exact = 10.2 + (logicalX - 8) * 0.3 + 0.5;
    worst = std::max(worst, std::abs(sum / weight / scale - exact));
  }
  return worst;
}

}  // namespace

TEST(SubpixelCurves, WholePixelSurfacesGetTheRoundedPoints) {
  TRasterSurface exact(W, H), rounded(W, H);
  EXPECT_FALSE(exact.KeepsSubpixel());
  exact.PolylineF(Slope());
  DrawRounded(rounded, Slope());
  EXPECT_EQ(imagecompare::FromSurface(exact).Pixels, imagecompare::FromSurface(rounded).Pixels);
  EXPECT_EQ(exact.CurrentPosition().X, 56);
  EXPECT_EQ(exact.CurrentPosition().Y, 25);  // 24.6 rounded
}

TEST(SubpixelCurves, TheHiDpiWindowFollowsTheExactCurve) {
  TScaledRasterSurface exact(W, H), rounded(W, H);
  exact.SetDeviceScale(2);
  rounded.SetDeviceScale(2);
  ASSERT_TRUE(exact.KeepsSubpixel());
  exact.PolylineF(Slope());
  DrawRounded(rounded, Slope());
  // The 1x raster as before; the scaled image on the curve, where the rounded one is a third
  // of a pixel off in places.
  EXPECT_EQ(imagecompare::FromSurface(exact).Pixels, imagecompare::FromSurface(rounded).Pixels);
  const auto shown = [](TScaledRasterSurface& s) {
    return imagecompare::FromCairo(s.ShownSurface());
  };
  EXPECT_LT(WorstOffset(shown(exact), 2), 0.12);
  EXPECT_GT(WorstOffset(shown(rounded), 2), 0.25);
}

TEST(SubpixelCurves, ScaledPicturesFollowTheExactCurve) {
  TVectorSurface surface(vfImage, W, H, 4.0);
  {
    TCanvas canvas(&surface);
    canvas.Handle()->PolylineF(Slope());
  }
  EXPECT_LT(WorstOffset(imagecompare::DecodePng(surface.Finish()), 4), 0.12);
}
