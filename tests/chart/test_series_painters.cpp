// Areas, reference marks, notes and labels on real pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../support/PixelProbe.h"
#include "chart/SeriesPainters.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/RasterSurface.h"

using namespace plume_paint;

namespace {

struct TPicture {
  TPicture(std::int32_t w, std::int32_t h) : Surface(w, h) {
    Canvas.Brush().SetColor(clWhite);
    Canvas.FillRect(TRect{0, 0, w, h});
  }
  TRasterSurface Surface;
  TCanvas Canvas{&Surface};
};

}  // namespace

TEST(AreaPainting, RunsSplitAtGapsAndSingleValuesFillNothing) {
  const std::vector<TAreaPoint> points = {
      {0, 10, 20, true}, {10, 5, 20, true}, {20, 0, 0, false}, {30, 8, 20, true}, {40, 8, 15, true},
      {50, 8, 15, true}, {60, 0, 0, false}, {70, 9, 20, true},  // alone between gaps: no polygon
  };
  const auto polygons = AreaPolygons(points);
  ASSERT_EQ(polygons.size(), 2u);
  EXPECT_EQ(polygons[0], (std::vector<TPoint>{{0, 10}, {10, 5}, {10, 20}, {0, 20}}));
  EXPECT_EQ(polygons[1],
            (std::vector<TPoint>{{30, 8}, {40, 8}, {50, 8}, {50, 15}, {40, 15}, {30, 20}}));
}

TEST(AreaPainting, FillReachesFromTheTopEdgeToTheBase) {
  TPicture p(30, 30);
  p.Canvas.Pen().SetColor(clRed);
  p.Canvas.Brush().SetColor(clYellow);
  const std::vector<TAreaPoint> points = {{5, 10, 25, true}, {25, 10, 25, true}};
  DrawArea(p.Canvas, points);
  // The edge in the pen, the inside filled, nothing left of the first value or below the base.
  EXPECT_EQ(p.Surface.Pixel(15, 10), clRed);
  EXPECT_EQ(p.Surface.Pixel(15, 18), clYellow);
  EXPECT_EQ(p.Surface.Pixel(4, 18), clWhite);
  EXPECT_EQ(p.Surface.Pixel(15, 26), clWhite);
  // As a bar: the last column and the base row are outside.
  EXPECT_EQ(pixelprobe::InkBounds(p.Surface), (TRect{5, 10, 25, 25}));
}

TEST(ReferenceMarks, LinesBandsAndClipping) {
  const TRect plot{10, 10, 90, 70};
  struct TCase {
    const char* Label;
    bool Horizontal;
    std::int32_t At;
    std::optional<std::int32_t> Until;
    TRect Ink;  // where anything is drawn
  };
  const TCase cases[] = {
      {"horizontal line", true, 40, {}, {10, 40, 90, 41}},
      {"vertical line", false, 30, {}, {30, 10, 31, 70}},
      {"band, ends given either way round", true, 50, 30, {10, 30, 90, 51}},
      {"band cut to the plot", false, 0, 20, {10, 10, 21, 70}},
      {"line outside the plot", true, 75, {}, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    TPicture p(100, 80);
    p.Canvas.Pen().SetColor(clBlack);
    p.Canvas.Brush().SetColor(clSilver);
    DrawReferenceMark(p.Canvas, plot, c.Horizontal, c.At, c.Until, "");
    EXPECT_EQ(pixelprobe::InkBounds(p.Surface), c.Ink);
  }
}

TEST(ReferenceMarks, CaptionStandsInsideThePlotAboveTheLine) {
  TPicture p(200, 100);
  p.Canvas.Font().SetName("Arial");
  const TRect plot{10, 10, 190, 90};
  DrawReferenceMark(p.Canvas, plot, true, 60, {}, "Target");
  const TSize text = p.Canvas.TextExtent("Target");
  const TRect above = pixelprobe::InkBounds(p.Surface, clWhite, TRect{0, 0, 200, 60});
  EXPECT_LE(above.Right, 186);
  EXPECT_GE(above.Left, 186 - text.cx);
  EXPECT_GE(above.Top, 58 - text.cy);
}

TEST(ReferenceMarks, VerticalCaptionReadsUpwardsBesideTheLine) {
  const TRect plot{10, 10, 190, 150};
  struct TCase {
    const char* Label;
    std::int32_t At;
    std::optional<std::int32_t> Until;
    bool Right;  // the caption right of the line (else left of it)
  };
  const TCase cases[] = {
      {"line", 60, {}, true},
      {"band: right of its far edge", 40, 70, true},
      {"line near the plot's right edge", 185, {}, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    TPicture p(200, 160);
    p.Canvas.Font().SetName("Arial");
    p.Canvas.Pen().SetColor(clRed);
    p.Canvas.Brush().SetColor(clWhite);
    // Heavy letters first, light ones last: the caption's start shows which way it reads.
    const std::string caption = "MMMMMM......";
    const TSize text = p.Canvas.TextExtent(caption);
    DrawReferenceMark(p.Canvas, plot, false, c.At, c.Until, caption);
    const std::int32_t edge = c.Until.value_or(c.At);
    const TRect search = c.Right ? TRect{edge + 1, 0, 200, 160} : TRect{0, 0, c.At, 160};
    const TRect ink = pixelprobe::InkBounds(p.Surface, clWhite, search);
    // Turned: as tall as the text is wide and as wide as it is high, from 4 pixels below the
    // plot's top.
    EXPECT_GT(ink.Bottom - ink.Top, text.cx - 4);
    EXPECT_LE(ink.Bottom - ink.Top, text.cx);
    EXPECT_LE(ink.Right - ink.Left, text.cy);
    EXPECT_GE(ink.Top, plot.Top + 4);
    EXPECT_LE(ink.Top, plot.Top + 6);
    if (c.Right) {
      EXPECT_GE(ink.Left, edge + 3);
      EXPECT_LE(ink.Right, edge + 3 + text.cy);
    } else {
      EXPECT_LE(ink.Right, c.At - 3);
    }
    // Upwards: the heavy start at the bottom.
    const auto inkIn = [&](std::int32_t top, std::int32_t bottom) {
      std::int32_t n = 0;
      for (std::int32_t y = top; y < bottom; ++y) {
        for (std::int32_t x = ink.Left; x < ink.Right; ++x)
          n += p.Surface.Pixel(x, y) != clWhite ? 1 : 0;
      }
      return n;
    };
    const std::int32_t quarter = (ink.Bottom - ink.Top) / 4;
    EXPECT_GT(inkIn(ink.Bottom - quarter, ink.Bottom), 3 * inkIn(ink.Top, ink.Top + quarter));
  }
}

TEST(Notes, ArrowPointsAtTheValue) {
  EXPECT_EQ(ArrowHead(TPoint{0, 0}, TPoint{10, 0}, 4),
            (std::vector<TPoint>{{10, 0}, {6, 2}, {6, -2}}));
  EXPECT_TRUE(ArrowHead(TPoint{3, 3}, TPoint{3, 3}, 4).empty());
  TPicture p(100, 100);
  p.Canvas.Pen().SetColor(clBlue);
  DrawNote(p.Canvas, TPoint{30, 70}, "peak", true);
  // The head's tip is the point itself (the line leaves it out), and the text stands above
  // and right of it.
  EXPECT_EQ(p.Surface.Pixel(30, 70), clBlue);
  const TRect ink = pixelprobe::InkBounds(p.Surface);
  EXPECT_EQ(ink.Left, 30);
  EXPECT_EQ(ink.Bottom, 71);
  EXPECT_GT(ink.Right, 54);
}

TEST(ValueLabelDrawing, OverlappingLabelsAreLeftOut) {
  TPicture p(100, 40);
  p.Canvas.Pen().SetColor(clBlack);
  const std::vector<TPlacedLabel> labels = {
      {"1", TRect{10, 10, 30, 25}}, {"2", TRect{20, 10, 40, 25}}, {"3", TRect{40, 10, 60, 25}}};
  DrawLabels(p.Canvas, labels, TRect{0, 0, 100, 40});
  EXPECT_EQ(pixelprobe::CountNot(p.Surface, clWhite) > 0, true);
  // Nothing between the first label's box and the third's: the second was left out.
  EXPECT_EQ(pixelprobe::InkBounds(p.Surface, clWhite, TRect{30, 0, 40, 40}), TRect{});
}

TEST(PiePainting, SlicesInTheirStylesWithPercentagesOnWhite) {
  TPicture p(120, 120);
  p.Canvas.Font().SetName("Arial");
  const TPieLayout pie = LayOutPie(std::vector<double>{3, 1}, TRect{0, 0, 120, 120}, 0.0);
  const TColor colours[] = {clRed, clBlue};
  std::vector<std::size_t> styled;
  const auto style = [&](TCanvas& canvas, std::size_t k) {
    styled.push_back(k);
    canvas.Pen().SetColor(colours[k]);
    canvas.Brush().SetColor(colours[k]);
  };
  DrawPie(p.Canvas, pie, style, true);
  EXPECT_EQ(styled, (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(p.Surface.Pixel(60 + 40, 60 + 20), clRed);   // lower right: the 75 % slice
  EXPECT_EQ(p.Surface.Pixel(60 - 45, 60 - 10), clBlue);  // upper left: the 25 % slice
  for (const TPieSlice& slice : pie.Slices) {
    const TColor at = p.Surface.Pixel(slice.LabelAt.X - 8, slice.LabelAt.Y);
    EXPECT_TRUE(at != clRed && at != clBlue) << slice.Label << " stands on a white ground";
  }
}
