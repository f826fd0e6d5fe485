// Business-chart series on small charts: stack tops and bases, area edges, scatter, pie slices,
// series styles, value labels, reference marks, removal, capacity and bars too narrow to see.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "chart/PlumeChart.h"
#include "chart/SeriesPainters.h"
#include "platform/base/SysUtils.h"
#include "tests/chart/EngineFixture.h"
#include "tests/support/PixelProbe.h"
#include "tests/support/RecordingSurface.h"

using engine_test::AddValues;
using engine_test::LayoutPlot;
using engine_test::OffscreenChart;

namespace {

// The chart drawn on a recording raster of its last layout's size.
std::unique_ptr<TRecordingSurface> Draw(TPlumeChart& chart) {
  // The caller owns the surface. It keeps the written strings in Texts beside the pixels, so a
  // test can look up both colours and labels after drawing.
  return engine_test::DrawnOn<TRecordingSurface>(chart);
}

}  // namespace

TEST(StackedBars, BandsStandOnOneAnotherAndNegativesHangBelowZero) {
  OffscreenChart on;
  TPlumeChart& chart = on.Chart();
  chart.BeginUpdate();
  chart.SetStacking(stStacked);
  AddValues(chart, skBar, {1, 2}, {10, 20});
  // At X = 1 both values are positive, so 30 goes on top of 10 and ends at 40. At X = 2 the signs
  // differ, so 20 rises from zero and -10 drops from it.
  AddValues(chart, skBar, {1, 2}, {30, -10});
  LayoutPlot(chart, 200, 100);
  // Stacks reach from -10 to 40: ticks -40, 0, 40 over 100 pixels, 1.25 pixels per unit. The
  // bars of one X take a single share (50 of the 100-pixel slot): 40 wide, 20 left of the tick.
  const std::int32_t B = chart.PlotRect().Bottom;
  // The pixel rows below hold for this scale alone, so a different tick range stops the test here.
  // Zero lies 40 units above the bottom tick, 40 * 1.25 = 50 pixels, hence B - 50.
  ASSERT_EQ(chart.YAxis().front().Value, -40);
  ASSERT_EQ(chart.YAxis().back().Value, 40);
  EXPECT_FALSE(chart.BarsTooNarrow());
  struct TExpected {
    std::int32_t Series, Value, Top, Bottom;
  };
  const TExpected expected[] = {
      {0, 0, B - 62, B - 50},   // 0 .. 10 (62.5 rounds to even)
      {1, 0, B - 100, B - 62},  // 10 .. 40, on the first
      {0, 1, B - 75, B - 50},   // 0 .. 20
      {1, 1, B - 50, B - 38},   // 0 .. -10: hangs from zero, not from the positive stack
  };
  for (const TExpected& e : expected) {
    SCOPED_TRACE(testing::Message() << "series " << e.Series << " value " << e.Value);
    const TXYInfo v = chart.GetSeries(e.Series)->Values()[std::size_t(e.Value)];
    EXPECT_EQ(v.Bounds.Top, e.Top);
    EXPECT_EQ(v.Bounds.Bottom, e.Bottom);
    EXPECT_EQ(v.Bounds.Left, v.Px - 20);
    EXPECT_EQ(v.Bounds.Right, v.Px + 20);
  }
}

TEST(StackedBars, PercentStacksEndOnTheHundredTick) {
  OffscreenChart on;
  TPlumeChart& chart = on.Chart();
  chart.BeginUpdate();
  chart.SetStacking(stPercent);
  // The columns sum to 4 and to 1000. As shares they are 25 and 75 percent, and 50 and 50, so both
  // stacks must end at the same height despite their very different totals.
  AddValues(chart, skBar, {1, 2}, {1, 500});
  AddValues(chart, skBar, {1, 2}, {3, 500});
  LayoutPlot(chart, 200, 200);
  const auto hundred = std::find_if(chart.YAxis().begin(), chart.YAxis().end(),
                                    [](const TAxisInfo& t) { return t.Value == 100; });
  ASSERT_NE(hundred, chart.YAxis().end()) << "the axis spans the shares, not the values";
  // An axis built from the raw sums would have to reach 1000, so a last tick of at most 120 shows
  // that the range comes from the shares.
  EXPECT_LE(chart.YAxis().back().Value, 120);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(chart.GetSeries(1)->Values()[i].Bounds.Top, hundred->Py);
    // The upper bar starts on the very row where the lower one ends, so rounding leaves neither a
    // gap nor an overlap between them.
    EXPECT_EQ(chart.GetSeries(1)->Values()[i].Bounds.Bottom,
              chart.GetSeries(0)->Values()[i].Bounds.Top);
  }
}

TEST(Areas, FilledFromTheEdgeDownToZeroAndBrokenAtGaps) {
  OffscreenChart on;
  TPlumeChart& chart = on.Chart();
  chart.BeginUpdate();
  // The probes below expect plain white where nothing is filled, and a grid line crossing one of
  // them would fail the test.
  chart.SetShowYGrid(false);
  chart.SetShowXGrid(false);
  const double gap = std::numeric_limits<double>::quiet_NaN();
  // The NaN at X = 2 splits the area into two pieces, 0 to 1 and 3 to 4. The other values are all
  // 10, so each upper edge is a level line and can be probed at any column of its piece.
  AddValues(chart, skArea, {0, 1, 2, 3, 4}, {10, 10, gap, 10, 10});
  AddValues(chart, skLine, {0}, {0});  // brings 0 onto the axis
  LayoutPlot(chart, 200, 100);
  const auto picture = Draw(chart);
  const TSeriesValues v = chart.GetSeries(0)->Values();
  const std::int32_t zero = chart.ZeroPos(), top = v[0].Py;
  // Rows grow downwards, so the value 10 must have a smaller row than zero. Without this distance
  // the middle row would not lie inside the fill.
  ASSERT_LT(top, zero);
  const std::int32_t mid = (top + zero) / 2;
  EXPECT_EQ(picture->Pixel(v[0].Px + 3, top), clRed) << "the edge in the series colour";
  EXPECT_EQ(picture->Pixel((v[0].Px + v[1].Px) / 2, mid), plume_paint::Tint(clRed));
  // The column halfway between the values at 1 and 3 is that of the missing value at 2.
  EXPECT_EQ(picture->Pixel((v[1].Px + v[3].Px) / 2, mid), clWhite) << "no fill across the gap";
  EXPECT_EQ(picture->Pixel((v[3].Px + v[4].Px) / 2, mid), plume_paint::Tint(clRed));
  EXPECT_EQ(picture->Pixel((v[0].Px + v[1].Px) / 2, zero + 2), clWhite) << "nothing below zero";
}

TEST(Scatter, MarkersWithoutLinesInTheSeriesStyle) {
  OffscreenChart on;
  TPlumeChart& chart = on.Chart();
  chart.BeginUpdate();
  // The search for ink between the markers counts whatever is not white, so the grid has to be
  // off.
  chart.SetShowYGrid(false);
  chart.SetShowXGrid(false);
  TPlumeSeries* s = AddValues(chart, skScatter, {0, 10}, {0, 10});
  s->SetStyle({.Color = clTeal, .Marker = msSquare, .MarkerSize = 3});
  LayoutPlot(chart, 200, 100);
  const auto picture = Draw(chart);
  const TXYInfo a = s->Values()[0], b = s->Values()[1];
  EXPECT_EQ(a.Bounds, (TRect{a.Px - 3, a.Py - 3, a.Px + 3, a.Py + 3})) << "the series' size";
  EXPECT_EQ(picture->Pixel(b.Px - 3, b.Py), clTeal);
  // A line joining the two values would run through this midpoint. The window of 5 pixels each way
  // around it must therefore be blank, which InkBounds reports as an empty rectangle.
  const std::int32_t mx = (a.Px + b.Px) / 2, my = (a.Py + b.Py) / 2;
  EXPECT_EQ(pixelprobe::CountColour(*picture, clTeal) > 0, true);
  EXPECT_EQ(pixelprobe::InkBounds(*picture, clWhite, TRect{mx - 5, my - 5, mx + 5, my + 5}),
            TRect{})
      << "no line between the markers";
}

TEST(SeriesStyles, ColourWidthAndDashOverrideThePalette) {
  OffscreenChart on;
  TPlumeChart& chart = on.Chart();
  chart.BeginUpdate();
  chart.SetShowYGrid(false);
  chart.SetShowXGrid(false);
  // Three equal values give a level line, so its thickness can be counted in rows: a width of 3
  // covers Py - 1 to Py + 1, and Py + 2 is already background.
  TPlumeSeries* s = AddValues(chart, skLine, {0, 5, 10}, {5, 5, 5});
  s->SetStyle({.Color = clNavy, .LineWidth = 3, .Marker = msNone});
  LayoutPlot(chart, 200, 100);
  const auto picture = Draw(chart);
  const TXYInfo a = s->Values()[0];
  const std::int32_t x = a.Px + 50;
  EXPECT_EQ(picture->Pixel(x, a.Py - 1), clNavy);
  EXPECT_EQ(picture->Pixel(x, a.Py), clNavy);
  EXPECT_EQ(picture->Pixel(x, a.Py + 1), clNavy);
  EXPECT_EQ(picture->Pixel(x, a.Py + 2), clWhite);
  // No marker: the line's own pixels only, 3 rows high, around the middle value.
  const TXYInfo m = s->Values()[1];
  EXPECT_EQ(picture->Pixel(m.Px - 2, m.Py - 2), clWhite);
  chart.SetMonochrome(true);
  // Updates are still suspended, so the new setting needs an explicit layout. Using the same size
  // keeps the line on its row, and the x and a.Py read earlier can be used again.
  chart.Calculate(chart.ChartWidth(), chart.ChartHeight());
  EXPECT_EQ(Draw(chart)->Pixel(x, a.Py), clBlack) << "monochrome keeps every series black";
}

TEST(Pies, SlicesClockwiseFromTwelveListedInTheLegend) {
  OffscreenChart on;
  TPlumeChart& chart = on.Chart();
  chart.BeginUpdate();
  chart.SetShowTitle(false);
  TPlumeSeries* pie = chart.AddSeries(skPie);
  // Four equal values give four quarter slices, one to each quadrant. They share the X value 1, so
  // it is the name that tells them apart in the legend.
  for (const char* name : {"a", "b", "c", "d"}) pie->AddXY(1, 1, name);
  pie->AddXY(2, -5);  // no share: no slice, no legend entry
  chart.Calculate(400, 300);
  const TChartLayout& layout = chart.Layout();
  // Layout().Pie is the index of the pie series, here the first one; a layout without a pie has
  // -1.
  ASSERT_EQ(layout.Pie, 0);
  EXPECT_TRUE(chart.XAxis().empty() && chart.YAxis().empty()) << "no axes";
  ASSERT_EQ(layout.PieGeometry.Slices.size(), 4u);
  ASSERT_EQ(layout.SliceLegendOffsets.size(), 4u);
  const auto picture = Draw(chart);
  const TPoint c = layout.PieGeometry.Centre;
  // Half the radius along both axes puts each probe on a diagonal, at about 0.71 of the radius
  // from the centre. That is inside the disc and as far as possible from the slice borders.
  const std::int32_t r = layout.PieGeometry.Radius / 2;
  EXPECT_EQ(picture->Pixel(c.X + r, c.Y - r), clRed);      // 12 to 3 o'clock
  EXPECT_EQ(picture->Pixel(c.X + r, c.Y + r), clBlue);     // 3 to 6
  EXPECT_EQ(picture->Pixel(c.X - r, c.Y + r), clGreen);    // 6 to 9
  EXPECT_EQ(picture->Pixel(c.X - r, c.Y - r), clFuchsia);  // 9 to 12
  for (const char* name : {"a", "b", "c", "d"}) {
    const auto found = std::find_if(picture->Texts.begin(), picture->Texts.end(),
                                    [&](const auto& t) { return t.Text == name; });
    EXPECT_NE(found, picture->Texts.end()) << name << " in the legend";
  }
  // A donut leaves its middle empty and writes the shares.
  pie->SetDonutHole(0.5);
  // Each slice is 1 of a total of 4, so the text "25%" must appear exactly four times. The value
  // -5 must neither change the total nor get a label of its own.
  pie->SetValueLabels(vlInside);
  chart.Calculate(400, 300);
  const auto donut = Draw(chart);
  // c was copied from the first layout. The chart has been laid out again at the same size, so it
  // still marks the middle of the hole.
  EXPECT_EQ(donut->Pixel(c.X, c.Y), clWhite);
  EXPECT_EQ(std::count_if(donut->Texts.begin(), donut->Texts.end(),
                          [](const auto& t) { return t.Text == "25%"; }),
            4);
}

TEST(ValueLabels, WrittenInTheAxisFormatAndNeverOverlapping) {
  OffscreenChart on;
  TPlumeChart& chart = on.Chart();
  chart.BeginUpdate();
  chart.SetAxisYScale(10);
  std::vector<double> x, y;
  for (int i = 0; i < 200; ++i) {
    x.push_back(i);
    y.push_back(1000 + 7 * i);
  }
  // The labels of the series added first win where labels would overlap.
  AddValues(chart, skLine, {50, 51}, {1234.5, 1000})->SetValueLabels(vlAbove);
  // With 200 bars on 400 pixels there are about 2 pixels to a value, far less than a label's
  // width, so most labels have to be dropped.
  AddValues(chart, skBar, x, y)->SetValueLabels(vlAbove);
  LayoutPlot(chart, 400, 200);
  const auto picture = Draw(chart);
  std::vector<TRect> boxes;
  // Text sizes depend on the font selected in the canvas. The boxes match the drawn labels only
  // when measured in the axis font.
  chart.Canvas().Font().Assign(chart.AxisFont());
  bool first = false;
  for (const auto& t : picture->Texts) {
    const TSize size = chart.Canvas().TextExtent(t.Text);
    // Texts also holds the axis captions and other strings. Those that start below the plot or to
    // its left are left out.
    const bool label = t.Y < chart.PlotRect().Bottom && t.X >= chart.PlotRect().Left;
    if (!label) continue;
    first = first || t.Text == "123.45";  // 1234.5 divided by the axis scale
    boxes.push_back(TRect{t.X, t.Y, t.X + size.cx, t.Y + size.cy});
  }
  EXPECT_TRUE(first);
  // The lower bound keeps the comparison of pairs from passing merely because hardly any labels
  // were drawn.
  ASSERT_GT(boxes.size(), 5u);
  ASSERT_LT(boxes.size(), 200u) << "thinned";
  for (std::size_t a = 0; a < boxes.size(); ++a) {
    for (std::size_t b = a + 1; b < boxes.size(); ++b) {
      // Boxes that merely touch do not overlap: one ending at column 20 may stand beside one
      // starting at 20.
      const bool overlap = boxes[a].Left < boxes[b].Right && boxes[b].Left < boxes[a].Right &&
                           boxes[a].Top < boxes[b].Bottom && boxes[b].Top < boxes[a].Bottom;
      ASSERT_FALSE(overlap) << a << " and " << b;
    }
  }
}

TEST(ReferenceMarks, LineAtItsRowAndBandBehindTheBars) {
  OffscreenChart on;
  TPlumeChart& chart = on.Chart();
  chart.BeginUpdate();
  chart.SetShowYGrid(false);
  AddValues(chart, skBar, {1, 2}, {0, 100});
  chart.AddReferenceLine({.Value = 50, .Caption = "Half", .Color = clLime});
  // Setting Until turns the mark from a line into a band, here from 10 to 30. The row of 20 is its
  // middle, well away from both borders.
  chart.AddReferenceLine({.Value = 10, .Until = 30, .Color = clBlue});
  chart.AddNote({.X = 2, .Y = 100, .Text = "top", .Arrow = true});
  LayoutPlot(chart, 200, 100);
  const auto picture = Draw(chart);
  std::int32_t column = 0, row50 = 0, row20 = 0;
  // The tests need just the rows; column receives the X position and is not used.
  chart.ChartToClient(1, 50, column, row50);
  chart.ChartToClient(1, 20, column, row20);
  // The second bar reaches from 0 to 100 and so crosses both probed rows. The first has the value
  // 0 and no height, which leaves the left side of the plot free to show the marks alone.
  const TXYInfo bar = chart.GetSeries(0)->Values()[1];
  EXPECT_EQ(picture->Pixel(chart.PlotRect().Left + 5, row50), clLime);
  EXPECT_EQ(picture->Pixel(bar.Px, row50), clLime) << "lines lie over the bars";
  EXPECT_EQ(picture->Pixel(chart.PlotRect().Left + 5, row20),
            plume_paint::Tint(plume_paint::Tint(clBlue)));
  EXPECT_EQ(picture->Pixel(bar.Px, row20), clRed) << "the bar lies over the band";
  EXPECT_TRUE(std::any_of(picture->Texts.begin(), picture->Texts.end(),
                          [](const auto& t) { return t.Text == "Half"; }));
  EXPECT_TRUE(std::any_of(picture->Texts.begin(), picture->Texts.end(),
                          [](const auto& t) { return t.Text == "top"; }));
}

TEST(Removal, DeleteAValueAndASeries) {
  OffscreenChart on;
  TPlumeChart& chart = on.Chart();
  chart.BeginUpdate();
  TPlumeSeries* a = chart.AddSeries(skLine);
  a->AddXY(1, 10, "one");
  a->AddXY(2, 99, "two");
  a->AddXY(3, 30, "three");
  AddValues(chart, skBar, {1}, {5});
  TPlumeSeries* c = AddValues(chart, skLine, {1}, {7});
  // The deleted 99 is the maximum, so GetMaxY can return 30 only if the range is worked out again
  // from the remaining values.
  a->Delete(1);
  ASSERT_EQ(a->Values().size(), 2u);
  EXPECT_EQ(a->Values()[1].Y, 30);
  EXPECT_EQ(a->Values()[1].Name, "three");
  EXPECT_EQ(a->GetMaxY(), 30) << "the range forgets the deleted value";
  // Two values are left, so 2 is now one past the last valid index.
  EXPECT_THROW(a->Delete(2), EListError);
  EXPECT_THROW(a->Delete(-1), EListError);
  // Removing the middle series moves the third from index 2 to 1. The pointer c must stay valid,
  // and its Position must follow the move.
  chart.DeleteSeries(1);
  ASSERT_EQ(chart.SeriesCount(), 2);
  EXPECT_EQ(chart.GetSeries(1), c);
  EXPECT_EQ(c->Position(), 1u);
  EXPECT_THROW(chart.DeleteSeries(2), EListError);
  // Ending the update lays the chart out. A row other than 0 is taken below as the sign that c was
  // placed.
  chart.EndUpdate();
  EXPECT_EQ(c->Values()[0].Py != 0, true) << "the series after the deleted one is laid out";
}

TEST(Capacity, KeepsTheLastValuesWithTheirNames) {
  OffscreenChart on;
  TPlumeChart& chart = on.Chart();
  chart.BeginUpdate();
  TPlumeSeries* live = chart.AddSeries(skLine);
  live->SetCapacity(3);
  // Past a chunk boundary, so that the ring moves on to its next chunk.
  const int n = int(TPlumeSeries::ChunkSize) + 5;
  // Names alternate with the index, so a name kept in step with the wrong value would be noticed.
  // The last three X values are n - 3, n - 2 and n - 1.
  for (int i = 0; i < n; ++i) live->AddXY(i, i % 7, i % 2 ? "odd" : "");
  ASSERT_EQ(live->Values().size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    const int i = n - 3 + int(k);
    EXPECT_EQ(live->Values()[k].X, i);
    EXPECT_EQ(live->Values()[k].Name, i % 2 ? "odd" : "");
  }
  // The minimum must follow the ring: X values that were pushed out, such as 0, no longer count.
  EXPECT_EQ(live->GetMinX(), n - 3);
  // Shrinking drops the oldest value and keeps n - 2 and n - 1.
  live->SetCapacity(2);
  EXPECT_EQ(live->Values().front().X, n - 2);
  std::vector<double> xs = {100, 101, 102}, ys = {1, 2, 3};
  // Three values go into a series that holds two. Both old ones and the 100 are pushed out,
  // leaving 101 and 102.
  EXPECT_EQ(live->AddXY(xs, ys), 0);
  EXPECT_EQ(live->Values()[0].X, 101);
  EXPECT_EQ(live->Values()[1].X, 102);
  // Capacity 0 lifts the limit: 101 and 102 stay and 103 joins them, which makes three.
  live->SetCapacity(0);
  live->AddXY(103, 4);
  EXPECT_EQ(live->Values().size(), 3u);
}

TEST(NarrowBars, DrawnOnePixelWideAndReported) {
  OffscreenChart on;
  TPlumeChart& chart = on.Chart();
  chart.BeginUpdate();
  std::vector<double> x, y;
  for (int i = 0; i < 524; ++i) {
    x.push_back(i);
    y.push_back(10 + i % 5);
  }
  // On 700 pixels each of the 524 X values gets about 1.3 pixels, which ten bars side by side
  // cannot share.
  for (int s = 0; s < 10; ++s) AddValues(chart, skBar, x, y);
  LayoutPlot(chart, 700, 200);
  EXPECT_TRUE(chart.BarsTooNarrow());
  const TXYInfo v = chart.GetSeries(0)->Values()[0];
  EXPECT_EQ(v.Bounds.Right - v.Bounds.Left, 1);
  // All ten series share one column per X: the last one drawn shows.
  EXPECT_GT(pixelprobe::CountColour(*Draw(chart), SeriesColors[9]), 500) << "the bars are not lost";
  // The counterpart with two wide bars shows that the flag is not simply set for every bar chart.
  OffscreenChart few;
  AddValues(few.Chart(), skBar, {1, 2}, {1, 2});
  EXPECT_FALSE(few.Chart().BarsTooNarrow());
}

TEST(Removal, SavesAfterADeletionMayRunAtOnce) {
  // The first save after a removal scans the ranges again; two saves at once must agree.
  OffscreenChart on;
  TPlumeChart& chart = on.Chart();
  chart.BeginUpdate();
  TPlumeSeries* s = AddValues(chart, skLine, {1, 2, 3, 4}, {5, 50, 7, 8});
  // The deleted 50 is the maximum, so the range is out of date when the threads start. Nothing may
  // ask for it before then, or the scan would be done already and the two saves would no longer
  // meet in it.
  s->Delete(1);
  std::vector<std::uint8_t> a, b;
  std::thread first([&] { a = chart.SaveToBytes(cfPng); });
  std::thread second([&] { b = chart.SaveToBytes(cfPng); });
  // Both threads write to local vectors captured by reference, so they must have ended before the
  // vectors are compared.
  first.join();
  second.join();
  EXPECT_EQ(a, b);
  EXPECT_EQ(s->GetMaxY(), 8);
}

TEST(Removal, ALayoutDrawnAfterItsSeriesWentDrawsWhatIsLeft) {
  // Deleting while updates are suspended keeps the last layout, which a redraw still paints.
  OffscreenChart on;
  TPlumeChart& chart = on.Chart();
  TPlumeSeries* pie = chart.AddSeries(skPie);
  chart.BeginUpdate();
  for (int i = 1; i <= 3; ++i) pie->AddXY(i, i, "slice");
  // This lays out three slices. The next BeginUpdate then freezes that layout while the series
  // changes beneath it.
  chart.EndUpdate();
  chart.BeginUpdate();
  // The layout still has a third slice whose value is gone, so the redraw must cope with an index
  // past the end of the series.
  pie->Delete(2);
  EXPECT_NO_THROW(chart.Redraw());
  // Now the layout's pie index refers to a series that no longer exists. The redraw must not
  // throw, and the layout made by EndUpdate then reports no pie.
  chart.DeleteSeries(0);
  EXPECT_NO_THROW(chart.Redraw());
  chart.EndUpdate();
  EXPECT_EQ(chart.Layout().Pie, -1);
}
