// Long texts are laid out only as far as they can be seen. A title whose lines reach far below
// the chart is cut after the lines that can matter; every chart drawn from that layout has the
// pixels of the chart laid out with the whole title.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "chart/LayoutSteps.h"
#include "chart/PlumeChart.h"
#include "platform/graphics/RasterSurface.h"
#include "platform/ui/WindowBackend.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/TestRandom.h"

namespace {

// Words of 1 to 12 letters, now and then a line break or a run of blanks.
std::string LongText(std::size_t length, std::uint32_t seed) {
  test_support::TRandom random(seed);
  std::string text;
  while (text.size() < length) {
    const std::int32_t letters = random.Next(1, 12);
    for (std::int32_t k = 0; k < letters; ++k) text += char('a' + random.Next(0, 25));
    const std::int32_t gap = random.Next(0, 39);
    text += gap == 0 ? "\r" : gap == 1 ? "   " : gap == 2 ? "\r\n" : " ";
  }
  return text;
}

void LineData(TPlumeChart& chart) {
  TPlumeSeries* series = chart.AddSeries(skLine);
  for (int i = 0; i < 10; ++i) series->AddXY(i, (i * 7) % 5 + 1);
}

imagecompare::Image Drawn(const TPlumeChart& chart, const TChartLayout& layout) {
  TRasterSurface surface(layout.ChartWidth, layout.ChartHeight);
  TCanvas canvas(&surface);
  chart.DrawLayout(canvas, layout);
  return imagecompare::FromSurface(surface);
}

struct Row {
  const char* label;
  std::int32_t width, height;
  bool cut;  // whether the title can be cut for this chart
  std::function<void(TPlumeChart&)> setUp;
  std::size_t titleLength = 40000;
};

// Lays each row's chart out with its title cut and whole, and compares what they draw.
void ExpectTheCutDrawsAsTheWhole(std::span<const Row> rows) {
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const std::string title = LongText(row.titleLength, 3);
    auto chart = TPlumeChart::CreateOffscreen(row.width, row.height);
    chart->BeginUpdate();
    row.setUp(*chart);
    chart->SetTitle(title);
    chart->EndUpdate();

    TRasterSurface measure(0, 0);
    TCanvas canvas(&measure);
    TChartLayout cut;
    plume::chart::detail::LayOut(*chart, canvas, row.width, row.height, cut);
    TChartLayout whole;
    plume::chart::detail::LayOut(*chart, canvas, row.width, row.height, whole, INT64_MAX / 4);
    ASSERT_EQ(whole.TitleLength, std::string::npos);
    // The cut keeps a small part of the title, and the control's own layout is that one.
    if (row.cut) {
      ASSERT_LT(cut.TitleLength, title.size() / 4);
      EXPECT_GE(cut.TitleRect.Bottom, 2 * row.height);
    } else {
      EXPECT_EQ(cut.TitleLength, std::string::npos);
    }
    EXPECT_EQ(chart->Layout().TitleLength, cut.TitleLength);

    EXPECT_TRUE(Drawn(*chart, cut).Pixels == Drawn(*chart, whole).Pixels);
    EXPECT_TRUE(imagecompare::FromSurface(chart->Window().Surface()).Pixels ==
                Drawn(*chart, whole).Pixels);
  }
}

// Whatever the Y axes' kind, a plot whose top a tall title pushes below the chart has no Y scale,
// so nothing drawn from one (values, value labels, notes, horizontal reference lines) follows
// the plot's top: the title is cut for every kind of chart. What is centred between the plot's
// bottom and its top (a pie, the captions of vertical lines, the Y axis title) is pushed below
// the chart by the reach, however wide.
TEST(BoundedText, ALongTitleIsCutWhereTheRestCannotBeSeen) {
  const Row rows[] = {
      {"line", 400, 300, true, LineData},
      {"large", 1000, 800, true, LineData, 100000},
      {"no legend, small", 120, 90, true,
       [](TPlumeChart& c) {
         LineData(c);
         c.SetShowLegend(false);
       }},
      {"bars and value labels", 500, 350, true,
       [](TPlumeChart& c) {
         TPlumeSeries* bars = c.AddSeries(skBar);
         for (int i = 0; i < 6; ++i) bars->AddXY(i, i - 2);
         bars->SetValueLabels(vlAbove);
       }},
      {"bars, value labels and notes", 500, 350, true,
       [](TPlumeChart& c) {
         TPlumeSeries* bars = c.AddSeries(skBar);
         for (int i = 0; i < 6; ++i) bars->AddXY(i, i - 2);
         bars->SetValueLabels(vlAbove);
         c.AddNote(TChartNote{2, 1, "note", true});
         c.AddReferenceLine(TReferenceLine{roHorizontal, 1.5, 2.5, "band"});
       }},
      {"second Y axis with titles", 450, 320, true,
       [](TPlumeChart& c) {
         LineData(c);
         TPlumeSeries* right = c.AddSeries(skSmooth);
         for (int i = 0; i < 10; ++i) right->AddXY(i, i * 100);
         right->SetAxis(plume::saRight);
         c.SetAxisY2Title("right");
         c.SetAxisYTitle("left");
       }},
      {"Y axis title longer than the chart", 300, 200, true,
       [](TPlumeChart& c) {
         LineData(c);
         c.SetAxisYTitle(LongText(400, 7));
       }},
      {"Y axis title many times longer than the chart is high", 300, 200, true,
       [](TPlumeChart& c) {
         LineData(c);
         std::string title;
         for (int k = 0; k < 200; ++k) title += "axis ";
         c.SetAxisYTitle(title);
       }},
      {"Y axis from the options", 400, 300, true,
       [](TPlumeChart& c) {
         LineData(c);
         c.SetAxisYMin(-3.0);
         c.SetAxisYIncludesZero(true);
       }},
      {"note and line just above the lowest value", 400, 300, true,
       [](TPlumeChart& c) {
         TPlumeSeries* series = c.AddSeries(skLine);
         for (int i = 0; i < 10; ++i) series->AddXY(i, i);
         c.AddNote(TChartNote{2, 0.0002, "low", true});
         c.AddReferenceLine(TReferenceLine{roHorizontal, 0.0001, std::nan(""), "floor"});
       }},
      {"vertical reference line and band", 400, 300, true,
       [](TPlumeChart& c) {
         LineData(c);
         c.AddReferenceLine(TReferenceLine{roVertical, 2.5, std::nan(""), "then"});
         c.AddReferenceLine(TReferenceLine{roVertical, 4, 6, "band"});
       }},
      {"pie", 420, 300, true,
       [](TPlumeChart& c) {
         TPlumeSeries* pie = c.AddSeries(skPie);
         for (int i = 0; i < 5; ++i) pie->AddXY(i, i + 1, "slice " + std::to_string(i));
       }},
      {"pie much wider than high", 1600, 160, true,
       [](TPlumeChart& c) {
         TPlumeSeries* pie = c.AddSeries(skPie);
         for (int i = 0; i < 5; ++i) pie->AddXY(i, i + 1);
         pie->SetValueLabels(vlAbove);
       },
       200000},
      {"vertical line with a caption longer than the chart is high", 400, 200, true,
       [](TPlumeChart& c) {
         LineData(c);
         std::string caption;
         for (int k = 0; k < 200; ++k) caption += "then ";
         c.AddReferenceLine(TReferenceLine{roVertical, 3, std::nan(""), caption});
       }},
      {"Y axis from the options, labels at its lowest value", 400, 300, true,
       [](TPlumeChart& c) {
         TPlumeSeries* series = c.AddSeries(skLine);
         for (int i = 0; i < 10; ++i) series->AddXY(i, i == 1 ? -2.9999 : i);
         series->SetValueLabels(vlAbove);
         c.SetAxisYMin(-3.0);
         c.SetAxisYMax(12.0);
         c.SetShowYGrid(true);
       }},
      {"logarithmic Y axis", 400, 300, true,
       [](TPlumeChart& c) {
         TPlumeSeries* series = c.AddSeries(skScatter);
         for (int i = 0; i < 10; ++i) series->AddXY(i, i == 3 ? 1.0001 : std::pow(10.0, i % 4));
         c.SetAxisYLog(true);
         c.AddNote(TChartNote{4, 1.0002, "low", false});
       }},
      {"bars and an area on the second Y axis", 450, 320, true,
       [](TPlumeChart& c) {
         LineData(c);
         TPlumeSeries* bars = c.AddSeries(skBar);
         for (int i = 0; i < 10; ++i) bars->AddXY(i, i == 4 ? 0.0001 : i * 10);
         bars->SetAxis(plume::saRight);
         TPlumeSeries* area = c.AddSeries(skArea);
         for (int i = 0; i < 10; ++i) area->AddXY(i, i == 5 ? 0.0002 : i * 5);
         area->SetAxis(plume::saRight);
         c.SetAxisY2Min(0.0);
         c.SetShowY2Grid(true);
       }},
      {"stacked areas and curves near the lowest value", 400, 300, true,
       [](TPlumeChart& c) {
         for (int k = 0; k < 2; ++k) {
           TPlumeSeries* area = c.AddSeries(skArea);
           for (int i = 0; i < 8; ++i) area->AddXY(i, i == 2 ? 0.0001 : i + k);
         }
         TPlumeSeries* curve = c.AddSeries(skSmooth);
         for (int i = 0; i < 8; ++i) curve->AddXY(i, i == 6 ? 0.0003 : i);
         c.SetStacking(stStacked);
         c.AddReferenceLine(TReferenceLine{roHorizontal, 0.0001, 0.0004, "floor band"});
       }},
  };
  ExpectTheCutDrawsAsTheWhole(rows);
}

// Over a plot that a title turns upside down but leaves partly on the chart, the step search
// puts values at or just above its lowest tick at rows that follow the plot's top; once the top
// lies below the chart, none is drawn, so a cut title moves none of them.
TEST(BoundedText, ValuesNearTheLowestTickFollowATallTitle) {
  const Row rows[] = {
      {"lines and bars just above the lowest value", 400, 300, true,
       [](TPlumeChart& c) {
         TPlumeSeries* series = c.AddSeries(skLine);
         for (int i = 0; i < 10; ++i) series->AddXY(i, i == 1 ? 0.0002 : i);
         TPlumeSeries* bars = c.AddSeries(skBar);
         for (int i = 0; i < 10; ++i) bars->AddXY(i, i == 2 ? 0.0003 : i);
       }},
      {"value labels just above the lowest value", 400, 300, true,
       [](TPlumeChart& c) {
         TPlumeSeries* series = c.AddSeries(skLine);
         for (int i = 0; i < 10; ++i) series->AddXY(i, i == 1 ? 0.0002 : i);
         series->SetValueLabels(vlAbove);
       }},
  };
  ExpectTheCutDrawsAsTheWhole(rows);
}

// The plot loses its Y scale exactly when the title pushes its top to the chart's bottom edge:
// with the top on the chart's last row, values, value labels, ticks, notes and horizontal lines
// are still drawn from it; one row deeper, nothing is, on either Y axis: charts whose values,
// notes and lines differ in Y alone draw the same.
TEST(BoundedText, APlotBelowTheChartHasNoYScale) {
  const auto values = [](TPlumeChart& c, double low) {
    TPlumeSeries* series = c.AddSeries(skLine);
    for (int i = 0; i < 10; ++i) series->AddXY(i, i == 2 ? low : i);
    series->SetValueLabels(vlAbove);
  };
  struct Case {
    const char* label;
    std::function<void(TPlumeChart&, double)> setUp;  // low: a Y at or near the lowest
  };
  const Case cases[] = {
      {"step search", values},
      {"Y axis from the options",
       [&](TPlumeChart& c, double low) {
         values(c, low);
         c.SetAxisYMin(-2.0 - low);
       }},
      {"second Y axis",
       [](TPlumeChart& c, double low) {
         TPlumeSeries* bars = c.AddSeries(skBar);
         for (int i = 0; i < 10; ++i) bars->AddXY(i, i == 2 ? low : i);
         bars->SetAxis(plume::saRight);
       }},
      {"note and horizontal line",
       [&](TPlumeChart& c, double low) {
         values(c, 0.0);
         c.AddNote(TChartNote{2, low, "note", false});
         c.AddReferenceLine(TReferenceLine{roHorizontal, low, std::nan(""), "line"});
       }},
  };
  const std::string title = "one\rtwo\rthree\rfour\rfive\rsix";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto laidOut = [&](std::int32_t height, double low) {
      auto chart = TPlumeChart::CreateOffscreen(400, height);
      chart->BeginUpdate();
      c.setUp(*chart, low);
      chart->SetShowYGrid(true);
      chart->SetTitle(title);
      chart->EndUpdate();
      return chart;
    };
    // The plot's top does not depend on the chart's height.
    const std::int32_t bottomEdge = laidOut(1000, 0.0)->Layout().PlotRect.Top;
    const auto pixels = [&](std::int32_t height, double low) {
      return imagecompare::FromSurface(laidOut(height, low)->Window().Surface()).Pixels;
    };
    const auto shown = laidOut(bottomEdge + 1, 0.0);
    EXPECT_FALSE(shown->Layout().PlotBelowChart);
    EXPECT_FALSE(shown->Layout().YAxis.empty() && shown->Layout().Y2Axis.empty() &&
                 shown->Layout().YFactor == 0.0);
    EXPECT_FALSE(pixels(bottomEdge + 1, 0.0) == pixels(bottomEdge + 1, 0.5));

    const auto below = laidOut(bottomEdge, 0.0);
    const TChartLayout& layout = below->Layout();
    EXPECT_TRUE(layout.PlotBelowChart);
    EXPECT_TRUE(layout.YAxis.empty());
    EXPECT_TRUE(layout.Y2Axis.empty());
    EXPECT_EQ(layout.YFactor, 0.0);
    EXPECT_FALSE(layout.YScale.Valid || layout.Y2Scale.Valid);
    for (const TSeriesLayout& placed : layout.Series) EXPECT_EQ(placed.ValueCount, 0u);
    EXPECT_TRUE(pixels(bottomEdge, 0.0) == pixels(bottomEdge, 0.5));
  }
}

// A title that fits, or whose words are too long to cut, is laid out whole.
TEST(BoundedText, TitlesThatCannotBeCutAreLaidOutWhole) {
  const std::string titles[] = {"Look at me!\rI'm a PlumeChart!", LongText(300, 5),
                                std::string(20000, 'w')};
  for (const std::string& title : titles) {
    auto chart = TPlumeChart::CreateOffscreen(400, 300);
    LineData(*chart);
    chart->SetTitle(title);
    EXPECT_EQ(chart->Layout().TitleLength, std::string::npos);
  }
}

// A document's title, description and series names are read, not drawn: each text in them
// keeps at most 4096 bytes and an ellipsis, so that a huge caption gives a file of the usual
// size; a text of 4096 bytes stays whole.
TEST(BoundedText, DocumentTextsKeepTheStartOfHugeTexts) {
  const auto svgOf = [](const std::string& caption) {
    auto chart = TPlumeChart::CreateOffscreen(300, 200);
    LineData(*chart);
    chart->GetSeries(0)->SetCaption(caption);
    chart->SetTitle(caption);
    const std::vector<std::uint8_t> bytes = chart->SaveToBytes(cfSvg);
    return std::string(bytes.begin(), bytes.end());
  };
  const std::string whole(4096, 'w');
  const std::string kept = svgOf(whole);
  EXPECT_NE(kept.find("<title id=\"chart-title\">" + whole + "</title>"), std::string::npos);
  EXPECT_EQ(kept.find("\xE2\x80\xA6"), std::string::npos);

  const std::string huge = whole + std::string(1000000, 'x');
  const std::string cut = svgOf(huge);
  EXPECT_LT(cut.size(), kept.size() + 4096);
  EXPECT_NE(cut.find("<title id=\"chart-title\">" + whole + "\xE2\x80\xA6</title>"),
            std::string::npos);
  EXPECT_NE(cut.find("class=\"series\"><title>" + whole + "\xE2\x80\xA6</title>"),
            std::string::npos);
  EXPECT_EQ(cut.find("wx"), std::string::npos);
}

// A line is laid out as far as 2^18 pixels. A legend caption ends at the legend's right edge,
// where it shows: just within the reach, its last letters are drawn; just beyond, they are not
// laid out, and the chart is drawn as for any other ending.
TEST(BoundedText, ACaptionJustWithinTheReachShowsItsEnd) {
  constexpr std::int64_t kReach = std::int64_t(1) << 18;
  const auto drawn = [](const std::string& caption) {
    auto chart = TPlumeChart::CreateOffscreen(400, 300);
    LineData(*chart);
    chart->GetSeries(0)->SetCaption(caption);
    return imagecompare::FromSurface(chart->Window().Surface()).Pixels;
  };
  auto chart = TPlumeChart::CreateOffscreen(400, 300);
  TRasterSurface measure(0, 0);
  TCanvas canvas(&measure);
  canvas.Font().Assign(chart->AxisFont());
  const auto width = [&canvas](std::size_t letters, const char* end) {
    return std::int64_t(canvas.TextWidth(std::string(letters, 'w') + end));
  };
  const double advance = canvas.TextWidth(std::string(1000, 'w')) / 1000.0;
  const std::size_t letters = std::size_t(double(kReach - 60) / advance);
  ASSERT_LT(width(letters, "XYZ"), kReach);
  ASSERT_GT(width(letters, "XYZ"), kReach - 200);
  const std::string within(letters, 'w');
  EXPECT_FALSE(drawn(within + "XYZ") == drawn(within + "ZYX"));
  const std::string beyond(letters + 100, 'w');
  EXPECT_TRUE(drawn(beyond + "XYZ") == drawn(beyond + "ZYX"));
}

}  // namespace
