// How a series keeps its values: records put together on access (Bounds from the layout that
// placed the value, names from a side table), adding in bulk, reserving room, and series
// without markers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "chart/PlumeChart.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/RasterSurface.h"
#include "tests/chart/EngineFixture.h"
#include "tests/support/PixelProbe.h"

using engine_test::OffscreenChart;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

void ExpectSameRecords(const TPlumeSeries& a, const TPlumeSeries& b) {
  ASSERT_EQ(a.Values().size(), b.Values().size());
  for (std::size_t i = 0; i < a.Values().size(); ++i) {
    SCOPED_TRACE(i);
    const TXYInfo x = a.Values()[i], y = b.Values()[i];
    EXPECT_TRUE(x.X == y.X || (std::isnan(x.X) && std::isnan(y.X)));
    EXPECT_TRUE(x.Y == y.Y || (std::isnan(x.Y) && std::isnan(y.Y)));
    EXPECT_EQ(x.Px, y.Px);
    EXPECT_EQ(x.Py, y.Py);
    EXPECT_EQ(x.Bounds, y.Bounds);
    EXPECT_EQ(x.Name, y.Name);
  }
}

}  // namespace

TEST(SeriesStore, BulkAddingGivesTheValuesOfAddingOneByOne) {
  const std::vector<double> x = {0, 1, 2, kNaN, 4, 5, 6};
  const std::vector<double> y = {5, -3, 8, 1, kNaN, 0, -1};
  for (TSeriesKind kind : {skLine, skSmooth, skBar}) {
    SCOPED_TRACE(int(kind));
    OffscreenChart one, bulk;
    one.Chart().BeginUpdate();
    TPlumeSeries* single = one.Chart().AddSeries(kind);
    for (std::size_t i = 0; i < x.size(); ++i) single->AddXY(x[i], y[i]);
    one.Chart().EndUpdate();
    bulk.Chart().BeginUpdate();
    TPlumeSeries* many = bulk.Chart().AddSeries(kind);
    EXPECT_EQ(many->AddXY(std::span<const double>(x).first(2), std::span<const double>(y).first(2)),
              0);
    EXPECT_EQ(
        many->AddXY(std::span<const double>(x).subspan(2), std::span<const double>(y).subspan(2)),
        2);
    bulk.Chart().EndUpdate();
    ExpectSameRecords(*single, *many);
    EXPECT_EQ(many->GetMinX(), 0);
    EXPECT_EQ(many->GetMaxX(), 6);  // the NaN's X counts for nothing, nor X 4 (its Y is NaN)
    EXPECT_EQ(many->GetMinY(), -3);
    EXPECT_EQ(many->GetMaxY(), 8);
  }
}

TEST(SeriesStore, BulkAddingRunsChangedOnce) {
  OffscreenChart host;
  TPlumeChart& chart = host.Chart();
  TPlumeSeries* series = chart.AddSeries(skLine);
  const std::int64_t before = chart.CalculateRuns();
  const std::vector<double> x(5000, 1.0), y(5000, 2.0);
  series->AddXY(x, y);
  EXPECT_EQ(chart.CalculateRuns(), before + 1);
  EXPECT_EQ(series->Values().size(), 5000u);
}

TEST(SeriesStore, BulkAddingRefusesSpansOfDifferentLengths) {
  OffscreenChart host;
  TPlumeSeries* series = host.Chart().AddSeries(skLine);
  series->AddXY(1, 1);
  const std::vector<double> x = {1, 2, 3}, y = {1, 2};
  try {
    series->AddXY(x, y);
    FAIL() << "no exception";
  } catch (const EListError& e) {
    EXPECT_STREQ(e.what(), "AddXY: 3 X values but 2 Y values");
  }
  EXPECT_EQ(series->Values().size(), 1u);  // nothing of the refused call was added
}

// Handing vectors over rearranges them in place into the series' chunks: whatever was in the
// series before and whatever is done with the values after, the series holds, places and
// reports what copying the same values gives.
TEST(SeriesStore, AdoptedVectorsGiveTheValuesOfCopiedSpans) {
  struct Row {
    const char* label;
    std::size_t before;  // values added one by one first
    std::size_t count;   // values handed over
    std::size_t capacity;
    std::size_t reserve;
  };
  const Row rows[] = {
      {"fewer than two chunks: copied", 0, 8191, 0, 0},
      {"exactly two chunks", 0, 8192, 0, 0},
      {"pairs of chunks and a tail", 0, 3 * 8192 + 123, 0, 0},
      {"the last chunk completed first", 100, 2 * 8192 + 4000, 0, 0},
      {"after whole chunks", 4096, 8192 + 1, 0, 0},
      {"with a capacity", 10, 20000, 15000, 0},
      {"after Reserve", 0, 20000, 0, 30000},
  };
  const auto xAt = [](std::size_t i) {
    return i == 9000 ? 8000.0 : i == 12345 ? kNaN : double(i);  // a descent and a NaN
  };
  const auto yAt = [](std::size_t i) { return i == 777 ? kNaN : double(i * 37 % 1001) - 500; };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    OffscreenChart copyHost, adoptHost;
    TPlumeSeries* copied = copyHost.Chart().AddSeries(skLine);
    TPlumeSeries* adopted = adoptHost.Chart().AddSeries(skLine);
    std::vector<double> x, y;
    for (std::size_t i = 0; i < row.count; ++i) {
      x.push_back(xAt(i));
      y.push_back(yAt(i));
    }
    for (TPlumeSeries* s : {copied, adopted}) {
      s->Chart()->BeginUpdate();
      s->SetCapacity(row.capacity);
      if (row.reserve > 0) s->Reserve(row.reserve);
      for (std::size_t i = 0; i < row.before; ++i) s->AddXY(-double(i), 1);
    }
    const std::int32_t first = copied->AddXY(x, y);
    EXPECT_EQ(adopted->AddXY(std::move(x), std::move(y)), first);
    EXPECT_TRUE(x.empty() && y.empty());
    EXPECT_EQ(adopted->XAscending(), copied->XAscending());
    EXPECT_EQ(adopted->GetMinX(), copied->GetMinX());
    EXPECT_EQ(adopted->GetMaxX(), copied->GetMaxX());
    EXPECT_EQ(adopted->GetMinY(), copied->GetMinY());
    EXPECT_EQ(adopted->GetMaxY(), copied->GetMaxY());
    // Afterwards: one more value, a removal, and the oldest dropped by a capacity, so that
    // new values go into the memory of the first chunks.
    for (TPlumeSeries* s : {copied, adopted}) {
      s->AddXY(1e6, 1);
      s->Delete(4100);
      s->SetCapacity(s->Values().size() - 5000);
      for (int i = 0; i < 6000; ++i) s->AddXY(2e6 + i, i % 7);
      s->Chart()->EndUpdate();
    }
    ExpectSameRecords(*copied, *adopted);
    EXPECT_EQ(adopted->GetMinX(), copied->GetMinX());
    EXPECT_EQ(adopted->GetMaxY(), copied->GetMaxY());
    EXPECT_EQ(adopted->XAscending(), copied->XAscending());
  }
}

TEST(SeriesStore, AdoptingRefusesVectorsOfDifferentLengthsAndKeepsThem) {
  OffscreenChart host;
  TPlumeSeries* series = host.Chart().AddSeries(skLine);
  std::vector<double> x(20000, 1.0), y(19999, 2.0);
  EXPECT_THROW(series->AddXY(std::move(x), std::move(y)), EListError);
  EXPECT_EQ(x.size(), 20000u);
  EXPECT_EQ(y.size(), 19999u);
  EXPECT_TRUE(series->Values().empty());
}

TEST(SeriesStore, ValuesAcrossManyChunksKeepOrderAndNames) {
  OffscreenChart host;
  TPlumeChart& chart = host.Chart();
  chart.BeginUpdate();
  TPlumeSeries* series = chart.AddSeries(skLine);
  series->Reserve(10000);
  for (int i = 0; i < 20000; ++i) {
    series->AddXY(i, -i, i % 4099 == 0 ? std::to_string(i) + "th" : std::string());
  }
  ASSERT_EQ(series->Values().size(), 20000u);
  for (int i : {0, 1, 4095, 4096, 4097, 8191, 8192, 16393, 19999}) {
    SCOPED_TRACE(i);
    const TXYInfo v = series->Values().at(std::size_t(i));
    EXPECT_EQ(v.X, i);
    EXPECT_EQ(v.Y, -i);
    EXPECT_EQ(v.Name, i % 4099 == 0 ? std::to_string(i) + "th" : std::string());
  }
  EXPECT_THROW(series->Values().at(20000), std::out_of_range);
  std::size_t n = 0;
  for (const TXYInfo& v : series->Values()) EXPECT_EQ(v.X, double(n++));
  EXPECT_EQ(n, 20000u);
  series->Clear();
  EXPECT_TRUE(series->Values().empty());
  EXPECT_EQ(series->GetMinX(), 1.7E308);  // no plotted value left
  EXPECT_EQ(series->GetMaxY(), -1.7E308);
  series->AddXY(7, 8);
  EXPECT_EQ(series->Values().back().X, 7);
  EXPECT_EQ(series->Values().back().Name, "");
}

// Bounds belong to the layout that placed a value: a later layout step that changes the marker
// size or the zero line does not reach values it did not place, and a value added after the
// layout has none.
TEST(SeriesStore, BoundsComeFromTheLayoutThatPlacedTheValue) {
  OffscreenChart host;
  TPlumeChart& chart = host.Chart();
  engine_test::AddValues(chart, skBar, {1, 2, 3}, {10, -5, 0});
  TPlumeSeries* line = engine_test::AddValues(chart, skLine, {1, 2, 3}, {4, 6, 8});
  engine_test::LayoutPlot(chart, 300, 200);
  const TXYInfo placed = line->Values()[1];
  EXPECT_EQ(placed.Bounds, (TRect{placed.Px - chart.MarkerSize(), placed.Py - chart.MarkerSize(),
                                  placed.Px + chart.MarkerSize(), placed.Py + chart.MarkerSize()}));
  const TXYInfo up = chart.GetSeries(0)->Values()[0], down = chart.GetSeries(0)->Values()[1];
  EXPECT_EQ(up.Bounds.Top, up.Py);
  EXPECT_EQ(up.Bounds.Bottom, chart.ZeroPos());
  EXPECT_EQ(down.Bounds.Top, chart.ZeroPos());
  EXPECT_EQ(down.Bounds.Bottom, down.Py);
  const TRect barBefore = up.Bounds;
  // A new minimum moves the zero line when the Y axis is laid out again; the values placed
  // before keep the bounds of their own layout.
  const std::int32_t zeroBefore = chart.ZeroPos();
  chart.BeginUpdate();
  chart.GetSeries(0)->AddXY(4, -500);
  chart.ClearAxes();
  chart.CalculateYAxis();
  chart.PlaceYAxis();
  ASSERT_NE(chart.ZeroPos(), zeroBefore);
  EXPECT_EQ(chart.GetSeries(0)->Values()[0].Bounds, barBefore);
  EXPECT_EQ(line->Values()[1].Bounds, placed.Bounds);
  line->AddXY(2.5, 5);
  EXPECT_EQ(line->Values()[3].Bounds, TRect{});
  EXPECT_EQ(line->Values()[3].Px, 0);
}

TEST(SeriesStore, ShowMarkersOffDrawsTheBareLine) {
  OffscreenChart withMarkers, without;
  for (OffscreenChart* host : {&withMarkers, &without}) {
    engine_test::AddValues(host->Chart(), skLine, {0, 1, 2, 3}, {0, 3, 1, 2});
  }
  TPlumeSeries* series = without.Chart().GetSeries(0);
  EXPECT_TRUE(series->ShowMarkers());
  const std::int64_t before = without.Chart().CalculateRuns();
  series->SetShowMarkers(true);
  EXPECT_EQ(without.Chart().CalculateRuns(), before);
  series->SetShowMarkers(false);
  EXPECT_FALSE(series->ShowMarkers());
  for (OffscreenChart* host : {&withMarkers, &without}) {
    host->Chart().SetShowXGrid(false);
    host->Chart().SetShowYGrid(false);
    host->Chart().SetShowLegend(true);
    host->Chart().Calculate(500, 300);
  }
  const auto draw = [](TPlumeChart& chart, TRasterSurface& surface) {
    TCanvas canvas(&surface);
    chart.DrawChart(canvas);
  };
  TRasterSurface a(withMarkers.Chart().ChartWidth(), withMarkers.Chart().ChartHeight());
  TRasterSurface b(without.Chart().ChartWidth(), without.Chart().ChartHeight());
  draw(withMarkers.Chart(), a);
  draw(without.Chart(), b);
  // The marker of the third value: outlined in the series colour with a white inside, which
  // a bare line has only where the line runs.
  const TXYInfo v = series->Values()[2];
  EXPECT_EQ(a.Pixel(v.Bounds.Left, v.Py), clRed);
  EXPECT_EQ(b.Pixel(v.Bounds.Left, v.Py), clWhite);
  EXPECT_EQ(b.Pixel(v.Px, v.Py), clRed);
  // The legend entry: a line with a marker, or a line alone.
  const TRect& legend = without.Chart().LegendRect();
  const std::int32_t ex = legend.Left + 20, ey = legend.Top + series->LegendOffset() + 10;
  EXPECT_EQ(a.Pixel(ex, ey - withMarkers.Chart().MarkerSize()), clRed);
  EXPECT_EQ(b.Pixel(ex, ey - without.Chart().MarkerSize()), clWhite);
  EXPECT_EQ(b.Pixel(ex, ey), clRed);
}
