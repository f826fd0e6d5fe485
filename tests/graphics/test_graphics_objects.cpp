// Pens, brushes, fonts, bitmaps and the program's resources.

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/SysUtils.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Brush.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Pen.h"
#include "platform/graphics/Resources.h"

using namespace plume::gdi;  // the Windows-style calls and constants

namespace {

// Counts change notifications of a graphics object.
struct ChangeCounter {
  // The handler captures the address of this counter, so the counter must not be copied or moved,
  // and the object must not change after the counter is gone. The tests declare the counter after
  // the object and make no changes later.
  explicit ChangeCounter(TGraphicsObject& object) {
    object.SetOnChange([this](TObject*) { ++Count; });
  }
  int Count = 0;
};

TEST(Font, ANewFontIsEightPointRegularArial) {
  TFont font;
  EXPECT_EQ(font.Name(), "Arial");
  EXPECT_EQ(font.Size(), 8);
  EXPECT_EQ(font.Height(), -11);
  EXPECT_TRUE(font.Style().Empty());
  EXPECT_EQ(font.Color(), clWindowText);
}

// A height in pixels is the negated size times 96 / 72, rounded to a whole number: 14 points give
// 18.67, so -19, and 10 points give 13.33, so -13. A negative size turns into a positive height,
// as -6 does into 8.
TEST(Font, SizeAndHeightConvertAtNinetySixPixelsPerInch) {
  struct Row {
    std::int32_t Points, Height;
  };
  const Row sizes[] = {{8, -11}, {14, -19}, {9, -12}, {10, -13}, {12, -16}, {0, 0}, {-6, 8}};
  for (const Row& row : sizes) {
    SCOPED_TRACE(row.Points);
    TFont font;
    font.SetSize(row.Points);
    EXPECT_EQ(font.Height(), row.Height);
  }
  // From pixels to points, ties to even: 6 pixels are 4.5 points, 2 pixels 1.5 points.
  const Row heights[] = {{8, -11}, {14, -19}, {4, -6}, {2, -2}, {12, -16}, {-15, 20}, {0, 0}};
  // The same fields are used in the other direction here: Height is the input and Points the
  // expected result. A height of -6 gives 4.5 and ends at 4, while -2 gives 1.5 and ends at 2.
  for (const Row& row : heights) {
    SCOPED_TRACE(row.Height);
    TFont font;
    font.SetHeight(row.Height);
    EXPECT_EQ(font.Size(), row.Points);
  }
}

TEST(Font, NotifiesOncePerRealChange) {
  // Differs from a new font in name, height and style. Assigning it must still notify once, not
  // once for each attribute. It has to outlive the table, whose lambda refers to it.
  TFont other;
  other.SetName("Times New Roman");
  other.SetHeight(-20);
  other.SetStyle({fsBold, fsItalic});
  struct Row {
    const char* Label;
    std::function<void(TFont&)> Change;
    int Notifications;
  };
  const Row rows[] = {
      {"same name", [](TFont& f) { f.SetName("Arial"); }, 0},
      {"new name", [](TFont& f) { f.SetName("Courier New"); }, 1},
      {"same size", [](TFont& f) { f.SetSize(8); }, 0},
      {"new size", [](TFont& f) { f.SetSize(9); }, 1},
      {"same height", [](TFont& f) { f.SetHeight(-11); }, 0},
      {"new height", [](TFont& f) { f.SetHeight(-30); }, 1},
      {"same style", [](TFont& f) { f.SetStyle({}); }, 0},
      {"bold", [](TFont& f) { f.SetStyle({fsBold}); }, 1},
      {"same colour", [](TFont& f) { f.SetColor(clWindowText); }, 0},
      {"new colour", [](TFont& f) { f.SetColor(clRed); }, 1},
      {"same charset", [](TFont& f) { f.SetCharset(1); }, 0},
      {"assign an equal font", [](TFont& f) { f.Assign(TFont()); }, 0},
      {"assign a font differing in three attributes", [&other](TFont& f) { f.Assign(other); }, 1},
      {"assign itself", [](TFont& f) { f.Assign(f); }, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Label);
    // Every row starts from a new font, so "same" in a label means equal to the default value. The
    // counter is attached before the change and sees nothing of the construction.
    TFont font;
    ChangeCounter counter(font);
    row.Change(font);
    EXPECT_EQ(counter.Count, row.Notifications);
  }
  // The table only counts notifications, so this checks that Assign really carries the values
  // over.
  TFont copy;
  copy.Assign(other);
  EXPECT_EQ(copy.Name(), "Times New Roman");
  EXPECT_EQ(copy.Height(), -20);
  EXPECT_EQ(copy.Style(), (TFontStyles{fsBold, fsItalic}));
}

TEST(Font, LogFontCarriesTheAttributes) {
  TFont font;
  font.SetName("Courier New");
  font.SetHeight(-17);
  font.SetStyle({fsBold, fsItalic, fsUnderline, fsStrikeOut});
  const TLogFont lf = font.LogFont();
  EXPECT_EQ(lf.FaceName, "Courier New");
  EXPECT_EQ(lf.Height, -17);
  // Bold has no flag of its own here: it is expressed through the weight, while the other three
  // styles are separate flags.
  EXPECT_EQ(lf.Weight, FW_BOLD);
  EXPECT_TRUE(lf.Italic && lf.Underline && lf.StrikeOut);
  EXPECT_EQ(lf.Escapement, 0);
  EXPECT_EQ(TFont().LogFont().Weight, FW_NORMAL);
}

TEST(PenAndBrush, DefaultsAndNotifications) {
  TPen pen;
  EXPECT_EQ(pen.LogPen(), (TLogPen{psSolid, 1, clBlack}));
  TBrush brush;
  EXPECT_EQ(brush.Style(), bsSolid);
  EXPECT_EQ(brush.Color(), clWhite);
  EXPECT_EQ(brush.Bitmap(), nullptr);

  // Declared ahead of the table because two of the brush rows capture it by reference.
  TBitmap bitmap;
  bitmap.SetSize(2, 2);
  struct Row {
    const char* Label;
    std::function<int()> Run;
    int Notifications;
  };
  // Turns a change to a pen into a function that makes a new pen, applies the change and returns
  // the number of notifications. Pens and brushes can then share one table. The inner lambda
  // copies f, since the parameter is gone by the time the row runs.
  const auto onPen = [](std::function<void(TPen&)> f) {
    return [f] {
      TPen p;
      ChangeCounter c(p);
      f(p);
      return c.Count;
    };
  };
  const auto onBrush = [](std::function<void(TBrush&)> f) {
    return [f] {
      TBrush b;
      ChangeCounter c(b);
      f(b);
      return c.Count;
    };
  };
  const Row rows[] = {
      {"pen same colour", onPen([](TPen& p) { p.SetColor(clBlack); }), 0},
      {"pen colour", onPen([](TPen& p) { p.SetColor(clRed); }), 1},
      {"pen width", onPen([](TPen& p) { p.SetWidth(3); }), 1},
      {"pen style", onPen([](TPen& p) { p.SetStyle(psDot); }), 1},
      {"pen assign equal", onPen([](TPen& p) { p.Assign(TPen()); }), 0},
      {"brush same style", onBrush([](TBrush& b) { b.SetStyle(bsSolid); }), 0},
      {"brush colour", onBrush([](TBrush& b) { b.SetColor(clRed); }), 1},
      {"brush no bitmap again", onBrush([](TBrush& b) { b.SetBitmap(nullptr); }), 0},
      {"brush bitmap", onBrush([&bitmap](TBrush& b) { b.SetBitmap(&bitmap); }), 1},
      {"brush bitmap twice", onBrush([&bitmap](TBrush& b) {
         // Only the first of these two calls counts. The bitmap has not changed in between, so the
         // second one is silent and the total is 1.
         b.SetBitmap(&bitmap);
         b.SetBitmap(&bitmap);
       }),
       1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Label);
    EXPECT_EQ(row.Run(), row.Notifications);
  }
}

TEST(PenAndBrush, TheBrushSnapshotsTheBitmap) {
  TBitmap bitmap;
  bitmap.SetSize(2, 1);
  // Only the left pixel is set; the right one keeps the white that SetSize gives new pixels.
  bitmap.SetPixel(0, 0, clRed);
  TBrush brush;
  brush.SetBitmap(&bitmap);
  // An assertion, because the next lines dereference the pattern.
  ASSERT_NE(brush.LogBrush().Pattern, nullptr);
  EXPECT_EQ(brush.LogBrush().Pattern->Pixels, (std::vector<TColor>{clRed, clWhite}));
  // Changing the bitmap does not reach the brush, which keeps the pixels it took in SetBitmap
  // until SetBitmap is called again.
  bitmap.SetPixel(1, 0, clBlue);
  EXPECT_EQ(brush.LogBrush().Pattern->Pixels, (std::vector<TColor>{clRed, clWhite}));
  brush.SetBitmap(&bitmap);  // the same bitmap with new pixels is a change
  EXPECT_EQ(brush.LogBrush().Pattern->Pixels, (std::vector<TColor>{clRed, clBlue}));
  brush.SetBitmap(nullptr);
  EXPECT_EQ(brush.LogBrush().Pattern, nullptr);
}

// Device-independent bitmap data: a BITMAPINFOHEADER, a colour table and rows.
struct Dib {
  std::vector<std::byte> Bytes;
  // Writes the low byte first, as the format requires: 40 becomes 28 00 00 00 in hexadecimal.
  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) Bytes.push_back(std::byte((v >> (8 * i)) & 0xFF));
  }
  void U16(std::uint16_t v) {
    Bytes.push_back(std::byte(v & 0xFF));
    Bytes.push_back(std::byte(v >> 8));
  }
  void Byte(std::uint8_t v) { Bytes.push_back(std::byte(v)); }
  // Writes the 40 header bytes in their fixed order, which RejectsMalformedData relies on for its
  // offsets. A negative height marks rows stored top first. With used left at 0, the colour table
  // has the full size for the depth, such as two entries for one bit.
  static Dib Header(std::int32_t w, std::int32_t h, std::uint16_t bits, std::uint32_t used = 0,
                    std::uint32_t compression = 0) {
    Dib d;
    d.U32(40);
    // The conversion to unsigned keeps the bit pattern of negative values, so -8 is written as F8
    // FF FF FF.
    d.U32(std::uint32_t(w));
    d.U32(std::uint32_t(h));
    d.U16(1);
    d.U16(bits);
    d.U32(compression);
    d.U32(0);
    d.U32(0);
    d.U32(0);
    d.U32(used);
    d.U32(0);
    return d;
  }
  // Colours are stored as blue, green, red and an unused byte. The layout is the same for colour
  // table entries and 32-bit pixels, so this serves both.
  void Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    Byte(b);
    Byte(g);
    Byte(r);
    Byte(0);
  }
};

// An 8 x 8 one-bit pattern with rows given top first (0 bits black, 1 bits white), stored
// bottom-up as bitmap resources are.
std::vector<std::byte> OneBitPattern(const std::uint8_t (&rows)[8], bool topDown = false) {
  Dib d = Dib::Header(8, topDown ? -8 : 8, 1);
  d.Rgb(0, 0, 0);
  d.Rgb(255, 255, 255);
  for (int i = 0; i < 8; ++i) {
    // Bottom-up data begins with the last row: i = 0 writes rows[7], and i = 7 writes rows[0].
    d.Byte(rows[topDown ? i : 7 - i]);
    d.Byte(0);
    d.Byte(0);
    d.Byte(0);  // rows are padded to four bytes
  }
  // The result is 80 bytes long: 40 of header, 8 of colour table and 8 rows of 4.
  return d.Bytes;
}

// The highest bit is the leftmost pixel. 0x7F is 01111111, so row 0 has its black pixel at x = 0,
// and each following row has it one place further right.
constexpr std::uint8_t kDiagonal[8] = {0x7F, 0xBF, 0xDF, 0xEF, 0xF7, 0xFB, 0xFD, 0xFE};

// An image flipped upside down or mirrored would have its black pixels on the other diagonal, so
// this catches a wrong row or bit order. A failed assertion leaves only this helper, and the
// calling test goes on.
void ExpectDiagonal(const TBitmap& b) {
  ASSERT_EQ(b.Width(), 8);
  ASSERT_EQ(b.Height(), 8);
  for (std::int32_t y = 0; y < 8; ++y) {
    for (std::int32_t x = 0; x < 8; ++x) {
      EXPECT_EQ(b.Pixel(x, y), x == y ? clBlack : clWhite) << x << "," << y;
    }
  }
}

TEST(Bitmap, LoadsOneBitDataBottomUpAndTopDown) {
  TBitmap bottomUp;
  bottomUp.LoadFromDib(OneBitPattern(kDiagonal));
  ExpectDiagonal(bottomUp);
  TBitmap topDown;
  topDown.LoadFromDib(OneBitPattern(kDiagonal, true));
  ExpectDiagonal(topDown);
}

TEST(Bitmap, LoadsEveryUncompressedDepth) {
  struct Row {
    const char* Label;
    std::vector<std::byte> Data;
    std::vector<TColor> Pixels;  // 3 x 2, top row first
  };
  std::vector<Row> rows;
  {
    // Three 4-bit pixels take 12 bits, so two bytes, and U16(0) pads the row to four. The table
    // has only 3 of the 16 possible colours, as the last argument tells the loader.
    Dib d = Dib::Header(3, 2, 4, 3);
    d.Rgb(255, 0, 0);
    d.Rgb(0, 255, 0);
    d.Rgb(0, 0, 255);
    // The high half of a byte is the left pixel: 0x12 holds 1 and 2, and the third pixel is the
    // high half of the next byte.
    d.Byte(0x12);  // bottom row: 1 2 0
    d.Byte(0x00);
    d.U16(0);
    d.Byte(0x01);  // top row: 0 1 0
    d.Byte(0x00);
    d.U16(0);
    rows.push_back({"4 bits", d.Bytes, {clRed, clLime, clRed, clLime, clBlue, clRed}});
  }
  {
    Dib d = Dib::Header(3, 2, 8, 2);
    d.Rgb(10, 20, 30);
    d.Rgb(40, 50, 60);
    // Three index bytes and one of padding. An index beyond the table gives black instead of an
    // error, which is why the last expected pixel is clBlack.
    for (std::uint8_t v : {1, 0, 7, 0}) d.Byte(v);  // bottom row; index 7 is past the table
    for (std::uint8_t v : {0, 1, 0, 0}) d.Byte(v);
    rows.push_back({"8 bits, short table",
                    d.Bytes,
                    {RGB(10, 20, 30), RGB(40, 50, 60), RGB(10, 20, 30), RGB(40, 50, 60),
                     RGB(10, 20, 30), clBlack}});
  }
  {
    // The negative height stores the top row first, so the expected pixels follow the order of
    // writing. There is no colour table at this depth.
    Dib d = Dib::Header(3, -2, 24);
    for (int row = 0; row < 2; ++row) {
      for (int x = 0; x < 3; ++x) {
        d.Byte(std::uint8_t(x));        // blue
        d.Byte(std::uint8_t(row));      // green
        d.Byte(std::uint8_t(100 + x));  // red
      }
      // Three pixels of three bytes make 9, and three more bytes bring the row to 12, a multiple
      // of four.
      for (int pad = 0; pad < 3; ++pad) d.Byte(0);
    }
    rows.push_back({"24 bits top-down",
                    d.Bytes,
                    {RGB(100, 0, 0), RGB(101, 0, 1), RGB(102, 0, 2), RGB(100, 1, 0), RGB(101, 1, 1),
                     RGB(102, 1, 2)}});
  }
  {
    Dib d = Dib::Header(3, 2, 32);
    // Rows of 12 bytes need no padding. The first three pixels written form the bottom row, so the
    // expected list starts with the fourth, whose red is 30.
    for (int i = 0; i < 6; ++i) d.Rgb(std::uint8_t(i * 10), 5, 9);
    rows.push_back({"32 bits",
                    d.Bytes,
                    {RGB(30, 5, 9), RGB(40, 5, 9), RGB(50, 5, 9), RGB(0, 5, 9), RGB(10, 5, 9),
                     RGB(20, 5, 9)}});
  }
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Label);
    TBitmap b;
    b.LoadFromDib(row.Data);
    ASSERT_EQ(b.Width(), 3);
    ASSERT_EQ(b.Height(), 2);
    std::vector<TColor> pixels;
    // Reads the pixels top row first, the order in which the table lists them, whatever order the
    // data was stored in.
    for (std::int32_t y = 0; y < 2; ++y) {
      for (std::int32_t x = 0; x < 3; ++x) pixels.push_back(b.Pixel(x, y));
    }
    EXPECT_EQ(pixels, row.Pixels);
  }
}

TEST(Bitmap, RejectsMalformedData) {
  const std::vector<std::byte> good = OneBitPattern(kDiagonal);
  struct Row {
    const char* Label;
    std::vector<std::byte> Data;
  };
  auto truncated = good;
  truncated.resize(good.size() - 1);
  // Returns a copy of the good data with four bytes replaced, low byte first, so that each row
  // breaks one thing and the original stays intact.
  auto patch = [&good](std::size_t at, std::uint32_t v) {
    auto d = good;
    for (int i = 0; i < 4; ++i) d[at + std::size_t(i)] = std::byte((v >> (8 * i)) & 0xFF);
    return d;
  };
  // The patched offsets follow the order in Dib::Header: 0 is the header size, 4 the width, 8 the
  // height, 14 the bit count, 16 the compression and 32 the number of colours used. INT_MIN is
  // included because its negation does not fit in an int. The last row has a header that implies
  // 256 colours, but the data ends right after the header.
  const Row rows[] = {
      {"empty", {}},
      {"shorter than a header", std::vector<std::byte>(good.begin(), good.begin() + 39)},
      {"last row cut short", truncated},
      {"header size past the data", patch(0, 100000)},
      {"header size too small", patch(0, 12)},
      {"zero width", patch(4, 0)},
      {"negative width", patch(4, std::uint32_t(-8))},
      {"zero height", patch(8, 0)},
      {"height INT_MIN", patch(8, std::uint32_t(INT_MIN))},
      {"huge image", patch(4, 1u << 30)},
      {"16 bits per pixel", patch(14, 16) /* bit count 16, compression stays 0 */},
      {"run-length compressed", patch(16, 1)},
      {"colour table larger than the depth allows", patch(32, 3)},
      {"colour table past the data", Dib::Header(8, 8, 8).Bytes},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Label);
    TBitmap b;
    EXPECT_THROW(b.LoadFromDib(row.Data), EInvalidGraphic);
    EXPECT_TRUE(b.Empty()) << "a failed load leaves the bitmap as it was";
  }
  // The unpatched data must load, which shows that the exceptions above come from the damage and
  // not from the pattern itself.
  TBitmap control;
  EXPECT_NO_THROW(control.LoadFromDib(good));
}

TEST(Bitmap, LoadsResourcesByNameRegardlessOfCase) {
  // Static, so the bytes stay valid after the test returns, while the resource may still be
  // registered.
  static const std::vector<std::byte> data = OneBitPattern(kDiagonal);
  RegisterResource(TResourceType::Bitmap, "TESTDIAGONAL", data);
  for (const char* name : {"TESTDIAGONAL", "testdiagonal", "TestDiagonal"}) {
    SCOPED_TRACE(name);
    TBitmap b;
    b.LoadFromResourceName(HInstance, name);
    ExpectDiagonal(b);
  }
  TBitmap missing;
  try {
    // If nothing is thrown, FAIL reports it and leaves the test at once, skipping the checks
    // below.
    missing.LoadFromResourceName(HInstance, "brush99");
    FAIL() << "no exception";
  } catch (const EResNotFound& e) {
    // The message repeats the name just as the caller wrote it, with its case unchanged.
    EXPECT_STREQ(e.what(), "Resource brush99 not found");
  }
  // A form resource of the same name is another resource.
  static const std::byte form[] = {std::byte('x')};
  RegisterResource(TResourceType::FormData, "TESTFORMONLY", form);
  // The type is part of the lookup, so a name registered only as form data is not found as a
  // bitmap.
  EXPECT_THROW(missing.LoadFromResourceName(HInstance, "TESTFORMONLY"), EResNotFound);
  EXPECT_EQ(FindResource(TResourceType::FormData, "testformonly").size(), 1u);
  EXPECT_TRUE(FindResource(TResourceType::Bitmap, "").empty());
}

TEST(Resources, ALaterRegistrationReplacesAnEarlierOne) {
  static const std::byte first[] = {std::byte(1)};
  static const std::byte second[] = {std::byte(2), std::byte(3)};
  RegisterResource(TResourceType::FormData, "TESTREPLACED", first);
  // The name differs from the first only in case and must still hit the same entry. The two arrays
  // differ in length, so the size found tells which registration won.
  RegisterResource(TResourceType::FormData, "testReplaced", second);
  EXPECT_EQ(FindResource(TResourceType::FormData, "TESTREPLACED").size(), 2u);
}

TEST(Bitmap, SizePixelsAndSharedPattern) {
  TBitmap b;
  EXPECT_TRUE(b.Empty());
  EXPECT_EQ(b.Pattern(), nullptr);
  b.SetSize(3, 2);
  EXPECT_EQ(b.Pixel(2, 1), clWhite);
  // Reading outside gives black while new pixels are white, so the two cases cannot be confused.
  EXPECT_EQ(b.Pixel(3, 0), clBlack) << "outside";
  b.SetPixel(1, 1, clRed);
  b.SetPixel(-1, 0, clRed);  // outside: ignored
  const auto p1 = b.Pattern();
  EXPECT_EQ(b.Pattern(), p1) << "shared until a change";
  b.SetPixel(0, 0, clBlue);
  const auto p2 = b.Pattern();
  EXPECT_NE(p2, p1);
  // Pixels are listed row by row, so (1, 1) in a bitmap three wide is at index 1 * 3 + 1 = 4. The
  // ignored write at (-1, 0) has left no trace.
  EXPECT_EQ(p2->Pixels, (std::vector<TColor>{clBlue, clWhite, clWhite, clWhite, clRed, clWhite}));
  b.SetSize(2, 3);  // keeps the overlap, new pixels white
  // With the width now 2, this pixel belongs at index 1 * 2 + 1 = 3 instead of 4. Resizing
  // therefore has to copy row by row and cannot just cut or extend the pixel list.
  EXPECT_EQ(b.Pixel(1, 1), clRed);
  EXPECT_EQ(b.Pixel(0, 2), clWhite);
  // A negative dimension counts as no size at all: the bitmap becomes empty even though the height
  // is positive.
  b.SetSize(-4, 5);
  EXPECT_TRUE(b.Empty());
}

}  // namespace
