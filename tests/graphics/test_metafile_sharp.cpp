// Metafiles recorded with sharp lines (TMetafileOptions::SharpLines): the logical unit, where
// strokes, fills and text land, the pens, and runs of lines as polylines. Files are read back
// by the independent structural reader (EmfReader.h); where strokes land is compared with the
// pixels the raster surface sets for the same calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/EmfRecorder.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/RasterSurface.h"
#include "tests/support/EmfReader.h"

using namespace plume::gdi;  // the Windows-style calls and constants

namespace fs = std::filesystem;

namespace {

// The tests scale by U, but the SVG test at the end spells out numbers that hold only for 16 units
// to a pixel. U must also be even: U / 2 stands for a pixel's centre, and half a pen's width is
// taken without a remainder.
constexpr std::int32_t U = SharpUnitsPerPixel;

std::vector<std::uint8_t> Record(std::int32_t width, std::int32_t height, bool sharp,
                                 const std::function<void(TCanvas&)>& paint) {
  TMetafile metafile;
  metafile.SetWidth(width);
  metafile.SetHeight(height);
  {
    // The inner block destroys the canvas before Data() is read, so the bytes returned are those
    // of a finished recording.
    TMetafileCanvas canvas(metafile, TMetafileOptions{.SharpLines = sharp});
    paint(canvas);
  }
  return metafile.Data();
}

// Nothing is asserted here: what the reader finds wrong stays in Problems(), which a test should
// check before it relies on the records.
emf::File Sharp(std::int32_t width, std::int32_t height,
                const std::function<void(TCanvas&)>& paint) {
  return emf::File(Record(width, height, true, paint));
}

// The box of the pixels the raster surface sets, as [Left, Right) x [Top, Bottom).
emf::Rect ScreenInk(std::int32_t width, std::int32_t height,
                    const std::function<void(TCanvas&)>& paint) {
  TRasterSurface surface(width, height);
  TCanvas canvas(&surface);
  // White marks a pixel as untouched in the scan below, so the background is laid first, and a
  // paint that draws in white would leave no ink. The white brush is still selected when paint
  // starts.
  canvas.Brush().SetColor(clWhite);
  canvas.FillRect(TRect{0, 0, width, height});
  paint(canvas);
  // Starts inside out, so the first inked pixel sets every edge through min and max. With no ink
  // it is returned like this, with Right and Bottom at -1.
  emf::Rect ink{width, height, -1, -1};
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      if (surface.Pixel(x, y) == clWhite) continue;
      // Right and Bottom are exclusive, hence the + 1: a single pixel at (10, 20) gives {10, 20,
      // 11, 21}.
      ink = {std::min(ink.Left, x), std::min(ink.Top, y), std::max(ink.Right, x + 1),
             std::max(ink.Bottom, y + 1)};
    }
  }
  return ink;
}

}  // namespace

TEST(MetafileSharpLines, LogicalUnitIsASixteenthOfAPixelWithTheHeaderInPixels) {
  const auto paint = [](TCanvas& c) {
    c.Brush().SetColor(clYellow);
    c.FillRect(TRect{10, 20, 30, 50});
    c.Font().SetHeight(-12);
    c.Brush().SetStyle(bsClear);
    TRect clip{5, 6, 70, 80};
    DrawText(c.Handle(), "Ab", clip, DT_LEFT);
  };
  const emf::File plain(Record(100, 90, false, paint));
  const emf::File f = Sharp(100, 90, paint);
  ASSERT_TRUE(f.Problems().empty()) << f.ProblemText();
  EXPECT_EQ(plain.WorldTransform(), (std::vector<float>{1, 0, 0, 1, 0, 0}));
  // The transform undoes the scaling of the coordinates: with U = 16 the fill's left edge is
  // recorded as 160, and 160 / 16 is pixel 10 again.
  EXPECT_EQ(f.WorldTransform(), (std::vector<float>{1.0f / U, 0, 0, 1.0f / U, 0, 0}));
  // The picture's size and ink are in pixels either way.
  EXPECT_EQ(f.Frame(), plain.Frame());
  EXPECT_EQ(f.Bounds(), plain.Bounds());
  EXPECT_EQ(f.Device(), plain.Device());
  // Fills, clips and text are on whole pixels, scaled to the unit.
  const auto fills = f.ShapesOfType(emf::EMR_BITBLT);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].Box, (emf::Rect{10 * U, 20 * U, 30 * U, 50 * U}));
  ASSERT_EQ(f.Texts().size(), 1u);
  ASSERT_EQ(plain.Texts().size(), 1u);
  const emf::Text& t = f.Texts()[0];
  const emf::Text& p = plain.Texts()[0];
  EXPECT_EQ(t.Reference, (emf::Point{p.Reference.X * U, p.Reference.Y * U}));
  EXPECT_EQ(t.Font.Height, -12 * U);
  ASSERT_EQ(t.Dx.size(), p.Dx.size());
  // Each advance must be exactly U times the plain one. Advances measured afresh at the larger
  // font height could round differently, and the text would then be spaced unlike the plain
  // recording.
  for (std::size_t i = 0; i < t.Dx.size(); ++i) EXPECT_EQ(t.Dx[i], p.Dx[i] * U);
  ASSERT_EQ(t.Clips.size(), 1u);
  EXPECT_EQ(t.Clips[0], (emf::Rect{5 * U, 6 * U, 70 * U, 80 * U}));
}

// A lone horizontal or vertical line covers what the screen sets, in whichever direction it
// is drawn and at any width; its pen is a geometric pen of that width.
TEST(MetafileSharpLines, LoneLinesCoverThePixelsTheScreenSets) {
  struct Row {
    const char* Label;
    std::int32_t Width;
    TPoint From, To;
  };
  const Row rows[] = {
      {"rightward", 1, {10, 20}, {50, 20}}, {"leftward", 1, {50, 20}, {10, 20}},
      {"downward", 1, {30, 10}, {30, 40}},  {"upward", 1, {30, 40}, {30, 10}},
      {"3 wide", 3, {10, 20}, {50, 20}},    {"2 wide, upward", 2, {30, 40}, {30, 10}},
      {"width 0", 0, {10, 20}, {50, 20}},
  };
  // A failed ASSERT leaves the whole test, so the rows after it are not run; the trace label tells
  // which row it was.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Label);
    const auto paint = [&](TCanvas& c) {
      c.Pen().SetWidth(row.Width);
      c.MoveTo(row.From.X, row.From.Y);
      c.LineTo(row.To.X, row.To.Y);
    };
    const emf::File f = Sharp(60, 60, paint);
    ASSERT_TRUE(f.Problems().empty()) << f.ProblemText();
    // Even a line on its own is recorded as a polyline of two points, never as a move and a line.
    EXPECT_TRUE(f.OfType(emf::EMR_LINETO).empty());
    const auto lines = f.ShapesOfType(emf::EMR_POLYLINE16);
    ASSERT_EQ(lines.size(), 1u);
    const emf::Shape& line = lines[0];
    ASSERT_EQ(line.Points.size(), 2u);
    EXPECT_TRUE(line.Pen.Geometric);
    const std::int32_t w = line.Pen.Width;
    // Width 0 is drawn as one pixel, so it is expected as U like width 1.
    EXPECT_EQ(w, std::max(row.Width, 1) * U);
    // The stroke: flat ends at the two points, w / 2 to either side of the line.
    const emf::Point a = line.Points[0], b = line.Points[1];
    const bool horizontal = a.Y == b.Y;
    ASSERT_TRUE(horizontal || a.X == b.X);
    // Rebuilds the covered area from the record. For the rightward row with U = 16 the points are
    // (160, 328) and (800, 328) and w is 16, which gives {160, 320, 800, 336}: pixels 10 to 49 of
    // row 20, the end pixel left out as on the screen.
    const emf::Rect stroke =
        horizontal ? emf::Rect{std::min(a.X, b.X), a.Y - w / 2, std::max(a.X, b.X), a.Y + w / 2}
                   : emf::Rect{a.X - w / 2, std::min(a.Y, b.Y), a.X + w / 2, std::max(a.Y, b.Y)};
    const emf::Rect screen = ScreenInk(60, 60, paint);
    EXPECT_EQ(stroke,
              (emf::Rect{screen.Left * U, screen.Top * U, screen.Right * U, screen.Bottom * U}));
    // Dots start where the screen's do: at the drawing's first point.
    const std::int32_t start = horizontal ? a.X : a.Y;
    const std::int32_t first = horizontal ? row.From.X : row.From.Y;
    // Drawn backwards, the first pixel is entered from its far edge: leftward from 50 the stroke
    // starts at 51 * U and ends at 11 * U, covering pixels 50 down to 11. Wider pens are compared
    // by the area they cover only, not by where they start.
    const bool forward = horizontal ? row.To.X > row.From.X : row.To.Y > row.From.Y;
    if (row.Width <= 1) {
      EXPECT_EQ(start, (forward ? first : first + 1) * U);
    }
  }
}

TEST(MetafileSharpLines, RunsOfLinesArePolylinesThroughPixelCentres) {
  const emf::File f = Sharp(100, 100, [](TCanvas& c) {
    c.MoveTo(0, 0);
    c.LineTo(10, 10);
    c.LineTo(10, 10);  // stays on its pixel: no point of its own
    c.LineTo(20, 5);
    c.LineTo(30, 30);
    c.MoveTo(50, 50);  // a new run
    c.LineTo(60, 55);
    c.LineTo(70, 50);
    c.Pen().SetColor(clRed);  // a new pen: a new run
    // The pen changed but the position did not, so the new run has to repeat (70, 50) as its first
    // point; otherwise the segment to (80, 60) would be lost.
    c.LineTo(80, 60);
    c.LineTo(90, 50);
    c.Brush().SetColor(clWhite);
    c.Ellipse(TRect{1, 1, 5, 5});  // ends the run before it is recorded
    // The ellipse leaves the current position alone, so this line still starts at (90, 50).
    c.LineTo(95, 95);
  });
  ASSERT_TRUE(f.Problems().empty()) << f.ProblemText();
  // Each polyline carries its own start, so neither a move nor a single-line record may appear.
  EXPECT_TRUE(f.OfType(emf::EMR_MOVETOEX).empty());
  EXPECT_TRUE(f.OfType(emf::EMR_LINETO).empty());
  // Maps pixels to their centres in logical units: with U = 16, pixel 10 becomes 10 * 16 + 8 =
  // 168. The list is taken by value, so it can be changed in place and returned.
  const auto at = [](std::vector<emf::Point> pixels) {
    for (emf::Point& p : pixels) p = {p.X * U + U / 2, p.Y * U + U / 2};
    return pixels;
  };
  std::vector<std::vector<emf::Point>> runs;
  std::vector<std::uint32_t> colours;
  std::vector<std::uint32_t> types;
  for (const emf::Shape& s : f.Shapes()) {
    types.push_back(s.Type);
    // The type is noted before this check, so types keeps the order of the whole drawing, while
    // runs and colours hold polylines only and share their indexes.
    if (s.Type != emf::EMR_POLYLINE16) continue;
    runs.push_back(s.Points);
    colours.push_back(s.Pen.Color);
  }
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[0], at({{0, 0}, {10, 10}, {20, 5}, {30, 30}}));
  EXPECT_EQ(runs[1], at({{50, 50}, {60, 55}, {70, 50}}));
  EXPECT_EQ(runs[2], at({{70, 50}, {80, 60}, {90, 50}}));
  EXPECT_EQ(runs[3], at({{90, 50}, {95, 95}}));
  EXPECT_EQ(colours, (std::vector<std::uint32_t>{clBlack, clBlack, clRed, clRed}));
  // The ellipse has to stand between the third and fourth run: a run still held back when another
  // shape is recorded would end up above that shape.
  EXPECT_EQ(types, (std::vector<std::uint32_t>{emf::EMR_POLYLINE16, emf::EMR_POLYLINE16,
                                               emf::EMR_POLYLINE16, emf::EMR_ELLIPSE,
                                               emf::EMR_POLYLINE16}));
}

TEST(MetafileSharpLines, LongAndWideRunsKeepEveryPoint) {
  struct Row {
    const char* Label;
    std::int32_t Width;  // of the picture
    std::size_t Points;
    std::uint32_t Type;
    std::size_t Records;
  };
  const std::size_t max = TEmfRecorder::MaxRunPoints;
  // Neighbouring records share a point, so two full ones join to only 2 * max - 1 points and 2 *
  // max + 10 need a third. In the second row x reaches 99 * 29 = 2871, which is 45944 units at U =
  // 16, above the 32767 that a 16-bit record can hold; the first row stays below 16000.
  const Row rows[] = {
      {"split where a record is full", 1000, 2 * max + 10, emf::EMR_POLYLINE16, 3},
      {"beyond 16 bits in logical units", 3000, 100, emf::EMR_POLYLINE, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Label);
    std::vector<TPoint> points;
    // Neighbouring points always differ in x, by 29 modulo the width, so no line stays on its
    // pixel and gets dropped; the joined list can be compared point by point.
    for (std::size_t i = 0; i < row.Points; ++i) {
      points.push_back(
          {std::int32_t(i * 29 % std::size_t(row.Width)), std::int32_t(i % 2 + i / 997)});
    }
    const emf::File f = Sharp(row.Width, 100, [&](TCanvas& c) {
      c.MoveTo(points[0].X, points[0].Y);
      for (std::size_t i = 1; i < points.size(); ++i) c.LineTo(points[i].X, points[i].Y);
    });
    ASSERT_TRUE(f.Problems().empty()) << f.ProblemText();
    const auto runs = f.ShapesOfType(row.Type);
    ASSERT_EQ(runs.size(), row.Records);
    // Each record continues from the last point of the one before.
    std::vector<emf::Point> joined;
    for (const emf::Shape& run : runs) {
      EXPECT_LE(run.Points.size(), max);
      if (!joined.empty()) {
        // The shared point is in both records. It is checked and then removed once, so that the
        // joined list has it a single time.
        ASSERT_EQ(run.Points.front(), joined.back());
        joined.pop_back();
      }
      joined.insert(joined.end(), run.Points.begin(), run.Points.end());
    }
    ASSERT_EQ(joined.size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
      ASSERT_EQ(joined[i], (emf::Point{points[i].X * U + U / 2, points[i].Y * U + U / 2}));
    }
  }
}

// Outlines run through the centres of the outermost pixels the screen sets; a box outlined in
// its own fill colour is its fill; shapes without outline keep to whole pixels.
TEST(MetafileSharpLines, OutlinesLieOnPixelCentresAndFillsOnPixelEdges) {
  struct Row {
    const char* Label;
    std::function<void(TCanvas&)> Draw;
    std::uint32_t Type;
    emf::Rect Box;
    std::vector<emf::Point> Points;
  };
  const std::int32_t h = U / 2;
  const Row rows[] = {
      {"rectangle",
       [](TCanvas& c) { c.Rectangle(10, 10, 20, 30); },
       emf::EMR_RECTANGLE,
       {10 * U + h, 10 * U + h, 19 * U + h, 29 * U + h},
       {}},
      {"rectangle, 2-pixel outline",
       [](TCanvas& c) {
         // The wider outline is centred on pixel edges instead of centres. With U = 16 the left
         // side lies at 176 and reaches 16 to either side, 160 to 192, which is pixels 10 and 11;
         // the right side at 320 covers pixels 19 and 20.
         c.Pen().SetWidth(2);
         c.Rectangle(10, 10, 20, 30);
       },
       emf::EMR_RECTANGLE,
       {11 * U, 11 * U, 20 * U, 30 * U},
       {}},
      {"rectangle without outline",
       [](TCanvas& c) {
         // With no stroke to add half a pixel around it, the box itself has to reach the pixel
         // edges, 10 * U to 20 * U.
         c.Pen().SetStyle(psClear);
         c.Rectangle(10, 10, 20, 30);
       },
       emf::EMR_RECTANGLE,
       {10 * U, 10 * U, 20 * U, 30 * U},
       {}},
      {"bar outlined in its colour",
       [](TCanvas& c) {
         // The fill covers the same area as box and outline together: at U = 16 an outline from
         // 168 to 312, widened by 8 on both sides, spans 160 to 320, which is 10 * U to 20 * U.
         c.Pen().SetColor(clRed);
         c.Brush().SetColor(clRed);
         c.Rectangle(10, 10, 20, 30);
       },
       emf::EMR_BITBLT,
       {10 * U, 10 * U, 20 * U, 30 * U},
       {}},
      {"ellipse",
       [](TCanvas& c) {
         c.Ellipse(TRect{10, 10, 20, 30});
       },
       emf::EMR_ELLIPSE,
       {10 * U + h, 10 * U + h, 19 * U + h, 29 * U + h},
       {}},
      {"outlined polygon",
       [](TCanvas& c) {
         // Vertices name pixels, so each one just moves to its centre; unlike a rectangle's right
         // and bottom, none is drawn in by a pixel.
         const TPoint p[] = {{1, 2}, {30, 4}, {5, 60}};
         c.Polygon(p);
       },
       emf::EMR_POLYGON16,
       {},
       {{1 * U + h, 2 * U + h}, {30 * U + h, 4 * U + h}, {5 * U + h, 60 * U + h}}},
      {"filled polygon",
       [](TCanvas& c) {
         c.Pen().SetStyle(psClear);
         const TPoint p[] = {{1, 2}, {30, 4}, {5, 60}};
         c.Polygon(p);
       },
       emf::EMR_POLYGON16,
       {},
       {{1 * U, 2 * U}, {30 * U, 4 * U}, {5 * U, 60 * U}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Label);
    const emf::File f = Sharp(100, 100, row.Draw);
    ASSERT_TRUE(f.Problems().empty()) << f.ProblemText();
    const auto shapes = f.ShapesOfType(row.Type);
    ASSERT_EQ(shapes.size(), 1u);
    // An empty Points list selects the comparison of boxes, so the empty Box in the polygon rows
    // is never looked at.
    if (row.Points.empty()) {
      EXPECT_EQ(shapes[0].Box, row.Box);
    } else {
      EXPECT_EQ(shapes[0].Points, row.Points);
    }
    // Counting the four types together catches a shape split in two, such as a fill recorded
    // beside its outline.
    EXPECT_TRUE(f.OfType(emf::EMR_RECTANGLE).size() + f.OfType(emf::EMR_BITBLT).size() +
                    f.OfType(emf::EMR_ELLIPSE).size() + f.OfType(emf::EMR_POLYGON16).size() ==
                1u);
  }
}

// The screen draws nothing for a box without width or height, outlined or not.
TEST(MetafileSharpLines, EmptyBoxesDrawNothing) {
  const emf::File f = Sharp(100, 100, [](TCanvas& c) {
    c.Rectangle(10, 20, 30, 20);
    c.Ellipse(TRect{10, 20, 10, 40});
    c.Pen().SetColor(clRed);
    c.Brush().SetColor(clRed);
    // Pen and brush now have the same colour, the case that is otherwise recorded as a plain fill,
    // so the empty box must be caught on that path too.
    c.Rectangle(10, 20, 30, 20);
  });
  ASSERT_TRUE(f.Problems().empty()) << f.ProblemText();
  EXPECT_TRUE(f.Shapes().empty());
}

TEST(MetafileSharpLines, EveryVisiblePenIsGeometric) {
  struct Row {
    const char* Label;
    TPenStyle Style;
    std::int32_t Width;
    TColor Color;
    // The style number as stored in the file, numbered as in GDI: 0 solid, 1 dashed, 2 dotted.
    std::uint32_t FileStyle;
  };
  const Row rows[] = {
      {"black hairline, a stock pen otherwise", psSolid, 1, clBlack, 0},
      {"dotted grid line", psDot, 1, clGray, 2},
      {"dashed", psDash, 1, clBlue, 1},
      {"3-pixel axis", psSolid, 3, clBlack, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Label);
    const emf::File f = Sharp(50, 50, [&](TCanvas& c) {
      c.Pen().SetStyle(row.Style);
      c.Pen().SetWidth(row.Width);
      c.Pen().SetColor(row.Color);
      c.Rectangle(5, 5, 40, 40);
    });
    ASSERT_TRUE(f.Problems().empty()) << f.ProblemText();
    const auto boxes = f.ShapesOfType(emf::EMR_RECTANGLE);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].Pen.Geometric);
    EXPECT_EQ(boxes[0].Pen.Style, row.FileStyle);
    // The width is in logical units like the coordinates; an unscaled width of 1 would be drawn a
    // sixteenth of a pixel wide.
    EXPECT_EQ(boxes[0].Pen.Width, row.Width * U);
    EXPECT_EQ(boxes[0].Pen.Color, row.Color);
  }
  // No outline: the stock null pen, as in a plain recording.
  const emf::File f = Sharp(50, 50, [](TCanvas& c) {
    c.Pen().SetStyle(psClear);
    c.Rectangle(5, 5, 40, 40);
  });
  EXPECT_EQ(f.Created(), 0);
}

TEST(MetafileSharpLines, Emf2SvgConvertsTheRecording) {
  // The converter is an optional tool, so its absence skips the test instead of failing it.
  if (std::system("command -v emf2svg-conv >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "emf2svg-conv is not installed";
  }
  const fs::path dir = fs::path(PLUME_TEST_OUTPUT_DIR) / "metafile";
  fs::create_directories(dir);
  const fs::path emfPath = dir / "sharp.emf";
  const fs::path svgPath = dir / "sharp.svg";
  const std::vector<std::uint8_t> bytes = Record(200, 100, true, [](TCanvas& c) {
    c.Brush().SetColor(clWhite);
    c.FillRect(TRect{0, 0, 200, 100});
    c.MoveTo(10, 20);
    c.LineTo(190, 20);
    c.TextOut(10, 40, "sharp");
  });
  // The stream is a temporary, closed at the end of this statement, so the file is complete on
  // disk before the converter opens it.
  std::ofstream(emfPath, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // Removes the result of an earlier run, which could otherwise satisfy the checks below if the
  // converter wrote nothing. A missing file is no error here.
  fs::remove(svgPath);
  const std::string command =
      "emf2svg-conv -i '" + emfPath.string() + "' -o '" + svgPath.string() + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream in(svgPath);
  const std::string svg((std::istreambuf_iterator<char>(in)), {});
  // The picture keeps its size in pixels; the line lies on the middle of pixel row 20.
  EXPECT_NE(svg.find("width=\"199.0000\" height=\"99.0000\""), std::string::npos);
  // 0.0625 is 1 / 16: the converter keeps the world transform as a matrix, so the path below is
  // still in logical units.
  EXPECT_NE(svg.find("matrix(0.0625 0.0000 0.0000 0.0625"), std::string::npos);
  // x runs from 10 * 16 = 160 to 190 * 16 = 3040, and y is 20 * 16 + 8 = 328.
  EXPECT_NE(svg.find("M 160.0000,328.0000 L 3040.0000,328.0000"), std::string::npos);
  EXPECT_NE(svg.find("sharp"), std::string::npos);
}
