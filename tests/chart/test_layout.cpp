// The layout pass: margins, title, reserves for the axis labels, marker size and the legend.
// Expected sizes are computed from the canvas's own text measurements, so the tests hold
// with any font.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "chart/PlumeChart.h"
#include "tests/chart/EngineFixture.h"

using engine_test::AddValues;
using engine_test::AxisLineHeight;
using engine_test::OffscreenChart;
using engine_test::TitleLineHeight;

namespace {

// Both tie rows show that rounding to even alone does not decide the result. At 0.004 per pixel a
// width of 375 would be a tie at 1.5 and go to the even 2, and 875 would be a tie at 3.5 and go to
// 4. The products lie just under the ties, so 1 and 3 are expected. Zero and negative widths end
// at the minimum of 1.
TEST(Layout, MarkerSizeGrowsWithTheWidthRoundingTiesToEven) {
  struct Row {
    const char* label;
    std::int32_t width;
    std::int32_t markerSize;
  };
  const Row rows[] = {
      {"zero width still gets 1", 0, 1},
      {"300", 300, 1},
      {"375 lies just below 1.5", 375, 1},
      {"376", 376, 2},
      {"754", 754, 3},
      {"800", 800, 3},
      {"875 lies just below 3.5", 875, 3},
      {"1000", 1000, 4},
      {"negative width", -500, 1},
  };
  OffscreenChart host;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // One chart serves every row, so each size must fully replace the one before it.
    host.Chart().Calculate(row.width, 400);
    EXPECT_EQ(host.Chart().MarkerSize(), row.markerSize);
    // The width is kept as passed, even -500; only the marker size has a lower limit.
    EXPECT_EQ(host.Chart().ChartWidth(), row.width);
    EXPECT_EQ(host.Chart().ChartHeight(), 400);
  }
}

TEST(Layout, ReservesRoomForAxisLabelsAndTitles) {
  OffscreenChart host;
  TPlumeChart& chart = host.Chart();
  // With no title area the plot starts right at the top margin of 20.
  chart.SetShowTitle(false);
  AddValues(chart, skLine, {0, 10}, {-12345, 67890});
  chart.Calculate(640, 480);
  const std::int32_t line = AxisLineHeight(chart);
  // Measured after Calculate, which leaves the axis font in the canvas, so these widths come from
  // the font the layout reserved room with.
  std::int32_t widest = 0;
  for (const TAxisInfo& tick : chart.YAxis()) {
    widest = std::max(widest, chart.Canvas().TextWidth(tick.Caption));
  }
  // Without ticks or with empty captions the check of the left edge would say nothing about the
  // room for labels.
  ASSERT_GT(widest, 0);
  const TRect plot = chart.PlotRect();
  EXPECT_EQ(plot.Top, 20);
  // With an axis line of 15 pixels the reserve is 2 * 15 + 14 = 44, which puts the bottom at 480 -
  // 20 - 44 = 416. If the widest Y caption is 40 pixels, the left edge below is 20 + 15 + 10 + 40
  // + 4 = 89.
  EXPECT_EQ(plot.Bottom, 480 - 20 - (2 * line + 14));
  EXPECT_EQ(plot.Left, 20 + line + 10 + widest + 4);
  EXPECT_EQ(chart.TitleRect().Left, plot.Left);
}

TEST(Layout, TitleMovesThePlotDownByItsLinesAndTheGap) {
  struct Row {
    const char* label;
    bool showTitle;
    const char* title;
    std::int32_t titleLines;  // 0: no title area
  };
  const Row rows[] = {
      {"one line", true, "Sales", 1},
      {"a line break makes two lines", true, "Sales\nby year", 2},
      {"hidden title", false, "Sales", 0},
      {"empty title", true, "", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    OffscreenChart host;
    TPlumeChart& chart = host.Chart();
    chart.SetTitle(row.title);
    chart.SetShowTitle(row.showTitle);
    chart.SetShowLegend(false);
    chart.Calculate(600, 400);
    const std::int32_t titleLine = TitleLineHeight(chart);
    const TRect plot = chart.PlotRect();
    // A hidden title and an empty one must give the same result: neither the lines nor the gap of
    // 10 is taken from the plot.
    if (row.titleLines == 0) {
      EXPECT_EQ(plot.Top, 20);
      EXPECT_EQ(chart.TitleRect().Top, 0);
      EXPECT_EQ(chart.TitleRect().Bottom, 0);
    } else {
      EXPECT_EQ(chart.TitleRect().Top, 20);
      EXPECT_EQ(chart.TitleRect().Bottom, 20 + row.titleLines * titleLine);
      // For two title lines of 18 pixels the title runs from 20 to 56 and the plot starts at 66.
      EXPECT_EQ(plot.Top, chart.TitleRect().Bottom + 10);
      // The title spans the plot's width, above it.
      EXPECT_EQ(chart.TitleRect().Left, plot.Left);
      EXPECT_EQ(chart.TitleRect().Right, plot.Right);
    }
    EXPECT_EQ(plot.Right, 600 - 20);
  }
}

TEST(Layout, TitleStartsAtTheTopMarginHoweverLowTheChart) {
  // A chart lower than its two margins has a plot whose bottom lies above its top; the title
  // is still measured from the top margin down, and the plot still starts below it.
  struct Row {
    const char* label;
    std::int32_t height;
  };
  const Row rows[] = {
      {"as low as the two margins", 40},
      {"lower than the two margins", 30},
      {"no height at all", 0},
      {"negative height", -50},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    OffscreenChart host;
    TPlumeChart& chart = host.Chart();
    chart.SetTitle("Sales");
    chart.SetShowLegend(false);
    chart.Calculate(600, row.height);
    const std::int32_t titleLine = TitleLineHeight(chart);
    EXPECT_EQ(chart.TitleRect().Top, 20);
    EXPECT_EQ(chart.TitleRect().Bottom, 20 + titleLine);
    // The height has no part in this sum, so all rows expect the same top edge.
    EXPECT_EQ(chart.PlotRect().Top, 20 + titleLine + 10);
  }
}

TEST(Layout, LongTitleWrapsIntoSeveralLines) {
  OffscreenChart host;
  TPlumeChart& chart = host.Chart();
  chart.SetShowLegend(false);
  chart.SetTitle("Revenue and cost of the company over the years with a long title");
  chart.Calculate(250, 400);
  // Only a lower bound, because the number of lines the title wraps into depends on the font.
  EXPECT_GE(chart.TitleRect().Bottom - chart.TitleRect().Top, 2 * TitleLineHeight(chart));
}

TEST(Layout, LegendEntriesAndBox) {
  OffscreenChart host;
  TPlumeChart& chart = host.Chart();
  const std::vector<std::string> captions = {"Revenue", "Cost of goods", "Net"};
  chart.BeginUpdate();
  for (const std::string& caption : captions) {
    AddValues(chart, skLine, {1, 2}, {3, 4})->SetCaption(caption);
  }
  chart.EndUpdate();
  chart.Calculate(700, 500);
  const std::int32_t line = AxisLineHeight(chart);
  // The fixed offsets and the height of 84 below hold only while each entry has the minimum height
  // of 20; a taller font stops the test here with a clear message.
  ASSERT_LE(line, 20) << "one caption line must fit the minimum entry height";
  std::int32_t widest = 0;
  for (const std::string& caption : captions) {
    widest = std::max(widest, chart.Canvas().TextWidth(caption));
  }
  EXPECT_EQ(chart.GetSeries(0)->LegendOffset(), 10);
  // Each entry starts 20 + 2 pixels below the one before: 10, 32, 54.
  EXPECT_EQ(chart.GetSeries(1)->LegendOffset(), 32);
  EXPECT_EQ(chart.GetSeries(2)->LegendOffset(), 54);
  const TRect legend = chart.LegendRect();
  const TRect plot = chart.PlotRect();
  // Three entries of 20, two gaps of 2 and a padding of 10 above and below: 60 + 4 + 20 = 84.
  EXPECT_EQ(legend.Bottom - legend.Top, 84);
  EXPECT_EQ(legend.Top, plot.Top);
  EXPECT_EQ(legend.Right, 700 - 20);
  EXPECT_EQ(legend.Right - legend.Left, widest + 42);
  // The legend takes its room from the plot. With a widest caption of 100 it is 142 wide and spans
  // 538 to 680, so the plot, and the title with it, ends at 518.
  EXPECT_EQ(plot.Right, legend.Left - 20);
  EXPECT_EQ(chart.TitleRect().Right, plot.Right);
}

TEST(Layout, LegendEntryHeightFollowsTheCaptionLines) {
  struct Row {
    const char* label;
    const char* caption;
    // Lines left once the caption is trimmed; CR, LF and CR LF each count as one break.
    std::int32_t lines;
  };
  const Row rows[] = {
      {"empty caption", "", 0},
      {"blanks only", "   ", 0},
      {"one line", "Revenue", 1},
      {"three lines", "a\nb\nc", 3},
      {"CR LF and padding", "  first\r\n second  ", 2},
      {"trailing break is trimmed", "single\r\n", 1},
      {"five lines", "1\r2\r3\r4\r5", 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    OffscreenChart host;
    TPlumeChart& chart = host.Chart();
    chart.BeginUpdate();
    AddValues(chart, skLine, {1}, {1})->SetCaption(row.caption);
    AddValues(chart, skLine, {2}, {2});
    chart.EndUpdate();
    const std::int32_t line = AxisLineHeight(chart);
    const std::int32_t entry = std::max(20, row.lines * line);
    EXPECT_EQ(chart.GetSeries(0)->LegendOffset(), 10);
    // The height of the first entry shows only in where the second one starts. With a line of 15
    // pixels, five lines give 10 + 75 + 2 = 87, while one line or none stays at the minimum and
    // gives 32.
    EXPECT_EQ(chart.GetSeries(1)->LegendOffset(), 10 + entry + 2);
    const TRect legend = chart.LegendRect();
    EXPECT_EQ(legend.Bottom - legend.Top, 10 + entry + 2 + 20 + 10);
  }
}

TEST(Layout, LegendWidthIsTheWidestTrimmedCaptionLine) {
  OffscreenChart host;
  TPlumeChart& chart = host.Chart();
  // The blanks after "line" stand before a break, so trimming only the ends of the whole caption
  // would leave them in and make the legend too wide.
  AddValues(chart, skLine, {1}, {1})->SetCaption("  short\nthe longest line  \nmid");
  const std::int32_t widest = chart.Canvas().TextWidth("the longest line");
  EXPECT_EQ(chart.LegendRect().Right - chart.LegendRect().Left, widest + 42);
}

// With either cause the legend rectangle is empty and the gap of 20 beside it goes too, so plot
// and title both reach the right margin.
TEST(Layout, NoLegendLeavesThePlotToTheRightMargin) {
  struct Row {
    const char* label;
    bool showLegend;
    bool withSeries;
  };
  const Row rows[] = {
      {"legend switched off", false, true},
      {"no series", true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    OffscreenChart host;
    TPlumeChart& chart = host.Chart();
    if (row.withSeries) AddValues(chart, skLine, {1, 2}, {1, 2});
    chart.SetShowLegend(row.showLegend);
    chart.Calculate(500, 300);
    EXPECT_EQ(chart.LegendRect(), TRect{});
    EXPECT_EQ(chart.PlotRect().Right, 500 - 20);
    EXPECT_EQ(chart.TitleRect().Right, 500 - 20);
  }
}

TEST(Layout, HiddenLegendKeepsTheLastLegendOffsets) {
  OffscreenChart host;
  TPlumeChart& chart = host.Chart();
  chart.BeginUpdate();
  AddValues(chart, skLine, {1}, {1});
  AddValues(chart, skLine, {1}, {1});
  chart.EndUpdate();
  // Makes sure the offsets were laid out with the legend shown, so that the checks after hiding it
  // compare with known values.
  ASSERT_EQ(chart.GetSeries(1)->LegendOffset(), 32);
  chart.SetShowLegend(false);
  // Offsets outlive the legend, so an offset that is not zero does not mean that a legend is
  // shown.
  EXPECT_EQ(chart.GetSeries(0)->LegendOffset(), 10);
  EXPECT_EQ(chart.GetSeries(1)->LegendOffset(), 32);
}

TEST(Layout, LeavesTheCanvasFontInTheAxisFont) {
  OffscreenChart host;
  TPlumeChart& chart = host.Chart();
  // Sets the title font apart from the axis font, so a layout that ended with the title font
  // selected would fail the comparison. Other tests here rely on this rule when they measure
  // captions on the chart's canvas.
  chart.TitleFont().SetSize(30);
  AddValues(chart, skLine, {1, 2}, {1, 2});
  chart.Calculate(400, 300);
  const TFont& font = chart.Canvas().Font();
  EXPECT_EQ(font.LogFont(), chart.AxisFont().LogFont());
  EXPECT_EQ(font.Color(), chart.AxisFont().Color());
}

TEST(Layout, RecalculationReplacesTheWholeLayout) {
  OffscreenChart host;
  TPlumeChart& chart = host.Chart();
  AddValues(chart, skLine, {1, 2, 3}, {1, 2, 3});
  chart.Calculate(800, 600);
  // A copy, since the chart's own rectangle changes with the next Calculate.
  const TRect bigPlot = chart.PlotRect();
  const std::size_t bigTicks = chart.XAxis().size();
  // The smaller layout in between would show up afterwards if ticks were added to the old list
  // instead of replacing it, or if an edge were carried over.
  chart.Calculate(400, 300);
  chart.Calculate(800, 600);
  EXPECT_EQ(chart.PlotRect(), bigPlot);
  EXPECT_EQ(chart.XAxis().size(), bigTicks);
}

}  // namespace
