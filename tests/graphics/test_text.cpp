// Text measurement and drawing: TextOut, TextWidth/TextHeight, DrawText, turned fonts and
// UTF-8 handling, on real pixels of the raster surface. Probes stay away from glyph details
// so that the tests hold with any font.

#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/RasterSurface.h"
#include "platform/graphics/TextLayout.h"
#include "tests/support/PixelProbe.h"

using namespace plume::gdi;  // the Windows-style calls and constants

using pixelprobe::InkBounds;
using pixelprobe::Picture;

namespace {

bool Contains(const TRect& outer, const TRect& inner) {
  return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right &&
         inner.Bottom <= outer.Bottom;
}

TRect Grown(TRect r, std::int32_t by) {
  InflateRect(r, by, by);
  return r;
}

struct FontCase {
  const char* Label;
  std::int32_t Height;
  TFontStyles Style;
  const char* Name;
};

const FontCase kFonts[] = {
    {"default 8 pt", -11, {}, "Arial"},          {"bold 14 pt", -19, {fsBold}, "Arial"},
    {"italic", -15, {fsItalic}, "Arial"},        {"cell height 20", 20, {}, "Arial"},
    {"large serif", -30, {}, "Times New Roman"},
};

void ApplyFont(TFont& font, const FontCase& c) {
  font.SetHeight(c.Height);
  font.SetStyle(c.Style);
  font.SetName(c.Name);
}

TEST(TextOut, InkLiesWithinTheMeasuredCell) {
  for (const FontCase& f : kFonts) {
    SCOPED_TRACE(f.Label);
    TRasterSurface surface(120, 80);
    TCanvas canvas(&surface);
    ApplyFont(canvas.Font(), f);
    canvas.Brush().SetStyle(bsClear);
    const std::int32_t w = canvas.TextWidth("Ag");
    const std::int32_t h = canvas.TextHeight("Ag");
    canvas.TextOut(20, 15, "Ag");
    const TRect ink = InkBounds(surface);
    // One pixel of slack for anti-aliased edges and italic overhang.
    EXPECT_TRUE(Contains(Grown(TRect{20, 15, 20 + w, 15 + h}, 1), ink))
        << ink.Left << "," << ink.Top << "," << ink.Right << "," << ink.Bottom << " w=" << w
        << " h=" << h << "\n"
        << Picture(surface);
    // The ink fills most of the cell: "A" rises near the top, "g" descends near the bottom.
    EXPECT_LE(ink.Left, 21);
    EXPECT_GE(ink.Right, 20 + w - 2);
    EXPECT_LE(ink.Top, 15 + h / 3);
    EXPECT_GE(ink.Bottom, 15 + h - h / 4);
  }
}

TEST(TextOut, MeasuredWidthMatchesDrawnWidthOfLongText) {
  TRasterSurface surface(400, 30);
  TCanvas canvas(&surface);
  canvas.Brush().SetStyle(bsClear);
  const std::string text = "HHHHHHHHHHHHHHHHHHHHHHHHHHHHHH";
  const std::int32_t w = canvas.TextWidth(text);
  canvas.TextOut(10, 5, text);
  const TRect ink = InkBounds(surface);
  // "H" has small, equal side bearings: the ink ends within two pixels of the advance.
  EXPECT_NEAR(ink.Right, 10 + w, 2);
  EXPECT_GT(w, 150);
}

// Labels keep their laid-out text between measuring and drawing. A label drawn again after
// other texts in its font (more labels than are kept, a text too long to be kept, a label of
// the same bytes in another font) is drawn and measured exactly as the first time.
TEST(TextOut, ALabelDrawnAgainAfterOtherTextsIsDrawnTheSame) {
  const auto draw = [](const std::string& text, std::int32_t height) {
    TRasterSurface surface(160, 30);
    TCanvas canvas(&surface);
    canvas.Brush().SetColor(clWhite);
    canvas.FillRect(TRect{0, 0, 160, 30});
    canvas.Brush().SetStyle(bsClear);
    canvas.Font().SetHeight(height);
    canvas.TextOut(4, 4, text);
    return std::pair(surface.EncodePng(), canvas.TextWidth(text));
  };
  const std::string label = "Cum. Cash Flow";
  const auto first = draw(label, -11);
  TLogFont font;
  for (int i = 0; i < 300; ++i) MeasureText(font, "label " + std::to_string(i));
  EXPECT_EQ(draw(label, -11), first) << "after more labels than are kept";
  MeasureText(font, std::string(100, 'x') + label);
  EXPECT_EQ(draw(label, -11), first) << "after a longer text";
  const auto larger = draw(label, -15);
  EXPECT_NE(larger, first);
  EXPECT_EQ(draw(label, -11), first) << "after the label in another size";
  EXPECT_EQ(draw(label, -15), larger);
}

TEST(TextOut, BrushColourBehindTextOnlyWithSolidBrush) {
  struct Row {
    const char* Label;
    TBrushStyle Style;
    TColor Expected;  // at the cell's top-left pixel, clear of any glyph
  };
  const Row rows[] = {{"solid", bsSolid, clYellow}, {"clear", bsClear, clSilver}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Label);
    TRasterSurface surface(60, 30);
    TCanvas canvas(&surface);
    canvas.Brush().SetColor(clSilver);
    canvas.FillRect(TRect{0, 0, 60, 30});
    canvas.Brush().SetColor(clYellow);
    canvas.Brush().SetStyle(row.Style);
    canvas.Font().SetColor(clRed);
    canvas.TextOut(10, 8, "Ag");
    const std::int32_t w = canvas.TextWidth("Ag");
    const std::int32_t h = canvas.TextHeight("Ag");
    EXPECT_EQ(surface.Pixel(10, 8), row.Expected);
    EXPECT_EQ(surface.Pixel(10 + w - 1, 8), row.Expected);
    // Nothing outside the cell changes.
    EXPECT_EQ(surface.Pixel(9, 8), clSilver);
    EXPECT_EQ(surface.Pixel(10, 8 + h), clSilver);
    EXPECT_EQ(surface.Pixel(10 + w, 8), clSilver);
    // The glyphs are in the font colour: some pixel is pure (or nearly pure) red.
    bool red = false;
    for (std::int32_t y = 8; y < 8 + h; ++y) {
      for (std::int32_t x = 10; x < 10 + w; ++x) {
        const TColor c = surface.Pixel(x, y);
        red = red || (GetRValue(c) > 200 && GetGValue(c) < 60 && GetBValue(c) < 60);
      }
    }
    EXPECT_TRUE(red);
  }
}

TEST(TextMeasure, LineHeightIsTheSameForEveryTextAndGrowsWithTheFont) {
  TRasterSurface surface(10, 10);
  TCanvas canvas(&surface);
  const std::int32_t h = canvas.TextHeight("Ag");
  EXPECT_EQ(canvas.TextHeight("x"), h);
  EXPECT_EQ(canvas.TextHeight(""), h);
  EXPECT_EQ(h, GetTextMetrics(canvas.Font().LogFont()).Height);
  EXPECT_GE(h, 12);
  EXPECT_LE(h, 15);
  EXPECT_EQ(canvas.TextWidth(""), 0);
  EXPECT_LT(canvas.TextWidth("Ag"), canvas.TextWidth("Agg"));
  canvas.Font().SetSize(16);
  EXPECT_GT(canvas.TextHeight("Ag"), h + 8);
  const TTextMetrics m = GetTextMetrics(canvas.Font().LogFont());
  EXPECT_EQ(m.Height, m.Ascent + m.Descent);
  EXPECT_GT(m.Ascent, 2 * m.Descent);
}

// A Pango context of its own with the unhinted 96 dpi setting text is measured with.
PangoContext* NewMeasuringContext(PangoFontMap* map) {
  PangoContext* context = pango_font_map_create_context(map);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  pango_cairo_context_set_resolution(context, 96.0);
  pango_context_set_language(context, pango_language_from_string("en-us"));
  return context;
}

// The logical font of that face, height, weight and style.
TLogFont LogFont(const char* face, std::int32_t height, std::int32_t weight, bool italic) {
  TLogFont font;
  font.FaceName = face;
  font.Height = height;
  font.Weight = weight;
  font.Italic = italic;
  return font;
}

// Pango's metrics of the face at the weight, the style and the em size in pixels, as that
// context gives them; the caller unrefs them.
PangoFontMetrics* ContextMetrics(PangoContext* context, const char* face, std::int32_t weight,
                                 bool italic, double em) {
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, face);
  pango_font_description_set_weight(d, PangoWeight(weight));
  pango_font_description_set_style(d, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_font_description_set_absolute_size(d, em * PANGO_SCALE);
  PangoFontMetrics* m = pango_context_get_metrics(context, d, nullptr);
  pango_font_description_free(d);
  return m;
}

// Ascent and descent as Pango's context metrics give them, for faces that hold the characters
// of Pango's sample text and for faces that need other fonts for it (a symbol font, a face
// that is not installed), at the unhinted 96 dpi setting text is measured with.
TEST(TextMeasure, CellMetricsAreThoseOfPangosContextMetrics) {
  PangoFontMap* map = pango_cairo_font_map_new();
  PangoContext* context = NewMeasuringContext(map);
  const auto whole = [](int units) {
    return std::max(0, int(std::ceil((long double)units / PANGO_SCALE - 1.0L / 64)));
  };
  for (const char* face : {"Liberation Sans", "Liberation Serif", "Liberation Mono", "DejaVu Sans",
                           "OpenSymbol", "No Such Face"}) {
    for (const std::int32_t height : {-1, -7, -11, -19, -100}) {
      for (const std::int32_t weight : {400, 700}) {
        for (const bool italic : {false, true}) {
          SCOPED_TRACE(std::string(face) + " " + std::to_string(height) + " " +
                       std::to_string(weight) + (italic ? " italic" : ""));
          const TLogFont font = LogFont(face, height, weight, italic);
          PangoFontMetrics* m = ContextMetrics(context, face, weight, italic, double(-height));
          const TTextMetrics ours = GetTextMetrics(font);
          EXPECT_EQ(ours.Ascent, whole(pango_font_metrics_get_ascent(m)));
          EXPECT_EQ(ours.Descent, whole(pango_font_metrics_get_descent(m)));
          pango_font_metrics_unref(m);
        }
      }
    }
  }
  g_object_unref(context);
  g_object_unref(map);
}

// A positive height is a cell height: the em size is the height in the proportion of an em to
// the ascent plus descent that Pango's context metrics give at 1024 pixels, kept within 1 and
// 2048 pixels, whatever the face, weight and style, and whatever sizes of the face came first.
TEST(TextMeasure, ACellHeightGivesTheEmSizeOfThatCell) {
  PangoFontMap* map = pango_cairo_font_map_new();
  PangoContext* context = NewMeasuringContext(map);
  for (const char* face : {"Liberation Sans", "Liberation Serif", "DejaVu Sans", "OpenSymbol"}) {
    for (const std::int32_t weight : {400, 700}) {
      for (const bool italic : {false, true}) {
        PangoFontMetrics* m = ContextMetrics(context, face, weight, italic, 1024.0);
        const long double cell =
            (long double)(pango_font_metrics_get_ascent(m) + pango_font_metrics_get_descent(m)) /
            PANGO_SCALE;
        pango_font_metrics_unref(m);
        for (const std::int32_t height : {1, 7, 13, 20, 33, 100, 5000}) {
          SCOPED_TRACE(std::string(face) + " " + std::to_string(height) + " " +
                       std::to_string(weight) + (italic ? " italic" : ""));
          const TLogFont font = LogFont(face, height, weight, italic);
          const long double em = std::clamp((long double)height * 1024.0L / cell, 1.0L, 2048.0L);
          // Pango keeps sizes in whole Pango units, dropping the rest.
          EXPECT_EQ(PlaceText(font, "x").Size, std::trunc(double(em * PANGO_SCALE)) / PANGO_SCALE);
        }
      }
    }
  }
  g_object_unref(context);
  g_object_unref(map);
}

TEST(TextMeasure, FontAttributesChangeTheLayout) {
  TLogFont regular;
  TLogFont bold = regular;
  bold.Weight = FW_BOLD;
  TLogFont liberation = regular;
  liberation.FaceName = "Liberation Sans";
  TLogFont msSans = regular;
  msSans.FaceName = "MS Sans Serif";
  TLogFont zero = regular;
  zero.Height = 0;
  TLogFont cell = regular;
  cell.Height = 24;
  const std::string text = "Hello, chart world";
  EXPECT_GT(MeasureText(bold, text).cx, MeasureText(regular, text).cx);
  EXPECT_EQ(MeasureText(liberation, text), MeasureText(regular, text))
      << "Arial is Liberation Sans";
  EXPECT_EQ(MeasureText(msSans, text), MeasureText(regular, text));
  EXPECT_EQ(MeasureText(zero, text), MeasureText(regular, text)) << "height 0 is the default size";
  EXPECT_NEAR(GetTextMetrics(cell).Height, 24, 1) << "a positive height is the cell height";
}

TEST(TextMeasure, UnderlineAndStrikeOutAddLinesToTheInk) {
  const auto inkOf = [](TFontStyles style) {
    TRasterSurface surface(80, 30);
    TCanvas canvas(&surface);
    canvas.Brush().SetStyle(bsClear);
    canvas.Font().SetStyle(style);
    canvas.TextOut(5, 5, "ab  ab");
    return pixelprobe::CountNot(surface, clWhite);
  };
  const std::int32_t plain = inkOf({});
  struct Row {
    const char* Label;
    TFontStyles Style;
  };
  const Row rows[] = {{"underline", {fsUnderline}}, {"strike-out", {fsStrikeOut}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Label);
    // A line under or through four letters adds well over ten pixels of ink.
    EXPECT_GT(inkOf(row.Style), plain + 10);
  }
  // Underline and strike-out do not change the measurement.
  TLogFont font;
  TLogFont lined = font;
  lined.Underline = lined.StrikeOut = true;
  EXPECT_EQ(MeasureText(lined, "ab  ab"), MeasureText(font, "ab  ab"));
}

TEST(TextUtf8, InvalidSequencesBecomeReplacementCharacters) {
  struct Row {
    const char* Label;
    std::string In, Out;
  };
  const std::string fffd = "\xEF\xBF\xBD";
  const Row rows[] = {
      {"ascii", "abc", "abc"},
      {"valid multi-byte", "\xE2\x82\xAC \xF0\x9F\x98\x80 \xC3\xA9",
       "\xE2\x82\xAC \xF0\x9F\x98\x80 \xC3\xA9"},
      {"stray continuation", "a\x80z", "a" + fffd + "z"},
      {"invalid byte", "\xFF", fffd},
      {"truncated at end", "a\xC3", "a" + fffd},
      {"truncated 4-byte", "\xF0\x9F\x98", fffd},
      {"overlong slash", "\xC0\xAF", fffd + fffd},
      {"surrogate", "\xED\xA0\x80", fffd + fffd + fffd},
      {"above U+10FFFF", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
      {"replacement kept", fffd, fffd},
      {"embedded NUL kept", std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Label);
    EXPECT_EQ(SanitizeUtf8(row.In), row.Out);
  }
  EXPECT_EQ(Utf8ToUtf16("A\xE2\x82\xAC\xF0\x9F\x98\x80\xFF"),
            (std::u16string{u'A', 0x20AC, 0xD83D, 0xDE00, 0xFFFD}));

  TLogFont font;
  EXPECT_EQ(MeasureText(font, "\xFF").cx, MeasureText(font, fffd).cx);
  EXPECT_GT(MeasureText(font, "\xFF").cx, 0);
}

TEST(TextUtf8, AdvancesAddUpToTheMeasuredWidth) {
  struct Row {
    const char* Label;
    std::string Text;
    std::size_t Units;
  };
  const Row rows[] = {
      {"ascii", "Sales 2014", 10},
      {"accents", "Caf\xC3\xA9 cr\xC3\xA8me", 10},
      {"combining mark", "e\xCC\x81t\xC3\xA9", 4},
      {"astral plane", "x\xF0\x9F\x98\x80y", 4},
      {"hebrew", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D abc", 8},
      {"invalid",
       "a\xFF\xFE"
       "b",
       4},
      {"embedded NUL", std::string("a\0b", 3), 3},
      {"control characters", "a\tb\r\nc\x01", 7},
      {"long", std::string(3000, 'm'), 3000},
  };
  TLogFont font;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Label);
    std::u16string utf16;
    const std::vector<std::int32_t> advances = TextAdvances(font, row.Text, utf16);
    EXPECT_EQ(utf16.size(), row.Units);
    ASSERT_EQ(advances.size(), utf16.size());
    EXPECT_EQ(std::accumulate(advances.begin(), advances.end(), 0), MeasureText(font, row.Text).cx);
    for (std::size_t i = 0; i < utf16.size(); ++i) {
      if (utf16[i] >= 0xDC00 && utf16[i] <= 0xDFFF) {
        EXPECT_EQ(advances[i], 0) << i;
      }
    }
  }
}

TEST(TextUtf8, LongAndHostileStringsMeasureSensibly) {
  TLogFont font;
  const std::int32_t one = MeasureText(font, std::string(100, 'a')).cx;
  // 40000 letters: within the 2^18 pixels a line is laid out to.
  const std::int32_t many = MeasureText(font, std::string(40000, 'a')).cx;
  EXPECT_NEAR(double(many), 400.0 * one, 400.0 * 2);
  // Line breaks and control characters stay on the one line of a text output.
  EXPECT_GT(MeasureText(font, "ab\ncd").cx, MeasureText(font, "abcd").cx);
  EXPECT_EQ(MeasureText(font, "ab\ncd").cy, MeasureText(font, "abcd").cy);
}

// DrawText on a canvas's handle, as the chart's title uses it.
class DrawTextTest : public ::testing::Test {
 protected:
  DrawTextTest() { Canvas.Brush().SetStyle(bsClear); }
  std::int32_t LineHeight() { return Canvas.TextHeight("Ag"); }
  std::int32_t Lines(const std::string& text, std::int32_t width, std::uint32_t format) {
    TRect r{10, 20, 10 + width, 20};
    const std::int32_t height = DrawText(Canvas.Handle(), text, r, format | DT_CALCRECT);
    EXPECT_EQ(r.Bottom - r.Top, height);
    EXPECT_EQ(height % LineHeight(), 0);
    return height / LineHeight();
  }
  TRasterSurface Surface{200, 120};
  TCanvas Canvas{&Surface};
};

TEST_F(DrawTextTest, CalcRectCountsWrappedLines) {
  const std::int32_t both = Canvas.TextWidth("Alpha Beta");
  const std::int32_t alpha = Canvas.TextWidth("Alpha");
  const std::uint32_t title = DT_WORDBREAK | DT_VCENTER | DT_CENTER;
  struct Row {
    const char* Label;
    std::string Text;
    std::int32_t Width;
    std::uint32_t Format;
    std::int32_t Lines;
  };
  const Row rows[] = {
      {"fits on one line", "Alpha Beta", both, title, 1},
      {"one pixel too narrow", "Alpha Beta", both - 1, title, 2},
      {"three words, two lines", "Alpha Beta Gamma", both + 2, title, 2},
      {"a word wider than the box stays whole", "Alpha", alpha / 2, title, 1},
      {"every word on its own line", "Alpha Beta Gamma", 1, title, 3},
      {"no wrapping without DT_WORDBREAK", "Alpha Beta", 5, DT_CENTER, 1},
      {"LF", "One\nTwo", 500, title, 2},
      {"CR LF", "One\r\nTwo", 500, title, 2},
      {"CR", "One\rTwo", 500, title, 2},
      {"blank line", "One\n\nThree", 500, title, 3},
      {"trailing break", "One\n", 500, title, 2},
      {"line breaks without DT_WORDBREAK", "One\nTwo", 500, 0, 2},
      {"single line ignores breaks", "One\nTwo", 500, DT_SINGLELINE, 1},
      {"empty text", "", 500, title, 0},
      {"blanks between words are no extra lines", "Alpha      Beta", alpha + 1, title, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Label);
    EXPECT_EQ(Lines(row.Text, row.Width, row.Format), row.Lines);
  }
}

// A paragraph wider than one line's layout reaches (2^18 pixels) wraps as far as it goes: each
// of its words has its width, so no line grows wider than the box, and its lines are those of
// the same words split into paragraphs of their own where the lines break.
TEST_F(DrawTextTest, AParagraphWiderThanALineCanReachWrapsThroughout) {
  std::string paragraph;
  for (int i = 0; i < 5000; ++i) paragraph += "wwww iii mmmmmm ";
  ASSERT_GT(5000 * std::int64_t(Canvas.TextWidth("wwww iii mmmmmm ")), 1 << 18);
  const std::int32_t width = 400;
  TRect r{10, 20, 10 + width, 20};
  const std::int32_t height = DrawText(Canvas.Handle(), paragraph, r, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_EQ(r.Right, 10 + width);
  const std::int32_t lines = height / LineHeight();
  EXPECT_GE(std::int64_t(lines) * width, 5000 * std::int64_t(Canvas.TextWidth("wwww iii mmmmmm")));
  // Its pieces of a few thousand bytes, each ending at a break it has anyway, give as many.
  const std::int32_t piece = Lines(paragraph.substr(0, 16 * 256), width, DT_WORDBREAK);
  EXPECT_NEAR(lines, piece * double(paragraph.size()) / (16 * 256), piece);
}

TEST_F(DrawTextTest, CalcRectDrawsNothingAndWidensForAnOverlongWord) {
  TRect r{10, 20, 30, 25};
  DrawText(Canvas.Handle(), "Overlongword", r, DT_CALCRECT | DT_WORDBREAK);
  EXPECT_EQ(pixelprobe::CountNot(Surface, clWhite), 0);
  EXPECT_EQ(r.Top, 20);
  EXPECT_EQ(r.Bottom, 20 + LineHeight());
  EXPECT_EQ(r.Right, 10 + Canvas.TextWidth("Overlongword"));
  TRect wide{10, 20, 190, 20};
  DrawText(Canvas.Handle(), "Short", wide, DT_CALCRECT | DT_WORDBREAK);
  EXPECT_EQ(wide.Right, 190) << "a narrower text leaves the right edge";
  TRect inverted{190, 40, 10, 20};
  DrawText(Canvas.Handle(), "Short", inverted, DT_CALCRECT | DT_WORDBREAK);
  EXPECT_EQ(inverted, (TRect{10, 20, 190, 20 + LineHeight()})) << "normalised first";
}

TEST_F(DrawTextTest, WrappedLinesAreDrawnOneLineHeightApart) {
  const std::int32_t both = Canvas.TextWidth("Alpha Beta");
  const std::int32_t h = LineHeight();
  TRect r{10, 10, 10 + both - 1, 100};
  DrawText(Canvas.Handle(), "Alpha Beta", r, DT_WORDBREAK);
  const TRect first = InkBounds(Surface, clWhite, TRect{0, 10, 200, 10 + h});
  const TRect second = InkBounds(Surface, clWhite, TRect{0, 10 + h, 200, 10 + 2 * h});
  EXPECT_GT(first.Right, first.Left);
  EXPECT_GT(second.Right, second.Left);
  EXPECT_EQ(InkBounds(Surface, clWhite, TRect{0, 10 + 2 * h, 200, 120}), TRect{});
  // Both lines start at the left edge.
  EXPECT_NEAR(first.Left, 10, 2);
  EXPECT_NEAR(second.Left, 10, 2);
}

TEST_F(DrawTextTest, CentresEachLine) {
  TRect r{10, 10, 190, 110};
  DrawText(Canvas.Handle(), "HHHHHHHHHHHH\nHH", r, DT_WORDBREAK | DT_VCENTER | DT_CENTER);
  const std::int32_t h = LineHeight();
  for (std::int32_t line = 0; line < 2; ++line) {
    SCOPED_TRACE(line);
    const TRect ink =
        InkBounds(Surface, clWhite, TRect{0, 10 + line * h, 200, 10 + (line + 1) * h});
    ASSERT_GT(ink.Right, ink.Left);
    const std::int32_t leftMargin = ink.Left - r.Left;
    const std::int32_t rightMargin = r.Right - ink.Right;
    EXPECT_NEAR(leftMargin, rightMargin, 2);
  }
  // Vertical centring applies to single-line output only: two lines start at the top.
  EXPECT_LT(InkBounds(Surface).Top, 10 + h / 2);
}

TEST_F(DrawTextTest, SingleLineCanBeCentredVerticallyOrAtTheBottom) {
  const std::int32_t h = LineHeight();
  struct Row {
    const char* Label;
    std::uint32_t Format;
    std::int32_t CellTop;
  };
  const Row rows[] = {{"top", DT_SINGLELINE, 20},
                      {"vertical centre", DT_SINGLELINE | DT_VCENTER, 20 + (80 - h) / 2},
                      {"bottom", DT_SINGLELINE | DT_BOTTOM, 100 - h}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Label);
    TRasterSurface surface(200, 120);
    TCanvas canvas(&surface);
    canvas.Brush().SetStyle(bsClear);
    TRect r{10, 20, 190, 100};
    DrawText(canvas.Handle(), "HHHH", r, row.Format);
    const TRect ink = InkBounds(surface);
    EXPECT_TRUE(Contains(TRect{10, row.CellTop, 190, row.CellTop + h}, ink)) << ink.Top;
  }
}

TEST_F(DrawTextTest, ClipsToTheRectangleUnlessNoClip) {
  const std::string text = "A long title that cannot possibly fit into the small box at all";
  TRect r{40, 30, 90, 45};
  DrawText(Canvas.Handle(), text, r, DT_WORDBREAK | DT_CENTER);
  const TRect ink = InkBounds(Surface);
  EXPECT_GT(ink.Right, ink.Left);
  EXPECT_TRUE(Contains(r, ink)) << Picture(Surface);

  TRasterSurface free(200, 120);
  TCanvas canvas(&free);
  canvas.Brush().SetStyle(bsClear);
  DrawText(canvas.Handle(), text, r, DT_WORDBREAK | DT_CENTER | DT_NOCLIP);
  EXPECT_FALSE(Contains(r, InkBounds(free)));
}

TEST_F(DrawTextTest, DrawsOnTheBrushColourWithAnOpaqueBackground) {
  Canvas.Brush().SetStyle(bsSolid);
  Canvas.Brush().SetColor(clAqua);
  TRect r{10, 10, 190, 60};
  DrawText(Canvas.Handle(), "Alpha", r, DT_SINGLELINE);
  EXPECT_EQ(Surface.Pixel(10, 10), clAqua);
  SetBkMode(Canvas.Handle(), TRANSPARENT);  // the next canvas call restores the mode
  HDC dc = Canvas.Handle();
  SetBkMode(dc, TRANSPARENT);
  TRect below{10, 70, 190, 110};
  DrawText(dc, "Alpha", below, DT_SINGLELINE);
  EXPECT_EQ(Surface.Pixel(10, 70), clWhite);
}

TEST(RotatedText, EscapementNineHundredRunsUpwardsFromTheOrigin) {
  TRasterSurface surface(80, 120);
  TCanvas canvas(&surface);
  canvas.Font().SetStyle({fsBold});
  const std::string text = "Revenue";
  const std::int32_t w = canvas.TextWidth(text);
  const std::int32_t h = canvas.TextHeight(text);
  HDC dc = canvas.Handle();
  SetBkMode(dc, TRANSPARENT);
  const TLogFont& f = dc->Font();
  HFONT turned =
      CreateFont(f.Height, 0, 900, 0, f.Weight, f.Italic, f.Underline, f.StrikeOut, DEFAULT_CHARSET,
                 OUT_TT_PRECIS, CLIP_LH_ANGLES, ANTIALIASED_QUALITY, 4, f.FaceName);
  HGDIOBJ previous = SelectObject(dc, turned);
  TextOut(dc, 20, 100, text);
  EXPECT_EQ(SelectObject(dc, previous), turned);
  EXPECT_TRUE(DeleteObject(turned));

  const TRect ink = InkBounds(surface);
  // The cell's top edge runs from (20, 100) upwards; the cell lies right of x = 20.
  EXPECT_TRUE(Contains(TRect{19, 100 - w - 1, 20 + h + 1, 101}, ink)) << Picture(surface);
  EXPECT_GT(ink.Bottom - ink.Top, w - 4) << "tall";
  EXPECT_LT(ink.Right - ink.Left, h + 2) << "narrow";
}

}  // namespace
