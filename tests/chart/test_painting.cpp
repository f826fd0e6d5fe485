// Painting of whole charts, checked on real pixels of the headless raster canvas (probed away
// from text, so that the checks hold with any font) and, where pixels cannot tell (lines on
// top of lines, text positions), on the calls the surface receives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "chart/PatternsInternal.h"
#include "chart/PlumeChart.h"
#include "demo/DemoData.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/RasterSurface.h"
#include "platform/graphics/Resources.h"
#include "platform/ui/WindowBackend.h"
#include "tests/support/PixelProbe.h"
#include "tests/support/RecordingSurface.h"

using namespace plume::gdi;  // the Windows-style calls and constants

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// An offscreen chart whose updates stay suspended, so that nothing but the test's own Render
// lays the chart out or draws it.
struct TChartFixture {
  // BeginUpdate comes first because the setters after it would otherwise act on a live chart. No
  // EndUpdate follows. The grids start switched off, so that probes inside the plot meet just the
  // series; tests about the grid switch them on again.
  TChartFixture() {
    Owned = TPlumeChart::CreateOffscreen(300, 200);
    Chart = Owned.get();
    Chart->BeginUpdate();
    Chart->SetShowXGrid(false);
    Chart->SetShowYGrid(false);
  }

  // Adding values runs no layout here, since the chart is suspended; pixel positions and bounds
  // are valid after Render. The order of Add calls decides the series' position, and with it
  // colour, pattern and marker shape.
  TPlumeSeries* Add(TSeriesKind kind, std::initializer_list<std::pair<double, double>> values,
                    const std::string& caption = "Series") {
    TPlumeSeries* series = Chart->AddSeries(kind);
    series->SetCaption(caption);
    for (const auto& [x, y] : values) series->AddXY(x, y);
    return series;
  }

  // Lays the chart out for Width x Height and draws it onto a fresh surface.
  std::unique_ptr<TRecordingSurface> Render(std::int32_t width, std::int32_t height) {
    // Calculate must precede DrawChart, which draws from the positions it stored. Those stay in
    // the chart, so a test can read PlotRect or a value's Bounds afterwards and compare them with
    // the surface. The canvas refers to the surface and ends before it; the caller gets the
    // surface.
    auto surface = std::make_unique<TRecordingSurface>(width, height);
    TCanvas canvas(surface.get());
    Chart->Calculate(width, height);
    Chart->DrawChart(canvas);
    return surface;
  }

  // The line height of AxisFont, as the layout measured it.
  std::int32_t AxisLineHeight() {
    TCanvas& canvas = Chart->Canvas();
    canvas.Font().Assign(Chart->AxisFont());
    return canvas.TextHeight("Ag");
  }
  std::int32_t AxisTextWidth(const std::string& text) {
    TCanvas& canvas = Chart->Canvas();
    canvas.Font().Assign(Chart->AxisFont());
    return canvas.TextWidth(text);
  }

  std::unique_ptr<TPlumeChart> Owned;
  TPlumeChart* Chart = nullptr;
};

// Pixels of a rectangle that differ from a colour.
std::int32_t CountOther(const TRasterSurface& s, const TRect& r, TColor color) {
  // Adds 1 for a differing pixel and 0 for another. Right and bottom are excluded, and an empty or
  // inverted rectangle gives 0, so an expected 0 says something only for a rectangle with an area.
  std::int32_t n = 0;
  for (std::int32_t y = r.Top; y < r.Bottom; ++y) {
    for (std::int32_t x = r.Left; x < r.Right; ++x) n += s.Pixel(x, y) != color;
  }
  return n;
}

std::int32_t CountColor(const TRasterSurface& s, const TRect& r, TColor color) {
  std::int32_t n = 0;
  for (std::int32_t y = r.Top; y < r.Bottom; ++y) {
    for (std::int32_t x = r.Left; x < r.Right; ++x) n += s.Pixel(x, y) == color;
  }
  return n;
}

TColor PatternPixel(std::int32_t k, std::int32_t x, std::int32_t y) {
  // The pattern as its bitmap resource holds it: rows bottom first, 4 bytes per row.
  const std::span<const std::byte> dib = PatternDib(k);
  // Pattern 10 is a tile of 6 by 6, the other ones are 8 by 8.
  const std::int32_t size = k == 10 ? 6 : 8;
  // Rows are stored bottom first, so y 0 is the last one: for size 8 that is 7, at byte 48 + 28 =
  // 76. x and y are surface coordinates, so the tile starts at the surface's corner, not at a
  // bar's.
  const std::int32_t fromBottom = size - 1 - y % size;
  const auto row = std::uint8_t(dib[48 + std::size_t(fromBottom) * 4]);
  // The highest bit is the leftmost pixel: x 0 shifts by 7 and x 9, one past a tile's start, by 6.
  // A set bit is white.
  return (row >> (7 - x % size)) & 1 ? clWhite : clBlack;
}

// The part inside a one-pixel outline; bounds exclude Right and Bottom, so each side loses one.
TRect Interior(const TRect& bar) {
  return TRect{bar.Left + 1, bar.Top + 1, bar.Right - 1, bar.Bottom - 1};
}

TPoint Middle(const TRect& r) {
  return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
}

}  // namespace

TEST(ChartPainting, ChartWithoutSeriesDrawsBackgroundAxesTitlesAndFrame) {
  TChartFixture f;
  // A ground colour other than white shows that the margins and the plot take the chart's own
  // colour.
  f.Chart->SetColor(RGB(250, 240, 200));
  f.Chart->SetShowXGrid(true);
  f.Chart->SetShowYGrid(true);
  auto s = f.Render(500, 400);
  const TRect p = f.Chart->PlotRect();
  const TColor ground = RGB(250, 240, 200);
  const std::int32_t midX = (p.Left + p.Right) / 2, midY = (p.Top + p.Bottom) / 2;

  struct TProbe {
    const char* Label;
    std::int32_t X, Y;
    TColor Expected;
  };
  // The probes at p.Bottom and one row on either side pin the X axis to three rows. Right of the
  // plot there must be plain ground, because a chart without series has no legend.
  const TProbe probes[] = {
      {"top left margin", 2, 2, ground},
      {"bottom right margin", 497, 397, ground},
      {"inside the plot", midX, midY, ground},
      {"right of the plot, where no legend is", p.Right + 10, p.Top + 10, ground},
      {"X axis, 3 pixels wide", midX, p.Bottom, clBlack},
      {"X axis row above", midX, p.Bottom - 1, clBlack},
      {"X axis row below", midX, p.Bottom + 1, clBlack},
      {"Y axis", p.Left, midY, clBlack},
      {"frame top", midX, p.Top, clBlack},
      {"frame right", p.Right, midY, clBlack},
      {"outside the frame", p.Right + 2, midY, ground},
  };
  for (const TProbe& probe : probes) {
    SCOPED_TRACE(probe.Label);
    EXPECT_EQ(s->Pixel(probe.X, probe.Y), probe.Expected);
  }
  EXPECT_EQ(f.Chart->LegendRect(), TRect{});
  EXPECT_GT(CountOther(*s, f.Chart->TitleRect(), ground), 0) << "the title is drawn";
  // Text is checked by counting pixels in the strip where it must lie, since single glyph pixels
  // depend on the font. The X title's strip starts 14 pixels and one label line below the plot.
  const std::int32_t h = f.AxisLineHeight();
  EXPECT_GT(
      CountOther(*s, TRect{p.Left, p.Bottom + 14 + h, p.Right, p.Bottom + 14 + 2 * h}, ground), 0)
      << "the X axis title is drawn";
  EXPECT_GT(CountOther(*s, TRect{20, p.Top, 20 + h + 2, p.Bottom}, ground), 0)
      << "the Y axis title is drawn";
}

TEST(ChartPainting, AxisTitlesAreBoldAndTheYTitleIsTurnedUpwardsAtColumn20) {
  TChartFixture f;
  f.Chart->SetAxisXTitle("Years");
  f.Chart->SetAxisYTitle("Money");
  f.Add(skLine, {{0, 0}, {1, 10}});
  auto s = f.Render(500, 400);
  const TRect p = f.Chart->PlotRect();
  const TRecordingSurface::TTextCall* x = nullptr;
  const TRecordingSurface::TTextCall* y = nullptr;
  for (const auto& t : s->Texts) {
    if (t.Text == "Years") x = &t;
    if (t.Text == "Money") y = &t;
  }
  ASSERT_NE(x, nullptr);
  ASSERT_NE(y, nullptr);
  EXPECT_EQ(x->Font.Weight, FW_BOLD);
  EXPECT_EQ(x->Font.Escapement, 0);
  EXPECT_GT(x->Y, p.Bottom + 14);
  EXPECT_EQ(y->Font.Weight, FW_BOLD);
  // Escapement is in tenths of a degree, so 900 is a quarter turn and the text runs upwards from
  // its Y. That is why Y must lie inside the plot's height.
  EXPECT_EQ(y->Font.Escapement, 900);
  EXPECT_EQ(y->X, 20);
  EXPECT_GT(y->Y, p.Top);
  EXPECT_LE(y->Y, p.Bottom);
  // The turned font was temporary: the tick labels after it stand upright again.
  for (const auto& t : s->Texts) {
    // Compares addresses to leave out the one turned call; every other text must be upright.
    if (&t != y) {
      EXPECT_EQ(t.Font.Escapement, 0) << t.Text;
    }
  }
}

TEST(RotatedText, TurnsATemporaryCopyOfTheCanvasFontAndDrawsWithoutBackground) {
  struct TCase {
    const char* Label;
    TFontStyles Style;
    std::int32_t Angle;
  };
  const TCase cases[] = {
      {"bold, turned upwards", TFontStyles{fsBold}, 90},
      {"regular, turned downwards", TFontStyles{}, -90},
      {"italic, underlined and struck out", TFontStyles{fsItalic, fsUnderline, fsStrikeOut}, 45},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    TRecordingSurface surface(200, 200);
    TCanvas canvas(&surface);
    canvas.Brush().SetColor(clSilver);
    canvas.FillRect(TRect{0, 0, 200, 200});
    canvas.Brush().SetColor(clRed);  // solid: an opaque text would show red behind it
    canvas.Font().SetName("Courier New");
    canvas.Font().SetHeight(-17);
    canvas.Font().SetStyle(c.Style);
    canvas.Font().SetColor(clBlue);

    DrawRotatedText(canvas, 100, 120, "WWWW", c.Angle);
    // Drawn after the turned text, to show that the canvas has its own font back.
    canvas.TextOut(5, 5, "after");

    ASSERT_EQ(surface.Texts.size(), 2u);
    const TLogFont& turned = surface.Texts[0].Font;
    EXPECT_EQ(surface.Texts[0].X, 100);
    EXPECT_EQ(surface.Texts[0].Y, 120);
    EXPECT_EQ(turned.Escapement, c.Angle * 10);
    EXPECT_EQ(turned.Orientation, 0);
    EXPECT_EQ(turned.Height, -17);
    EXPECT_EQ(turned.Width, 0);
    EXPECT_EQ(turned.Weight, c.Style.Contains(fsBold) ? FW_BOLD : FW_NORMAL);
    EXPECT_EQ(turned.Italic, c.Style.Contains(fsItalic));
    EXPECT_EQ(turned.Underline, c.Style.Contains(fsUnderline));
    EXPECT_EQ(turned.StrikeOut, c.Style.Contains(fsStrikeOut));
    EXPECT_EQ(turned.FaceName, "Courier New");
    EXPECT_EQ(surface.Texts[1].Font.Escapement, 0) << "the canvas font is back";
    EXPECT_EQ(canvas.Font().Name(), "Courier New");
    // The rectangle starts at 40, 40 and so leaves out "after", drawn upright at 5, 5 while the
    // brush is still red.
    EXPECT_GT(CountColor(surface, TRect{40, 40, 200, 200}, clBlue), 0) << "in the font colour";
    EXPECT_EQ(CountColor(surface, TRect{40, 40, 200, 200}, clRed), 0) << "no background";
  }
  TRecordingSurface surface(50, 50);
  TCanvas canvas(&surface);
  DrawRotatedText(canvas, 10, 10, "", 90);
  EXPECT_TRUE(surface.Texts.empty()) << "an empty text draws nothing";
}

TEST(ChartPainting, TitleIsWrappedToThePlotWidthAndEveryWordShows) {
  // The legend leaves the plot, and so the title, narrower than the full width between the
  // margins; the title is measured at the width it is drawn at, so no line is cut off.
  struct TCase {
    const char* Label;
    std::string Title;
    std::int32_t Width, Height;
  };
  std::string many;
  for (int i = 0; i < 60; ++i) many += "word" + std::to_string(i) + " ";
  const TCase cases[] = {
      {"sixty words", many, 600, 700},
      {"a few words on a small chart", "Revenue and cost of all regional offices", 600, 400},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    TChartFixture f;
    f.Chart->SetTitle(c.Title);
    f.Chart->TitleFont().SetSize(16);
    f.Add(skLine, {{0, 1}, {1, 2}}, "A rather long legend caption, wide");
    auto s = f.Render(c.Width, c.Height);
    const TRect t = f.Chart->TitleRect();
    const TRect p = f.Chart->PlotRect();
    ASSERT_EQ(t.Right, p.Right);
    ASSERT_EQ(p.Top, t.Bottom + 10);
    // The title's lines, in order, hold every word.
    const auto words = [](const std::string& text) {
      // Splitting at white space makes the comparison ignore where the lines were broken and the
      // trailing space of the long title.
      std::vector<std::string> out;
      std::istringstream in(text);
      for (std::string w; in >> w;) out.push_back(w);
      return out;
    };
    std::string drawn;
    for (const auto& text : s->Texts) {
      // The recorded calls do not say what a text is for, so the title's lines are recognised by
      // position: Y inside the title's rectangle, X not left of it.
      if (text.Y >= t.Top && text.Y < t.Bottom && text.X >= t.Left) drawn += text.Text + " ";
    }
    EXPECT_EQ(words(drawn), words(c.Title));
    // The rectangle is as high as the lines at that width.
    TRect measured{t.Left, t.Top, t.Right, t.Top};
    f.Chart->Canvas().Font().Assign(f.Chart->TitleFont());
    // With DT_CALCRECT this draws nothing; it wraps at the given width and moves Bottom to the
    // height needed, which must equal that of the layout. The title font has to be selected first.
    DrawText(f.Chart->Canvas().Handle(), c.Title, measured, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_EQ(t.Bottom, measured.Bottom);
    EXPECT_GT(CountOther(*s, TRect{t.Left, t.Bottom - 12, t.Right, t.Bottom}, clWhite), 0)
        << "the last line fills the title's rectangle to the bottom";
    // Left of the plot the top Y label reaches up into the gap; the frame lies on p.Top.
    EXPECT_EQ(CountOther(*s, TRect{p.Left + 3, t.Bottom, p.Right, p.Top - 1}, clWhite), 0)
        << "nothing below the title's rectangle";
    EXPECT_EQ(CountOther(*s, TRect{t.Right + 1, 0, c.Width, p.Top - 1}, clWhite), 0)
        << "nothing right of it";
  }
}

TEST(ChartPainting, LegendHasShadowFrameSymbolsAndTrimmedCaptions) {
  TChartFixture f;
  f.Add(skLine, {{1, 5}, {2, 7}}, "  Alpha \t");
  f.Add(skBar, {{1, 3}, {2, 4}}, "Beta\r\n  Gamma  ");
  auto s = f.Render(600, 400);
  const TRect g = f.Chart->LegendRect();
  // R and B lie just outside the legend: the frame is at R - 1 and B - 1, and the shadow begins at
  // R and B.
  const auto [L, T, R, B] = g;
  const TColor ground = clWhite;
  struct TProbe {
    const char* Label;
    std::int32_t X, Y;
    TColor Expected;
  };
  // LegendOffset counts from the legend's top, so this is the top row of the series' entry, from
  // which the symbol and text positions are measured.
  const std::int32_t e0 = T + f.Chart->GetSeries(0)->LegendOffset();
  const std::int32_t e1 = T + f.Chart->GetSeries(1)->LegendOffset();
  // The shadow is 3 pixels wide, R to R + 2, and starts 3 pixels in from the legend's corner. The
  // bar symbol lies between columns L + 11 and L + 28, both of which show the ground.
  const TProbe probes[] = {
      {"shadow right, first row", R, T + 3, clBlack},
      {"shadow right, far column", R + 2, (T + B) / 2, clBlack},
      {"shadow below", L + 3, B, clBlack},
      {"shadow corner", R + 2, B + 2, clBlack},
      {"no shadow above its start", R, T + 2, ground},
      {"no shadow left of its start", L + 2, B + 1, ground},
      {"no shadow beyond 3 pixels", R + 3, (T + B) / 2, ground},
      {"frame left", L, (T + B) / 2, clBlack},
      {"frame top", L + 5, T, clBlack},
      {"frame right", R - 1, (T + B) / 2, clBlack},
      {"frame bottom", L + 5, B - 1, clBlack},
      {"inside shows the background", L + 5, (T + B) / 2, ground},
      {"line symbol", L + 12, e0 + 10, clRed},
      {"line symbol's marker is white inside", L + 20, e0 + 10, clWhite},
      {"bar symbol", L + 20, e1 + 10, clBlue},
      {"bar symbol's top left corner", L + 12, e1 + 2, clBlue},
      {"bar symbol shrunk by 2", L + 11, e1 + 10, ground},
      {"bar symbol's right edge excluded", L + 28, e1 + 10, ground},
  };
  for (const TProbe& probe : probes) {
    SCOPED_TRACE(probe.Label);
    EXPECT_EQ(s->Pixel(probe.X, probe.Y), probe.Expected);
  }

  const std::int32_t h = f.AxisLineHeight();
  const std::int32_t d = (20 - h) / 2;
  EXPECT_TRUE(s->DrewText("Alpha", L + 32, e0 + d));
  EXPECT_TRUE(s->DrewText("Beta", L + 32, e1 + d));
  EXPECT_TRUE(s->DrewText("Gamma", L + 32, e1 + d + h)) << "second line, h pixels below";
}

TEST(ChartPainting, BarsAreFilledInTheirBoundsAndOutlined) {
  struct TCase {
    const char* Label;
    bool Monochrome;
  };
  for (const TCase c : {TCase{"colour", false}, TCase{"monochrome", true}}) {
    SCOPED_TRACE(c.Label);
    TChartFixture f;
    f.Chart->SetMonochrome(c.Monochrome);
    f.Chart->SetShowLegend(false);
    f.Add(skLine, {});  // position 0, so that the bars take position 1
    // The value -25 gives a bar below zero, whose bounds may come with top and bottom swapped;
    // NormalizedRect puts them in order.
    TPlumeSeries* bars = f.Add(skBar, {{1, 40}, {2, -25}, {3, 60}});
    auto s = f.Render(700, 500);
    for (const TXYInfo& v : bars->Values()) {
      SCOPED_TRACE(v.X);
      const TRect r = NormalizedRect(v.Bounds);
      // Makes sure there is an interior to check; on a thinner bar the loops below could test
      // nothing.
      ASSERT_GT(r.Right - r.Left, 4);
      ASSERT_GT(r.Bottom - r.Top, 4);
      const TColor outline = c.Monochrome ? clBlack : clBlue;
      const std::int32_t my = (r.Top + r.Bottom) / 2;
      EXPECT_EQ(s->Pixel(r.Left, my), outline);
      EXPECT_EQ(s->Pixel(r.Right - 1, my), outline);
      EXPECT_EQ(s->Pixel((r.Left + r.Right) / 2, r.Top), outline);
      EXPECT_EQ(s->Pixel(r.Left - 1, my), clWhite) << "left of the bar";
      EXPECT_EQ(s->Pixel(r.Right, my), clWhite) << "the right column is outside";
      const TRect in = Interior(r);
      for (std::int32_t y = in.Top + 2; y < in.Bottom - 2; ++y) {
        for (std::int32_t x = in.Left; x < in.Right; ++x) {
          // The bars are at position 1, so they are blue in colour and show pattern 1 in
          // monochrome, where the outline is black.
          const TColor fill = c.Monochrome ? PatternPixel(1, x, y) : clBlue;
          ASSERT_EQ(s->Pixel(x, y), fill) << "pixel " << x << "," << y;
        }
      }
    }
  }
}

TEST(ChartPainting, SeriesPositionChoosesBarFillInBothModes) {
  struct TCase {
    const char* Label;
    bool Monochrome;
    std::int32_t Position;
    TColor Fill;
    TColor Outline;
  };
  // Colours repeat after 14 positions, so 14 takes the red of 0 and 15 the blue of 1. The patterns
  // do not repeat there: 14 is solid black and 15 solid white, which needs the black outline to be
  // seen.
  const TCase cases[] = {
      {"colour position 0 red", false, 0, clRed, clRed},
      {"colour position 6 black", false, 6, clBlack, clBlack},
      {"colour position 13 aqua", false, 13, clAqua, clAqua},
      {"colour position 14 red again", false, 14, clRed, clRed},
      {"colour position 15 blue again", false, 15, clBlue, clBlue},
      {"monochrome position 14 solid black", true, 14, clBlack, clBlack},
      {"monochrome position 15 solid white", true, 15, clWhite, clBlack},
  };
  for (const bool monochrome : {false, true}) {
    TChartFixture f;
    f.Chart->SetMonochrome(monochrome);
    f.Chart->SetShowLegend(false);
    // Sixteen series fill positions 0 to 15. The wide surface keeps the tested bars above the 4
    // pixels asserted below.
    for (std::int32_t i = 0; i < 16; ++i) f.Add(skBar, {{1, 10}});
    auto s = f.Render(1800, 400);
    for (const TCase& c : cases) {
      if (c.Monochrome != monochrome) continue;
      SCOPED_TRACE(c.Label);
      const TRect r = f.Chart->GetSeries(c.Position)->Values()[0].Bounds;
      ASSERT_GT(r.Right - r.Left, 4);
      EXPECT_EQ(CountOther(*s, Interior(r), c.Fill), 0);
      EXPECT_EQ(s->Pixel(r.Left, Middle(r).Y), c.Outline);
    }
  }
}

TEST(ChartPainting, MonochromePatternIsContinuousAcrossTheBarsOfOneSeries) {
  TChartFixture f;
  f.Chart->SetMonochrome(true);
  f.Chart->SetShowLegend(false);
  f.Add(skBar, {{1, 10}, {2, 10}});                       // BRUSH01
  TPlumeSeries* second = f.Add(skBar, {{1, 7}, {2, 9}});  // BRUSH02
  auto s = f.Render(417, 311);
  // PatternPixel counts from the surface's corner, so equality in both bars means that the pattern
  // runs on behind them as one sheet. If it restarted at a bar's left edge, the pixels could
  // differ wherever that edge is not a multiple of 8.
  for (const TXYInfo& v : second->Values()) {
    SCOPED_TRACE(v.X);
    const TRect in = Interior(v.Bounds);
    ASSERT_GT(in.Right - in.Left, 2);
    for (std::int32_t y = in.Top; y < in.Bottom - 2; ++y) {
      for (std::int32_t x = in.Left; x < in.Right; ++x) {
        ASSERT_EQ(s->Pixel(x, y), PatternPixel(1, x, y)) << "pixel " << x << "," << y;
      }
    }
  }
}

TEST(ChartPainting, MarkersAreWhiteInsideWithAnOutlineInTheSeriesPen) {
  struct TCase {
    const char* Label;
    bool Monochrome;
    std::int32_t Position;  // a square marker: position mod 5 is 0
    TColor Outline;
  };
  const TCase cases[] = {
      {"colour position 0", false, 0, clRed},
      {"colour position 5", false, 5, clMaroon},
      {"colour position 10", false, 10, clGray},
      {"monochrome position 5", true, 5, clBlack},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    TChartFixture f;
    f.Chart->SetMonochrome(c.Monochrome);
    f.Chart->SetShowLegend(false);
    // Empty series take up the positions before the tested one, without drawing a line or marker.
    for (std::int32_t i = 0; i < c.Position; ++i) f.Add(skLine, {});
    TPlumeSeries* line = f.Add(skLine, {{0, 0}, {1, 30}, {2, 10}, {3, 20}});
    auto s = f.Render(1000, 500);
    const std::int32_t S = f.Chart->MarkerSize();
    // The marker box spans Px - S to Px + S - 1, twice S wide. With S at 3 its white inside is 4
    // pixels wide, from -2 to 1 around the value; a smaller S would leave too little to check.
    ASSERT_GE(S, 3);
    for (const TXYInfo& v : line->Values()) {
      SCOPED_TRACE(v.X);
      if (v.X == 0 || v.X == 3) continue;  // on the axis and the frame
      EXPECT_EQ(
          CountOther(*s, TRect{v.Px - S + 1, v.Py - S + 1, v.Px + S - 1, v.Py + S - 1}, clWhite), 0)
          << "white inside, though the line runs through the centre";
      EXPECT_EQ(s->Pixel(v.Px - S, v.Py - S), c.Outline);
      EXPECT_EQ(s->Pixel(v.Px + S - 1, v.Py + S - 1), c.Outline);
      // The value at X 1 is a peak and the one at X 2 a trough: the lines leave the first
      // downwards and the second upwards.
      const std::int32_t beyond = v.X == 1 ? v.Py - S - 1 : v.Py + S;
      // With S at 3 the probe is 4 rows above the peak or 3 below the trough, the first row
      // outside the box on the side without lines.
      EXPECT_EQ(s->Pixel(v.Px, beyond), clWhite) << "outside the box";
    }
  }
}

TEST(ChartPainting, BarsLieUnderLinesWhateverTheSeriesOrder) {
  struct TCase {
    const char* Label;
    bool LineFirst;
  };
  for (const TCase c : {TCase{"line listed first", true}, TCase{"bar listed first", false}}) {
    SCOPED_TRACE(c.Label);
    TChartFixture f;
    f.Chart->SetShowLegend(false);
    TPlumeSeries* line = nullptr;
    TPlumeSeries* bar = nullptr;
    if (c.LineFirst) line = f.Add(skLine, {{1, 50}, {2, 50}, {3, 50}});
    bar = f.Add(skBar, {{1, 100}, {2, 100}, {3, 100}});
    if (!c.LineFirst) line = f.Add(skLine, {{1, 50}, {2, 50}, {3, 50}});
    auto s = f.Render(700, 500);
    // Colours go by position in the list, so they swap with the order, while the line must be on
    // top in both cases.
    const TColor lineColor = c.LineFirst ? clRed : clBlue;
    const TColor barColor = c.LineFirst ? clBlue : clRed;
    const TXYInfo& v = line->Values()[1];
    const TRect r = bar->Values()[1].Bounds;
    // A column to the right of the marker but still inside the bar, which the assertion makes sure
    // of. The line is level at 50, below the bars' tops at 100, so it crosses the bar at the row
    // of its value.
    const std::int32_t x = v.Px + f.Chart->MarkerSize() + 3;
    ASSERT_LT(x, r.Right - 1);
    EXPECT_EQ(s->Pixel(x, v.Py), lineColor) << "the line on top of the bar";
    EXPECT_EQ(s->Pixel(x, v.Py + 5), barColor) << "the bar around it";
  }
}

TEST(ChartPainting, XLabelWhoseLeftEdgeEqualsTheEndOfThePreviousOneIsSkipped) {
  // Two ticks at the plot's edges with labels "0" and "1": the plot width decides the gap
  // between the end of the first label and the left edge of the second.
  struct TCase {
    const char* Label;
    std::int32_t Gap;
    bool Drawn;
  };
  const TCase cases[] = {
      {"overlapping by one pixel", -1, false},
      {"touching: left edge equals the previous end", 0, false},
      {"one pixel further", 1, true},
      {"well apart", 20, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    TChartFixture f;
    f.Chart->SetShowLegend(false);
    f.Chart->SetShowTitle(false);
    f.Chart->SetAxisXOnePerValue(true);
    f.Add(skLine, {{0, 0}, {1, 1}});
    bool found = false;
    // Text widths depend on the font, so the test looks for a chart width that gives the wanted
    // gap. Only the layout runs in the search; the chart is drawn once, at the width found.
    for (std::int32_t width = 40; width < 600 && !found; ++width) {
      f.Chart->Calculate(width, 300);
      const auto& ticks = f.Chart->XAxis();
      ASSERT_EQ(ticks.size(), 2u);
      const std::int32_t w0 = f.AxisTextWidth(ticks[0].Caption);
      const std::int32_t w1 = f.AxisTextWidth(ticks[1].Caption);
      const std::int32_t lx0 = ticks[0].Px - w0 / 2;
      const std::int32_t lx1 = ticks[1].Px - w1 / 2;
      // If the first label ends at 50 and the second starts at 50, the gap is 0 and the second is
      // left out; at 51 it is drawn.
      if (lx1 - (lx0 + w0) != c.Gap) continue;
      found = true;
      ASSERT_GT(lx0, 0);
      auto s = f.Render(width, 300);
      const std::int32_t row = f.Chart->PlotRect().Bottom + 4;
      EXPECT_TRUE(s->DrewText(ticks[0].Caption, lx0, row)) << "the first label";
      EXPECT_EQ(s->DrewText(ticks[1].Caption, lx1, row), c.Drawn);
      // The tick mark is drawn whether or not its label is.
      std::int32_t marks = 0;
      // Counts the lines that go from the plot's bottom edge two pixels down, which are the tick
      // marks.
      for (const auto& line : s->Lines) {
        marks += line.From.Y == f.Chart->PlotRect().Bottom && line.To.Y == line.From.Y + 2;
      }
      EXPECT_EQ(marks, 2);
    }
    EXPECT_TRUE(found) << "no chart width gives this gap";
  }
}

TEST(ChartPainting, XGridLinesOnlyAtInnerTicks) {
  struct TCase {
    const char* Label;
    std::vector<double> Xs;
    std::vector<std::size_t> Gridded;  // tick indexes
  };
  const TCase cases[] = {
      {"two ticks: none", {0, 1}, {}},
      {"three ticks: the middle one", {0, 1, 2}, {1}},
      {"five ticks: all but the ends", {0, 1, 2, 3, 4}, {1, 2, 3}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    TChartFixture f;
    f.Chart->SetShowLegend(false);
    f.Chart->SetAxisXOnePerValue(true);
    f.Chart->SetShowXGrid(true);
    // Single-value series draw only a marker, at the bottom edge, away from the grid's middle.
    for (double x : c.Xs) f.Add(skLine, {{x, 0}});
    // Stretches the Y range to 100, which puts the other markers at the bottom. Its X of 0 exists
    // already, so the number of ticks stays that of Xs.
    f.Add(skLine, {{0, 100}});
    auto s = f.Render(600, 400);
    const TRect p = f.Chart->PlotRect();
    const auto& ticks = f.Chart->XAxis();
    ASSERT_EQ(ticks.size(), c.Xs.size());
    // Collects the dotted lines in drawing order, so the comparison with the inner ticks covers
    // their order and number as well as their columns.
    std::vector<std::int32_t> dotted;
    for (const auto& line : s->Lines) {
      if (line.Pen.Style == psDot) {
        EXPECT_EQ(line.Pen.Color, clGray);
        EXPECT_EQ(line.From.X, line.To.X);
        EXPECT_EQ(line.From.Y, p.Bottom);
        EXPECT_EQ(line.To.Y, p.Top);
        dotted.push_back(line.From.X);
      }
    }
    std::vector<std::int32_t> expected;
    for (std::size_t i : c.Gridded) expected.push_back(ticks[i].Px);
    EXPECT_EQ(dotted, expected);
    for (std::size_t i : c.Gridded) {
      // A strip one pixel wide, 20 pixels clear of the axis and the frame. Looking for at least
      // one grey pixel is enough for a dotted line, whose gaps show the background.
      EXPECT_GT(
          CountColor(*s, TRect{ticks[i].Px, p.Top + 20, ticks[i].Px + 1, p.Bottom - 20}, clGray), 0)
          << "grey dots at tick " << i;
    }
    const TRect inner{p.Left + 20, p.Top + 20, p.Right - 20, p.Bottom - 20};
    if (c.Gridded.empty()) {
      EXPECT_EQ(CountColor(*s, inner, clGray), 0);
    }
  }
}

TEST(ChartPainting, YGridHasASolidBlackZeroLineAndNoneForTheFirstOrLastTick) {
  struct TCase {
    const char* Label;
    double Low, High;
    std::vector<double> Ticks;
    double DottedAt;  // an inner tick with a grey line
    bool ZeroInner;
  };
  const TCase cases[] = {
      {"ticks -10, 0, 10, 20", -10, 20, {-10, 0, 10, 20}, 10, true},
      {"ticks 0, 10, 20: 0 is the first", 0, 20, {0, 10, 20}, 10, false},
      {"ticks -20, -10, 0: 0 is the last", -20, 0, {-20, -10, 0}, -10, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    TChartFixture f;
    f.Chart->SetShowLegend(false);
    f.Chart->SetShowTitle(false);
    f.Chart->SetShowYGrid(true);
    // One marker in each of two corners: no line crosses the grid.
    f.Add(skLine, {{0, c.Low}});
    f.Add(skLine, {{1, c.High}});
    std::unique_ptr<TRecordingSurface> s;
    // Which ticks the axis picks depends on the height, so heights are tried until the wanted list
    // comes out. If none gives it, the assertion after the loop reports that.
    for (std::int32_t height = 120; height < 500; ++height) {
      f.Chart->Calculate(600, height);
      std::vector<double> values;
      for (const auto& t : f.Chart->YAxis()) values.push_back(t.Value);
      if (values == c.Ticks) {
        s = f.Render(600, height);
        break;
      }
    }
    ASSERT_NE(s, nullptr) << "no chart height gives these ticks";
    const TRect p = f.Chart->PlotRect();
    const auto& ticks = f.Chart->YAxis();
    std::vector<double> gridded;
    // Needs the index, because a line is known as the frame's top edge by the line drawn after it.
    for (std::size_t i = 0; i < s->Lines.size(); ++i) {
      const auto& line = s->Lines[i];
      // Keeps horizontal lines of width 1 across the whole plot; the 3-pixel X axis is dropped
      // here.
      if (line.Pen.Width != 1 || line.From.Y != line.To.Y || line.From.X != p.Left ||
          line.To.X != p.Right) {
        continue;
      }
      // The frame's top edge, followed by its right edge, lies where a last tick would.
      const bool frame = i + 1 < s->Lines.size() &&
                         s->Lines[i + 1].From == TPoint{p.Right, p.Top} &&
                         s->Lines[i + 1].To == TPoint{p.Right, p.Bottom};
      if (frame) continue;
      for (const auto& t : ticks) {
        // Ties the line to a tick by its row; the tick's value then decides the expected pen.
        if (t.Py != line.From.Y) continue;
        gridded.push_back(t.Value);
        if (t.Value == 0.0) {
          EXPECT_EQ(line.Pen.Style, psSolid);
          EXPECT_EQ(line.Pen.Color, clBlack);
        } else {
          EXPECT_EQ(line.Pen.Style, psDot);
          EXPECT_EQ(line.Pen.Color, clGray);
        }
      }
    }
    // The first and last tick get no grid line: of -10, 0, 10, 20 that leaves 0 and 10. In the
    // other two cases 0 is itself at an end, so no zero line appears.
    std::vector<double> expected(c.Ticks.begin() + 1, c.Ticks.end() - 1);
    EXPECT_EQ(gridded, expected);
    for (const auto& t : ticks) {
      // One row, shortened by 20 pixels at both ends to stay clear of the axis, the frame and the
      // markers in the corners.
      const TRect row{p.Left + 20, t.Py, p.Right - 20, t.Py + 1};
      if (t.Value == 0.0 && c.ZeroInner) {
        EXPECT_EQ(CountOther(*s, row, clBlack), 0) << "solid black zero line";
      } else if (t.Value == c.DottedAt) {
        EXPECT_GT(CountColor(*s, row, clGray), 0) << "dotted grey line";
        EXPECT_EQ(CountColor(*s, row, clBlack), 0) << "dotted grey line";
      }
    }
  }
}

TEST(ChartPainting, PatternsLoadOnlyForMonochromeBarsAndOnce) {
  struct TCase {
    const char* Label;
    bool Monochrome;
    TSeriesKind Kind;
    bool Loads;
  };
  const TCase cases[] = {
      {"colour bars", false, skBar, false},
      {"monochrome lines", true, skLine, false},
      {"monochrome smooth", true, skSmooth, false},
      {"monochrome bars", true, skBar, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    TChartFixture f;
    f.Chart->SetMonochrome(c.Monochrome);
    f.Add(c.Kind, {{1, 5}, {2, 6}, {3, 4}});
    f.Add(c.Kind, {{1, 2}, {2, 3}, {3, 1}});
    f.Render(400, 300);
    // Slots go by series position, so two series fill 0 and 1 at most and the other 14 stay null.
    const TBitmap* first = f.Chart->BrushBitmaps(0);
    const TBitmap* second = f.Chart->BrushBitmaps(1);
    EXPECT_EQ(first != nullptr, c.Loads);
    EXPECT_EQ(second != nullptr, c.Loads);
    for (std::int32_t k = 2; k < 16; ++k) EXPECT_EQ(f.Chart->BrushBitmaps(k), nullptr);
    f.Render(400, 300);
    EXPECT_EQ(f.Chart->BrushBitmaps(0), first) << "kept, not loaded again";
    EXPECT_EQ(f.Chart->BrushBitmaps(1), second) << "kept, not loaded again";
  }
}

TEST(ChartPainting, PatternThatFailsToLoadLeavesItsSlotEmptyAndTheNextDrawingRetries) {
  // The registration has to come first, or it could put the good pattern back over the broken one
  // registered below.
  RegisterPatternResources();
  // Puts the real pattern back when the test ends, also if an exception leaves it early, because
  // the registry is shared with the tests that follow.
  struct TRestore {
    ~TRestore() { RegisterResource(TResourceType::Bitmap, "BRUSH02", PatternDib(1)); }
  } restore;
  // Too short to hold a bitmap. Static, so that the bytes remain for as long as the registry may
  // refer to them.
  static const std::array<std::byte, 3> broken = {};
  RegisterResource(TResourceType::Bitmap, "BRUSH02", broken);

  TChartFixture f;
  f.Chart->SetMonochrome(true);
  f.Add(skBar, {{1, 5}});
  f.Add(skBar, {{1, 3}});
  TRasterSurface surface(400, 300);
  TCanvas canvas(&surface);
  f.Chart->Calculate(400, 300);
  // BRUSH02 belongs to slot 1, so the first series is drawn and fills slot 0 before the second one
  // throws. The slot that failed stays null, and null makes the next drawing load again; once the
  // pattern is registered anew, that succeeds.
  EXPECT_THROW(f.Chart->DrawChart(canvas), Exception);
  EXPECT_NE(f.Chart->BrushBitmaps(0), nullptr) << "drawn before the failure";
  EXPECT_EQ(f.Chart->BrushBitmaps(1), nullptr);
  EXPECT_THROW(f.Chart->DrawChart(canvas), Exception) << "tried again";

  RegisterResource(TResourceType::Bitmap, "BRUSH02", PatternDib(1));
  EXPECT_NO_THROW(f.Chart->DrawChart(canvas));
  EXPECT_NE(f.Chart->BrushBitmaps(1), nullptr);
}

TEST(ChartPainting, BarChartDrawnMonochromeTwiceShowsAPlainBackgroundBothTimes) {
  TChartFixture f;
  f.Chart->SetMonochrome(true);
  f.Add(skBar, {{1, 5}, {2, 6}});
  f.Add(skBar, {{1, 3}, {2, 2}});
  TRasterSurface surface(400, 300);
  TCanvas canvas(&surface);
  f.Chart->Calculate(400, 300);
  // Both passes use one canvas and one layout. Were a bar pattern still in the brush after the
  // first pass, the background of the second would be filled with it.
  for (const char* pass : {"first drawing", "second drawing"}) {
    SCOPED_TRACE(pass);
    f.Chart->DrawChart(canvas);
    EXPECT_EQ(CountOther(surface, TRect{0, 0, 400, 18}, clWhite), 0) << "top margin";
    EXPECT_EQ(CountOther(surface, TRect{0, 0, 18, 300}, clWhite), 0) << "left margin";
    const TRect p = f.Chart->PlotRect();
    const TRect above = f.Chart->GetSeries(1)->Values()[1].Bounds;
    EXPECT_EQ(
        CountOther(surface, TRect{above.Left, p.Top + 3, above.Right, above.Top - 3}, clWhite), 0)
        << "inside the plot, above a bar";
  }
}

TEST(ChartPainting, NonFiniteValuesGetNoMarkerOrBarAndBreakTheLine) {
  TChartFixture f;
  f.Chart->SetShowLegend(false);
  // The values on both sides of the NaN have the same Y. A line joining them would run level
  // through the gap and show in the rectangle checked below.
  TPlumeSeries* line = f.Add(skLine, {{0, 1}, {1, 2}, {2, NaN}, {3, 2}, {4, 3}});
  f.Add(skLine, {{2, Inf}, {2.5, -Inf}, {NaN, 1}});
  auto s = f.Render(600, 400);
  const TRect p = f.Chart->PlotRect();
  const TXYInfo& before = line->Values()[1];
  const TXYInfo& after = line->Values()[3];
  ASSERT_EQ(before.Py, after.Py);
  const std::int32_t S = f.Chart->MarkerSize();
  EXPECT_EQ(
      CountOther(*s, TRect{before.Px + S + 1, p.Top + 1, after.Px - S, p.Bottom - 2}, clWhite), 0)
      << "no line across the gap, no marker in it";
  // The corner left of the plot, where a value placed at pixel 0, 0 would leave its mark.
  EXPECT_EQ(CountOther(*s, TRect{0, 0, p.Left - 2, 18}, clWhite), 0);

  TChartFixture b;
  b.Chart->SetShowLegend(false);
  TPlumeSeries* bars = b.Add(skBar, {{1, 5}, {2, NaN}, {3, Inf}, {4, 5}});
  auto t = b.Render(600, 400);
  const TRect q = b.Chart->PlotRect();
  const TRect first = bars->Values()[0].Bounds;
  const TRect last = bars->Values()[3].Bounds;
  EXPECT_EQ(t->Pixel(Middle(first).X, Middle(first).Y), clRed);
  EXPECT_EQ(t->Pixel(Middle(last).X, Middle(last).Y), clRed);
  EXPECT_EQ(CountOther(*t, TRect{first.Right + 1, q.Top + 1, last.Left - 1, q.Bottom - 2}, clWhite),
            0)
      << "no bar for the values that are not finite";
}

TEST(ChartPainting, SmoothCurveBreaksBetweenPointsAroundValuesThatAreNotFinite) {
  TChartFixture f;
  f.Chart->SetShowLegend(false);
  // The NaN parts the curve into two runs of three points, X 0 to 2 and X 4 to 6.
  TPlumeSeries* curve = f.Add(skSmooth, {{0, 1}, {1, 2}, {2, 3}, {3, NaN}, {4, 2}, {5, 3}, {6, 1}});
  auto s = f.Render(700, 400);
  const TRect p = f.Chart->PlotRect();
  const TXYInfo& before = curve->Values()[2];
  const TXYInfo& after = curve->Values()[4];
  const std::int32_t S = f.Chart->MarkerSize();
  EXPECT_EQ(
      CountOther(*s, TRect{before.Px + S + 3, p.Top + 1, after.Px - S - 3, p.Bottom - 2}, clWhite),
      0)
      << "no curve across the gap";
  // The curve still reaches the points on both sides of the gap.
  EXPECT_GT(CountColor(*s, TRect{before.Px - 3 * S, p.Top + 1, before.Px - S, p.Bottom - 2}, clRed),
            0);
  // Looks beyond the marker, from S + 1 to 3 * S pixels right of the value, so that red there
  // comes from the curve and not from the marker's outline.
  EXPECT_GT(
      CountColor(*s, TRect{after.Px + S + 1, p.Top + 1, after.Px + 3 * S, p.Bottom - 2}, clRed), 0);
}

TEST(ChartPainting, ValuesThatAreNotFiniteOutsideTheCurveChangeNothing) {
  struct TCase {
    const char* Label;
    std::vector<std::pair<double, double>> Values;
  };
  const std::vector<std::pair<double, double>> plain = {{0, 1}, {1, 3}, {2, 2}, {3, 5}};
  // The point (4, Inf) has a finite X. It must not stretch the X axis, or the plot's contents
  // would shift against the plain curve.
  const TCase cases[] = {
      {"leading", {{NaN, 1}, {0, 1}, {1, 3}, {2, 2}, {3, 5}}},
      {"trailing", {{0, 1}, {1, 3}, {2, 2}, {3, 5}, {4, Inf}, {5, NaN}}},
      {"both", {{-Inf, 0}, {0, 1}, {1, 3}, {2, 2}, {3, 5}, {NaN, NaN}}},
  };
  // The plot area only, where no text is: the curve, its markers and the grid.
  struct TRendered {
    std::unique_ptr<TRecordingSurface> Surface;
    TRect Plot;
  };
  // Returns the plot rectangle with the surface, because the fixture and its chart end with the
  // call.
  const auto render = [](const std::vector<std::pair<double, double>>& values) {
    TChartFixture f;
    TPlumeSeries* curve = f.Chart->AddSeries(skSmooth);
    for (const auto& [x, y] : values) curve->AddXY(x, y);
    auto surface = f.Render(500, 350);
    return TRendered{std::move(surface), f.Chart->PlotRect()};
  };
  const TRendered expected = render(plain);
  const TRect p = expected.Plot;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    const TRendered actual = render(c.Values);
    ASSERT_EQ(actual.Plot, p);
    std::int32_t differing = 0;
    for (std::int32_t y = p.Top; y <= p.Bottom; ++y) {
      for (std::int32_t x = p.Left; x <= p.Right; ++x) {
        differing += actual.Surface->Pixel(x, y) != expected.Surface->Pixel(x, y);
      }
    }
    EXPECT_EQ(differing, 0);
  }
}

TEST(ChartPainting, HostileLayoutsDrawWithoutCrashing) {
  const std::string longText(20000, 'W');
  std::string manyLines;
  for (int i = 0; i < 500; ++i) manyLines += "line\r\n";
  struct TCase {
    const char* Label;
    std::int32_t Width, Height;
    std::vector<std::pair<double, double>> Values;
    std::string Text;
  };
  // The layout size is independent of the surface: at a width of 1000000 most of the plot lies far
  // beyond the 300 by 200 surface and must be clipped. The extreme values span 3.4e308, more than
  // a double can hold, so a plain difference would overflow to infinity.
  const TCase cases[] = {
      {"no size", 0, 0, {{1, 1}, {2, 2}}, "t"},
      {"one pixel", 1, 1, {{1, 1}}, "t"},
      {"smaller than the margins", 30, 25, {{1, 1}, {2, 5}}, "t"},
      {"negative size", -50, -80, {{1, 1}, {2, 5}}, "t"},
      {"very wide, drawn on a small surface", 1000000, 300, {{1, 1}, {2, 5}}, "t"},
      {"very tall, drawn on a small surface", 300, 100000, {{1, 1}, {2, 5}}, "t"},
      {"extreme values", 400, 300, {{-1.7e308, 1.7e308}, {1.7e308, -1.7e308}}, "t"},
      {"tiny range", 400, 300, {{1, 1e-300}, {1 + 1e-15, 2e-300}}, "t"},
      {"very long texts", 400, 300, {{1, 1}, {2, 2}}, longText},
      {"many caption lines", 400, 300, {{1, 1}, {2, 2}}, manyLines},
      {"only non-finite values", 400, 300, {{NaN, NaN}, {Inf, -Inf}}, "t"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    // Monochrome takes another path for bars, with patterns, so every layout is drawn in both
    // modes.
    for (const bool monochrome : {false, true}) {
      TChartFixture f;
      f.Chart->SetMonochrome(monochrome);
      f.Chart->SetShowXGrid(true);
      f.Chart->SetShowYGrid(true);
      f.Chart->SetTitle(c.Text);
      f.Chart->SetAxisXTitle(c.Text);
      f.Chart->SetAxisYTitle(c.Text);
      for (TSeriesKind kind : {skBar, skLine, skSmooth}) {
        TPlumeSeries* series = f.Chart->AddSeries(kind);
        series->SetCaption(c.Text);
        for (const auto& [x, y] : c.Values) series->AddXY(x, y);
      }
      // A curve without points must pass through layout and drawing as well.
      f.Chart->AddSeries(skSmooth);  // without values
      TRasterSurface surface(300, 200);
      TCanvas canvas(&surface);
      EXPECT_NO_THROW({
        f.Chart->Calculate(c.Width, c.Height);
        f.Chart->DrawChart(canvas);
      });
    }
  }
}

TEST(ChartPainting, DrawSeriesOutsideTheListRaisesAListError) {
  TChartFixture f;
  f.Add(skLine, {{1, 1}});
  TRasterSurface surface(100, 100);
  TCanvas canvas(&surface);
  // With a layout in place, the index is the one thing wrong with the calls. One series makes 0
  // the only valid index, so 1 is the first beyond the end.
  f.Chart->Calculate(100, 100);
  EXPECT_THROW(f.Chart->DrawSeries(canvas, 1), EListError);
  EXPECT_THROW(f.Chart->DrawSeries(canvas, -1), EListError);
}

TEST(ChartPainting, DemoDataSetRendersAndIsWrittenAsPng) {
  for (const bool monochrome : {false, true}) {
    SCOPED_TRACE(monochrome ? "monochrome" : "colour");
    TChartFixture f;
    ApplyDemoSettings(*f.Chart);
    // Comes after the demo settings, so the mode of this pass holds whatever they set.
    f.Chart->SetMonochrome(monochrome);
    AddDemoSeries(*f.Chart);
    const TPlumeSeries* revenue = f.Chart->GetSeries(0);
    const TPlumeSeries* cash = f.Chart->GetSeries(1);
    const TPlumeSeries* cumulative = f.Chart->GetSeries(2);
    auto s = f.Render(800, 600);
    s->SavePng(std::string(PLUME_TEST_OUTPUT_DIR) +
               (monochrome ? "/demo_chart_monochrome.png" : "/demo_chart.png"));

    const TRect big = revenue->Values()[2].Bounds;                    // 2001, the highest revenue
    const TRect negative = NormalizedRect(cash->Values()[1].Bounds);  // 2000, below zero
    if (!monochrome) {
      EXPECT_EQ(s->Pixel(Middle(big).X, Middle(big).Y), clRed);
      EXPECT_EQ(s->Pixel(Middle(negative).X, Middle(negative).Y), clBlue);
    } else {
      // A patterned fill may be black or white at the middle, so monochrome checks the outline.
      EXPECT_EQ(s->Pixel(big.Left, Middle(big).Y), clBlack);
    }
    EXPECT_EQ(s->Pixel(5, 5), clWhite);
    // The curve's markers sit on the values, white inside.
    for (const TXYInfo& v : cumulative->Values()) {
      if (v.X == 0) continue;
      EXPECT_EQ(s->Pixel(v.Px, v.Py), clWhite) << v.X;
    }
  }
}

// On a plain raster surface a line step that stays on its pixel is skipped; a step that leaves
// it and one that comes back to where the line was before must both be drawn. Lines end short
// of their last pixel, so only the step back draws the turning point. A surface derived from
// the raster surface gets every step and shows what drawing all of them gives.
TEST(ChartPainting, LineStepsBackToAnEarlierPixelAreDrawn) {
  TChartFixture f;
  f.Chart->SetShowLegend(false);
  TPlumeSeries* there = f.Add(skLine, {{3, 0.5}, {7, 1.5}, {3, 0.5}});
  // Goes up and down at one X, repeats a value and returns to earlier ones, so steps of no length
  // and steps back mix.
  TPlumeSeries* walk = f.Add(
      skLine,
      {{0, 0}, {10, 2}, {10, 0.4}, {10, 2}, {9, 0.2}, {9, 0.2}, {10, 0.4}, {9, 0.2}, {10, 2}});
  // Markers would cover the very pixels under test.
  for (TPlumeSeries* s : {there, walk}) s->SetShowMarkers(false);
  // Render lays out the chart; the drawing on the plain surface after it uses the same layout, so
  // the two pictures could differ only through skipped steps.
  const auto every = f.Render(600, 400);
  TRasterSurface plain(600, 400);
  TCanvas canvas(&plain);
  f.Chart->DrawChart(canvas);
  const TXYInfo turn = there->Values()[1];
  ASSERT_TRUE(PtInRect(f.Chart->PlotRect(), TPoint{turn.Px, turn.Py}));
  // The path goes from X 3 to 7 and back. The line to 7 stops short of its last pixel, so that
  // pixel is set by the line that starts there.
  EXPECT_EQ(plain.Pixel(turn.Px, turn.Py), every->Pixel(turn.Px, turn.Py));
  EXPECT_NE(plain.Pixel(turn.Px, turn.Py), clWhite) << "the turning point is drawn";
  EXPECT_EQ(pixelprobe::PixelHash(plain), pixelprobe::PixelHash(*every));
}

// Where repeats change nothing, only the last of the markers drawn at one position is drawn;
// the picture must be the one of drawing every marker in order, for each marker shape, with
// markers that come back to earlier positions after others have covered them, values that
// are not plotted between them, and markers beyond the plot that are clipped.
TEST(ChartPainting, MarkersBackAtEarlierPositionsDrawAsEveryMarkerInOrder) {
  // Few values for the plot's positions, and many (their last markers are found two ways).
  for (const int values : {400, 4000}) {
    SCOPED_TRACE(values);
    TChartFixture f;
    f.Chart->SetShowLegend(false);
    std::uint32_t state = 5;
    const auto next = [&state](std::uint32_t n) {
      // A linear congruential generator; unsigned arithmetic wraps at 2 to the power 32. The low 8
      // bits are dropped because they repeat after short periods.
      state = state * 1664525u + 1013904223u;
      return (state >> 8) % n;
    };
    for (int k = 0; k < 5; ++k) {  // one series per marker shape
      TPlumeSeries* s = f.Chart->AddSeries(skLine);
      for (int i = 0; i < values; ++i) {
        if (next(37) == 0) {
          s->AddXY(NaN, 1);
          continue;
        }
        // A few positions a pixel or two apart, so that their markers overlap, visited again
        // and again; some beyond the plot's top.
        s->AddXY(1.0 + 0.5 * k + 0.01 * next(6), 1.0 + 0.02 * next(5) + (next(50) == 0 ? 9.0 : 0));
      }
      // These two make the X range at least 0 to 4, with the X values of the five series, 1.0 to
      // 3.05, inside it.
      s->AddXY(0, 0);  // the axes' ends
      s->AddXY(4, 4);
    }
    const auto every = f.Render(500, 400);
    TRasterSurface plain(500, 400);
    TCanvas canvas(&plain);
    f.Chart->DrawChart(canvas);
    // One layout serves both drawings: the recording surface gets each marker, the plain one may
    // leave out those covered again. Equal hashes stand for equal pictures.
    EXPECT_EQ(pixelprobe::PixelHash(plain), pixelprobe::PixelHash(*every));
  }
}
