// Series styles, point markers and the monochrome fill patterns, on real pixels of a raster
// canvas.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "chart/PatternsInternal.h"
#include "chart/PlumeChart.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/RasterSurface.h"
#include "platform/graphics/Resources.h"

namespace {

// The patterns as they must be painted: rows top to bottom, most significant bit leftmost,
// 1 white and 0 black, with the number of black pixels each must show.
struct TPatternCase {
  const char* Name;
  std::int32_t Size;
  // Just the first Size rows and the top Size bits of each count. For the 6 x 6 BRUSH11 the last
  // two entries are filler, and 0x6C (01101100) gives the columns 0 1 1 0 1 1, that is two black
  // pixels.
  std::array<std::uint8_t, 8> Rows;
  // A second statement of the pattern, independent of Rows, so that a mistyped row shows up.
  // BRUSH01 has 2 + 4 + 2 + 4 zero bits in four rows and the same again below, which makes 24.
  std::int32_t BlackPixels;
};

// The order matters: the position in this table is also the number given to PatternDib and
// BrushBitmaps, so BRUSH01 is slot 0 and BRUSH16 slot 15.
const std::array<TPatternCase, 16> Patterns = {{
    {"BRUSH01", 8, {0xEE, 0x55, 0xBB, 0x55, 0xEE, 0x55, 0xBB, 0x55}, 24},
    {"BRUSH02", 8, {0xAA, 0x55, 0xAA, 0x51, 0xAA, 0x55, 0xAA, 0x15}, 34},
    {"BRUSH03", 8, {0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77}, 16},
    {"BRUSH04", 8, {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}, 32},
    {"BRUSH05", 8, {0xFE, 0x55, 0xBB, 0x55, 0xEE, 0x55, 0xBB, 0x55}, 23},
    {"BRUSH06", 8, {0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22}, 48},
    {"BRUSH07", 8, {0xFF, 0xDD, 0xFF, 0x75, 0xFF, 0xDD, 0xFF, 0x55}, 11},
    {"BRUSH08", 8, {0xA8, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00}, 55},
    {"BRUSH09", 8, {0xEE, 0xDD, 0xBB, 0x77, 0xEE, 0xDD, 0xBB, 0x77}, 16},
    {"BRUSH10", 8, {0xEA, 0x55, 0xAA, 0x55, 0xAE, 0x55, 0xAA, 0x55}, 30},
    {"BRUSH11", 6, {0x00, 0x6C, 0x6C, 0x00, 0x6C, 0x6C, 0, 0}, 20},
    {"BRUSH12", 8, {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}, 32},
    {"BRUSH13", 8, {0x77, 0xBB, 0xDD, 0xEE, 0x77, 0xBB, 0xDD, 0xEE}, 16},
    {"BRUSH14", 8, {0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00}, 32},
    {"BRUSH15", 8, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, 64},
    {"BRUSH16", 8, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0},
}};

// Repeats the pattern over the plane from (0, 0), which is what a brush anchored at the canvas
// origin paints. x and y must not be negative, since % would then give a negative index or too
// large a shift. For BRUSH11 at (7, 1), the row is 0x6C and the column 7 % 6 = 1; the bit shifted
// down by 6 is 1, hence white.
TColor PatternPixel(const TPatternCase& p, std::int32_t x, std::int32_t y) {
  const std::uint8_t row = p.Rows[std::size_t(y % p.Size)];
  return (row >> (7 - x % p.Size)) & 1 ? clWhite : clBlack;
}

// Puts the number together byte by byte, so neither the byte order of the machine nor the
// alignment of the data matters. n may be at most 4, and the caller must have checked that at + n
// lies inside the span. The bytes C4 0E 00 00 give 0x0EC4 = 3780.
std::uint32_t ReadLittleEndian(std::span<const std::byte> data, std::size_t at, std::size_t n) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < n; ++i) v |= std::uint32_t(data[at + i]) << (8 * i);
  return v;
}

// A raster image and a canvas drawing on it; the canvas goes first.
struct TPicture {
  // Silver is the default ground because the tests draw in other colours, so an untouched pixel
  // can be told from a painted one. The brush keeps the ground colour afterwards; a test that
  // needs to see a filled inside has to set another.
  explicit TPicture(std::int32_t w, std::int32_t h, TColor ground = clSilver) : Surface(w, h) {
    Canvas.Brush().SetColor(ground);
    Canvas.FillRect(TRect{0, 0, w, h});
  }
  TColor At(std::int32_t x, std::int32_t y) const { return Surface.Pixel(x, y); }
  TRasterSurface Surface;
  // Must stay below Surface: members are built in the order of declaration, and the constructor
  // body already paints through this canvas.
  TCanvas Canvas{&Surface};
};

// A chart used only for its styles: no window is needed while updates are suspended.
std::unique_ptr<TPlumeChart> StyleChart(bool monochrome) {
  auto chart = std::make_unique<TPlumeChart>(nullptr);
  // Comes before the first setter and has no matching EndUpdate, so updates stay suspended for as
  // long as the returned chart lives.
  chart->BeginUpdate();
  chart->SetMonochrome(monochrome);
  return chart;
}

}  // namespace

TEST(PatternResources, EveryPatternLoadsByNameInAnyCaseWithExactlyItsBits) {
  RegisterPatternResources();
  for (const TPatternCase& p : Patterns) {
    SCOPED_TRACE(p.Name);
    // p.Name + 5 skips the letters BRUSH and leaves the digits, so BRUSH07 is also looked up as
    // brush07.
    for (const std::string& name :
         {std::string(p.Name), Format("brush%s", p.Name + 5), UpperCase(p.Name)}) {
      // A new bitmap for each spelling, so that a lookup cannot pass on the pixels left by the one
      // before.
      TBitmap bitmap;
      bitmap.LoadFromResourceName(HInstance, name);
      ASSERT_EQ(bitmap.Width(), p.Size);
      ASSERT_EQ(bitmap.Height(), p.Size);
      std::int32_t black = 0;
      for (std::int32_t y = 0; y < p.Size; ++y) {
        for (std::int32_t x = 0; x < p.Size; ++x) {
          ASSERT_EQ(bitmap.Pixel(x, y), PatternPixel(p, x, y)) << "pixel " << x << "," << y;
          black += bitmap.Pixel(x, y) == clBlack;
        }
      }
      EXPECT_EQ(black, p.BlackPixels);
    }
  }
}

TEST(PatternResources, DataIsAOneBitBottomUpDeviceIndependentBitmap) {
  for (std::int32_t k = 0; k < 16; ++k) {
    const TPatternCase& p = Patterns[std::size_t(k)];
    SCOPED_TRACE(p.Name);
    const std::span<const std::byte> dib = PatternDib(k);
    // A row of 6 or 8 one-bit pixels fits in one byte and is padded to the four bytes a bitmap row
    // is aligned to. That makes 32 bytes of image for size 8 and 24 for size 6.
    const std::uint32_t imageSize = std::uint32_t(p.Size) * 4;
    // The 40 bytes are the header and the 8 the two colour entries. This has to be an ASSERT,
    // because the reads below index the span without a check of their own.
    ASSERT_EQ(dib.size(), 40u + 8u + imageSize);
    struct TField {
      const char* Label;
      std::size_t At, Width;
      std::uint32_t Expected;
    };
    // A positive height is what marks the rows as running bottom-up, and 0 colours used means the
    // full table for the bit count, here two entries.
    const TField fields[] = {
        {"header size", 0, 4, 40},
        {"width", 4, 4, std::uint32_t(p.Size)},
        {"height", 8, 4, std::uint32_t(p.Size)},
        {"planes", 12, 2, 1},
        {"bit count", 14, 2, 1},
        {"compression", 16, 4, 0},
        {"image size", 20, 4, imageSize},
        {"x pixels per metre", 24, 4, 3780},
        {"y pixels per metre", 28, 4, 3780},
        {"colours used", 32, 4, 0},
        {"colours important", 36, 4, 0},
        {"colour 0 (black)", 40, 4, 0x000000},
        {"colour 1 (white)", 44, 4, 0xFFFFFF},
    };
    for (const TField& f : fields) {
      EXPECT_EQ(ReadLittleEndian(dib, f.At, f.Width), f.Expected) << f.Label;
    }
    // The bottom row comes first; padding bytes are zero.
    for (std::int32_t r = 0; r < p.Size; ++r) {
      // The image starts at 48, after header and colours. For r = 0 this is the lowest row of the
      // pattern, so a 6 x 6 pattern is compared with Rows[5] first and never with the two filler
      // entries.
      const std::size_t at = 48 + std::size_t(r) * 4;
      EXPECT_EQ(std::uint8_t(dib[at]), p.Rows[std::size_t(p.Size - 1 - r)]) << "row " << r;
      EXPECT_EQ(ReadLittleEndian(dib, at + 1, 3), 0u) << "padding of row " << r;
    }
  }
  // One step beyond either end of the 16 slots gives an empty span instead of wrapping round as
  // series positions do.
  EXPECT_TRUE(PatternDib(-1).empty());
  EXPECT_TRUE(PatternDib(16).empty());
}

TEST(SeriesStyle, PenBrushAndMarkerFollowPositionFilledAndMode) {
  struct TCase {
    const char* Label;
    bool Monochrome;
    // Position of the series in the chart. It may exceed the number of colours, markers or
    // patterns, each of which repeats with its own period.
    std::int32_t Index;
    bool Filled;
    TColor Pen;
    TColor BrushColor;     // for a plain brush
    std::int32_t Pattern;  // -1: plain brush
    TMarkerProc Marker;
  };
  // Colours repeat after 14, markers after 5 and patterns after 16. Series 27 as a monochrome bar
  // therefore takes pattern 27 mod 16 = 11, which is BRUSH12, and marker 27 mod 5 = 2, the upward
  // triangle. Where a pattern is expected, the brush colour is given as 0 and not compared.
  const TCase cases[] = {
      {"colour line 0", false, 0, false, clRed, clWhite, -1, DrawSquareMarker},
      {"colour line 1", false, 1, false, clBlue, clWhite, -1, DrawCircleMarker},
      {"colour line 2", false, 2, false, clGreen, clWhite, -1, DrawTriangleUpMarker},
      {"colour line 3", false, 3, false, clFuchsia, clWhite, -1, DrawTriangleDownMarker},
      {"colour line 4", false, 4, false, clNavy, clWhite, -1, DrawDiamondMarker},
      {"colour line 5 repeats the square", false, 5, false, clMaroon, clWhite, -1,
       DrawSquareMarker},
      {"colour line 6 is black", false, 6, false, clBlack, clWhite, -1, DrawCircleMarker},
      {"colour bar 7", false, 7, true, clOlive, clOlive, -1, DrawTriangleUpMarker},
      {"colour bar 8", false, 8, true, clPurple, clPurple, -1, DrawTriangleDownMarker},
      {"colour bar 9", false, 9, true, clTeal, clTeal, -1, DrawDiamondMarker},
      {"colour bar 10", false, 10, true, clGray, clGray, -1, DrawSquareMarker},
      {"colour bar 11", false, 11, true, clLime, clLime, -1, DrawCircleMarker},
      {"colour bar 12", false, 12, true, clYellow, clYellow, -1, DrawTriangleUpMarker},
      {"colour bar 13", false, 13, true, clAqua, clAqua, -1, DrawTriangleDownMarker},
      {"colour bar 14 repeats red", false, 14, true, clRed, clRed, -1, DrawDiamondMarker},
      {"monochrome line 0", true, 0, false, clBlack, clWhite, -1, DrawSquareMarker},
      {"monochrome line 3", true, 3, false, clBlack, clWhite, -1, DrawTriangleDownMarker},
      {"monochrome bar 2", true, 2, true, clBlack, 0, 2, DrawTriangleUpMarker},
      {"monochrome bar 14 solid black", true, 14, true, clBlack, 0, 14, DrawDiamondMarker},
      {"monochrome bar 15 solid white", true, 15, true, clBlack, 0, 15, DrawSquareMarker},
      {"monochrome bar 16 repeats BRUSH01", true, 16, true, clBlack, 0, 0, DrawCircleMarker},
      {"monochrome bar 27 takes BRUSH12", true, 27, true, clBlack, 0, 11, DrawTriangleUpMarker},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    // Declared before the picture and so destroyed after it: the canvas brush may still refer to a
    // bitmap obtained from this chart.
    auto chart = StyleChart(c.Monochrome);
    TPicture picture(40, 40);
    TCanvas& canvas = picture.Canvas;
    // Leave settings behind that the style must replace or keep.
    canvas.Pen().SetWidth(3);
    canvas.Pen().SetStyle(psDot);
    canvas.Brush().SetStyle(bsClear);
    // A plain style has to detach this bitmap, and a pattern style has to put its own in its
    // place; a style that set just the colour would leave the brush painting with it.
    TBitmap stale;
    stale.SetSize(2, 2);
    canvas.Brush().SetBitmap(&stale);

    chart->ApplySeriesStyle(canvas, c.Index, c.Filled);

    EXPECT_EQ(canvas.Pen().Color(), c.Pen);
    EXPECT_EQ(canvas.Pen().Width(), 3) << "pen width stays the caller's";
    EXPECT_EQ(canvas.Pen().Style(), psDot) << "pen style stays the caller's";
    EXPECT_EQ(canvas.Brush().Style(), bsSolid);
    EXPECT_EQ(chart->MarkerProc(), c.Marker);
    if (c.Pattern < 0) {
      EXPECT_EQ(canvas.Brush().Bitmap(), nullptr);
      EXPECT_EQ(canvas.Brush().Color(), c.BrushColor);
    } else {
      // Without a bitmap the comparison with BrushBitmaps could pass as null against null, so the
      // case stops here.
      ASSERT_NE(canvas.Brush().Bitmap(), nullptr);
      EXPECT_EQ(canvas.Brush().Bitmap(), chart->BrushBitmaps(c.Pattern));
      // The brush paints the pattern, outlined in the pen (3 pixels wide here): probe a
      // filled square.
      canvas.Rectangle(0, 0, 20, 20);
      const TPatternCase& p = Patterns[std::size_t(c.Pattern)];
      // The wide outline takes the two outer pixels on each side of the 20 x 20 square, which
      // leaves 2 to 17. These 16 pixels show two full repeats of an 8 x 8 pattern in each
      // direction.
      for (std::int32_t y = 2; y < 18; ++y) {
        for (std::int32_t x = 2; x < 18; ++x) {
          ASSERT_EQ(picture.At(x, y), PatternPixel(p, x, y)) << "pixel " << x << "," << y;
        }
      }
      EXPECT_EQ(picture.At(0, 10), clBlack) << "outline";
      EXPECT_EQ(picture.At(19, 10), clBlack) << "outline";
    }
  }
}

TEST(SeriesStyle, PatternsLoadLazilyOncePerSlotAndOnlyForMonochromeBars) {
  auto chart = StyleChart(false);
  TPicture picture(10, 10);
  // Lists the slots that hold a bitmap, in ascending order. Asking for a slot must not load it, or
  // the checks for an empty list below would fail.
  const auto loaded = [&] {
    std::vector<std::int32_t> slots;
    for (std::int32_t k = 0; k < 16; ++k) {
      if (chart->BrushBitmaps(k)) slots.push_back(k);
    }
    return slots;
  };
  // Twenty positions reach all 16 pattern slots and wrap round into the first four again.
  for (std::int32_t i = 0; i < 20; ++i) chart->ApplySeriesStyle(picture.Canvas, i, true);
  EXPECT_TRUE(loaded().empty()) << "colour bars need no pattern";

  chart->SetMonochrome(true);
  for (std::int32_t i = 0; i < 20; ++i) chart->ApplySeriesStyle(picture.Canvas, i, false);
  EXPECT_TRUE(loaded().empty()) << "monochrome lines need no pattern";

  chart->ApplySeriesStyle(picture.Canvas, 3, true);
  EXPECT_EQ(loaded(), std::vector<std::int32_t>{3});
  const TBitmap* first = chart->BrushBitmaps(3);
  chart->ApplySeriesStyle(picture.Canvas, 19, true);  // the same slot, 19 mod 16
  // Leaving monochrome mode and coming back must not drop the loaded bitmap, which the pointer
  // comparison below would show.
  chart->SetMonochrome(false);
  chart->SetMonochrome(true);
  chart->ApplySeriesStyle(picture.Canvas, 3, true);
  EXPECT_EQ(chart->BrushBitmaps(3), first) << "a loaded pattern is reused";
  EXPECT_EQ(loaded(), std::vector<std::int32_t>{3});
}

TEST(SeriesStyle, PatternThatFailsToLoadLeavesItsSlotEmptyAndIsRetried) {
  // The good patterns are registered first, so that the broken entry replaces BRUSH05 and is not
  // itself replaced by them.
  RegisterPatternResources();
  // Six bytes are fewer than the 40 of a bitmap header, so loading has to fail. The array is
  // static so that its bytes outlive the test, whether or not the registry copies them.
  static const std::array<std::byte, 6> broken = {};
  RegisterResource(TResourceType::Bitmap, "BRUSH05", broken);

  auto chart = StyleChart(true);
  TPicture picture(10, 10);
  EXPECT_THROW(chart->ApplySeriesStyle(picture.Canvas, 4, true), Exception);
  EXPECT_EQ(chart->BrushBitmaps(4), nullptr);
  // Position 20 leads to the same slot, 20 mod 16 = 4. A failure remembered as loaded would let
  // this call pass without an exception.
  EXPECT_THROW(chart->ApplySeriesStyle(picture.Canvas, 20, true), Exception)
      << "the next drawing tries again";

  // BRUSH05 is slot 4. Registering the proper data again lets the retry succeed and also restores
  // the entry for tests that run later in the same process.
  RegisterResource(TResourceType::Bitmap, "BRUSH05", PatternDib(4));
  chart->ApplySeriesStyle(picture.Canvas, 4, true);
  ASSERT_NE(chart->BrushBitmaps(4), nullptr);
  EXPECT_EQ(chart->BrushBitmaps(4)->Width(), 8);
  EXPECT_EQ(picture.Canvas.Brush().Bitmap(), chart->BrushBitmaps(4));
}

TEST(SeriesStyle, PatternIsAnchoredAtTheCanvasOriginAcrossShapes) {
  struct TCase {
    const char* Label;
    std::int32_t Index;
  };
  // The second pattern has a size that does not divide 8, which catches code that assumes 8 x 8
  // when it repeats a pattern.
  const TCase cases[] = {{"8 x 8 pattern BRUSH02", 1}, {"6 x 6 pattern BRUSH11", 10}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    auto chart = StyleChart(true);
    TPicture picture(80, 40);
    chart->ApplySeriesStyle(picture.Canvas, c.Index, true);
    // Two bars at corners that are no multiple of the pattern size.
    picture.Canvas.Rectangle(3, 5, 30, 37);
    // The left edge 41 is 41 % 6 = 5 columns into BRUSH11. A pattern started at the corner of the
    // shape would show column 0 there instead.
    picture.Canvas.Rectangle(41, 7, 77, 33);
    const TPatternCase& p = Patterns[std::size_t(c.Index)];
    // Rectangle leaves out its right and bottom edge, so the first bar covers x 3 to 29 and y 5 to
    // 36. Taking off the outline of one pixel leaves x 4 to 28 and y 6 to 35, written here with
    // exclusive ends.
    for (const TRect inside : {TRect{4, 6, 29, 36}, TRect{42, 8, 76, 32}}) {
      for (std::int32_t y = inside.Top; y < inside.Bottom; ++y) {
        for (std::int32_t x = inside.Left; x < inside.Right; ++x) {
          ASSERT_EQ(picture.At(x, y), PatternPixel(p, x, y)) << "pixel " << x << "," << y;
        }
      }
    }
  }
}

TEST(Markers, EachShapeIsWhiteInsideOutlinedInThePenAndStaysInItsBox) {
  struct TProbe {
    std::int32_t Dx, Dy;  // from the centre
    // Which of three distinct colours the pixel must have: the pen's red, the brush's white or the
    // untouched silver.
    enum { Pen, Brush, Ground } Expect;
  };
  struct TCase {
    const char* Label;
    TMarkerProc Marker;
    std::vector<TProbe> Probes;
  };
  constexpr std::int32_t S = 6;
  // The square and the circle end before X + S and Y + S, so their last column and row are at S -
  // 1 and a probe at S finds the ground. The triangles are probed at points clear of their slanted
  // edges, whose exact pixels are left open.
  const TCase cases[] = {
      {"square",
       DrawSquareMarker,
       {{0, 0, TProbe::Brush},
        {-S, -S, TProbe::Pen},
        {S - 1, S - 1, TProbe::Pen},
        {-S, 0, TProbe::Pen},
        {S - 1, 0, TProbe::Pen},
        {S, 0, TProbe::Ground},
        {0, S, TProbe::Ground}}},
      {"circle",
       DrawCircleMarker,
       {{0, 0, TProbe::Brush},
        {-S, -S, TProbe::Ground},
        {S - 1, S - 1, TProbe::Ground},
        {S, 0, TProbe::Ground},
        {0, S, TProbe::Ground}}},
      {"triangle up",
       DrawTriangleUpMarker,
       {{0, 0, TProbe::Brush},
        {0, -S, TProbe::Pen},
        {-S, -S, TProbe::Ground},
        {S - 1, -S, TProbe::Ground},
        {0, S - 2, TProbe::Brush}}},
      {"triangle down",
       DrawTriangleDownMarker,
       {{0, 0, TProbe::Brush},
        {-S, -S, TProbe::Pen},
        {0, -S, TProbe::Pen},
        {-S, S - 1, TProbe::Ground},
        {S - 1, S - 1, TProbe::Ground},
        {0, -S + 2, TProbe::Brush}}},
      {"diamond",
       DrawDiamondMarker,
       {{0, 0, TProbe::Brush},
        {0, -S, TProbe::Pen},
        {-S, 0, TProbe::Pen},
        {-S, -S, TProbe::Ground},
        {S - 1, S - 1, TProbe::Ground},
        {-S, S - 1, TProbe::Ground}}},
  };
  // With S = 6 the box runs from 14 to 26, which leaves at least 13 pixels on each side where
  // stray drawing would be seen.
  constexpr std::int32_t X = 20, Y = 20;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    TPicture picture(40, 40);
    picture.Canvas.Pen().SetColor(clRed);
    picture.Canvas.Brush().SetColor(clWhite);
    c.Marker(picture.Canvas, X, Y, S);
    for (const TProbe& probe : c.Probes) {
      const TColor expected = probe.Expect == TProbe::Pen     ? clRed
                              : probe.Expect == TProbe::Brush ? clWhite
                                                              : clSilver;
      EXPECT_EQ(picture.At(X + probe.Dx, Y + probe.Dy), expected)
          << "offset " << probe.Dx << "," << probe.Dy;
    }
    // Nothing outside the box from (X - S, Y - S) to (X + S, Y + S), that row and column
    // included for the triangles' and diamond's vertices that lie on them.
    for (std::int32_t y = 0; y < 40; ++y) {
      for (std::int32_t x = 0; x < 40; ++x) {
        if (x >= X - S && x <= X + S && y >= Y - S && y <= Y + S) continue;
        ASSERT_EQ(picture.At(x, y), clSilver) << "pixel " << x << "," << y;
      }
    }
    EXPECT_EQ(picture.Canvas.Pen().Color(), clRed) << "canvas settings unchanged";
    EXPECT_EQ(picture.Canvas.Brush().Color(), clWhite) << "canvas settings unchanged";
  }
}

TEST(Markers, SizeOneBoxesSpanTwoColumnsAndRows) {
  TPicture square(20, 20);
  square.Canvas.Pen().SetColor(clRed);
  // The box covers 9 and 10 in both directions. All four pixels belong to the outline, so no
  // inside is left to fill.
  DrawSquareMarker(square.Canvas, 10, 10, 1);
  for (const TPoint p : {TPoint{9, 9}, TPoint{10, 9}, TPoint{9, 10}, TPoint{10, 10}}) {
    EXPECT_EQ(square.At(p.X, p.Y), clRed) << p.X << "," << p.Y;
  }
  for (const TPoint p : {TPoint{11, 10}, TPoint{10, 11}, TPoint{8, 10}, TPoint{10, 8}}) {
    EXPECT_EQ(square.At(p.X, p.Y), clSilver) << p.X << "," << p.Y;
  }

  TPicture circle(20, 20);
  circle.Canvas.Pen().SetColor(clRed);
  DrawCircleMarker(circle.Canvas, 10, 10, 1);
  // Checks just that nothing leaves the 2 x 2 box; which of its four pixels a circle this small
  // sets is left open.
  for (std::int32_t y = 0; y < 20; ++y) {
    for (std::int32_t x = 0; x < 20; ++x) {
      if (x >= 9 && x <= 10 && y >= 9 && y <= 10) continue;
      EXPECT_EQ(circle.At(x, y), clSilver) << x << "," << y;
    }
  }

  TPicture triangle(20, 20);
  triangle.Canvas.Pen().SetColor(clRed);
  // The apex lies at Y - S = 9 in the centre column. The points below are one step beyond the
  // apex, the base row 11 and the base corners at 9 and 11.
  DrawTriangleUpMarker(triangle.Canvas, 10, 10, 1);
  EXPECT_EQ(triangle.At(10, 9), clRed) << "apex";
  for (const TPoint p : {TPoint{10, 8}, TPoint{12, 11}, TPoint{8, 11}, TPoint{10, 12}}) {
    EXPECT_EQ(triangle.At(p.X, p.Y), clSilver) << p.X << "," << p.Y;
  }
}

TEST(Markers, ExtremeCentresDoNotOverflow) {
  TPicture picture(10, 10);
  // The smallest value is written as a subtraction because 2147483648 does not fit in 32 bits, so
  // its negation would not be a 32-bit constant.
  constexpr std::int32_t big = 2147483647, small = -2147483647 - 1;
  for (TMarkerProc marker : SeriesMarkers) {
    // Here X + S is 2147483652, beyond 32 bits. A sum that wrapped round would be undefined for
    // signed numbers and could bring part of the shape back to the wrong side.
    marker(picture.Canvas, big, big, 5);
    marker(picture.Canvas, small, small, 5);
    // The hardest mix: the columns start at X - S = 0 and run to 4294967294, while the rows end at
    // Y + S = -1, just above the picture. Correct arithmetic therefore still leaves the pixel at
    // (5, 5) alone.
    marker(picture.Canvas, big, small, big);
  }
  EXPECT_EQ(picture.At(5, 5), clSilver);
}
