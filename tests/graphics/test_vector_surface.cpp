// The vector device context: the same geometry as the raster surface for every primitive,
// crisp hatch patterns and thin lines at any scale, clipping, text, and documents that
// Debian's readers (rsvg-convert, pdfinfo, pdftotext) accept.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/SysUtils.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/RasterSurface.h"
#include "platform/graphics/VectorSurface.h"
#include "tests/support/ExternalTools.h"
#include "tests/support/ImageCompare.h"

using namespace plume::gdi;  // the Windows-style calls and constants

namespace fs = std::filesystem;
using externaltools::Installed;
using externaltools::Output;
using externaltools::Quoted;
using imagecompare::Image;

namespace {

// Every drawing shares this size. The literals below depend on it: the dashed line that ends at x
// 64, the SVG's width and viewBox, and the PDF page of 48 x 36 points.
constexpr std::int32_t W = 64;
constexpr std::int32_t H = 48;

using Drawing = std::function<void(TCanvas&)>;

// Gives the reference picture. The inner block destroys the canvas before the surface is read, so
// whatever the canvas still does to the surface at its end is in the pixels.
Image Raster(const Drawing& draw) {
  TRasterSurface surface(W, H);
  {
    TCanvas canvas(&surface);
    draw(canvas);
  }
  return imagecompare::FromSurface(surface);
}

// Plays the same drawing into a document of the given format. Coordinates stay in the W x H space
// whatever the scale, and Finish comes after the canvas is gone; it yields the bytes only once, so
// the surface is not reused.
std::vector<std::uint8_t> Vector(TVectorFormat format, const Drawing& draw, double scale = 1.0) {
  TVectorSurface surface(format, W, H, scale);
  {
    TCanvas canvas(&surface);
    draw(canvas);
  }
  return surface.Finish();
}

// The vector counterpart of Raster: the image format is decoded back to pixels, so at scale 2 the
// result is 128 x 96.
Image Smooth(const Drawing& draw, double scale = 1.0) {
  return imagecompare::DecodePng(Vector(vfImage, draw, scale));
}

// Pixels covered more than half by ink.
std::vector<bool> Ink(const Image& image) {
  std::vector<bool> m(image.Pixels.size());
  for (std::size_t i = 0; i < m.size(); ++i) {
    // A pixel at distance 128 from white is ink and one at 127 is not, which turns anti-aliased
    // edges into a plain mask. The mask keeps no colour: comparisons made on it concern shape
    // alone.
    m[i] = imagecompare::ChannelDistance(image.Pixels[i], clWhite) > 127;
  }
  return m;
}

// One text line per pixel row, so that a failed comparison of two pictures shows the rows that
// differ. The width must not be zero, as it divides the index.
std::string Picture(const std::vector<bool>& mask, std::int32_t width) {
  std::string out;
  for (std::size_t i = 0; i < mask.size(); ++i) {
    out += mask[i] ? '#' : '.';
    if ((i + 1) % std::size_t(width) == 0) out += '\n';
  }
  return out;
}

// Sets all three properties, so a case never depends on the pen the canvas starts with or on an
// earlier call.
void Pen(TCanvas& c, std::int32_t width, TPenStyle style = psSolid) {
  c.Pen().SetColor(clBlack);
  c.Pen().SetWidth(width);
  c.Pen().SetStyle(style);
}

// An existing directory is fine; one that can't be created throws and fails the test that asked
// for it.
fs::path OutputDir() {
  fs::path dir = fs::path(PLUME_TEST_OUTPUT_DIR) / "vector";
  fs::create_directories(dir);
  return dir;
}

// A drawing is played once on each surface and must therefore depend only on the canvas it is
// given.
struct GeometryCase {
  const char* Label;
  bool Exact;  // axis-aligned: the very same pixels; otherwise each within one pixel
  Drawing Draw;
};

}  // namespace

TEST(VectorSurface, CoversThePixelsOfTheRasterSurface) {
  const std::vector<GeometryCase> cases = {
      {"horizontal line, width 1", true,
       [](TCanvas& c) {
         Pen(c, 1);
         c.MoveTo(5, 10);
         c.LineTo(50, 10);
       }},
      {"vertical line upwards, width 1", true,
       [](TCanvas& c) {
         Pen(c, 1);
         c.MoveTo(7, 40);
         // Drawn from bottom to top, so the end point, which GDI leaves out of a line, is the
         // upper one here.
         c.LineTo(7, 3);
       }},
      {"horizontal line, width 2", true,
       [](TCanvas& c) {
         // An even width has no middle row: both surfaces must put the extra row on the same side
         // of y 10.
         Pen(c, 2);
         c.MoveTo(5, 10);
         c.LineTo(50, 10);
       }},
      {"vertical line, width 3", true,
       [](TCanvas& c) {
         Pen(c, 3);
         c.MoveTo(20, 5);
         c.LineTo(20, 30);
       }},
      {"line of one step", true,
       [](TCanvas& c) {
         Pen(c, 1);
         c.MoveTo(9, 9);
         // With its end point left out, a line from 9 to 10 is the shortest that can show at all.
         c.LineTo(10, 9);
       }},
      {"dotted line", true,
       [](TCanvas& c) {
         // The exact comparison also covers where the dots begin, not just their length.
         Pen(c, 1, psDot);
         c.MoveTo(3, 20);
         c.LineTo(60, 20);
       }},
      {"dashed line", true,
       [](TCanvas& c) {
         Pen(c, 1, psDash);
         c.MoveTo(2, 20);
         c.LineTo(2, 47);
         // A second line with the same pen shows whether both surfaces treat the dash pattern
         // alike after a MoveTo. This one runs the full width, up to the edge at 64.
         c.MoveTo(0, 30);
         c.LineTo(64, 30);
       }},
      {"rectangle, outline and fill", true,
       [](TCanvas& c) {
         Pen(c, 1);
         c.Brush().SetColor(clRed);
         c.Rectangle(10, 8, 40, 30);
       }},
      {"rectangle, width-3 outline", true,
       [](TCanvas& c) {
         Pen(c, 3);
         // With no fill, the inner edge of the thick outline shows in the mask too; a dark fill
         // would merge with it.
         c.Brush().SetStyle(bsClear);
         c.Rectangle(10, 8, 40, 30);
       }},
      {"rectangle one pixel wide", true,
       [](TCanvas& c) {
         Pen(c, 1);
         // Right minus left is 1, so the left and right sides of the outline fall on the same
         // column.
         c.Rectangle(10, 8, 11, 30);
       }},
      {"fill", true,
       [](TCanvas& c) {
         c.Brush().SetColor(clBlue);
         // Left 30 and right 12 swap, as do top 20 and bottom 4: the band runs from x 12 to 30 and
         // from y 4 to 20.
         c.FillRect(TRect{30, 20, 12, 4});  // inverted: the normalised band
       }},
      {"diagonal line", false,
       [](TCanvas& c) {
         Pen(c, 1);
         c.MoveTo(2, 3);
         c.LineTo(60, 40);
       }},
      {"steep line, width 2", false,
       [](TCanvas& c) {
         Pen(c, 2);
         c.MoveTo(30, 45);
         c.LineTo(22, 2);
       }},
      {"ellipse", false,
       [](TCanvas& c) {
         Pen(c, 1);
         c.Brush().SetColor(clGreen);
         c.Ellipse(8, 6, 50, 40);
       }},
      {"small marker ellipse", false,
       [](TCanvas& c) {
         Pen(c, 1);
         c.Brush().SetStyle(bsClear);
         // Only 7 pixels across, so a slip in centre or radius is large beside the shape.
         c.Ellipse(20, 20, 27, 27);
       }},
      {"triangle", false,
       [](TCanvas& c) {
         Pen(c, 1);
         c.Brush().SetColor(clYellow);
         const TPoint p[] = {{10, 40}, {32, 4}, {54, 40}};
         c.Polygon(p);
       }},
      {"self-crossing polygon, alternate fill", false,
       [](TCanvas& c) {
         c.Pen().SetStyle(psClear);
         c.Brush().SetColor(clBlack);
         // The two diagonals cross at (30, 22.5), which leaves a left and a right triangle
         // touching in one point. The pen is clear, so the mask shows the fill alone.
         const TPoint p[] = {{5, 5}, {55, 40}, {55, 5}, {5, 40}};
         c.Polygon(p);
       }},
  };
  for (const GeometryCase& test : cases) {
    SCOPED_TRACE(test.Label);
    const std::vector<bool> raster = Ink(Raster(test.Draw));
    const std::vector<bool> vector = Ink(Smooth(test.Draw));
    if (test.Exact) {
      EXPECT_EQ(Picture(vector, W), Picture(raster, W));
    } else {
      // Both directions are needed. An empty vector mask has no unmatched pixel of its own and
      // would pass the first check; the second then finds all the raster's ink unmatched.
      EXPECT_EQ(imagecompare::Unmatched(vector, raster, W), 0u) << Picture(vector, W);
      EXPECT_EQ(imagecompare::Unmatched(raster, vector, W), 0u) << Picture(raster, W);
    }
  }
}

TEST(VectorSurface, ThinLinesStayOnePixelAtEveryScale) {
  const Drawing grid = [](TCanvas& c) {
    Pen(c, 1);
    c.MoveTo(0, 10);
    c.LineTo(W, 10);
    c.MoveTo(10, 0);
    c.LineTo(10, H);
  };
  // Whole scales only: the pixel arithmetic below casts the scale to an integer.
  for (const double scale : {1.0, 2.0, 3.0}) {
    SCOPED_TRACE(scale);
    const Image image = Smooth(grid, scale);
    const auto s = std::int32_t(scale);
    ASSERT_EQ(image.Width, W * s);
    // The row of the horizontal line is fully black across s image rows and white beside.
    for (std::int32_t y = 9 * s - 1; y <= 11 * s; ++y) {
      // At scale 2 the loop visits rows 17 to 22 and expects black in 20 and 21 only. The colours
      // are compared exactly, so a line smeared into grey neighbours fails.
      const bool on = y >= 10 * s && y < 11 * s;
      // Column 40 is far from the vertical line at 10, so this probe meets the horizontal line
      // alone; row 30 serves the other loop in the same way.
      EXPECT_EQ(image.At(40 * s, y), on ? clBlack : clWhite) << "row " << y;
    }
    for (std::int32_t x = 9 * s - 1; x <= 11 * s; ++x) {
      const bool on = x >= 10 * s && x < 11 * s;
      EXPECT_EQ(image.At(x, 30 * s), on ? clBlack : clWhite) << "column " << x;
    }
  }
}

TEST(VectorSurface, HatchPatternsAreAnchoredAtTheOriginAndStayCrisp) {
  TBitmap hatch;
  hatch.SetSize(8, 8);
  for (std::int32_t y = 0; y < 8; ++y) {
    for (std::int32_t x = 0; x < 8; ++x) {
      // The period of 5 does not divide the tile size of 8, so the pattern breaks at tile edges
      // and a shifted tile gives different pixels.
      hatch.SetPixel(x, y, (x + 2 * y) % 5 == 0 ? clBlack : clWhite);
    }
  }
  const Drawing draw = [&](TCanvas& c) {
    c.Brush().SetBitmap(&hatch);
    // The corner is no multiple of 8 on purpose of the comparison: anchored at the origin, pixel
    // (3, 5) takes tile cell (3, 5), where 13 % 5 is 3, white; anchored at the corner it would
    // take cell (0, 0), black.
    c.FillRect(TRect{3, 5, 45, 37});
  };
  const Image raster = Raster(draw);
  EXPECT_EQ(Smooth(draw).Pixels, raster.Pixels) << "scale 1: the raster's very pixels";
  // Scale 2: every raster pixel becomes a block of 2 x 2 pixels of its colour.
  const Image twice = Smooth(draw, 2.0);
  std::size_t wrong = 0;
  for (std::int32_t y = 0; y < twice.Height; ++y) {
    for (std::int32_t x = 0; x < twice.Width; ++x) {
      // Integer division maps columns 6 and 7 of the doubled image to raster column 3. Mismatches
      // are counted, so a failure gives one message instead of thousands.
      wrong += twice.At(x, y) != raster.At(x / 2, y / 2) ? 1 : 0;
    }
  }
  EXPECT_EQ(wrong, 0u);
}

TEST(VectorSurface, SvgHatchTilesAreShapesThatStayCrispWhenZoomed) {
  if (!Installed("rsvg-convert")) GTEST_SKIP() << "rsvg-convert is not installed";
  TBitmap hatch;
  hatch.SetSize(6, 6);
  // For i from 0 to 5 the row is 0, 5, 4, 3, 2, 1: one black pixel in each row and column, a
  // diagonal that wraps round the tile.
  for (std::int32_t i = 0; i < 6; ++i) hatch.SetPixel(i, (i * 5) % 6, clBlack);
  const Drawing draw = [&](TCanvas& c) {
    c.Brush().SetBitmap(&hatch);
    c.FillRect(TRect{3, 5, 45, 37});
  };
  const std::vector<std::uint8_t> bytes = Vector(vfSvg, draw);
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_EQ(text.find("data:image/png"), std::string::npos) << "no embedded picture";
  const fs::path svg = OutputDir() / "hatch.svg";
  const fs::path png = OutputDir() / "hatch-x4.png";
  externaltools::WriteFile(svg, bytes);
  // Removes the result of an earlier run, so that a converter that writes nothing can't leave an
  // old picture to be compared.
  fs::remove(png);
  ASSERT_EQ(std::system(("rsvg-convert -z 4 " + Quoted(svg) + " -o " + Quoted(png)).c_str()), 0);
  const Image zoomed = imagecompare::ReadPng(png.string());
  const Image raster = Raster(draw);
  ASSERT_EQ(zoomed.Width, 4 * W);
  std::size_t wrong = 0;
  for (std::int32_t y = 0; y < zoomed.Height; ++y) {
    for (std::int32_t x = 0; x < zoomed.Width; ++x) {
      // A channel distance up to 8 is allowed for the converter's rounding; a blurred edge between
      // black and white would go well beyond it.
      wrong += imagecompare::ChannelDistance(zoomed.At(x, y), raster.At(x / 4, y / 4)) > 8;
    }
  }
  EXPECT_EQ(wrong, 0u) << "every raster pixel a sharp 4 x 4 block";
}

TEST(VectorSurface, TextSitsWhereTheRasterDrawsIt) {
  // Escapement is in tenths of a degree: 900 turns the text to run upwards, which is why it starts
  // at y 44, near the bottom, instead of 12.
  for (const std::int32_t escapement : {0, 900}) {
    SCOPED_TRACE(escapement);
    const Drawing draw = [escapement](TCanvas& c) {
      HDC dc = c.Handle();
      SetBkMode(dc, TRANSPARENT);
      HFONT font = CreateFont(-13, 0, escapement, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET,
                              OUT_TT_PRECIS, CLIP_LH_ANGLES, ANTIALIASED_QUALITY, 4, "Arial");
      HGDIOBJ old = SelectObject(dc, font);
      TextOut(dc, 8, escapement == 0 ? 12 : 44, "Ag 2014");
      // The old font goes back first, since GDI does not allow a font to be deleted while it is
      // selected.
      SelectObject(dc, old);
      DeleteObject(font);
    };
    const auto raster = imagecompare::Regions(Ink(Raster(draw)), W);
    ASSERT_FALSE(raster.empty());
    // The anti-aliased image, and the SVG's <text> as rsvg-convert draws it.
    const auto vector = imagecompare::Regions(Ink(Smooth(draw)), W);
    // The loop below indexes both lists by the raster's count, so a different number of pieces
    // must end the test here.
    ASSERT_EQ(vector.size(), raster.size());
    for (std::size_t i = 0; i < raster.size(); ++i) {
      EXPECT_TRUE(imagecompare::Near(vector[i], raster[i]))
          << imagecompare::ToString(vector[i]) << " vs " << imagecompare::ToString(raster[i]);
    }
    // The SVG's <text> as rsvg-convert draws it: rsvg hints its glyphs, so the pieces of ink
    // differ in shape, but every inked pixel lies within one pixel of the raster's ink.
    if (Installed("rsvg-convert")) {
      const fs::path svg = OutputDir() / ("text-" + std::to_string(escapement) + ".svg");
      const fs::path png = fs::path(svg).replace_extension(".png");
      externaltools::WriteFile(svg, Vector(vfSvg, draw));
      fs::remove(png);
      ASSERT_EQ(std::system(("rsvg-convert " + Quoted(svg) + " -o " + Quoted(png)).c_str()), 0);
      const std::vector<bool> read = Ink(imagecompare::ReadPng(png.string()));
      const std::vector<bool> ink = Ink(Raster(draw));
      EXPECT_EQ(imagecompare::Unmatched(read, ink, W), 0u) << Picture(read, W) << Picture(ink, W);
      EXPECT_EQ(imagecompare::Unmatched(ink, read, W), 0u) << Picture(read, W) << Picture(ink, W);
    }
  }
}

TEST(VectorSurface, SvgTextIsRealTextInPaintOrderAndClip) {
  const Drawing draw = [](TCanvas& c) {
    // Without outlines each rectangle is a fill only, and its fill colour serves as its mark in
    // the SVG text.
    c.Pen().SetStyle(psClear);
    c.Brush().SetColor(clRed);
    c.Rectangle(0, 0, 20, 20);
    c.Font().SetColor(clBlue);
    c.Font().SetStyle(TFontStyles{fsBold});
    c.TextOut(2, 2, "a<b");
    c.Brush().SetColor(clLime);
    c.Rectangle(30, 0, 50, 20);
    // Top and bottom are both 30, so the rectangle has width but no height.
    TRect clip{40, 30, 60, 30};
    c.Brush().SetStyle(bsClear);
    c.Handle()->DrawText("outside", clip, DT_SINGLELINE);  // an empty clip: nothing shows
    c.TextOut(4, 30, "in");
  };
  const std::vector<std::uint8_t> bytes = Vector(vfSvg, draw);
  const std::string svg(bytes.begin(), bytes.end());
  // SVG paints elements in document order, so the offsets of these marks stand for the paint
  // order: red rectangle, text, lime rectangle.
  const std::size_t red = svg.find("fill=\"#F00\"");
  const std::size_t text = svg.find(">a&lt;b</text>");
  const std::size_t lime = svg.find("fill=\"#0F0\"");
  ASSERT_NE(text, std::string::npos) << svg;
  EXPECT_LT(red, text);
  EXPECT_LT(text, lime);
  // Searches back from the text's content to its own start tag; the element then holds just that
  // tag's attributes.
  const std::size_t start = svg.rfind("<text ", text);
  const std::string element = svg.substr(start, text - start);
  // The space after the 2 is deliberate: x holds a list of positions, and the first is where
  // TextOut was told to start.
  for (const char* attribute : {"x=\"2 ", "y=\"", "font-weight=\"700\"", "fill=\"#00F\""}) {
    EXPECT_NE(element.find(attribute), std::string::npos) << attribute << " in " << element;
  }
  // Arial at 11 pixels is what the document's root sets for every text.
  EXPECT_NE(svg.find("<svg "), std::string::npos);
  EXPECT_LT(svg.find("font-family=\"'Liberation Sans', Arial"), svg.find("<text "));
  EXPECT_EQ(element.find("font-size"), std::string::npos) << element;
  EXPECT_NE(svg.find(">in</text>"), std::string::npos);
  EXPECT_EQ(svg.find("outside"), std::string::npos) << "text outside its clip is left out";
  EXPECT_EQ(svg.find("glyph"), std::string::npos);
}

TEST(VectorSurface, DrawTextClipsToItsRectangle) {
  const Drawing draw = [](TCanvas& c) {
    c.Brush().SetStyle(bsClear);
    TRect r{10, 10, 30, 20};
    c.Handle()->DrawText("A long line that does not fit", r, DT_SINGLELINE);
  };
  const Image image = Smooth(draw);
  for (std::int32_t y = 0; y < H; ++y) {
    for (std::int32_t x = 0; x < W; ++x) {
      // The rectangle is half-open: columns 10 to 29 and rows 10 to 19 may hold ink. The assertion
      // stops at the first stray pixel.
      if (x >= 10 && x < 30 && y >= 10 && y < 20) continue;
      ASSERT_EQ(image.At(x, y), clWhite) << x << "," << y;
    }
  }
  // Without this check a surface that drew no text at all would pass the loop above.
  EXPECT_NE(imagecompare::MainColours(image, 0).size(), 1u) << "the text inside is drawn";
}

TEST(VectorSurface, FinishCompletesOnce) {
  TVectorSurface surface(vfSvg, W, H);
  TCanvas canvas(&surface);
  canvas.Rectangle(1, 1, 10, 10);
  // Unlike in Vector, the canvas is still alive here, so it must cope with a surface that is
  // already finished, both in later calls and when it is destroyed.
  const std::vector<std::uint8_t> bytes = surface.Finish();
  ASSERT_FALSE(bytes.empty());
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_NE(text.find("width=\"64px\""), std::string::npos);
  EXPECT_NE(text.find("viewBox=\"0 0 64 48\""), std::string::npos);
  EXPECT_TRUE(surface.Finish().empty());
  canvas.Rectangle(1, 1, 20, 20);  // drawing after Finish does nothing
}

TEST(VectorSurface, HostileCoordinatesGiveValidDocuments) {
  const Drawing draw = [](TCanvas& c) {
    Pen(c, INT_MAX, psDash);
    c.MoveTo(INT_MIN, INT_MIN);
    c.LineTo(INT_MAX, INT_MAX);
    // The width is 2^32 - 1, which does not fit a 32-bit integer; sums and differences of these
    // coordinates need a wider type.
    c.Rectangle(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    c.Ellipse(INT_MIN, 0, INT_MAX, 1);
    const TPoint p[] = {{INT_MIN, INT_MAX}, {INT_MAX, INT_MIN}, {0, 0}};
    c.Polygon(p);
    c.TextOut(INT_MAX, INT_MIN, "far away");
    // One ordinary point sits among values that are not finite or lie far outside the range of
    // integer pixels, so the curve can't be rejected for its first point alone.
    const TPointF curve[] = {{1e300, -1e300}, {NAN, 3}, {INFINITY, 0}, {5, 5}, {-3e38, 7e37}};
    c.Handle()->PolylineF(curve);
  };
  for (const TVectorFormat format : {vfSvg, vfPdf, vfImage}) {
    SCOPED_TRACE(int(format));
    EXPECT_FALSE(Vector(format, draw).empty());
  }
  if (Installed("python3")) {
    const fs::path svg = OutputDir() / "hostile.svg";
    externaltools::WriteFile(svg, Vector(vfSvg, draw));
    // A malformed document makes the parser raise an error; 2>&1 brings its message into the
    // compared output, so the failure shows the cause.
    EXPECT_EQ(Output("python3 -c 'import sys, xml.dom.minidom as m; m.parse(sys.argv[1]); "
                     "print(\"ok\")' " +
                     Quoted(svg) + " 2>&1"),
              "ok\n");
  }
}

TEST(VectorSurface, ReadersAcceptTheDocuments) {
  if (!Installed("rsvg-convert") || !Installed("pdfinfo") || !Installed("pdftotext")) {
    GTEST_SKIP() << "rsvg-convert or poppler-utils is not installed";
  }
  const Drawing draw = [](TCanvas& c) {
    Pen(c, 1);
    c.Brush().SetColor(clRed);
    c.Rectangle(4, 4, 40, 30);
    c.Font().SetName("Arial");
    // These characters have a meaning in XML, so the SVG must escape them, while pdftotext has to
    // give them back as written.
    c.TextOut(6, 32, "Q4 <&> \"x\"");
  };
  const fs::path svg = OutputDir() / "primitives.svg";
  const fs::path pdf = OutputDir() / "primitives.pdf";
  const fs::path png = OutputDir() / "primitives-svg.png";
  externaltools::WriteFile(svg, Vector(vfSvg, draw));
  externaltools::WriteFile(pdf, Vector(vfPdf, draw));
  fs::remove(png);
  ASSERT_EQ(std::system(("rsvg-convert " + Quoted(svg) + " -o " + Quoted(png)).c_str()), 0);
  const Image read = imagecompare::ReadPng(png.string());
  EXPECT_EQ(read.Width, W);
  EXPECT_EQ(read.Height, H);
  // This point lies inside the rectangle, clear of its outline and above the text, so it must be
  // the plain fill colour.
  EXPECT_EQ(read.At(20, 15), clRed);
  // 64 x 48 pixels at 96 per inch: 48 x 36 points.
  EXPECT_NE(Output("pdfinfo " + Quoted(pdf)).find("Page size:       48 x 36 pts"),
            std::string::npos);
  // The final dash sends the extracted text to standard output, where Output picks it up.
  EXPECT_NE(Output("pdftotext " + Quoted(pdf) + " -").find("Q4 <&> \"x\""), std::string::npos);
}
