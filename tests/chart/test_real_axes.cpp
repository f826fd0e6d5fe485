// The chart's axes for real data: fixed ranges, zero in range, round steps, time, category and
// logarithmic axes and the number format, laid out, mapped both ways, drawn and exported.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "chart/PlumeChart.h"
#include "chart/TimeAxis.h"
#include "platform/graphics/RasterSurface.h"
#include "tests/chart/EngineFixture.h"

using engine_test::AddValues;
using engine_test::LayoutPlot;
using engine_test::OffscreenChart;

namespace {

// Sets up an offscreen chart per test, lays it out with LayoutPlot to a plot of known pixel size,
// and checks ticks, value places and the way back from pixels to data with ClientToChart. Captions
// and Values pull one column out of a tick list, so that a whole axis can be compared in one line.
// Settings and data go in after BeginUpdate or before the layout, and pixel places are read only
// after it. The closing test saves each axis kind in all four formats instead of looking at
// pixels.
std::vector<std::string> Captions(const std::vector<TAxisInfo>& ticks) {
  std::vector<std::string> captions;
  for (const TAxisInfo& t : ticks) captions.push_back(t.Caption);
  return captions;
}

std::vector<double> Values(const std::vector<TAxisInfo>& ticks) {
  std::vector<double> values;
  for (const TAxisInfo& t : ticks) values.push_back(t.Value);
  return values;
}

TEST(RealAxes, ZeroInRangeGivesBarsInProportion) {
  OffscreenChart host;
  TPlumeChart& chart = host.Chart();
  chart.BeginUpdate();
  chart.SetAxisYIncludesZero(true);
  const auto* bars = AddValues(chart, skBar, {1, 12}, {110, 220});
  LayoutPlot(chart, 300, 250);
  EXPECT_EQ(Values(chart.YAxis()).front(), 0);
  EXPECT_EQ(chart.ZeroPos(), chart.PlotRect().Bottom);
  const TRect low = bars->Values()[0].Bounds;
  const TRect high = bars->Values()[1].Bounds;
  EXPECT_EQ(low.Bottom, chart.ZeroPos());
  // With the axis starting at zero, the bar of 220 is twice as high as that of 110; the one pixel
  // of tolerance allows for rounding.
  EXPECT_NEAR(double(high.Bottom - high.Top), 2.0 * (low.Bottom - low.Top), 1.0);
}

TEST(RealAxes, FixedRangesBoundTheAxesAndClipTheValues) {
  OffscreenChart host;
  TPlumeChart& chart = host.Chart();
  chart.BeginUpdate();
  chart.SetAxisYMin(0);
  chart.SetAxisYMax(50);
  chart.SetAxisXMin(0);
  chart.SetAxisXMax(10);
  chart.SetAxisRoundSteps(true);
  // The first X lies left of the fixed range, and the last point lies right of it and above it, so
  // the line crosses the border of the plot.
  const auto* line = AddValues(chart, skLine, {-5, 5, 20}, {10, 25, 60});
  LayoutPlot(chart, 300, 250);
  EXPECT_EQ(Values(chart.YAxis()), (std::vector<double>{0, 10, 20, 30, 40, 50}));
  EXPECT_EQ(Values(chart.XAxis()), (std::vector<double>{0, 2, 4, 6, 8, 10}));
  const TRect plot = chart.PlotRect();
  EXPECT_EQ(chart.XAxis().front().Px, plot.Left);
  EXPECT_EQ(chart.XAxis().back().Px, plot.Right);
  EXPECT_EQ(chart.YAxis().back().Py, plot.Top);
  // 5 lies in the middle of 0 .. 10, 25 in the middle of 0 .. 50; 60 above the plot.
  EXPECT_EQ(line->Values()[1].Px, plot.Left + 150);
  // 25 of 50 is half the plot's 250 pixels, counted up from the bottom.
  EXPECT_EQ(line->Values()[1].Py, plot.Bottom - 125);
  // The place of a value out of range is not clamped to the edge; cutting off is left to the
  // drawing, checked next.
  EXPECT_LT(line->Values()[2].Py, plot.Top);
  // Drawn, nothing of the series (red) leaves the plot widened by the markers.
  const std::int32_t w = chart.ChartWidth(), h = chart.ChartHeight();
  TRasterSurface surface(w, h);
  TCanvas canvas(&surface);
  chart.DrawChart(canvas);
  // Markers are centred on their values, so one on the border may reach past the plot; the marker
  // size is the margin allowed.
  const std::int32_t s = chart.MarkerSize();
  std::int32_t outside = 0, inside = 0;
  for (std::int32_t y = 0; y < h; ++y) {
    for (std::int32_t x = 0; x < w; ++x) {
      if (surface.Pixel(x, y) != clRed) continue;
      const bool in =
          x >= plot.Left - s && x <= plot.Right + s && y >= plot.Top - s && y <= plot.Bottom + s;
      (in ? inside : outside) += 1;
    }
  }
  // Guards the next check, which would also pass if no red had been drawn at all.
  EXPECT_GT(inside, 0);
  EXPECT_EQ(outside, 0);
  // The value under the mouse is in data units of the fixed range.
  double x = 0, y = 0;
  ASSERT_TRUE(chart.ClientToChart(plot.Left + 150, plot.Bottom - 125, x, y));
  EXPECT_DOUBLE_EQ(x, 5);
  EXPECT_DOUBLE_EQ(y, 25);
}

TEST(RealAxes, RoundStepsAndTheNumberFormatLabelTheTicks) {
  OffscreenChart host;
  TPlumeChart& chart = host.Chart();
  chart.BeginUpdate();
  chart.SetAxisRoundSteps(true);
  plume::TNumberFormat format;
  format.DecimalSeparator = ",";
  format.ThousandSeparator = ".";
  chart.SetNumberFormat(format);
  // Round steps widen the range outwards: 1966 to 2025 becomes 1960 to 2030 in tens, and 0 to 4250
  // becomes 0 to 5000 in thousands.
  AddValues(chart, skLine, {1966, 2025}, {0, 4250});
  LayoutPlot(chart, 400, 250);
  EXPECT_EQ(Captions(chart.YAxis()),
            (std::vector<std::string>{"0", "1.000", "2.000", "3.000", "4.000", "5.000"}));
  EXPECT_EQ(Captions(chart.XAxis()),
            (std::vector<std::string>{"1.960", "1.970", "1.980", "1.990", "2.000", "2.010", "2.020",
                                      "2.030"}));
  EXPECT_EQ(chart.FormatValue(1234.5), "1.234,5");
}

TEST(RealAxes, TimeAxisLabelsCalendarUnits) {
  OffscreenChart host;
  TPlumeChart& chart = host.Chart();
  chart.BeginUpdate();
  chart.SetAxisXKind(plume::akTime);
  // The zone decides where a month begins. Both instants below are midnight at +01:00, Berlin's
  // winter offset, so the tick for January falls exactly on the first value and on the plot's left
  // edge.
  chart.SetAxisXTimeZone(plume::TTimeZone::Locate("Europe/Berlin"));
  const double from = plume::ParseIso8601("2026-01-01T00:00+01:00");
  const double to = plume::ParseIso8601("2026-12-31T00:00+01:00");
  const auto* line = AddValues(chart, skLine, {from, to}, {1, 2});
  LayoutPlot(chart, 600, 200);
  const auto captions = Captions(chart.XAxis());
  ASSERT_FALSE(captions.empty());
  EXPECT_EQ(captions.front(), "Jan 2026");
  EXPECT_EQ(chart.XAxis().front().Px, chart.PlotRect().Left);
  EXPECT_EQ(line->Values()[0].Px, chart.PlotRect().Left);
  EXPECT_EQ(line->Values()[1].Px, chart.PlotRect().Right);
  // A tick's column maps back to its instant, within the second a pixel spans.
  const TAxisInfo& july = chart.XAxis()[captions.size() / 2];
  double x = 0, y = 0;
  ASSERT_TRUE(chart.ClientToChart(july.Px, chart.PlotRect().Top, x, y));
  // The tolerance is the time one pixel column stands for: 364 days over 600 pixels, about 14.6
  // hours.
  EXPECT_NEAR(x, july.Value, (to - from) / 600);
  // With true as second argument the value is written as the X axis understands it, here as local
  // time in the chart's zone.
  EXPECT_EQ(chart.FormatValue(from, true), "2026-01-01 00:00:00");
}

TEST(RealAxes, CategoryAxisHasASlotPerNameInFirstSeenOrder) {
  OffscreenChart host;
  TPlumeChart& chart = host.Chart();
  chart.BeginUpdate();
  chart.SetAxisXKind(plume::akCategory);
  TPlumeSeries* bars = chart.AddSeries(skBar);
  // All values share X 0, so only the name can tell the slots apart. Names are collected series by
  // series: the bars bring trixie and bookworm, the line adds forky, and its own order changes
  // nothing.
  bars->AddXY(0, 3, "trixie");
  bars->AddXY(0, 5, "bookworm");
  TPlumeSeries* line = chart.AddSeries(skLine);
  line->AddXY(0, 4, "bookworm");
  line->AddXY(0, 2, "forky");
  line->AddXY(0, 1, "trixie");
  LayoutPlot(chart, 300, 200);
  EXPECT_EQ(Captions(chart.XAxis()), (std::vector<std::string>{"trixie", "bookworm", "forky"}));
  EXPECT_EQ(Values(chart.XAxis()), (std::vector<double>{0, 1, 2}));
  const std::int32_t left = chart.PlotRect().Left;
  // Three slots share 300 pixels, 100 each, and ticks stand in the middle of their slot: 50, 150
  // and 250.
  EXPECT_EQ(chart.XAxis()[0].Px, left + 50);
  EXPECT_EQ(chart.XAxis()[2].Px, left + 250);
  // Values stand in the slot of their name, whatever their X.
  EXPECT_EQ(line->Values()[0].Px, left + 150);
  EXPECT_EQ(line->Values()[2].Px, left + 50);
  EXPECT_EQ(chart.BarSlotWidth(), 100);
  const TRect bar = bars->Values()[1].Bounds;
  EXPECT_LT(bar.Left, left + 150);
  EXPECT_GT(bar.Right, left + 100);
  double x = -1, y = 0;
  // Pixel 240 lies in the third slot (200 to 300), and the answer is the whole slot number 2, not
  // a fraction; FormatValue then turns that number back into the name.
  ASSERT_TRUE(chart.ClientToChart(left + 240, chart.PlotRect().Top, x, y));
  EXPECT_EQ(x, 2);
  EXPECT_EQ(chart.FormatValue(x, true), "forky");
}

TEST(RealAxes, LogarithmicAxisLeavesOutWhatItCannotShow) {
  OffscreenChart host;
  TPlumeChart& chart = host.Chart();
  chart.BeginUpdate();
  chart.SetAxisYLog(true);
  const auto* line = AddValues(chart, skLine, {0, 1, 2, 3, 4}, {1, 0, 100, -5, 1000});
  LayoutPlot(chart, 300, 300);
  // 0 and -5 have no logarithm, so they are counted as left out and do not affect the range of 1
  // to 1000.
  EXPECT_EQ(chart.LogOmittedCount(), 2);
  std::vector<std::string> labelled;
  for (const std::string& c : Captions(chart.YAxis())) {
    // Ticks between the powers of ten may carry an empty caption; only the labelled ones are
    // compared.
    if (!c.empty()) labelled.push_back(c);
  }
  EXPECT_EQ(labelled, (std::vector<std::string>{"1", "10", "100", "1000"}));
  const TRect plot = chart.PlotRect();
  EXPECT_EQ(line->Values()[0].Py, plot.Bottom);
  // Three decades fill 300 pixels, so each takes 100, and the value 100 stands two decades up.
  EXPECT_EQ(line->Values()[2].Py, plot.Bottom - 200);
  EXPECT_EQ(line->Values()[4].Py, plot.Top);
  EXPECT_EQ(line->Values()[1].Px, 0);  // left out: no place, no box
  EXPECT_EQ(line->Values()[1].Bounds, TRect{});
  double x = 0, y = 0;
  ASSERT_TRUE(chart.ClientToChart(plot.Left, plot.Bottom - 150, x, y));
  // 150 pixels are one and a half decades, and 10 to the power 1.5 is the square root of 1000,
  // about 31.6.
  EXPECT_NEAR(y, std::sqrt(1000.0), 1e-9);
  // Switched off again, every value has its place.
  chart.SetAxisYLog(false);
  chart.Calculate(chart.ChartWidth(), chart.ChartHeight());
  EXPECT_EQ(chart.LogOmittedCount(), 0);
  EXPECT_NE(line->Values()[1].Bounds, TRect{});
}

// A logarithmic axis spans the positive values, however the series came by them: values
// added, the smallest or largest deleted, all cleared. A series whose values are all positive
// gives the range of a series that also holds a value the axis leaves out.
TEST(RealAxes, ALogarithmicAxisFollowsThePositiveValuesThroughEveryChange) {
  // The steps build on one another and run in this order on one series: index 4 is the value 25000
  // only because four values were added before it, and index 0 is the smallest, 3.
  struct TStep {
    const char* Label;
    std::function<void(TPlumeSeries&)> Change;
  } steps[] = {
      {"added",
       [](TPlumeSeries& s) {
         s.AddXY(std::vector<double>{0, 1, 2, 3}, std::vector<double>{3, 40, 7, 900});
       }},
      {"a larger one added", [](TPlumeSeries& s) { s.AddXY(4, 25000); }},
      {"the largest deleted", [](TPlumeSeries& s) { s.Delete(4); }},
      {"the smallest deleted", [](TPlumeSeries& s) { s.Delete(0); }},
      {"cleared, one added",
       [](TPlumeSeries& s) {
         s.Clear();
         s.AddXY(5, 0.02);
       }},
  };
  OffscreenChart positive, mixed;
  for (OffscreenChart* host : {&positive, &mixed}) {
    host->Chart().SetAxisYLog(true);
    host->Chart().AddSeries(skLine);
  }
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.Label);
    TPlumeSeries& series = *positive.Chart().GetSeries(0);
    step.Change(series);
    // The same values after one that the axis leaves out.
    std::vector<double> xs{-1}, ys{-3};
    // The first series lives through each change, while the second is cleared and refilled from
    // its current values. Equal axes therefore show that the range kept through additions and
    // deletions agrees with one gained from fresh data.
    for (const TXYInfo& v : series.Values()) {
      xs.push_back(v.X);
      ys.push_back(v.Y);
    }
    TPlumeSeries& withOmitted = *mixed.Chart().GetSeries(0);
    withOmitted.Clear();
    withOmitted.AddXY(xs, ys);
    LayoutPlot(positive.Chart(), 300, 300);
    LayoutPlot(mixed.Chart(), 300, 300);
    // Without a valid scale on the first chart, the comparisons below could agree by both being
    // empty.
    ASSERT_TRUE(positive.Chart().Layout().YScale.Valid);
    EXPECT_EQ(mixed.Chart().LogOmittedCount(), 1);
    EXPECT_EQ(positive.Chart().Layout().YMin, mixed.Chart().Layout().YMin);
    EXPECT_EQ(Captions(positive.Chart().YAxis()), Captions(mixed.Chart().YAxis()));
  }
}

TEST(RealAxes, ASecondYAxisHasItsOwnRangeOnTheRight) {
  OffscreenChart host;
  TPlumeChart& chart = host.Chart();
  chart.BeginUpdate();
  chart.SetShowTitle(false);
  chart.SetAxisRoundSteps(true);
  chart.SetAxisY2RoundSteps(true);
  const auto* left = AddValues(chart, skLine, {0, 10}, {0, 1000});
  auto* right = AddValues(chart, skBar, {0, 10}, {0.5, 2});
  // The series changes sides after its values were added, so its range has to move to the second
  // axis with it.
  right->SetAxis(plume::saRight);
  chart.Calculate(600, 400);
  const TChartLayout& layout = chart.Layout();
  // A copy, not a reference: the layout is calculated again further down, and the old right edge
  // is still needed for the comparison.
  const TRect plot = layout.PlotRect;
  EXPECT_EQ(Values(layout.YAxis).back(), 1000);
  ASSERT_FALSE(layout.Y2Axis.empty());
  EXPECT_EQ(Values(layout.Y2Axis).front(), 0.5);
  EXPECT_EQ(Values(layout.Y2Axis).back(), 2);
  for (const TAxisInfo& tick : layout.Y2Axis) EXPECT_EQ(tick.Px, plot.Right);
  // The largest value of each series reaches the top of the plot on its own axis.
  EXPECT_EQ(left->Values()[1].Py, plot.Top);
  EXPECT_EQ(right->Values()[1].Py, plot.Top);
  EXPECT_EQ(right->Values()[0].Bounds.Bottom, plot.Bottom);
  // The legend moved right of the second axis's labels and title.
  chart.Canvas().Font().Assign(chart.AxisFont());
  // Less a gap of 20 pixels, the space between plot and legend must hold the tick label's width
  // and one line height for the title. The font is assigned first because the canvas measures with
  // its current font.
  EXPECT_GE(layout.LegendRect.Left - 20 - plot.Right,
            chart.Canvas().TextWidth("2") + chart.Canvas().TextHeight("Ag"));
  double x = 0, y = 0, y2 = 0;
  ASSERT_TRUE(chart.ClientToChart(plot.Left, plot.Top, x, y, y2));
  EXPECT_DOUBLE_EQ(y, 1000);
  EXPECT_DOUBLE_EQ(y2, 2);
  // Back on the left, the second axis is gone and the plot is wider again.
  right->SetAxis(plume::saLeft);
  chart.Calculate(600, 400);
  EXPECT_TRUE(chart.Layout().Y2Axis.empty());
  EXPECT_GT(chart.PlotRect().Right, plot.Right);
}

TEST(RealAxes, EveryExportDrawsEveryAxisKind) {
  for (const plume::TAxisKind kind : {plume::akNumber, plume::akTime, plume::akCategory}) {
    SCOPED_TRACE(int(kind));
    OffscreenChart host;
    TPlumeChart& chart = host.Chart();
    chart.BeginUpdate();
    chart.SetAxisXKind(kind);
    // Only the number axis is paired with a logarithmic Y axis, where the value -1 is left out;
    // the other two kinds draw it on a linear one.
    chart.SetAxisYLog(kind == plume::akNumber);
    chart.SetAxisRoundSteps(true);
    TPlumeSeries* s = chart.AddSeries(skSmooth);
    s->AddXY(1.7e9, 5, "first");
    s->AddXY(1.8e9, -1, "second");
    s->AddXY(1.9e9, 500, "third");
    chart.EndUpdate();
    for (const TChartFormat format : {cfPng, cfSvg, cfPdf, cfEmf}) {
      EXPECT_GT(chart.SaveToBytes(format).size(), 100u) << int(format);
    }
    TSaveOptions size;
    size.Width = 800;
    size.Height = 600;
    const std::vector<std::uint8_t> svg = chart.SaveToBytes(cfSvg, size);
    const std::string text(svg.begin(), svg.end());
    // The angle brackets tie the match to the full content of an element, so digits inside
    // coordinates cannot satisfy it. Each text exists only if its axis kind worked: a slot's name,
    // the year holding 1.9e9 seconds, or the power of ten between 5 and 500.
    const std::string expected = kind == plume::akCategory ? ">third<"
                                 : kind == plume::akTime   ? ">2030<"
                                                           : ">100<";
    EXPECT_NE(text.find(expected), std::string::npos) << expected;
    EXPECT_NE(chart.CreateMetafile(), nullptr);
  }
}

}  // namespace
