// A series' own look over the palette, and the cross marker and dash-dot pen it may choose.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "chart/PlumeChart.h"
#include "chart/SeriesAppearance.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/RasterSurface.h"

// Checks how a series' own style is merged with the palette, then how two of the shapes it can
// choose look as pixels. The first test resolves styles from a table and compares each resulting
// field. The other two paint a small surface white, draw in black and turn the pixels into text,
// so a failure shows the picture itself.
TEST(SeriesAppearance, UnsetFieldsFallBackToThePalette) {
  TSeriesStyle own;
  own.Color = clTeal;
  own.LineWidth = 3;
  own.LineStyle = psDashDot;
  own.Marker = msCross;
  own.MarkerSize = 6;
  TSeriesStyle noMarker;
  noMarker.Marker = msNone;
  // Zero and negative sizes count as set, so they are raised to 1 instead of falling back to the
  // palette's width or the default marker size.
  TSeriesStyle thin;
  thin.LineWidth = 0;
  thin.MarkerSize = -4;
  struct TCase {
    const char* Label;
    TSeriesStyle Style;
    std::int32_t Index;
    bool Monochrome;
    TColor Color;
    std::int32_t Width;
    TPenStyle LineStyle;
    TMarkerProc Marker;
    std::int32_t MarkerSize;
  };
  const TCase cases[] = {
      {"nothing set: the palette", {}, 3, false, clFuchsia, 1, psSolid, DrawTriangleDownMarker, 2},
      {"position 15 wraps", {}, 15, false, clBlue, 1, psSolid, DrawSquareMarker, 2},
      {"every field set", own, 3, false, clTeal, 3, psDashDot, DrawCrossMarker, 6},
      {"monochrome keeps all but the colour", own, 3, true, clBlack, 3, psDashDot, DrawCrossMarker,
       6},
      {"no marker", noMarker, 0, false, clRed, 1, psSolid, nullptr, 2},
      {"sizes below 1 count as 1", thin, 0, false, clRed, 1, psSolid, DrawSquareMarker, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    // The final 2 is the marker size for styles that set none; "every field set" overrides it with
    // 6.
    const TResolvedSeriesStyle r = ResolveSeriesStyle(c.Style, c.Index, c.Monochrome, 2);
    EXPECT_EQ(r.Color, c.Color);
    EXPECT_EQ(r.LineWidth, c.Width);
    EXPECT_EQ(r.LineStyle, c.LineStyle);
    EXPECT_EQ(r.Marker, c.Marker);
    EXPECT_EQ(r.MarkerSize, c.MarkerSize);
  }
  // The enum's plain triangle points up, while the palette's marker at position 3 points down.
  EXPECT_EQ(MarkerProcOf(msTriangle), DrawTriangleUpMarker);
  EXPECT_EQ(MarkerProcOf(msDiamond), DrawDiamondMarker);
  EXPECT_EQ(MarkerProcOf(msCircle), DrawCircleMarker);
}

TEST(SeriesAppearance, CrossMarkerCoversTheSquaresBoxDiagonally) {
  TRasterSurface surface(9, 9);
  TCanvas canvas(&surface);
  canvas.Brush().SetColor(clWhite);
  canvas.FillRect(TRect{0, 0, 9, 9});
  canvas.Pen().SetColor(clBlack);
  DrawCrossMarker(canvas, 4, 4, 2);
  // Columns and rows 2 .. 5, as the square of size 2 at (4, 4).
  const char* expected =
      "........."
      "........."
      "..#..#..."
      "...##...."
      "...##...."
      "..#..#..."
      "........."
      "........."
      ".........";
  // Rows are joined without separators, so pixel (x, y) is character y * 9 + x, matching the
  // concatenated literal.
  std::string actual;
  for (std::int32_t y = 0; y < 9; ++y) {
    for (std::int32_t x = 0; x < 9; ++x) actual += surface.Pixel(x, y) == clBlack ? '#' : '.';
  }
  EXPECT_EQ(actual, expected);
}

TEST(SeriesAppearance, DashDotPenDrawsItsRhythm) {
  TRasterSurface surface(48, 1);
  TCanvas canvas(&surface);
  canvas.Brush().SetColor(clWhite);
  canvas.FillRect(TRect{0, 0, 48, 1});
  canvas.Pen().SetColor(clBlack);
  canvas.Pen().SetStyle(psDashDot);
  canvas.MoveTo(0, 0);
  canvas.LineTo(48, 0);
  std::string actual;
  for (std::int32_t x = 0; x < 48; ++x) actual += surface.Pixel(x, 0) == clBlack ? '#' : '.';
  // One period is 12 on, 5 off, 2 on, 5 off, 24 pixels in all; the 48 columns hold two, so the
  // repeat is checked too.
  EXPECT_EQ(actual, "############.....##.....############.....##.....");
}
