// Where the axes' texts and tick marks land, to the pixel: the X axis title's row and column,
// the Y labels' column and vertical centring, the Y tick marks' length. Each case is checked
// twice: the text or line the painting asked for, at the coordinates worked out from the
// layout, and the pixels that show it there and nowhere else.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "chart/PlumeChart.h"
#include "tests/chart/EngineFixture.h"
#include "tests/support/PixelProbe.h"
#include "tests/support/RecordingSurface.h"

using namespace plume::gdi;  // the Windows-style calls and constants

using engine_test::AddValues;
using engine_test::OffscreenChart;

namespace {

struct TAxisCase {
  const char* Label;
  std::vector<double> Y;  // values at X = 0, 1, 2, ...
  std::string XTitle;
  std::int32_t Width, Height;
};

// The axis font is the chart's own (no property exposes it); the cases vary the labels'
// widths, the tick rows and the plot's size and parity instead.
const TAxisCase kCases[] = {
    {"labels of one to five characters", {0, 4000, -4500}, "X Axis", 500, 400},
    {"a narrow title, small numbers", {0, 1, 2, 3}, "W", 420, 360},
    {"a wide title, negative labels", {-20, 35}, "Revenue in thousands", 640, 480},
    {"decimals, a plot of odd width and height", {5, 5.5}, "Years", 533, 377},
    {"a title of one narrow letter", {1, 2}, "i", 502, 301},
    {"a title of two letters", {1, 2}, "Mi", 503, 302},
};

std::unique_ptr<TRecordingSurface> Draw(OffscreenChart& host, const TAxisCase& c) {
  TPlumeChart& chart = host.Chart();
  chart.BeginUpdate();
  chart.SetShowTitle(false);
  chart.SetShowLegend(false);
  chart.SetShowXGrid(false);
  chart.SetShowYGrid(false);
  chart.SetAxisYTitle("");
  chart.SetAxisXTitle(c.XTitle);
  std::vector<double> x;
  for (std::size_t i = 0; i < c.Y.size(); ++i) x.push_back(double(i));
  // Bars stand inside their slots, clear of the columns left of the axis.
  AddValues(chart, skBar, x, c.Y);
  auto surface = std::make_unique<TRecordingSurface>(c.Width, c.Height);
  TCanvas canvas(surface.get());
  chart.Calculate(c.Width, c.Height);
  chart.DrawChart(canvas);
  return surface;
}

const TRecordingSurface::TTextCall* FindText(const TRecordingSurface& s, const std::string& text) {
  for (const auto& t : s.Texts) {
    if (t.Text == text) return &t;
  }
  return nullptr;
}

}  // namespace

TEST(AxisDrawing, XAxisTitleIsCentredUnderThePlotOnTheRowBelowTheLabels) {
  bool oddSpare = false;  // the cases must try the div 2 of an odd number too
  for (const TAxisCase& c : kCases) {
    SCOPED_TRACE(c.Label);
    OffscreenChart host;
    const auto s = Draw(host, c);
    TPlumeChart& chart = host.Chart();
    const TRect p = chart.PlotRect();
    // Measured in the bold axis font, as drawn: left = L + (R - L - tw) div 2, top =
    // B + 14 + hb.
    TCanvas& measure = chart.Canvas();
    measure.Font().Assign(chart.AxisFont());
    const std::int32_t labelHeight = measure.TextHeight("Ag");
    measure.Font().SetStyle(TFontStyles{fsBold});
    const std::int32_t tw = measure.TextWidth(c.XTitle);
    const std::int32_t hb = measure.TextHeight("Ag");
    const std::int32_t x = p.Left + (p.Right - p.Left - tw) / 2;
    const std::int32_t y = p.Bottom + 14 + hb;
    oddSpare = oddSpare || (p.Right - p.Left - tw) % 2 != 0;

    const auto* call = FindText(*s, c.XTitle);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->X, x);
    EXPECT_EQ(call->Y, y);
    EXPECT_EQ(call->Font.Weight, FW_BOLD);
    // Below the labels' row only the title has ink, and all of it lies in its text cell.
    const TRect ink =
        pixelprobe::InkBounds(*s, clWhite, TRect{0, p.Bottom + 4 + labelHeight, c.Width, c.Height});
    ASSERT_LT(ink.Left, ink.Right) << "the title is drawn";
    EXPECT_GE(ink.Left, x - 1);
    EXPECT_LE(ink.Right, x + tw + 1);
    EXPECT_GE(ink.Top, y);
    EXPECT_LE(ink.Bottom, y + hb);
    EXPECT_LE(ink.Top - y, hb / 2) << "drawn from the top of its cell";
  }
  EXPECT_TRUE(oddSpare) << "no case leaves an odd number of pixels beside the title";
}

TEST(AxisDrawing, YLabelsEndFourPixelsLeftOfTheAxisCentredOnTheirTicks) {
  for (const TAxisCase& c : kCases) {
    SCOPED_TRACE(c.Label);
    OffscreenChart host;
    const auto s = Draw(host, c);
    TPlumeChart& chart = host.Chart();
    const TRect p = chart.PlotRect();
    ASSERT_GE(chart.YAxis().size(), 2u);
    TCanvas& measure = chart.Canvas();
    measure.Font().Assign(chart.AxisFont());
    for (const TAxisInfo& tick : chart.YAxis()) {
      SCOPED_TRACE("label " + tick.Caption);
      const std::int32_t w = measure.TextWidth(tick.Caption);
      const std::int32_t th = measure.TextHeight(tick.Caption);
      const std::int32_t x = p.Left - 4 - w;
      // Centred on its tick: th div 2 rows of the cell above it.
      const std::int32_t y = tick.Py - th / 2;
      EXPECT_TRUE(s->DrewText(tick.Caption, x, y));
      // The label's ink stays in its cell, right-aligned on the column L - 4.
      const TRect ink = pixelprobe::InkBounds(*s, clWhite, TRect{0, y, p.Left - 2, y + th});
      ASSERT_LT(ink.Left, ink.Right) << "the label is drawn";
      EXPECT_GE(ink.Left, x - 1);
      EXPECT_LE(ink.Right, p.Left - 4);
      EXPECT_GE(ink.Right, p.Left - 4 - 2) << "right-aligned";
      EXPECT_GE(ink.Top, y);
      EXPECT_LE(ink.Bottom, y + th);
    }
    // Nothing of any label reaches the column right of L - 4 that only the ticks use.
    for (std::int32_t row = 0; row < c.Height; ++row) {
      ASSERT_EQ(s->Pixel(p.Left - 3, row), clWhite) << "row " << row;
    }
  }
}

TEST(AxisDrawing, YTickMarksAreTwoPixelsLongLeftOfTheAxis) {
  for (const TAxisCase& c : kCases) {
    SCOPED_TRACE(c.Label);
    OffscreenChart host;
    const auto s = Draw(host, c);
    TPlumeChart& chart = host.Chart();
    const TRect p = chart.PlotRect();
    std::vector<std::int32_t> rows;
    for (const TAxisInfo& tick : chart.YAxis()) {
      rows.push_back(tick.Py);
      // Asked for as a 1-pixel black line from (L - 2, Py) to the axis, its end excluded.
      const bool asked = std::any_of(s->Lines.begin(), s->Lines.end(), [&](const auto& line) {
        return line.From == TPoint{p.Left - 2, tick.Py} && line.To == TPoint{p.Left, tick.Py} &&
               line.Pen.Width == 1 && line.Pen.Color == clBlack;
      });
      EXPECT_TRUE(asked) << "tick at row " << tick.Py;
    }
    // Column L - 2 is the ticks' alone (the 3-pixel axis covers L - 1 to L + 1): black on
    // exactly the tick rows. Column L - 3 stays white: the marks are two pixels long.
    for (std::int32_t row = p.Top - 5; row <= p.Bottom + 5; ++row) {
      const bool tick = std::find(rows.begin(), rows.end(), row) != rows.end();
      EXPECT_EQ(s->Pixel(p.Left - 2, row), tick ? clBlack : clWhite) << "row " << row;
      EXPECT_EQ(s->Pixel(p.Left - 3, row), clWhite) << "row " << row;
    }
  }
}
