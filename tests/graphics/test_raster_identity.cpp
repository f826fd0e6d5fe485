// The raster surface's shapes pinned to the pixel: each scene below draws a table of ellipses,
// polygons or lines (every small size, odd and even, at several sub-cell offsets, partly off
// the surface, far from the origin, with huge coordinates) and compares the fingerprint of the
// result with the one this library has always drawn. A faster rasteriser must keep every one.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/RasterSurface.h"
#include "tests/support/PixelProbe.h"
#include "tests/support/TestRandom.h"

namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

using test_support::TRandom;

struct TStyle {
  std::int32_t PenWidth;
  TPenStyle PenStyle;
  TBrushStyle BrushStyle;
};

void Prepare(TCanvas& canvas, std::int32_t width, std::int32_t height, const TStyle& style) {
  canvas.Brush().SetStyle(bsSolid);
  canvas.Brush().SetColor(clSilver);
  canvas.FillRect(TRect{0, 0, width, height});
  canvas.Pen().SetColor(clRed);
  canvas.Pen().SetWidth(style.PenWidth);
  canvas.Pen().SetStyle(style.PenStyle);
  canvas.Brush().SetColor(clYellow);
  canvas.Brush().SetStyle(style.BrushStyle);
}

std::array<TPoint, 3> TriangleUp(std::int32_t x, std::int32_t y, std::int32_t s) {
  return {{{x, y - s}, {x + s, y + s}, {x - s, y + s}}};
}
std::array<TPoint, 3> TriangleDown(std::int32_t x, std::int32_t y, std::int32_t s) {
  return {{{x + s, y - s}, {x - s, y - s}, {x, y + s}}};
}
std::array<TPoint, 4> Diamond(std::int32_t x, std::int32_t y, std::int32_t s) {
  return {{{x, y - s}, {x + s, y}, {x, y + s}, {x - s, y}}};
}

// Every box from 0 x 0 to 24 x 24, each at an offset of its own within its cell.
void SmallEllipses(TCanvas& canvas) {
  for (std::int32_t w = 0; w <= 24; ++w) {
    for (std::int32_t h = 0; h <= 24; ++h) {
      const std::int32_t x = 28 * w + (w + h) % 3, y = 28 * h + (w * h) % 3;
      canvas.Ellipse(x, y, x + w, y + h);
    }
  }
}

// Small boxes at the far end of the widest surface and across its edges.
void EdgeEllipses(TCanvas& canvas) {
  for (std::int32_t s = 1; s <= 14; ++s) {
    canvas.Ellipse(32767 - s / 2, 2, 32767 - s / 2 + s, 2 + s);
    canvas.Ellipse(32767 - 3 * s, 20, 32767 - 2 * s, 20 + s);
    canvas.Ellipse(-s / 2, 20, s - s / 2, 20 + s + 1);
    canvas.Ellipse(16 * s, -s / 2, 16 * s + s + 1, s - s / 2);
    canvas.Ellipse(16384 + 17 * s, 36 - s / 2, 16384 + 18 * s + 1, 36 + s);
  }
}

void LargeEllipses(TCanvas& canvas) {
  canvas.Ellipse(10, 10, 310, 210);
  canvas.Ellipse(-700, 50, 900, 101);
  canvas.Ellipse(200, -4000, 261, 4400);
  canvas.Ellipse(-1000000000, -1000000000, 1000000300, 1000000200);
  canvas.Ellipse(kMin, 100, kMax, 140);
  canvas.Ellipse(100, kMin, 140, kMax);
  canvas.Ellipse(257, 250, 514, 385);
  canvas.Ellipse(33, 220, 290, 221);
}

// The marker shapes at every half size up to 13, then their neighbours by one pixel.
void MarkerPolygons(TCanvas& canvas) {
  for (std::int32_t s = 0; s <= 13; ++s) {
    for (std::int32_t k = 0; k < 3; ++k) {
      const std::int32_t x = 20 + 32 * s + k % 2, y = 20 + 32 * k + s % 2;
      if (k == 0) canvas.Polygon(TriangleUp(x, y, s));
      if (k == 1) canvas.Polygon(TriangleDown(x, y, s));
      if (k == 2) canvas.Polygon(Diamond(x, y, s));
    }
  }
  for (std::int32_t i = 0; i < 40; ++i) {
    canvas.Polygon(TriangleUp(10 + 11 * i, 130 + i % 2, 3));
    canvas.Polygon(Diamond(10 + 11 * i, 150 - i % 3, 4));
    canvas.Polygon(TriangleDown(-2 + i / 8, 170 + 6 * (i % 8), 3));
  }
}

void RandomPolygons(TCanvas& canvas, std::int32_t low, std::int32_t high) {
  TRandom random(20240611u + std::uint32_t(high));
  for (int i = 0; i < 150; ++i) {
    std::vector<TPoint> points(std::size_t(random.Next(2, 9)));
    for (TPoint& p : points) p = TPoint{random.Next(low, high), random.Next(low, high)};
    if (i % 7 == 0) points[1].Y = points[0].Y;        // a horizontal edge
    if (i % 11 == 0) points.back() = points.front();  // a repeated vertex
    canvas.Pen().SetColor(TColor(0x010203u * std::uint32_t(i % 64)));
    canvas.Polygon(points);
  }
}

// Small polygons of any shape, each drawn at two places: edges whose slopes are binary
// fractions and edges whose slopes are not, partly off the surface too.
void SmallPolygons(TCanvas& canvas) {
  TRandom random(99u);
  for (int i = 0; i < 400; ++i) {
    std::vector<TPoint> points(std::size_t(random.Next(3, 8)));
    const std::int32_t size = random.Next(1, 24);
    for (TPoint& p : points) p = TPoint{random.Next(0, size), random.Next(0, size)};
    canvas.Pen().SetColor(TColor(0x020301u * std::uint32_t(i % 70)));
    for (int copy = 0; copy < 2; ++copy) {
      const std::int32_t dx = random.Next(-20, 300), dy = random.Next(-20, 300);
      std::vector<TPoint> moved = points;
      for (TPoint& p : moved) p = TPoint{p.X + dx, p.Y + dy};
      canvas.Polygon(moved);
    }
  }
}

void RandomLines(TCanvas& canvas, std::int32_t low, std::int32_t high) {
  TRandom random(77u + std::uint32_t(high));
  // Each point is drawn y first, then x, in statements of their own: the order in which a
  // call's arguments are evaluated differs between compilers, and the hashes were taken with y
  // first.
  const auto point = [&random, low, high] {
    const std::int32_t y = random.Next(low, high);
    const std::int32_t x = random.Next(low, high);
    return TPoint{x, y};
  };
  const TPoint start = point();
  canvas.MoveTo(start.X, start.Y);
  for (int i = 0; i < 400; ++i) {
    canvas.Pen().SetColor(TColor(0x030201u * std::uint32_t(i % 80)));
    const TPoint to = point();
    canvas.LineTo(to.X, to.Y);
  }
}

// Runs of short segments as dense data draws them: steps of 0 or 1 pixel across, jumps up
// and down, and segments that stay on one pixel.
void DenseLines(TCanvas& canvas) {
  TRandom random(5u);
  std::int32_t x = 0, y = 150;
  canvas.MoveTo(x, y);
  for (int i = 0; i < 3000; ++i) {
    x += random.Next(0, 9) < 7 ? 0 : 1;
    const std::int32_t kind = random.Next(0, 19);
    y += kind == 0 ? random.Next(-120, 120) : kind < 4 ? 0 : random.Next(-2, 2);
    y = std::clamp(y, -20, 320);
    canvas.LineTo(x / 8 * 3 + (i % 5 == 0 ? 1 : 0), y);
  }
}

struct TScene {
  const char* Label;
  std::int32_t Width, Height;
  TStyle Style;
  std::function<void(TCanvas&)> Draw;
  std::uint64_t Expected;
};

}  // namespace

TEST(RasterIdentity, ScenesKeepTheirPixels) {
  const TStyle thin{1, psSolid, bsSolid}, hollow{1, psSolid, bsClear}, wide{3, psSolid, bsSolid},
      even{2, psSolid, bsSolid}, wideHollow{4, psSolid, bsClear}, dotted{1, psDot, bsSolid},
      dashed{2, psDash, bsClear}, noPen{1, psClear, bsSolid};
  const auto small = [](TCanvas& c) { SmallEllipses(c); };
  const auto markers = [](TCanvas& c) { MarkerPolygons(c); };
  const std::vector<TScene> scenes = {
      {"small ellipses, pen 1", 700, 700, thin, small, 0xe5b466ad1b1a0492},
      {"small ellipses, hollow", 700, 700, hollow, small, 0x975aadc81f5ec5f8},
      {"small ellipses, pen 2", 700, 700, even, small, 0xac03302b5c725f3c},
      {"small ellipses, pen 3", 700, 700, wide, small, 0x931ea000ff388017},
      {"small ellipses, pen 4 hollow", 700, 700, wideHollow, small, 0xee03bc84a58a663d},
      {"small ellipses, dotted", 700, 700, dotted, small, 0xe5b466ad1b1a0492},
      {"small ellipses, no pen", 700, 700, noPen, small, 0x50399bac6ef6d453},
      {"ellipses at the edges", 32767, 56, thin, [](TCanvas& c) { EdgeEllipses(c); },
       0x0e27cc53f71a7e27},
      {"ellipses at the edges, pen 3", 32767, 56, wide, [](TCanvas& c) { EdgeEllipses(c); },
       0xafeab6954f8ec8ea},
      {"large ellipses", 600, 400, thin, [](TCanvas& c) { LargeEllipses(c); }, 0x706acc65ffb41026},
      {"large ellipses, pen 3", 600, 400, wide, [](TCanvas& c) { LargeEllipses(c); },
       0x4be6425eeab1b39e},
      {"marker polygons, pen 1", 480, 240, thin, markers, 0xb93762d4915866b0},
      {"marker polygons, hollow", 480, 240, hollow, markers, 0x6baba4591231b8d6},
      {"marker polygons, pen 3", 480, 240, wide, markers, 0x9fd688182ed35eeb},
      {"marker polygons, dashed", 480, 240, dashed, markers, 0x4e0ac1fbccfb0f6a},
      {"marker polygons, no pen", 480, 240, noPen, markers, 0xc301e143b38426eb},
      {"random polygons", 300, 300, thin, [](TCanvas& c) { RandomPolygons(c, -50, 350); },
       0x70683ac805b51cc7},
      {"random polygons, pen 3", 300, 300, wide, [](TCanvas& c) { RandomPolygons(c, -50, 350); },
       0x6ec379cecdc4c373},
      {"small polygons", 300, 300, thin, [](TCanvas& c) { SmallPolygons(c); }, 0x7e6f773f5c5a2f4b},
      {"small polygons, pen 2 hollow", 300, 300, TStyle{2, psSolid, bsClear},
       [](TCanvas& c) { SmallPolygons(c); }, 0xceb5c51c291b3cc5},
      {"small polygons, dashed", 300, 300, dashed, [](TCanvas& c) { SmallPolygons(c); },
       0xb3abe3146cf15f69},
      {"huge polygons", 300, 300, thin, [](TCanvas& c) { RandomPolygons(c, kMin, kMax); },
       0x6ccd6d4ecf919383},
      {"random lines", 300, 300, thin, [](TCanvas& c) { RandomLines(c, -50, 350); },
       0x02b964af99ced8cb},
      {"random lines, pen 3", 300, 300, wide, [](TCanvas& c) { RandomLines(c, -50, 350); },
       0x796f1d210f68ea6b},
      {"random lines, dotted", 300, 300, dotted, [](TCanvas& c) { RandomLines(c, -50, 350); },
       0x2a5c7cf087d5136f},
      {"huge lines", 300, 300, thin, [](TCanvas& c) { RandomLines(c, kMin, kMax); },
       0xc72d7c3297d438c3},
      {"dense lines", 1200, 300, thin, [](TCanvas& c) { DenseLines(c); }, 0xbf0d6999abbaaba6},
      {"dense lines, pen 2", 1200, 300, even, [](TCanvas& c) { DenseLines(c); },
       0x0fd59fc17d0d6316},
      {"dense lines, dotted", 1200, 300, dotted, [](TCanvas& c) { DenseLines(c); },
       0xc7693f2aa1c53629},
  };
  for (const TScene& scene : scenes) {
    SCOPED_TRACE(scene.Label);
    TRasterSurface surface(scene.Width, scene.Height);
    TCanvas canvas(&surface);
    Prepare(canvas, scene.Width, scene.Height, scene.Style);
    scene.Draw(canvas);
    char actual[32];
    std::snprintf(actual, sizeof actual, "0x%016llx",
                  (unsigned long long)pixelprobe::PixelHash(surface));
    char expected[32];
    std::snprintf(expected, sizeof expected, "0x%016llx", (unsigned long long)scene.Expected);
    EXPECT_EQ(std::string(actual), std::string(expected));
  }
}

// Small polygons replay spans recorded for their shape; a shape drawn again with another pen
// must be drawn with that pen. Each width covers the square of side w around the outline
// pixels, from (w - 1) / 2 before to w / 2 after them, so the ink's bounds tell the width.
TEST(RasterIdentity, RecordedPolygonIsDrawnAgainWithTheNewPen) {
  const std::array<TPoint, 4> diamond = Diamond(40, 30, 6);
  for (const std::int32_t width : {1, 4, 2, 5, 1, 3}) {
    SCOPED_TRACE("pen width " + std::to_string(width));
    TRasterSurface surface(80, 60);
    TCanvas canvas(&surface);
    Prepare(canvas, 80, 60, TStyle{width, psSolid, bsClear});
    canvas.Polygon(diamond);
    const std::int32_t lo = (width - 1) / 2, hi = width / 2;
    const TRect ink = pixelprobe::InkBounds(surface, clSilver);
    EXPECT_EQ(ink.Left, 34 - lo);
    EXPECT_EQ(ink.Top, 24 - lo);
    EXPECT_EQ(ink.Right, 47 + hi);
    EXPECT_EQ(ink.Bottom, 37 + hi);
  }
  // The same shape and width with a dotted pen leaves gaps in the outline.
  std::int32_t solidPixels = 0;
  for (const TPenStyle style : {psSolid, psDot}) {
    TRasterSurface surface(80, 60);
    TCanvas canvas(&surface);
    Prepare(canvas, 80, 60, TStyle{1, style, bsClear});
    canvas.Polygon(diamond);
    const std::int32_t pixels = pixelprobe::CountColour(surface, clRed);
    if (style == psSolid) {
      solidPixels = pixels;
    } else {
      EXPECT_LT(pixels, solidPixels) << "the dotted outline replayed the solid one";
    }
  }
}
