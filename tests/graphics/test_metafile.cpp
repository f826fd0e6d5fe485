// The metafile recorder, TMetafile and TMetafileCanvas: files checked by an independent
// structural reader (EmfReader.h) and by Debian's emf2svg converter.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/SysUtils.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/EmfRecorder.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/TextLayout.h"
#include "tests/support/EmfReader.h"

using namespace plume::gdi;  // the Windows-style calls and constants

namespace fs = std::filesystem;

namespace {

// Records what paint draws into a metafile of the given size and returns the file's bytes. The
// canvas sits in its own block because its destructor completes the metafile; reading Data() while
// it still lived would give an empty vector, as CompletesTheMetafileAndLeaksNoHandle checks.
std::vector<std::uint8_t> Draw(std::int32_t width, std::int32_t height,
                               const std::function<void(TCanvas&)>& paint) {
  TMetafile metafile;
  metafile.SetWidth(width);
  metafile.SetHeight(height);
  {
    TMetafileCanvas canvas(metafile);
    paint(canvas);
  }
  return metafile.Data();
}

// Draws as Draw does and hands the bytes to the structural reader. The reader collects what it
// finds wrong in Problems(), so a test should check that list before it relies on the parsed
// shapes and texts.
emf::File Play(std::int32_t width, std::int32_t height,
               const std::function<void(TCanvas&)>& paint) {
  return emf::File(Draw(width, height, paint));
}

// Fills the picture from 0,0; right and bottom are exclusive, so w by h covers it all. The
// canvas's brush stays solid white afterwards, which later drawing with the same canvas inherits
// unless it sets its own.
void FillBackground(TCanvas& c, std::int32_t w, std::int32_t h) {
  c.Brush().SetStyle(bsSolid);
  c.Brush().SetColor(clWhite);
  c.FillRect(TRect{0, 0, w, h});
}

// The directory may already exist, which create_directories accepts. Its contents stay from one
// run to the next, so a test that depends on a file being absent has to remove it first.
fs::path OutputDir() {
  fs::path dir = fs::path(PLUME_TEST_OUTPUT_DIR) / "metafile";
  fs::create_directories(dir);
  return dir;
}

// Reads the bytes unchanged. A file that cannot be opened gives an empty string rather than an
// error, so callers compare with contents that are not empty.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// Checks the sizes in the header, which count differently: Bounds is in pixels and Frame in
// hundredths of a millimetre, both with the last unit included. At 96 dots per inch, 400 pixels
// are 400 * 2540 / 96 = 10583.3, rounded to 10583, less one for the inclusive edge: 10582.
// Likewise 300 pixels are 7937.5, rounded to 7938, giving 7937.
TEST(MetafileHeader, DescribesThePictureSize) {
  struct Row {
    const char* Label;
    std::int32_t W, H;
    emf::Rect Frame, Bounds;
  };
  const Row rows[] = {
      {"400 x 300", 400, 300, {0, 0, 10582, 7937}, {0, 0, 399, 299}},
      {"200 x 100", 200, 100, {0, 0, 5291, 2645}, {0, 0, 199, 99}},
      {"800 x 600", 800, 600, {0, 0, 21166, 15874}, {0, 0, 799, 599}},
      {"1 x 1", 1, 1, {0, 0, 25, 25}, {0, 0, 0, 0}},
      {"0 x 0 counts as 1 x 1", 0, 0, {0, 0, 25, 25}, {0, 0, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Label);
    const emf::File f = Play(row.W, row.H, [&](TCanvas& c) { FillBackground(c, row.W, row.H); });
    EXPECT_TRUE(f.Problems().empty()) << f.ProblemText();
    EXPECT_EQ(f.Frame(), row.Frame);
    EXPECT_EQ(f.Bounds(), row.Bounds);
    // The reference device is part of what is expected: 1920 pixels over 508 mm (20 inches) are 96
    // dots per inch, and 1440 over 381 mm (15 inches) the same. Changing either figure shifts
    // every Frame value in these tests.
    EXPECT_EQ(f.Device(), (emf::Point{1920, 1440}));
    EXPECT_EQ(f.Millimeters(), (emf::Point{508, 381}));
    EXPECT_EQ(f.Micrometers(), (emf::Point{508000, 381000}));
    EXPECT_NE(emf::ToUtf8(f.Description()).find("PlumeChart"), std::string::npos);
  }
}

// Bounds is the box of what was drawn, not of the picture, with inclusive edges. A fill from 10,20
// to 30,50 covers pixels up to 29,49, so those are the edges expected.
TEST(MetafileHeader, BoundsFollowTheInkWithinThePicture) {
  struct Row {
    const char* Label;
    std::function<void(TCanvas&)> Paint;
    emf::Rect Bounds;
  };
  const Row rows[] = {
      {"one filled box",
       [](TCanvas& c) {
         c.FillRect(TRect{10, 20, 30, 50});
       },
       {10, 20, 29, 49}},
      {"ink beyond the picture is cut to it",
       [](TCanvas& c) {
         c.FillRect(TRect{-50, -50, 500, 500});
       },
       {0, 0, 99, 99}},
      {"nothing drawn gives the whole picture", [](TCanvas&) {}, {0, 0, 99, 99}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Label);
    const emf::File f = Play(100, 100, row.Paint);
    EXPECT_TRUE(f.Problems().empty()) << f.ProblemText();
    EXPECT_EQ(f.Bounds(), row.Bounds);
  }
}

// Stresses the object bookkeeping: each of the 20 rounds changes pen, brush and font, then uses
// them in lines, shapes, plain text and wrapped text, so objects are replaced while the recording
// goes on.
TEST(MetafileStructure, MixedDrawingGivesASoundFile) {
  const emf::File f = Play(300, 200, [](TCanvas& c) {
    FillBackground(c, 300, 200);
    for (int i = 0; i < 20; ++i) {
      c.Pen().SetColor(RGB(std::uint8_t(i * 10), 0, 0));
      // The differing periods mix the attributes: width 3 comes every third round and the dotted
      // style every fourth, so at i = 9 they meet in a pen that is both wide and dotted. Odd
      // rounds have a clear brush.
      c.Pen().SetWidth(i % 3 == 0 ? 3 : 1);
      c.Pen().SetStyle(i % 4 == 1 ? psDot : psSolid);
      c.Brush().SetStyle(i % 2 ? bsClear : bsSolid);
      c.Brush().SetColor(RGB(0, std::uint8_t(i * 10), 0));
      c.Font().SetHeight(-10 - i);
      c.MoveTo(i, i);
      c.LineTo(100 + i, 50);
      c.Rectangle(i, i, i + 30, i + 20);
      c.Ellipse(i, 100, i + 10, 110);
      const TPoint tri[] = {{i, 150}, {i + 10, 150}, {i + 5, 140}};
      c.Polygon(tri);
      c.TextOut(10, 10 + i, "Label");
      TRect r{50, 50, 120, 80};
      DrawText(c.Handle(), "word wrapped text in a box", r, DT_WORDBREAK | DT_CENTER);
    }
  });
  EXPECT_TRUE(f.Problems().empty()) << f.ProblemText();
  // Slot 0 of the handle table is reserved for the metafile itself, so the header's count is one
  // more than the highest slot used.
  EXPECT_EQ(f.HeaderHandles(), f.MaxIndex() + 1);
  // The canvas replaces its objects as attributes change; slots are reused, so the table stays
  // as small as the objects alive at once.
  EXPECT_GT(f.Created(), 40);
  EXPECT_LE(f.MaxIndex(), 8u);
  EXPECT_EQ(f.LastBkMode(), std::uint32_t(TRANSPARENT));
}

// Follows the slots through a short life: a takes slot 1 and b slot 2, then deleting a frees 1,
// and c goes there instead of to 3. A line is drawn after each selection so that every pen is
// really used in the recording.
TEST(MetafileStructure, ObjectsTakeTheLowestFreeSlot) {
  const HPEN a = CreatePen(psSolid, 1, clRed);
  const HPEN b = CreatePen(psSolid, 1, clBlue);
  const HPEN c = CreatePen(psSolid, 1, clGreen);
  TEmfRecorder dc(50, 50);
  SelectObject(&dc, a);
  dc.LineTo(1, 1);
  SelectObject(&dc, b);
  dc.LineTo(2, 2);
  // Once the stock pen is selected, neither a nor b is current, so deleting a below concerns an
  // object that the recording no longer draws with.
  SelectObject(&dc, GetStockObject(TStockObject::BlackPen));
  dc.LineTo(3, 3);
  DeleteObject(a);  // frees slot 1
  SelectObject(&dc, c);
  dc.LineTo(4, 4);
  const emf::File f(dc.Finish());
  // The recorder outlives its Finish() and still has c selected. A stock pen takes its place so
  // that neither pen deleted next is in use.
  SelectObject(&dc, GetStockObject(TStockObject::BlackPen));
  DeleteObject(b);
  DeleteObject(c);
  EXPECT_TRUE(f.Problems().empty()) << f.ProblemText();
  std::vector<std::uint32_t> createdAt;
  // A record starts with its type and its size, four bytes each, so offset 8 is the first field,
  // which in a create record is the slot number.
  for (const auto& r : f.OfType(emf::EMR_CREATEPEN)) createdAt.push_back(f.U32(r.Offset + 8));
  EXPECT_EQ(createdAt, (std::vector<std::uint32_t>{1, 2, 1}));
  // Three pens were created, but the highest slot is 2; with the reserved slot 0 that makes a
  // table of three.
  EXPECT_EQ(f.HeaderHandles(), 3u);
}

TEST(MetafileStructure, FullObjectTableReleasesObjectsNotInUse) {
  // More objects alive at once than the format's 16-bit handle count allows: the recorder
  // releases recorded objects that are not selected and records them again when needed.
  constexpr int Count = 70000;
  // Every pen has a colour of its own, from 0 to 69999, so a line drawn with the wrong pen can be
  // told by its colour. All stay alive until the recording is finished, which is 4465 more than
  // the 65535 a 16-bit count can hold.
  std::vector<HPEN> pens;
  for (int i = 0; i < Count; ++i) pens.push_back(CreatePen(psSolid, 1, TColor(i)));
  std::vector<std::uint8_t> bytes;
  {
    TEmfRecorder dc(100, 100);
    for (int i = 0; i < Count; ++i) {
      SelectObject(&dc, pens[std::size_t(i)]);
      dc.LineTo(i % 100, 1);
    }
    SelectObject(&dc, pens[0]);
    dc.LineTo(5, 5);
    bytes = dc.Finish();
    // The pens are deleted only after this block, so the recorder lets go of the one it has
    // selected before it is destroyed itself.
    SelectObject(&dc, GetStockObject(TStockObject::BlackPen));
  }
  for (HPEN p : pens) DeleteObject(p);
  const emf::File f(std::move(bytes));
  EXPECT_TRUE(f.Problems().empty()) << f.ProblemText().substr(0, 2000);
  EXPECT_LE(f.HeaderHandles(), 0xFFFFu);
  const auto lines = f.ShapesOfType(emf::EMR_LINETO);
  ASSERT_EQ(lines.size(), std::size_t(Count) + 1);
  for (int i = 0; i < Count; i += 997) {
    ASSERT_EQ(lines[std::size_t(i)].Pen.Color, TColor(i)) << "line " << i;
  }
  EXPECT_EQ(lines.back().Pen.Color, TColor(0)) << "a released pen is recorded again";
}

TEST(MetafileObjects, ObjectsThatAStockObjectDrawsAreSelectedAsIt) {
  // Readers handle stock objects best (Inkscape fills a recorded null brush black), so every
  // pen and brush that draws like a stock object is selected as that one and never recorded.
  struct Row {
    const char* Label;
    TPenStyle PenStyle;
    std::int32_t PenWidth;
    TColor PenColor;
    TBrushStyle BrushStyle;
    TColor BrushColor;
    // In a selection record a set top bit marks a stock object and the low bits are its number, so
    // 0x80000007 is the black pen and 0x80000005 the null brush. Recorded objects have small slot
    // numbers without that bit.
    std::uint32_t Pen, Brush;  // the selections expected; 0: a recorded object
  };
  // The match has to be exact in colour, style and width. The last row's brush, 0xC0C0C1, is one
  // step away from the light grey 0xC0C0C0 and must therefore be recorded, as must a black pen
  // that is dotted or 3 wide. Width 0 counts as a hairline like width 1.
  const Row rows[] = {
      {"clear brush, as the legend frame", psSolid, 1, clBlack, bsClear, clRed, 0x80000007,
       0x80000005},
      {"no outline", psClear, 3, clRed, bsSolid, clWhite, 0x80000008, 0x80000000},
      {"white hairline, black fill", psSolid, 0, clWhite, bsSolid, clBlack, 0x80000006, 0x80000004},
      {"grey fills", psSolid, 1, clBlack, bsSolid, 0x808080, 0x80000007, 0x80000002},
      {"light grey", psSolid, 1, clBlack, bsSolid, 0xC0C0C0, 0x80000007, 0x80000001},
      {"dark grey", psSolid, 1, clBlack, bsSolid, 0x404040, 0x80000007, 0x80000003},
      {"wide black pen is no stock pen", psSolid, 3, clBlack, bsSolid, clRed, 0, 0},
      {"dotted black pen is no stock pen", psDot, 1, clBlack, bsSolid, 0xC0C0C1, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Label);
    const emf::File f = Play(50, 50, [&](TCanvas& c) {
      c.Pen().SetStyle(row.PenStyle);
      c.Pen().SetWidth(row.PenWidth);
      c.Pen().SetColor(row.PenColor);
      c.Brush().SetStyle(row.BrushStyle);
      c.Brush().SetColor(row.BrushColor);
      c.Rectangle(5, 5, 40, 30);
    });
    EXPECT_TRUE(f.Problems().empty()) << f.ProblemText();
    // Gathers the selections made before the rectangle only. Those after it no longer affect the
    // drawing and would let a stock object selected too late pass the check.
    std::vector<std::uint32_t> selected;
    for (const emf::Record& r : f.OfType(emf::EMR_SELECTOBJECT)) {
      if (r.Offset > f.OfType(emf::EMR_RECTANGLE).at(0).Offset) break;
      selected.push_back(f.U32(r.Offset + 8));
    }
    // Thin pens, wide pens and brushes have create records of different types, so all three are
    // added up. A zero in the row stands for one recorded object: the wide black pen with a red
    // brush needs two, while a row with both stock values needs none.
    const std::size_t created = f.OfType(emf::EMR_CREATEPEN).size() +
                                f.OfType(emf::EMR_EXTCREATEPEN).size() +
                                f.OfType(emf::EMR_CREATEBRUSHINDIRECT).size();
    EXPECT_EQ(created, std::size_t(row.Pen == 0) + std::size_t(row.Brush == 0));
    for (std::uint32_t stock : {row.Pen, row.Brush}) {
      if (stock == 0) continue;
      // The selections are searched and not compared as a list, because the canvas's starting
      // objects may also be selected before the rectangle.
      EXPECT_NE(std::find(selected.begin(), selected.end(), stock), selected.end())
          << std::hex << stock;
    }
  }
}

// Pens of width 1 stay cosmetic and keep their dash style. A width of 3 must make a geometric pen,
// the kind whose width belongs to the drawing. FileStyle is the style number in the file: 0 solid,
// 1 dashed, 2 dotted, 5 none.
TEST(MetafileObjects, PensAsRecorded) {
  struct Row {
    const char* Label;
    TPenStyle Style;
    std::int32_t Width;
    TColor Color;
    std::uint32_t FileStyle;
    bool Geometric;
  };
  const Row rows[] = {
      {"solid hairline", psSolid, 1, clRed, 0, false},
      {"dotted grid line", psDot, 1, clGray, 2, false},
      {"dashed", psDash, 1, clBlue, 1, false},
      {"no outline", psClear, 1, clBlack, 5, false},
      {"3-pixel axis keeps its width", psSolid, 3, clBlack, 0, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Label);
    const emf::File f = Play(50, 50, [&](TCanvas& c) {
      c.Pen().SetStyle(row.Style);
      c.Pen().SetWidth(row.Width);
      c.Pen().SetColor(row.Color);
      c.MoveTo(5, 5);
      c.LineTo(40, 5);
    });
    EXPECT_TRUE(f.Problems().empty()) << f.ProblemText();
    const auto lines = f.ShapesOfType(emf::EMR_LINETO);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].Pen.Style, row.FileStyle);
    EXPECT_EQ(lines[0].Pen.Geometric, row.Geometric);
    // A clear pen is replaced by the stock null pen, so the colour and width set on the canvas do
    // not reach the file and cannot be compared.
    if (row.Style != psClear) {
      EXPECT_EQ(lines[0].Pen.Color, row.Color);
      EXPECT_EQ(lines[0].Pen.Width, row.Width);
    }
    EXPECT_EQ(lines[0].Points, (std::vector<emf::Point>{{5, 5}, {40, 5}}));
  }
}

// Diagonal stripes (not symmetric, so a flipped or mirrored image shows), a 6 x 6 checker
// and a three-colour image that needs more than one bit per pixel.
struct TTestPatterns {
  // Builds a w by h bitmap by asking pixel for each position. The struct's members own the
  // bitmaps, and tests pass plain pointers from get() to brushes, so the TTestPatterns object must
  // live until the drawing is finished.
  static std::unique_ptr<TBitmap> Make(int w, int h, const std::function<TColor(int, int)>& pixel) {
    auto b = std::make_unique<TBitmap>();
    b->SetSize(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) b->SetPixel(x, y, pixel(x, y));
    return b;
  }
  // Black falls on x = 0 and 5 in row 0, on x = 3 in row 1 and on x = 1 and 6 in row 2, so each
  // row differs from the next and a wrong row order shows at once.
  std::unique_ptr<TBitmap> Stripes =
      Make(8, 8, [](int x, int y) { return (x + 2 * y) % 5 == 0 ? clBlack : clWhite; });
  // The cells are 3 wide and 2 high: pixel 3,0 gives 1 + 0 and is black, pixel 3,2 gives 1 + 1 and
  // is white. The unequal sides tell a swap of x and y, and 6 is not a multiple of 4 or 8, which
  // tests row padding.
  std::unique_ptr<TBitmap> Checker =
      Make(6, 6, [](int x, int y) { return (x / 3 + y / 2) % 2 ? clBlack : clWhite; });
  // The first row is red, lime, blue, red and the next begins with lime. Width and height differ,
  // so reading the pixels with the two exchanged would fail.
  std::unique_ptr<TBitmap> Colours = Make(4, 3, [](int x, int y) {
    const TColor c[] = {clRed, clLime, clBlue};
    return c[(x + y) % 3];
  });
};

TEST(MetafileObjects, BrushesAndPatternsAsRecorded) {
  // On shapes other than rectangles a pattern stays a pattern brush, tiled by the player.
  const TTestPatterns patterns;
  struct Row {
    const char* Label;
    TBrushStyle Style;
    TColor Color;
    TBitmap* Pattern;
    std::uint32_t FileStyle;
  };
  const Row rows[] = {
      {"solid", bsSolid, clYellow, nullptr, 0},
      {"clear", bsClear, clYellow, nullptr, 1},
      {"8 x 8 monochrome pattern", bsSolid, clRed, patterns.Stripes.get(), 6},
      {"6 x 6 monochrome pattern", bsClear, clRed, patterns.Checker.get(), 6},
      {"three-colour pattern", bsSolid, clRed, patterns.Colours.get(), 6},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Label);
    const emf::File f = Play(50, 50, [&](TCanvas& c) {
      c.Brush().SetStyle(row.Style);
      c.Brush().SetColor(row.Color);
      // Set last on purpose: a null bitmap leaves the style chosen above in force, as the solid
      // and clear rows expect, while a real bitmap prevails even over bsClear, as the 6 x 6 row
      // expects.
      c.Brush().SetBitmap(row.Pattern);
      c.Ellipse(5, 5, 40, 30);
    });
    EXPECT_TRUE(f.Problems().empty()) << f.ProblemText();
    const auto shapes = f.ShapesOfType(emf::EMR_ELLIPSE);
    ASSERT_EQ(shapes.size(), 1u);
    const emf::BrushInfo& b = shapes[0].Brush;
    EXPECT_EQ(b.Style, row.FileStyle);
    if (row.Pattern == nullptr) {
      if (row.Style == bsSolid) {
        EXPECT_EQ(b.Color, row.Color);
      }
      continue;
    }
    // The sizes are asserted before the pixels because the loops below index the reader's array
    // with them. Pixels are in rows from the top, whatever order the file stores them in.
    ASSERT_EQ(b.PatternWidth, row.Pattern->Width());
    ASSERT_EQ(b.PatternHeight, row.Pattern->Height());
    for (int y = 0; y < b.PatternHeight; ++y)
      for (int x = 0; x < b.PatternWidth; ++x)
        ASSERT_EQ(b.Pattern[std::size_t(y * b.PatternWidth + x)], row.Pattern->Pixel(x, y))
            << "pixel " << x << "," << y;
  }
}

// Each row states the box as drawn and the part of it that must appear as an image. The box from
// -9,-1000000 to 45,2000000 on the 50 x 50 picture leaves 0,0 to 45,50, so the image stays small
// however large the box is.
TEST(MetafileObjects, PatternFilledBoxesAreImagesOfTheTiledPattern) {
  // Readers disagree on pattern brushes; a rectangle or FillRect with a pattern is recorded as
  // the image the screen paints: the visible part of the box, the pattern repeated from the
  // device origin, one image pixel per device pixel, with bits as few as the colours allow.
  // The outline follows with the null brush.
  const TTestPatterns patterns;
  struct Row {
    const char* Label;
    TBitmap* Pattern;
    bool Fill;          // FillRect instead of Rectangle
    TPenStyle Pen;      // the outline's pen
    TRect Box;          // as drawn
    TRect Clip;         // an outer clip, or empty for none
    emf::Rect Visible;  // the image's place
    std::uint16_t Bits;
  };
  const Row rows[] = {
      {"8 x 8 two colours",
       patterns.Stripes.get(),
       false,
       psSolid,
       {5, 5, 40, 30},
       {},
       {5, 5, 40, 30},
       1},
      {"6 x 6 two colours, clear pen",
       patterns.Checker.get(),
       false,
       psClear,
       {3, 7, 20, 19},
       {},
       {3, 7, 20, 19},
       1},
      {"three colours",
       patterns.Colours.get(),
       false,
       psSolid,
       {5, 5, 40, 30},
       {},
       {5, 5, 40, 30},
       24},
      {"inverted box",
       patterns.Stripes.get(),
       false,
       psSolid,
       {40, 30, 5, 5},
       {},
       {5, 5, 40, 30},
       1},
      {"beyond the picture",
       patterns.Stripes.get(),
       false,
       psSolid,
       {-9, -1000000, 45, 2000000},
       {},
       {0, 0, 45, 50},
       1},
      {"within a clip",
       patterns.Checker.get(),
       false,
       psSolid,
       {0, 0, 50, 50},
       {10, 12, 31, 17},
       {10, 12, 31, 17},
       1},
      {"FillRect", patterns.Stripes.get(), true, psSolid, {7, 9, 33, 21}, {}, {7, 9, 33, 21}, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Label);
    const emf::File f = Play(50, 50, [&](TCanvas& c) {
      c.Pen().SetStyle(row.Pen);
      c.Brush().SetBitmap(row.Pattern);
      // A default TRect has Left equal to Right, which stands for no clip here.
      const bool clipped = row.Clip.Right > row.Clip.Left;
      if (clipped) c.Handle()->BeginClip(row.Clip);
      if (row.Fill) {
        c.FillRect(row.Box);
      } else {
        c.Rectangle(row.Box);
      }
      if (clipped) c.Handle()->EndClip();
    });
    EXPECT_TRUE(f.Problems().empty()) << f.ProblemText();
    EXPECT_TRUE(f.OfType(emf::EMR_CREATEDIBPATTERNBRUSHPT).empty()) << "no pattern brush";
    const auto images = f.ShapesOfType(emf::EMR_STRETCHDIBITS);
    ASSERT_EQ(images.size(), 1u);
    const emf::Shape& image = images[0];
    EXPECT_EQ(image.Box, row.Visible);
    ASSERT_EQ(image.Picture.Width, row.Visible.Right - row.Visible.Left);
    ASSERT_EQ(image.Picture.Height, row.Visible.Bottom - row.Visible.Top);
    EXPECT_EQ(image.Picture.BitsPerPixel, row.Bits);
    const std::int32_t pw = row.Pattern->Width(), ph = row.Pattern->Height();
    for (std::int32_t y = 0; y < image.Picture.Height; ++y) {
      for (std::int32_t x = 0; x < image.Picture.Width; ++x) {
        // The pattern is anchored at the device origin, not at the box. For the clip at 10,12 and
        // the 6 x 6 checker, the image's first pixel is pattern pixel 10 % 6 = 4, 12 % 6 = 0. The
        // visible part never starts below zero, so the remainder cannot be negative.
        const std::int32_t dx = row.Visible.Left + x, dy = row.Visible.Top + y;
        ASSERT_EQ(image.Picture.Pixels[std::size_t(y * image.Picture.Width + x)],
                  row.Pattern->Pixel(dx % pw, dy % ph))
            << "device pixel " << dx << "," << dy;
      }
    }
    const auto outlines = f.ShapesOfType(emf::EMR_RECTANGLE);
    // FillRect has no outline by nature, and a clear pen would draw none, so in both cases a
    // rectangle record would be superfluous.
    if (row.Fill || row.Pen == psClear) {
      EXPECT_TRUE(outlines.empty());
    } else {
      ASSERT_EQ(outlines.size(), 1u);
      // Unlike the image, the outline is not cut to the picture or the clip: it keeps the whole
      // box, with only the corners put in order. The box 40,30 to 5,5 becomes 5,5 to 40,30.
      const TRect n = NormalizedRect(row.Box);
      EXPECT_EQ(outlines[0].Box, (emf::Rect{n.Left, n.Top, n.Right, n.Bottom}));
      EXPECT_EQ(outlines[0].Brush.Style, 1u) << "outline only";
      EXPECT_EQ(f.Texts().size(), 0u);
    }
  }
}

// The font is checked through a text that uses it. A negative height asks for a character height
// instead of a line height, so the sign must survive. The face name is stored as UTF-16, which the
// row with ö and ß puts to the test.
TEST(MetafileObjects, FontsAsRecorded) {
  struct Row {
    const char* Label;
    std::string Name;
    std::int32_t Height;
    TFontStyles Style;
  };
  const Row rows[] = {
      {"plain Arial", "Arial", -11, {}},
      {"bold title", "Arial", -16, {fsBold}},
      {"italic underline strike-out", "Times New Roman", -12, {fsItalic, fsUnderline, fsStrikeOut}},
      {"non-ASCII face name", "Schriftart Größe", -9, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Label);
    const emf::File f = Play(100, 50, [&](TCanvas& c) {
      c.Font().SetName(row.Name);
      c.Font().SetHeight(row.Height);
      c.Font().SetStyle(row.Style);
      c.TextOut(5, 5, "Ag");
    });
    EXPECT_TRUE(f.Problems().empty()) << f.ProblemText();
    ASSERT_EQ(f.Texts().size(), 1u);
    const emf::FontInfo& font = f.Texts()[0].Font;
    EXPECT_EQ(font.Height, row.Height);
    EXPECT_EQ(font.Weight, row.Style.Contains(fsBold) ? 700 : 400);
    EXPECT_EQ(font.Italic, row.Style.Contains(fsItalic));
    EXPECT_EQ(font.Underline, row.Style.Contains(fsUnderline));
    EXPECT_EQ(font.StrikeOut, row.Style.Contains(fsStrikeOut));
    EXPECT_EQ(emf::ToUtf8(font.Face), row.Name);
  }
}

TEST(MetafileObjects, TurnedFontKeepsItsEscapement) {
  const emf::File f = Play(100, 100, [](TCanvas& c) {
    HDC dc = c.Handle();
    SetBkMode(dc, TRANSPARENT);
    // Escapement counts tenths of a degree anticlockwise, so 900 is a quarter turn and the text
    // reads upwards.
    const HFONT turned = CreateFont(-12, 0, 900, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET,
                                    OUT_TT_PRECIS, CLIP_LH_ANGLES, ANTIALIASED_QUALITY, 4, "Arial");
    // The canvas's own font is kept and selected again before the turned one is deleted, since a
    // font must not be deleted while a device context has it selected.
    const HGDIOBJ previous = SelectObject(dc, turned);
    TextOut(dc, 20, 80, "Up");
    SelectObject(dc, previous);
    DeleteObject(turned);
  });
  EXPECT_TRUE(f.Problems().empty()) << f.ProblemText();
  ASSERT_EQ(f.Texts().size(), 1u);
  EXPECT_EQ(f.Texts()[0].Font.Escapement, 900);
  EXPECT_EQ(f.Texts()[0].Font.Weight, 700);
  EXPECT_EQ(f.Texts()[0].Reference, (emf::Point{20, 80}));
  // The turned text runs upwards from its reference point.
  const auto b = f.OfType(emf::EMR_EXTTEXTOUTW)[0];
  // The text record's first field after type and size is its bounding box. With y growing
  // downwards, upward text ends at or above 80, and the top edge of its letters, turned to the
  // left, starts at 20.
  const emf::Rect box = f.RectAt(b.Offset + 8);
  EXPECT_LE(box.Bottom, 80);
  EXPECT_GE(box.Left, 20);
}

// Compares each text with two independent results: the conversion of the raw bytes and the
// layout's own measuring. Advances are kept per UTF-16 unit, so the smiley, one character but two
// units, makes "a", smiley, "z" four entries long.
TEST(MetafileText, Utf8ArrivesAsUtf16WithMeasuredAdvances) {
  struct Row {
    const char* Label;
    std::string Text;
  };
  // The last two rows give their length explicitly and hold bytes that are not valid UTF-8. They
  // must arrive as the same replacement that Utf8ToUtf16 makes, without losing the letters around
  // them.
  const Row rows[] = {
      {"ASCII", "Hello EMF"},
      {"accents", "Grüße, café"},
      {"outside the BMP", "a\xF0\x9F\x98\x80z"},
      {"invalid bytes", std::string("a\xFF\xC0z", 4)},
      {"lone continuation", std::string("x\x80y", 3)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Label);
    TLogFont font;
    const emf::File f = Play(200, 50, [&](TCanvas& c) {
      c.Font().SetColor(clMaroon);
      c.Brush().SetStyle(bsClear);
      // The handle belongs to the canvas, which is gone once Play returns, so the font is copied
      // out while drawing and used for measuring afterwards.
      font = c.Handle()->Font();
      c.TextOut(7, 9, row.Text);
    });
    EXPECT_TRUE(f.Problems().empty()) << f.ProblemText();
    ASSERT_EQ(f.Texts().size(), 1u);
    const emf::Text& t = f.Texts()[0];
    std::u16string expected;
    // TextAdvances also fills expected with the UTF-16 units its advances belong to. The text is
    // sanitised first, and the result must still equal the direct conversion of the unsanitised
    // text.
    const std::vector<std::int32_t> advances = TextAdvances(font, SanitizeUtf8(row.Text), expected);
    EXPECT_EQ(t.Chars, Utf8ToUtf16(row.Text));
    EXPECT_EQ(t.Chars, expected);
    EXPECT_EQ(t.Dx, advances);
    EXPECT_EQ(std::accumulate(t.Dx.begin(), t.Dx.end(), 0), MeasureText(font, row.Text).cx);
    EXPECT_EQ(t.Reference, (emf::Point{7, 9}));
    EXPECT_EQ(t.TextColor, clMaroon);
  }
}

TEST(MetafileText, EmptyTextWritesNoRecord) {
  const emf::File f = Play(50, 50, [](TCanvas& c) { c.TextOut(1, 1, ""); });
  EXPECT_TRUE(f.Problems().empty()) << f.ProblemText();
  EXPECT_TRUE(f.Texts().empty());
}

// A run holds at most MaxTextRun UTF-16 units. With one unit left after the x's, the smiley's two
// units would be split by a plain cut at the limit, so the first run has to end one unit early.
TEST(MetafileText, LongTextIsSplitIntoConsecutiveRuns) {
  // A smiley straddles the run boundary: its two halves must stay in one record.
  std::string text(TEmfRecorder::MaxTextRun - 1, 'x');
  text += "\xF0\x9F\x98\x80";
  text += std::string(TEmfRecorder::MaxTextRun * 2, 'i');
  TLogFont font;
  const emf::File f = Play(400, 50, [&](TCanvas& c) {
    font = c.Handle()->Font();
    c.TextOut(3, 4, text);
  });
  EXPECT_TRUE(f.Problems().empty()) << f.ProblemText();
  ASSERT_GE(f.Texts().size(), 3u);
  std::u16string joined;
  // Each run must start where the one before ended: the expected position begins at 3 and grows by
  // the sum of each run's advances. A gap or an overlap between two runs would show in the next
  // reference point.
  std::int32_t x = 3;
  for (const emf::Text& t : f.Texts()) {
    EXPECT_LE(t.Chars.size(), TEmfRecorder::MaxTextRun);
    // Units from 0xD800 to 0xDBFF are the first halves of a pair, so one at the end of a run would
    // mean its partner went to the next record.
    EXPECT_FALSE(t.Chars.back() >= 0xD800 && t.Chars.back() < 0xDC00) << "split surrogate pair";
    EXPECT_EQ(t.Reference, (emf::Point{x, 4}));
    x += std::accumulate(t.Dx.begin(), t.Dx.end(), 0);
    joined += t.Chars;
  }
  EXPECT_EQ(joined, Utf8ToUtf16(text));
  // Splitting must not change the width: the advances of all runs together equal the measure of
  // the undivided text.
  EXPECT_EQ(x - 3, MeasureText(font, text).cx);
}

TEST(MetafileText, OpaqueBackgroundIsDrawnBehindTheText) {
  struct Row {
    const char* Label;
    TBrushStyle Brush;
    bool Filled;
  };
  const Row rows[] = {{"solid brush: opaque", bsSolid, true},
                      {"clear brush: transparent", bsClear, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Label);
    TLogFont font;
    const emf::File f = Play(200, 50, [&](TCanvas& c) {
      c.Brush().SetStyle(row.Brush);
      c.Brush().SetColor(clAqua);
      font = c.Handle()->Font();
      c.TextOut(10, 12, "Opaque?");
    });
    EXPECT_TRUE(f.Problems().empty()) << f.ProblemText();
    // The file's mode stays transparent even for opaque text, since the background is recorded as
    // a fill of its own. An opaque mode as well would have some readers paint it twice.
    EXPECT_EQ(f.LastBkMode(), std::uint32_t(TRANSPARENT)) << "readers ignore the mode";
    const TSize extent = MeasureText(font, "Opaque?");
    const auto fills = f.ShapesOfType(emf::EMR_BITBLT);
    if (!row.Filled) {
      EXPECT_TRUE(fills.empty());
      continue;
    }
    ASSERT_EQ(fills.size(), 1u);
    // The fill covers exactly the measured extent from the text's position, in the brush's colour.
    EXPECT_EQ(fills[0].Box, (emf::Rect{10, 12, 10 + extent.cx, 12 + extent.cy}));
    EXPECT_EQ(fills[0].Brush.Style, 0u);
    EXPECT_EQ(fills[0].Brush.Color, clAqua);
    // The fill comes before the text, so it lies behind it.
    EXPECT_LT(f.OfType(emf::EMR_BITBLT)[0].Offset, f.OfType(emf::EMR_EXTTEXTOUTW)[0].Offset);
  }
}

TEST(MetafileText, DrawTextIsClippedToItsRectangle) {
  struct Row {
    const char* Label;
    std::uint32_t Format;
    bool Clipped;
  };
  const Row rows[] = {{"clipped", DT_WORDBREAK | DT_CENTER, true},
                      {"DT_NOCLIP", DT_WORDBREAK | DT_NOCLIP, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Label);
    const TRect box{20, 10, 90, 30};
    const emf::File f = Play(200, 100, [&](TCanvas& c) {
      c.Brush().SetStyle(bsClear);
      // DrawText takes its rectangle by reference, so it works on a copy and box stays fit for
      // comparison.
      TRect r = box;
      DrawText(c.Handle(), "several words that need more than one line here", r, row.Format);
    });
    EXPECT_TRUE(f.Problems().empty()) << f.ProblemText();
    ASSERT_FALSE(f.Texts().empty());
    // The 70 pixel wide box forces a wrap, and each line becomes a text of its own. Every one of
    // them must lie within exactly one clip, the box itself, or within none for DT_NOCLIP.
    for (const emf::Text& t : f.Texts()) {
      if (row.Clipped) {
        ASSERT_EQ(t.Clips.size(), 1u);
        EXPECT_EQ(t.Clips[0], (emf::Rect{box.Left, box.Top, box.Right, box.Bottom}));
      } else {
        EXPECT_TRUE(t.Clips.empty());
      }
    }
  }
}

namespace {
// Exposes the clip calls the base class makes for DrawText.
class TClipRecorder : public TEmfRecorder {
 public:
  using TEmfRecorder::PopClip;
  using TEmfRecorder::PushClip;
  using TEmfRecorder::TEmfRecorder;
};
}  // namespace

TEST(MetafileClip, RestoringTheClipKeepsTheCurrentObjects) {
  // RESTOREDC brings back the objects selected at SAVEDC; what was selected inside the clip
  // must be selected again afterwards, and an object deleted while a saved state still
  // selects it must be deleted only after that state is gone.
  const HPEN red = CreatePen(psSolid, 1, clRed);
  const HPEN blue = CreatePen(psSolid, 1, clBlue);
  TClipRecorder dc(100, 100);
  SelectObject(&dc, red);
  dc.MoveTo(0, 0);
  dc.LineTo(10, 0);
  // Saves the state with red selected and then narrows the clip. The steps that follow select blue
  // and delete red inside the clip, so the saved state still refers to a pen the program has
  // already given up.
  dc.PushClip(TRect{0, 0, 50, 50});
  SelectObject(&dc, blue);
  DeleteObject(red);
  dc.MoveTo(0, 10);
  dc.LineTo(10, 10);
  dc.PopClip();
  dc.MoveTo(0, 20);
  dc.LineTo(10, 20);
  const emf::File f(dc.Finish());
  SelectObject(&dc, GetStockObject(TStockObject::BlackPen));
  DeleteObject(blue);
  EXPECT_TRUE(f.Problems().empty()) << f.ProblemText();
  const auto lines = f.ShapesOfType(emf::EMR_LINETO);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].Pen.Color, clRed);
  EXPECT_EQ(lines[1].Pen.Color, clBlue);
  EXPECT_EQ(lines[1].ClipDepth, 1);
  // The restore would bring red back for this line. It is blue only if the recorder notices the
  // change and selects blue again.
  EXPECT_EQ(lines[2].Pen.Color, clBlue);
  EXPECT_EQ(lines[2].ClipDepth, 0);
  EXPECT_EQ(lines[2].Points, (std::vector<emf::Point>{{0, 20}, {10, 20}}));
}

// Pops without a push are ignored and pushes without a pop are closed by Finish(). Two saves and
// two restores in the file show both: the first PopClip wrote nothing, and the nested pushes were
// each undone.
TEST(MetafileClip, UnbalancedClipsAreClosedAndIgnored) {
  TClipRecorder dc(100, 100);
  dc.PopClip();  // nothing to pop
  dc.PushClip(TRect{0, 0, 10, 10});
  dc.PushClip(TRect{5, 5, 8, 8});
  dc.Rectangle(TRect{0, 0, 20, 20});
  const emf::File f(dc.Finish());  // closes both
  EXPECT_TRUE(f.Problems().empty()) << f.ProblemText();
  EXPECT_EQ(f.OfType(emf::EMR_SAVEDC).size(), 2u);
  EXPECT_EQ(f.OfType(emf::EMR_RESTOREDC).size(), 2u);
  EXPECT_TRUE(dc.Finish().empty()) << "finishing twice";
}

// The corners are given as 50,40 and 10,20, right to left and bottom to top, and each shape must
// be recorded as 10,20 to 50,40.
TEST(MetafileShapes, InvertedRectanglesAreNormalised) {
  struct Row {
    const char* Label;
    std::uint32_t Type;
    std::function<void(TCanvas&, const TRect&)> Draw;
  };
  const Row rows[] = {
      {"Rectangle", emf::EMR_RECTANGLE, [](TCanvas& c, const TRect& r) { c.Rectangle(r); }},
      {"Ellipse", emf::EMR_ELLIPSE, [](TCanvas& c, const TRect& r) { c.Ellipse(r); }},
      {"FillRect", emf::EMR_BITBLT, [](TCanvas& c, const TRect& r) { c.FillRect(r); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Label);
    const emf::File f = Play(100, 100, [&](TCanvas& c) { row.Draw(c, TRect{50, 40, 10, 20}); });
    EXPECT_TRUE(f.Problems().empty()) << f.ProblemText();
    const auto shapes = f.ShapesOfType(row.Type);
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].Box, (emf::Rect{10, 20, 50, 40}));
  }
}

TEST(MetafileShapes, PolygonsBeyondSixteenBitsUseTheWideRecord) {
  struct Row {
    const char* Label;
    std::vector<TPoint> Points;
    std::uint32_t Type;
  };
  // One coordinate outside -32768 to 32767 sends the whole polygon to the wide record; both limits
  // themselves still fit. Stored in 16 bits, 40000 would turn into -25536. None of the points is
  // cut to the 100 x 100 picture.
  const Row rows[] = {
      {"small", {{1, 2}, {30, 4}, {5, 60}}, emf::EMR_POLYGON16},
      {"negative small", {{-32768, 2}, {32767, 4}, {5, -60}}, emf::EMR_POLYGON16},
      {"wide X", {{1, 2}, {40000, 4}, {5, 60}}, emf::EMR_POLYGON},
      {"far negative Y", {{1, -70000}, {3, 4}, {5, 60}}, emf::EMR_POLYGON},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Label);
    const emf::File f = Play(100, 100, [&](TCanvas& c) { c.Polygon(row.Points); });
    EXPECT_TRUE(f.Problems().empty()) << f.ProblemText();
    const auto shapes = f.ShapesOfType(row.Type);
    ASSERT_EQ(shapes.size(), 1u);
    ASSERT_EQ(shapes[0].Points.size(), row.Points.size());
    for (std::size_t i = 0; i < row.Points.size(); ++i) {
      EXPECT_EQ(shapes[0].Points[i], (emf::Point{row.Points[i].X, row.Points[i].Y}));
    }
  }
}

TEST(MetafileShapes, LinesContinueFromTheCurrentPosition) {
  const emf::File f = Play(100, 100, [](TCanvas& c) {
    c.MoveTo(1, 1);
    c.LineTo(10, 1);
    c.LineTo(10, 10);  // continues: no MOVETOEX needed
    c.MoveTo(50, 50);
    c.LineTo(60, 60);
  });
  EXPECT_TRUE(f.Problems().empty()) << f.ProblemText();
  // The reader gives each line its starting point from the position before it, so the second
  // line's 10,1 shows that the end of the first was carried on.
  const auto lines = f.ShapesOfType(emf::EMR_LINETO);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].Points, (std::vector<emf::Point>{{1, 1}, {10, 1}}));
  EXPECT_EQ(lines[1].Points, (std::vector<emf::Point>{{10, 1}, {10, 10}}));
  EXPECT_EQ(lines[2].Points, (std::vector<emf::Point>{{50, 50}, {60, 60}}));
}

// Pins down the order a caller depends on: Data() is empty before and during drawing and is filled
// when the canvas is destroyed. The frame follows the header's arithmetic: 120 pixels are 3175
// hundredths of a millimetre, less one, 3174.
TEST(MetafileCanvas, CompletesTheMetafileAndLeaksNoHandle) {
  TMetafile metafile;
  metafile.SetWidth(120);
  metafile.SetHeight(80);
  EXPECT_TRUE(metafile.Data().empty());
  {
    TMetafileCanvas canvas(metafile);
    canvas.Pen().SetColor(clRed);
    canvas.Brush().SetColor(clYellow);
    canvas.Font().SetStyle({fsBold});
    canvas.Rectangle(10, 10, 50, 50);
    canvas.TextOut(5, 60, "done");
    EXPECT_TRUE(metafile.Data().empty()) << "completed only when the canvas is freed";
  }
  const emf::File f(metafile.Data());
  EXPECT_TRUE(f.Problems().empty()) << f.ProblemText();
  EXPECT_EQ(f.Frame(), (emf::Rect{0, 0, 3174, 2116}));
  // The canvas's own objects are deleted through DeleteObject while the recorder still
  // records, the rest at the end: every created object has its DELETEOBJECT.
  EXPECT_EQ(f.OfType(emf::EMR_DELETEOBJECT).size(), std::size_t(f.Created()));
}

// Both ways of saving must yield exactly the bytes of Data(), with nothing added or converted.
TEST(MetafileSave, FileAndStreamHoldTheRecording) {
  TMetafile metafile;
  metafile.SetWidth(60);
  metafile.SetHeight(40);
  {
    TMetafileCanvas canvas(metafile);
    canvas.Ellipse(5, 5, 50, 30);
  }
  const fs::path path = OutputDir() / "saved.emf";
  metafile.SaveToFile(path.string());
  std::ostringstream stream;
  metafile.SaveToStream(stream);
  const std::string expected(metafile.Data().begin(), metafile.Data().end());
  EXPECT_EQ(ReadFile(path), expected);
  EXPECT_EQ(stream.str(), expected);
}

// Without any canvas Data() is empty, yet saving must still write a complete file of the set size.
// 30 pixels are 793.75, rounded to 794, less one, 793; 20 pixels are 529.2, rounded to 529, less
// one, 528.
TEST(MetafileSave, NeverDrawnMetafileSavesAValidEmptyPicture) {
  TMetafile metafile;
  metafile.SetWidth(30);
  metafile.SetHeight(20);
  std::ostringstream stream;
  metafile.SaveToStream(stream);
  // Kept in a variable because str() returns a new string at each call, and begin and end must
  // come from the same one.
  const std::string s = stream.str();
  const emf::File f(std::vector<std::uint8_t>(s.begin(), s.end()));
  EXPECT_TRUE(f.Problems().empty()) << f.ProblemText();
  EXPECT_EQ(f.Frame(), (emf::Rect{0, 0, 793, 528}));
}

// A save that fails must raise EFCreateError with the target and a reason, leave existing files as
// they were and leave no extra file behind. The 50 texts make the recording far larger than the 64
// bytes allowed in the last row.
TEST(MetafileSave, FailedSaveRaisesAndKeepsTheEarlierFile) {
  TMetafile metafile;
  metafile.SetWidth(200);
  metafile.SetHeight(200);
  {
    TMetafileCanvas canvas(metafile);
    for (int i = 0; i < 50; ++i) canvas.TextOut(1, i, "some text to make the file larger");
  }
  const fs::path dir = OutputDir() / "failing";
  // Clears what an earlier run left, because the listing at the end expects exactly two names.
  fs::remove_all(dir);
  fs::create_directories(dir / "a-directory");
  const fs::path earlier = dir / "earlier.emf";
  // The stream is a temporary, so it is closed, and its text written out, at the end of this
  // statement.
  std::ofstream(earlier) << "earlier contents";

  struct Row {
    const char* Label;
    std::string Target;
    bool LimitFileSize;
  };
  const Row rows[] = {
      {"missing directory", (dir / "no-such-dir" / "x.emf").string(), false},
      {"target is a directory", (dir / "a-directory").string(), false},
      {"disk full while writing over an earlier file", earlier.string(), true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Label);
    rlimit saved{};
    if (row.LimitFileSize) {
      // Writes past 64 bytes fail as on a full disk (EFBIG instead of a signal).
      signal(SIGXFSZ, SIG_IGN);
      getrlimit(RLIMIT_FSIZE, &saved);
      rlimit small = saved;
      // Only the soft limit is lowered, which lets the process raise it again afterwards. The
      // limit holds for the whole process, not just for this file.
      small.rlim_cur = 64;
      setrlimit(RLIMIT_FSIZE, &small);
    }
    std::string message;
    bool raised = false;
    try {
      metafile.SaveToFile(row.Target);
    } catch (const EFCreateError& e) {
      raised = true;
      message = e.Message();
    }
    // Restored before any check, as the limit would also hit a failure report written to a file.
    if (row.LimitFileSize) setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_TRUE(raised);
    const std::string prefix = "Cannot create file \"" + row.Target + "\". ";
    EXPECT_EQ(message.substr(0, prefix.size()), prefix);
    EXPECT_GT(message.size(), prefix.size()) << "names the reason";
    EXPECT_EQ(ReadFile(earlier), "earlier contents");
    EXPECT_TRUE(fs::is_directory(dir / "a-directory"));
    // No temporary file is left behind.
    std::vector<std::string> names;
    // The order in which a directory is listed is not specified, so the names are sorted before
    // they are compared.
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a-directory", "earlier.emf"}));
  }
}

// Gives a recording with lines, a box, and plain and wrapped text to a separate converter and
// looks for the texts in its output. Where the converter is not installed the test is skipped and
// does not fail.
TEST(MetafileReaders, Emf2SvgConvertsTheRecording) {
  if (std::system("command -v emf2svg-conv >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "emf2svg-conv is not installed";
  }
  const fs::path emfPath = OutputDir() / "readers.emf";
  const fs::path svgPath = OutputDir() / "readers.svg";
  TMetafile metafile;
  metafile.SetWidth(300);
  metafile.SetHeight(200);
  {
    TMetafileCanvas c(metafile);
    FillBackground(c, 300, 200);
    c.Pen().SetWidth(3);
    c.MoveTo(10, 190);
    c.LineTo(290, 190);
    c.Pen().SetWidth(1);
    c.Brush().SetColor(clRed);
    c.Rectangle(20, 100, 60, 180);
    c.Brush().SetStyle(bsClear);
    c.Font().SetStyle({fsBold});
    c.TextOut(20, 20, "Quarterly <figures> & more");
    TRect r{100, 40, 280, 90};
    DrawText(c.Handle(), "Grüße aus dem Metafile", r, DT_WORDBREAK | DT_CENTER);
  }
  metafile.SaveToFile(emfPath.string());
  // An SVG from an earlier run could satisfy the checks below even if the converter wrote nothing.
  // Removing a file that is not there is no error.
  fs::remove(svgPath);
  const std::string command =
      "emf2svg-conv -i '" + emfPath.string() + "' -o '" + svgPath.string() + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::string svg = ReadFile(svgPath);
  // Texts arrive whole, markup characters included, and in UTF-8.
  EXPECT_NE(svg.find("<![CDATA[Quarterly <figures> & more]]>"), std::string::npos);
  // Only the first word is looked for, since the wrapped text may be recorded as several lines.
  EXPECT_NE(svg.find("Grüße"), std::string::npos);
  EXPECT_NE(svg.find("<svg"), std::string::npos);
}
