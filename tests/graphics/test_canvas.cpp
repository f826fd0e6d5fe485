// Shapes, lines and fills of the canvas on real pixels of the raster surface.

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/SysUtils.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/RasterSurface.h"
#include "tests/support/PixelProbe.h"

using namespace plume::gdi;  // the Windows-style calls and constants

using pixelprobe::InkBounds;
using pixelprobe::Picture;

namespace {

// Gives each fixture test a blank 40 by 30 surface with a canvas drawing on it, so valid pixels
// run from (0, 0) to (39, 29). Tests that walk a table build their own surface and canvas per row
// instead, since ink left by one row would falsify the counts and bounds of the next.
class CanvasTest : public ::testing::Test {
 protected:
  // Must stay declared before Canvas: members are built in this order and destroyed in reverse, so
  // the canvas receives the address of a finished surface and is gone before the surface is.
  TRasterSurface Surface{40, 30};
  TCanvas Canvas{&Surface};
};

// Right and Bottom are exclusive: a shape given (5, 4, 15, 12) inks columns 5 to 14 and rows 4 to
// 11. InkBounds reports its box the same way, which is why each expected box repeats the
// coordinates passed to the call.
TEST_F(CanvasTest, ShapesLeaveOutTheRightColumnAndTheBottomRow) {
  struct Row {
    const char* Label;
    std::function<void(TCanvas&)> Draw;
    TRect Ink;
  };
  const Row rows[] = {
      {"Rectangle", [](TCanvas& c) { c.Rectangle(5, 4, 15, 12); }, {5, 4, 15, 12}},
      {"Ellipse", [](TCanvas& c) { c.Ellipse(5, 4, 15, 12); }, {5, 4, 15, 12}},
      {"odd ellipse", [](TCanvas& c) { c.Ellipse(3, 3, 24, 14); }, {3, 3, 24, 14}},
      {"flat ellipse", [](TCanvas& c) { c.Ellipse(2, 10, 38, 12); }, {2, 10, 38, 12}},
      {"2 x 2 marker", [](TCanvas& c) { c.Ellipse(9, 9, 11, 11); }, {9, 9, 11, 11}},
      {"FillRect",
       [](TCanvas& c) {
         c.FillRect(TRect{5, 4, 15, 12});
       },
       {5, 4, 15, 12}},
      {"1 x 1 rectangle", [](TCanvas& c) { c.Rectangle(7, 7, 8, 8); }, {7, 7, 8, 8}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Label);
    TRasterSurface surface(40, 30);
    TCanvas canvas(&surface);
    // FillRect draws with the brush alone, so it needs a colour that differs from the white
    // surface to leave ink that InkBounds can find.
    canvas.Brush().SetColor(clRed);
    row.Draw(canvas);
    EXPECT_EQ(InkBounds(surface), row.Ink) << Picture(surface);
  }
}

TEST_F(CanvasTest, RectangleOutlinesInThePenAndFillsInsideWithTheBrush) {
  Canvas.Pen().SetColor(clBlue);
  Canvas.Brush().SetColor(clRed);
  Canvas.Rectangle(5, 4, 15, 12);
  for (std::int32_t x = 5; x < 15; ++x) {
    EXPECT_EQ(Surface.Pixel(x, 4), clBlue) << x;
    EXPECT_EQ(Surface.Pixel(x, 11), clBlue) << x;
  }
  for (std::int32_t y = 4; y < 12; ++y) {
    EXPECT_EQ(Surface.Pixel(5, y), clBlue) << y;
    EXPECT_EQ(Surface.Pixel(14, y), clBlue) << y;
  }
  // These two pixels are opposite corners of the inside, directly next to the frame. Red here
  // shows both that the outline is one pixel thick and that the fill reaches right up to it.
  EXPECT_EQ(Surface.Pixel(6, 5), clRed);
  EXPECT_EQ(Surface.Pixel(13, 10), clRed);
}

TEST_F(CanvasTest, ClearBrushLeavesTheInsideAlone) {
  Canvas.Brush().SetColor(clRed);
  // Painting the whole surface red first gives the later shapes a background other than white, so
  // an inside filled with white would show up as a change.
  Canvas.FillRect(TRect{0, 0, 40, 30});
  Canvas.Brush().SetStyle(bsClear);
  Canvas.Rectangle(5, 4, 15, 12);
  Canvas.Ellipse(20, 4, 36, 20);
  Canvas.FillRect(TRect{0, 20, 10, 30});
  EXPECT_EQ(Surface.Pixel(5, 4), clBlack);
  EXPECT_EQ(Surface.Pixel(10, 8), clRed);
  EXPECT_EQ(Surface.Pixel(28, 12), clRed);
  // The box spans columns 20 to 35 and rows 4 to 19, so row 12 is its middle, where the outline
  // touches the leftmost column.
  EXPECT_EQ(Surface.Pixel(20, 12), clBlack);
  EXPECT_EQ(Surface.Pixel(5, 25), clRed);
}

TEST_F(CanvasTest, EllipseTouchesEveryEdgeOfItsBoxButNotItsCorners) {
  Canvas.Brush().SetColor(clRed);
  Canvas.Ellipse(4, 3, 30, 25);
  const TRect box{4, 3, 30, 25};
  // Each flag needs just one black pixel somewhere along its edge, because the exact spot where a
  // curve touches the box is left open. Right and bottom are probed at 29 and 24, the last columns
  // and rows inside the exclusive bounds.
  bool left = false, right = false, top = false, bottom = false;
  for (std::int32_t y = box.Top; y < box.Bottom; ++y) {
    left = left || Surface.Pixel(box.Left, y) == clBlack;
    right = right || Surface.Pixel(box.Right - 1, y) == clBlack;
  }
  for (std::int32_t x = box.Left; x < box.Right; ++x) {
    top = top || Surface.Pixel(x, box.Top) == clBlack;
    bottom = bottom || Surface.Pixel(x, box.Bottom - 1) == clBlack;
  }
  EXPECT_TRUE(left && right && top && bottom) << Picture(Surface);
  EXPECT_EQ(Surface.Pixel(4, 3), clWhite);
  EXPECT_EQ(Surface.Pixel(29, 24), clWhite);
  EXPECT_EQ(Surface.Pixel(17, 14), clRed);
  // The outline is closed: walking right from the centre meets the outline before the edge.
  for (std::int32_t y = 5; y < 23; ++y) {
    // Column 17 is the middle of 4 and 30. The walk goes on while pixels are red and stops at the
    // first other colour. A hole in the outline would end it on white, and so would a fill running
    // to the edge of the box, since column 30 lies outside it.
    std::int32_t x = 17;
    while (x < 30 && Surface.Pixel(x, y) == clRed) ++x;
    EXPECT_EQ(Surface.Pixel(x, y), clBlack) << "row " << y << "\n" << Picture(Surface);
  }
}

// Swapped edges must be exchanged without any shift: {20, 5, 6, 17} covers columns 6 to 19, just
// as {6, 5, 20, 17} does, and not 7 to 20. Comparing whole pictures with a reference drawn from
// the ordered rectangle catches a shift by a single pixel.
TEST_F(CanvasTest, InvertedRectanglesDrawTheNormalisedBand) {
  struct Row {
    const char* Label;
    TRect Given;
  };
  const TRect normal{6, 5, 20, 17};
  const Row rows[] = {
      {"top below bottom", {6, 17, 20, 5}},
      {"left right of right", {20, 5, 6, 17}},
      {"both inverted", {20, 17, 6, 5}},
  };
  using Op = std::function<void(TCanvas&, const TRect&)>;
  const std::pair<const char*, Op> ops[] = {
      {"Rectangle", [](TCanvas& c, const TRect& r) { c.Rectangle(r); }},
      {"Ellipse", [](TCanvas& c, const TRect& r) { c.Ellipse(r); }},
      {"FillRect", [](TCanvas& c, const TRect& r) { c.FillRect(r); }},
  };
  for (const auto& [name, op] : ops) {
    // The reference is drawn once per operation with the same brush and surface size as the
    // inverted variants, so the order of the edges is the only difference between the pictures.
    TRasterSurface expected(30, 24);
    TCanvas reference(&expected);
    reference.Brush().SetColor(clRed);
    op(reference, normal);
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(name) + ", " + row.Label);
      TRasterSurface actual(30, 24);
      TCanvas canvas(&actual);
      canvas.Brush().SetColor(clRed);
      op(canvas, row.Given);
      EXPECT_TRUE(pixelprobe::SamePixels(actual, expected)) << Picture(actual);
    }
  }
}

TEST_F(CanvasTest, LineToLeavesOutItsEndPoint) {
  struct Row {
    const char* Label;
    TPoint From, To;
  };
  const Row rows[] = {
      {"horizontal", {3, 10}, {20, 10}},   {"horizontal leftwards", {20, 10}, {3, 10}},
      {"vertical", {8, 2}, {8, 25}},       {"vertical upwards", {8, 25}, {8, 2}},
      {"diagonal", {2, 2}, {22, 22}},      {"diagonal up-left", {22, 22}, {2, 2}},
      {"shallow slope", {1, 5}, {37, 14}}, {"steep slope", {30, 1}, {24, 28}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Label);
    TRasterSurface surface(40, 30);
    TCanvas canvas(&surface);
    canvas.MoveTo(row.From.X, row.From.Y);
    canvas.LineTo(row.To.X, row.To.Y);
    EXPECT_EQ(surface.Pixel(row.From.X, row.From.Y), clBlack);
    EXPECT_EQ(surface.Pixel(row.To.X, row.To.Y), clWhite) << Picture(surface);
    // One pixel per step along the longer axis.
    const std::int32_t steps =
        std::max(std::abs(row.To.X - row.From.X), std::abs(row.To.Y - row.From.Y));
    // The start is inked and the end is not, so the count equals the longer distance. The shallow
    // slope from (1, 5) to (37, 14) gives max(36, 9) = 36 pixels, the steep one from (30, 1) to
    // (24, 28) gives max(6, 27) = 27. An extra pixel at a step of the slope would raise the count.
    EXPECT_EQ(pixelprobe::CountColour(surface, clBlack), steps) << Picture(surface);
    // The pen position moves to the end point although that pixel stays blank. The next LineTo
    // therefore starts there and inks it.
    EXPECT_EQ(canvas.PenPos(), row.To);
  }
}

TEST_F(CanvasTest, PolylineJoinsWithoutGapsAndZeroLengthDrawsNothing) {
  Canvas.MoveTo(5, 5);
  Canvas.LineTo(5, 5);
  EXPECT_EQ(pixelprobe::CountNot(Surface, clWhite), 0);
  // The zero-length line left the pen at (5, 5). This line inks columns 5 to 14 of row 5 and the
  // next one starts at (15, 5), so the joint is drawn exactly once.
  Canvas.LineTo(15, 5);
  Canvas.LineTo(15, 15);
  EXPECT_EQ(Surface.Pixel(15, 5), clBlack);  // the corner comes from the second line
  EXPECT_EQ(Surface.Pixel(15, 15), clWhite);
}

// A width of 3 adds one pixel on either side of the path: row 15 becomes rows 14 to 16, and column
// 35 becomes columns 34 to 36. The probes at column 12 and row 7 lie well away from the line ends,
// so the shape of the ends does not matter here.
TEST_F(CanvasTest, WidePenIsCentredOnItsPath) {
  Canvas.Pen().SetWidth(3);
  Canvas.MoveTo(5, 15);
  Canvas.LineTo(30, 15);
  Canvas.MoveTo(35, 2);
  Canvas.LineTo(35, 12);
  for (std::int32_t y : {14, 15, 16}) EXPECT_EQ(Surface.Pixel(12, y), clBlack) << y;
  for (std::int32_t y : {13, 17}) EXPECT_EQ(Surface.Pixel(12, y), clWhite) << y;
  for (std::int32_t x : {34, 35, 36}) EXPECT_EQ(Surface.Pixel(x, 7), clBlack) << x;
  for (std::int32_t x : {33, 37}) EXPECT_EQ(Surface.Pixel(x, 7), clWhite) << x;
}

TEST_F(CanvasTest, DottedPenLeavesGaps) {
  Canvas.Pen().SetStyle(psDot);
  Canvas.MoveTo(2, 5);
  Canvas.LineTo(32, 5);
  Canvas.MoveTo(36, 2);
  Canvas.LineTo(36, 28);
  std::int32_t inkH = 0, gapsH = 0, inkV = 0, gapsV = 0;
  // The conditional picks which counter to increment. Columns 2 to 31 are the 30 pixels of the
  // line, with the end point 32 left out, and an even split gives 15 and 15. The vertical line has
  // 26 pixels and gives 13 and 13.
  for (std::int32_t x = 2; x < 32; ++x) (Surface.Pixel(x, 5) == clBlack ? inkH : gapsH)++;
  for (std::int32_t y = 2; y < 28; ++y) (Surface.Pixel(36, y) == clBlack ? inkV : gapsV)++;
  EXPECT_EQ(inkH, 15);
  EXPECT_EQ(gapsH, 15);
  EXPECT_EQ(inkV, 13);
  EXPECT_EQ(gapsV, 13);
  // No two neighbouring pixels are both inked.
  for (std::int32_t x = 2; x < 31; ++x) {
    // Together with the equal counts this proves strict alternation in the row: half of the pixels
    // could also be inked in longer dashes, and only the neighbour check rules that out.
    EXPECT_FALSE(Surface.Pixel(x, 5) == clBlack && Surface.Pixel(x + 1, 5) == clBlack) << x;
  }
}

TEST_F(CanvasTest, ClearPenDrawsNoLineAndNoOutline) {
  Canvas.Pen().SetStyle(psClear);
  Canvas.Brush().SetColor(clRed);
  Canvas.MoveTo(0, 0);
  Canvas.LineTo(30, 20);
  EXPECT_EQ(pixelprobe::CountNot(Surface, clWhite), 0);
  Canvas.Rectangle(5, 5, 10, 10);
  // Without an outline the fill takes the border pixels too, so the result is 5 x 5 = 25 red
  // pixels and not the 3 x 3 inside an outline would leave.
  EXPECT_EQ(pixelprobe::CountColour(Surface, clRed), 25);
}

TEST_F(CanvasTest, PolygonIsClosedOutlinedAndFilled) {
  Canvas.Brush().SetColor(clRed);
  const TPoint triangle[] = {{20, 2}, {35, 25}, {5, 25}};
  // The points are joined in the order given and the last one, (5, 25), is joined back to the
  // first, (20, 2), so callers do not repeat the first point.
  Canvas.Polygon(triangle);
  for (const TPoint& p : triangle) EXPECT_EQ(Surface.Pixel(p.X, p.Y), clBlack);
  EXPECT_EQ(Surface.Pixel(20, 25), clBlack);  // the closing edge
  EXPECT_EQ(Surface.Pixel(20, 18), clRed);
  // This pixel lies in the bounding box of the triangle but outside its slanted left edge, so it
  // would be red if the fill took the whole box.
  EXPECT_EQ(Surface.Pixel(6, 4), clWhite);
  // Polygon inks its corner points, unlike Rectangle, which leaves out Right and Bottom. Corners
  // reaching x = 35 and y = 25 therefore give exclusive bounds of 36 and 26.
  EXPECT_EQ(InkBounds(Surface), (TRect{5, 2, 36, 26}));
}

TEST_F(CanvasTest, SmallestTriangleMarkerCoversItsCorners) {
  // A triangle marker of size 1 at (10, 10): corners (10, 9), (11, 11) and (9, 11).
  const TPoint up[] = {{10, 9}, {11, 11}, {9, 11}};
  Canvas.Polygon(up);
  EXPECT_EQ(InkBounds(Surface), (TRect{9, 9, 12, 12})) << Picture(Surface);
  for (const TPoint& p : up) EXPECT_EQ(Surface.Pixel(p.X, p.Y), clBlack);
}

TEST(PolygonFill, StaysWithinItsOutlineAndLeavesNoGapInside) {
  // Convex shapes with slanted edges of every steepness: in each row the fill lies between the
  // leftmost and the rightmost outline pixel and covers everything between them.
  struct Row {
    const char* Label;
    std::vector<TPoint> Points;
  };
  const Row rows[] = {
      {"triangle up", {{15, 10}, {20, 18}, {10, 18}}},
      {"triangle down", {{10, 10}, {20, 10}, {15, 18}}},
      {"diamond", {{15, 10}, {20, 15}, {15, 20}, {10, 15}}},
      {"steep wedge", {{14, 2}, {18, 27}, {11, 27}}},
      {"shallow wedge", {{2, 12}, {37, 15}, {2, 19}}},
      {"slanted quad", {{6, 4}, {30, 9}, {26, 24}, {3, 17}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Label);
    TRasterSurface surface(40, 30);
    TCanvas canvas(&surface);
    canvas.Brush().SetColor(clRed);
    canvas.Polygon(row.Points);
    for (std::int32_t y = 0; y < surface.Height(); ++y) {
      // Both stay -1 in a row without outline pixels. Then no pixel counts as inside, and any red
      // in that row is reported as fill outside the outline.
      std::int32_t first = -1, last = -1;
      for (std::int32_t x = 0; x < surface.Width(); ++x) {
        if (surface.Pixel(x, y) != clBlack) continue;
        if (first < 0) first = x;
        last = x;
      }
      for (std::int32_t x = 0; x < surface.Width(); ++x) {
        const TColor c = surface.Pixel(x, y);
        // The comparison is strict, so with outline pixels at 12 and 18 the inside is 13 to 17.
        // Taking just the leftmost and rightmost pixel works because the shapes are convex; a
        // concave one could have white between two parts of the same row.
        const bool inside = first >= 0 && first < x && x < last;
        if (c == clRed) {
          EXPECT_TRUE(inside) << "fill outside the outline at (" << x << ", " << y << ")\n"
                              << Picture(surface);
        } else if (c == clWhite && inside) {
          ADD_FAILURE() << "gap inside the outline at (" << x << ", " << y << ")\n"
                        << Picture(surface);
        }
      }
    }
  }
}

// A pattern of distinct colours, so that every pixel tells where in the pattern it came from.
TBitmap MakePatternBitmap(std::int32_t w, std::int32_t h) {
  TBitmap bitmap;
  bitmap.SetSize(w, h);
  for (std::int32_t y = 0; y < h; ++y) {
    for (std::int32_t x = 0; x < w; ++x) {
      // Red encodes the column and green the row. The values fit a byte up to column 7 and row 6
      // and wrap beyond that. The fixed blue value keeps the pattern apart from white, black and
      // pure red, which the brush test relies on when it sorts pixels by colour.
      bitmap.SetPixel(x, y, RGB(std::uint8_t(20 + 30 * x), std::uint8_t(10 + 40 * y), 77));
    }
  }
  return bitmap;
}

// The pattern is anchored at the surface's origin and not at the shape: pixel (x, y) shows bitmap
// pixel (x % 5, y % 3). Neighbouring fills therefore join without a seam.
TEST_F(CanvasTest, BrushBitmapRepeatsFromTheOriginWhateverStyleAndColour) {
  TBitmap bitmap = MakePatternBitmap(5, 3);
  struct Row {
    const char* Label;
    TBrushStyle Style;
    std::function<void(TCanvas&)> Draw;
    TPoint Probe0, Probe1;  // pixels inside the fill
  };
  const Row rows[] = {
      {"two FillRects side by side",
       bsSolid,
       [](TCanvas& c) {
         c.FillRect(TRect{3, 5, 13, 12});
         // The second rectangle starts at column 13 and must continue with pattern column 13 % 5 =
         // 3. A pattern restarted at the rectangle's own corner would show column 0 here.
         c.FillRect(TRect{13, 5, 27, 12});
       },
       {4, 6},
       {25, 11}},
      {"clear style",
       bsClear,
       [](TCanvas& c) {
         c.FillRect(TRect{1, 1, 39, 29});
       },
       {1, 1},
       {38, 28}},
      {"Rectangle", bsSolid, [](TCanvas& c) { c.Rectangle(2, 2, 30, 20); }, {3, 3}, {28, 18}},
      {"Ellipse", bsSolid, [](TCanvas& c) { c.Ellipse(2, 2, 38, 28); }, {20, 4}, {20, 26}},
      {"Polygon",
       bsSolid,
       [](TCanvas& c) {
         const TPoint p[] = {{1, 1}, {38, 1}, {38, 28}};
         c.Polygon(p);
       },
       {30, 3},
       {36, 20}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Label);
    TRasterSurface surface(40, 30);
    TCanvas canvas(&surface);
    // The plain colour is set on purpose: if the brush used it in spite of the bitmap, the red
    // pixels would fail the pattern comparison below.
    canvas.Brush().SetColor(clRed);
    canvas.Brush().SetStyle(row.Style);
    canvas.Brush().SetBitmap(&bitmap);
    row.Draw(canvas);
    std::int32_t patterned = 0;
    for (std::int32_t y = 0; y < 30; ++y) {
      for (std::int32_t x = 0; x < 40; ++x) {
        const TColor c = surface.Pixel(x, y);
        // White is the untouched surface and black the outline. Whatever else appears has to come
        // from the pattern.
        if (c == clWhite || c == clBlack) continue;
        ASSERT_EQ(c, bitmap.Pixel(x % 5, y % 3)) << x << "," << y;
        ++patterned;
      }
    }
    // Guards against an empty success: a shape that filled nothing would pass the loop above,
    // since each of its pixels would be skipped.
    EXPECT_GT(patterned, 20);
    for (const TPoint p : {row.Probe0, row.Probe1}) {
      EXPECT_EQ(surface.Pixel(p.X, p.Y), bitmap.Pixel(p.X % 5, p.Y % 3)) << p.X << "," << p.Y;
    }
  }
}

TEST_F(CanvasTest, RemovingTheBitmapReturnsToPlainColour) {
  TBitmap bitmap = MakePatternBitmap(4, 4);
  Canvas.Brush().SetBitmap(&bitmap);
  Canvas.FillRect(TRect{0, 0, 10, 10});
  Canvas.Brush().SetBitmap(nullptr);
  Canvas.Brush().SetColor(clLime);
  Canvas.FillRect(TRect{0, 0, 10, 10});
  // The second fill covers the same 10 x 10 pixels as the patterned one, so 100 lime pixels mean
  // that no trace of the pattern is left.
  EXPECT_EQ(pixelprobe::CountColour(Surface, clLime), 100);
}

// Handles are compared across calls to see when the canvas makes new objects. A setter is followed
// by a drawing call before each check, because that call has to bring the selection in the context
// up to date.
TEST_F(CanvasTest, ObjectsAreReplacedOnlyWhenAnAttributeChanges) {
  HDC dc = Canvas.Handle();
  HGDIOBJ pen = dc->SelectedObject(TGdiObjectKind::Pen);
  HGDIOBJ brush = dc->SelectedObject(TGdiObjectKind::Brush);
  HGDIOBJ font = dc->SelectedObject(TGdiObjectKind::Font);
  EXPECT_FALSE(IsStockObject(pen));
  Canvas.Pen().SetColor(clBlack);  // unchanged
  Canvas.LineTo(3, 3);
  EXPECT_EQ(dc->SelectedObject(TGdiObjectKind::Pen), pen);
  Canvas.Pen().SetColor(clRed);
  Canvas.LineTo(5, 5);
  HGDIOBJ redPen = dc->SelectedObject(TGdiObjectKind::Pen);
  EXPECT_NE(redPen, pen);
  EXPECT_EQ(redPen->Pen().Color, clRed);
  EXPECT_FALSE(IsGdiObject(pen)) << "the replaced pen is deleted";
  EXPECT_EQ(dc->SelectedObject(TGdiObjectKind::Brush), brush);
  EXPECT_EQ(dc->SelectedObject(TGdiObjectKind::Font), font);

  // Something else selected through the handle is replaced by the canvas's own object again.
  HFONT other = CreateFont(-20, 0, 900, 0, FW_BOLD, 0, 0, 0, 1, 0, 0, 0, 0, "Arial");
  HGDIOBJ previous = SelectObject(dc, other);
  EXPECT_EQ(previous, font);
  // Measuring text needs the canvas's font, so this call must put it back in place of the one
  // selected from outside. Only then is the other font selected nowhere and free to be deleted.
  Canvas.TextWidth("x");
  EXPECT_EQ(dc->SelectedObject(TGdiObjectKind::Font), font);
  EXPECT_TRUE(DeleteObject(other));
}

TEST_F(CanvasTest, TextColourAndBackgroundModeFollowFontAndBrush) {
  Canvas.Font().SetColor(clRed);
  Canvas.Brush().SetColor(clYellow);
  HDC dc = Canvas.Handle();
  EXPECT_EQ(dc->TextColor(), clRed);
  EXPECT_EQ(dc->BkMode(), OPAQUE);
  EXPECT_EQ(dc->BkColor(), clYellow);
  Canvas.Brush().SetStyle(bsClear);
  EXPECT_EQ(Canvas.Handle()->BkMode(), TRANSPARENT);
  SetBkMode(dc, OPAQUE);
  Canvas.Brush().SetStyle(bsSolid);
  // The mode is changed behind the canvas's back to the opposite of what the solid brush needs.
  // The next Handle call has to set it again even though no brush attribute has changed since.
  SetBkMode(dc, TRANSPARENT);
  EXPECT_EQ(Canvas.Handle()->BkMode(), OPAQUE) << "every call restores the brush's mode";
}

TEST(CanvasLifetime, DestroyingTheCanvasDeselectsAndDeletesItsObjects) {
  TRasterSurface surface(10, 10);
  HGDIOBJ pen = nullptr;
  {
    TCanvas canvas(&surface);
    canvas.Pen().SetColor(clRed);
    pen = canvas.Handle()->SelectedObject(TGdiObjectKind::Pen);
    // Checks that the pen exists while the canvas lives; otherwise the check after the block would
    // pass for a handle that never was valid.
    ASSERT_TRUE(IsGdiObject(pen));
  }
  EXPECT_FALSE(IsGdiObject(pen));
  EXPECT_TRUE(IsStockObject(surface.SelectedObject(TGdiObjectKind::Pen)));
  EXPECT_TRUE(IsStockObject(surface.SelectedObject(TGdiObjectKind::Brush)));
  EXPECT_TRUE(IsStockObject(surface.SelectedObject(TGdiObjectKind::Font)));
}

TEST(CanvasLifetime, ACanvasOutlivingItsContextForgetsIt) {
  // Held by pointer so that the surface can be destroyed first, the reverse of the usual order in
  // which the canvas goes before its surface.
  auto surface = std::make_unique<TRasterSurface>(10, 10);
  TCanvas canvas(surface.get());
  canvas.Pen().SetColor(clRed);
  canvas.LineTo(5, 5);
  // The handle has to be read before the reset, since afterwards there is no surface left to ask.
  HGDIOBJ pen = surface->SelectedObject(TGdiObjectKind::Pen);
  surface.reset();
  // The canvas's objects are no longer selected anywhere and are freed with the handle.
  EXPECT_THROW(canvas.LineTo(1, 1), EInvalidOperation);
  EXPECT_FALSE(IsGdiObject(pen));
}

TEST(CanvasLifetime, ACanvasWithoutContextRefusesToDraw) {
  TCanvas canvas;
  EXPECT_FALSE(canvas.HandleAllocated());
  try {
    canvas.Rectangle(0, 0, 5, 5);
    FAIL() << "no exception";
  } catch (const EInvalidOperation& e) {
    EXPECT_STREQ(e.what(), "Canvas does not allow drawing");
  }
  EXPECT_THROW(canvas.TextWidth("x"), EInvalidOperation);
}

TEST(RasterSurface, StartsWhiteAndKeepsPixelsWhenResized) {
  TRasterSurface surface(20, 10);
  EXPECT_EQ(pixelprobe::CountColour(surface, clWhite), 200);
  TCanvas canvas(&surface);
  canvas.Brush().SetColor(clBlue);
  canvas.FillRect(TRect{0, 0, 20, 10});
  // Resizing grows one side and cuts the other. Old pixels keep their coordinates, so (19, 4) is
  // still blue, while the new columns from 20 on start white.
  surface.Resize(30, 5);
  EXPECT_EQ(surface.Width(), 30);
  EXPECT_EQ(surface.Height(), 5);
  EXPECT_EQ(surface.Pixel(19, 4), clBlue);
  EXPECT_EQ(surface.Pixel(20, 0), clWhite);
  EXPECT_EQ(surface.Pixel(30, 0), clBlack) << "outside the surface";
  EXPECT_EQ(surface.Pixel(-1, 0), clBlack);
  // A negative width empties the surface as a whole: the height becomes 0 too, although 7 was
  // asked for. Growing again afterwards starts from white and brings back none of the blue.
  surface.Resize(-5, 7);
  EXPECT_EQ(surface.Width(), 0);
  EXPECT_EQ(surface.Height(), 0);
  canvas.FillRect(TRect{0, 0, 20, 10});  // nothing to draw on, nothing happens
  surface.Resize(4, 4);
  EXPECT_EQ(pixelprobe::CountColour(surface, clWhite), 16);
}

TEST(RasterSurface, SavesAPngAndNamesTheFileWhenItCannot) {
  TRasterSurface surface(40, 30);
  TCanvas canvas(&surface);
  canvas.Brush().SetColor(clRed);
  canvas.Ellipse(5, 5, 35, 25);
  // A clear brush makes the text background transparent, so the letters are drawn over the ellipse
  // without a filled box behind them.
  canvas.Brush().SetStyle(bsClear);
  canvas.TextOut(12, 9, "Ag");
  std::filesystem::create_directories(PLUME_TEST_OUTPUT_DIR);
  const std::string path = std::string(PLUME_TEST_OUTPUT_DIR) + "/canvas_shapes.png";
  surface.SavePng(path);
  std::ifstream in(path, std::ios::binary);
  // Zeroed so that a missing or short file fails the comparison cleanly. The letters PNG follow
  // one leading byte in the signature, hence the offset of 1.
  char magic[8] = {};
  in.read(magic, 8);
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");

  const std::string bad = "/nonexistent-dir/sub/out.png";
  try {
    surface.SavePng(bad);
    FAIL() << "no exception";
  } catch (const EFCreateError& e) {
    EXPECT_NE(std::string(e.what()).find(bad), std::string::npos) << e.what();
  }
}

// Every drawing call with coordinates at the ends of the int32 range, degenerate and
// inverted shapes and hostile strings: nothing may crash, hang or overflow (the sanitizers
// watch this test).
TEST(HostileInput, EveryDrawingCallSurvives) {
  // A rectangle from small to big is 2^32 - 1 wide, which does not fit in 32 bits, so plain int32
  // arithmetic on widths, centres or slopes would overflow.
  const std::int32_t big = INT_MAX, small = INT_MIN;
  const TRect rects[] = {
      {small, small, big, big}, {big, big, small, small},
      {small, 0, small, 10},    {big - 1, big - 1, big, big},
      {-5, -5, 5, 5},           {0, 0, 0, 0},
      {10, 10, 10, 20},         {small, 5, big, 6},
      {3, small, 4, big},
  };
  const TPoint points[] = {{small, small}, {big, big}, {0, 0},   {small, big},
                           {big, small},   {20, 15},   {-1, 31}, {41, -1}};
  const std::string strings[] = {"",
                                 std::string(100000, 'W'),
                                 "\xFF\xFE\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80\xF0\x9F",
                                 std::string("a\0b\r\n\t\x01\x1b\x7f", 10),
                                 "\xE2\x80\xAE RTL override \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D",
                                 std::string(5000, ' ') + "x"};
  const std::uint32_t formats[] = {
      0, DT_WORDBREAK | DT_VCENTER | DT_CENTER, DT_CALCRECT | DT_WORDBREAK | DT_CENTER,
      DT_SINGLELINE | DT_BOTTOM | DT_RIGHT | DT_NOCLIP, DT_WORDBREAK | DT_NOCLIP};
  for (std::int32_t penWidth : {1, 3, 0, -7, big}) {
    SCOPED_TRACE(penWidth);
    TRasterSurface surface(40, 30);
    TCanvas canvas(&surface);
    canvas.Pen().SetWidth(penWidth);
    for (TPenStyle style : {psSolid, psDot, psDash}) {
      canvas.Pen().SetStyle(style);
      for (const TRect& r : rects) {
        canvas.Rectangle(r);
        canvas.Ellipse(r);
        canvas.FillRect(r);
      }
      for (const TPoint& a : points) {
        canvas.MoveTo(a.X, a.Y);
        // LineTo moves the pen, so only the first line starts at a; the following ones run from
        // each point to the next, including a zero-length line when a is the first point.
        for (const TPoint& b : points) canvas.LineTo(b.X, b.Y);
      }
      canvas.Polygon(points);
      // A single point and an empty span have no edges to form a shape, and both must be accepted.
      canvas.Polygon(std::span<const TPoint>(points, 1));
      canvas.Polygon(std::span<const TPoint>());
    }
    if (penWidth != 1) continue;  // text does not depend on the pen
    for (std::int32_t height : {-11, 0, 40, small, big}) {
      canvas.Font().SetHeight(height);
      for (const std::string& s : strings) {
        for (const TPoint& p : points) canvas.TextOut(p.X, p.Y, s);
        EXPECT_GE(canvas.TextWidth(s), 0);
        EXPECT_GT(canvas.TextHeight(s), 0);
        // DrawText runs for two heights only, to keep the time down: 2 heights, 6 strings, 4
        // rectangles and 5 formats already make 240 calls.
        if (height != -11 && height != small) continue;
        for (const TRect& r : {rects[0], rects[1], rects[4], rects[6]}) {
          for (std::uint32_t f : formats) {
            // DT_CALCRECT writes the measured size back into the rectangle, so each format starts
            // from a fresh copy.
            TRect copy = r;
            DrawText(canvas.Handle(), s, copy, f);
          }
        }
      }
    }
    // Escapement counts tenths of a degree: 900 is a quarter turn and 3600 * 100 is a hundred full
    // turns, so angles far beyond one turn must be handled as well.
    for (std::int32_t escapement : {900, -900, 3600 * 100, small, big}) {
      HFONT font = CreateFont(-11, 0, escapement, 0, FW_NORMAL, 0, 0, 0, 1, 0, 0, 0, 0, "");
      HDC dc = canvas.Handle();
      HGDIOBJ old = SelectObject(dc, font);
      // The text goes straight to the context, because a text call on the canvas would select the
      // canvas's own font again and the rotated one would never be used.
      for (const TPoint& p : points) TextOut(dc, p.X, p.Y, strings[2]);
      // The earlier font goes back first, so that the rotated one is no longer selected when it is
      // deleted.
      SelectObject(dc, old);
      EXPECT_TRUE(DeleteObject(font));
    }
  }
}

}  // namespace
