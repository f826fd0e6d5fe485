// The chart's model: defaults, property setters, the update cycle (observed through the
// counts of layout and drawing runs), window messages and the series list.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "chart/PlumeChart.h"
#include "platform/base/Messages.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/RasterSurface.h"
#include "platform/ui/WindowBackend.h"
#include "tests/chart/EngineFixture.h"

using engine_test::AddValues;
using engine_test::OffscreenChart;

namespace {

// The chart is built with a null parent and afterwards only read, because a property change
// without a parent window raises an error. The run counts at zero near the end show that
// construction itself neither lays out nor draws.
TEST(Model, NewChartDefaults) {
  TPlumeChart chart(nullptr);
  EXPECT_TRUE(chart.ShowLegend());
  EXPECT_TRUE(chart.ShowTitle());
  EXPECT_TRUE(chart.ShowXGrid());
  EXPECT_TRUE(chart.ShowYGrid());
  EXPECT_FALSE(chart.Monochrome());
  EXPECT_FALSE(chart.AxisXOnePerValue());
  EXPECT_EQ(chart.Title(), "Chart Title");
  EXPECT_EQ(chart.AxisXTitle(), "X Axis");
  EXPECT_EQ(chart.AxisYTitle(), "Y Axis");
  EXPECT_EQ(chart.AxisXScale(), 1.0f);
  EXPECT_EQ(chart.AxisYScale(), 1.0f);
  EXPECT_EQ(chart.Width(), 300);
  EXPECT_EQ(chart.Height(), 200);
  EXPECT_EQ(chart.Color(), clWhite);
  EXPECT_EQ(chart.SeriesCount(), 0);
  EXPECT_FALSE(chart.UpdateLocked());
  // Panel settings.
  EXPECT_EQ(chart.BorderStyle(), bsSingle);
  EXPECT_EQ(chart.BevelOuter(), bvNone);
  EXPECT_EQ(chart.BevelInner(), bvNone);
  EXPECT_EQ(chart.BevelKind(), bkNone);
  EXPECT_EQ(chart.Align(), alNone);
  EXPECT_EQ(chart.Anchors(), (TAnchors{akLeft, akTop}));
  EXPECT_FALSE(chart.ParentColor());
  EXPECT_FALSE(chart.ParentBackground());
  EXPECT_FALSE(chart.ParentFont());
  EXPECT_TRUE(chart.ThemedBorder());
  // Fonts.
  EXPECT_EQ(chart.TitleFont().Name(), "Arial");
  EXPECT_EQ(chart.TitleFont().Size(), 14);
  EXPECT_TRUE(chart.TitleFont().Style().Empty());
  EXPECT_EQ(chart.TitleFont().Color(), clWindowText);
  EXPECT_EQ(chart.AxisFont().Name(), "Arial");
  EXPECT_EQ(chart.AxisFont().Size(), TFont().Size());
  EXPECT_TRUE(chart.AxisFont().Style().Empty());
  // Nothing laid out, drawn or loaded yet.
  EXPECT_EQ(chart.CalculateRuns(), 0);
  EXPECT_EQ(chart.RedrawRuns(), 0);
  EXPECT_TRUE(chart.XAxis().empty());
  EXPECT_TRUE(chart.YAxis().empty());
  EXPECT_EQ(chart.PlotRect(), TRect{});
  EXPECT_EQ(chart.LegendRect(), TRect{});
  EXPECT_EQ(chart.TitleRect(), TRect{});
  EXPECT_EQ(chart.XFactor(), 0.0);
  EXPECT_EQ(chart.YFactor(), 0.0);
  // One slot for each of 16 bar patterns, indexes 0 to 15. Null means not loaded: a slot is filled
  // when a monochrome bar series at that position is drawn.
  for (std::int32_t i = 0; i < 16; ++i) EXPECT_EQ(chart.BrushBitmaps(i), nullptr);
}

// One event of the update-state table and what it must cost.
struct UpdateRow {
  // Points to text the row does not own, so that text must outlive the row: the rows below use
  // string literals or the static labels in UpdateRows.
  const char* label;
  bool suspended;  // the chart is suspended before the event
  std::function<void(TPlumeChart&)> event;
  std::int64_t calculations;
  std::int64_t redraws;
  bool suspendedAfter;
};

// Returns the hand-written rows followed by three rows for each of the nine properties, 27 more.
// The events expect the chart that the table test prepares: a line series with three values at
// index 0, its caption still "Series", and the other properties at their defaults.
std::vector<UpdateRow> UpdateRows() {
  // Looks the series up when the event runs, because each row gets a chart of its own. The events
  // capture this lambda by value: they are returned inside the rows and would otherwise refer to a
  // local that is gone.
  const auto series = [](TPlumeChart& c) { return c.GetSeries(0); };
  // The fields read label, suspended before, event, calculations, redraws, suspended after.
  // Suspension holds back what goes through Changed: with it AddXY or a resize costs 0, 0 instead
  // of 1, 1. Redraw, the grid switches and a paint message draw regardless of it and cost 0, 1.
  std::vector<UpdateRow> rows = {
      {"BeginUpdate", false, [](TPlumeChart& c) { c.BeginUpdate(); }, 0, 0, true},
      {"BeginUpdate again", true, [](TPlumeChart& c) { c.BeginUpdate(); }, 0, 0, true},
      {"EndUpdate while live", false, [](TPlumeChart& c) { c.EndUpdate(); }, 1, 1, false},
      {"EndUpdate while suspended", true, [](TPlumeChart& c) { c.EndUpdate(); }, 1, 1, false},
      {"Changed while live", false, [](TPlumeChart& c) { c.Changed(); }, 1, 1, false},
      {"Changed while suspended", true, [](TPlumeChart& c) { c.Changed(); }, 0, 0, true},
      {"Redraw ignores suspension", true, [](TPlumeChart& c) { c.Redraw(); }, 0, 1, true},
      {"ShowXGrid only redraws", false, [](TPlumeChart& c) { c.SetShowXGrid(false); }, 0, 1, false},
      {"ShowXGrid redraws even while suspended", true,
       [](TPlumeChart& c) { c.SetShowXGrid(false); }, 0, 1, true},
      {"ShowYGrid only redraws", false, [](TPlumeChart& c) { c.SetShowYGrid(false); }, 0, 1, false},
      {"ShowYGrid redraws even while suspended", true,
       [](TPlumeChart& c) { c.SetShowYGrid(false); }, 0, 1, true},
      {"ShowXGrid unchanged", true, [](TPlumeChart& c) { c.SetShowXGrid(true); }, 0, 0, true},
      {"AddSeries does not redraw", false, [](TPlumeChart& c) { c.AddSeries(skBar); }, 0, 0, false},
      {"series Clear does not redraw", false, [=](TPlumeChart& c) { series(c)->Clear(); }, 0, 0,
       false},
      {"AddXY while live", false, [=](TPlumeChart& c) { series(c)->AddXY(9, 9); }, 1, 1, false},
      {"AddXY while suspended", true, [=](TPlumeChart& c) { series(c)->AddXY(9, 9); }, 0, 0, true},
      {"series caption changed", false, [=](TPlumeChart& c) { series(c)->SetCaption("Sales"); }, 1,
       1, false},
      {"series caption unchanged", false, [=](TPlumeChart& c) { series(c)->SetCaption("Series"); },
       0, 0, false},
      {"TitleFont size set on the font", false, [](TPlumeChart& c) { c.TitleFont().SetSize(20); },
       1, 1, false},
      {"TitleFont size while suspended", true, [](TPlumeChart& c) { c.TitleFont().SetSize(20); }, 0,
       0, true},
      {"TitleFont assigned a different font", false,
       [](TPlumeChart& c) {
         TFont font;
         font.SetName("Courier New");
         c.SetTitleFont(font);
       },
       1, 1, false},
      {"TitleFont assigned an equal font", false,
       [](TPlumeChart& c) {
         // A separate object with the same content: that the assignment costs nothing shows that
         // fonts are compared by value, not by identity.
         TFont font;
         font.Assign(c.TitleFont());
         c.SetTitleFont(font);
       },
       0, 0, false},
      {"repaint request only redraws", false,
       [](TPlumeChart& c) {
         // The message goes through Dispatch as a window message would. The expected 0, 1 means
         // that painting reuses the positions of the last layout.
         TMessage paint;
         paint.Msg = WM_PAINT;
         c.Dispatch(paint);
       },
       0, 1, false},
      {"repaint while suspended", true,
       [](TPlumeChart& c) {
         TMessage paint;
         paint.Msg = WM_PAINT;
         c.Dispatch(paint);
       },
       0, 1, true},
      {"resize", false, [](TPlumeChart& c) { c.SetBounds(0, 0, 420, 310); }, 1, 1, false},
      {"resize while suspended", true, [](TPlumeChart& c) { c.SetBounds(0, 0, 420, 310); }, 0, 0,
       true},
  };

  // Each configuration property: a different value recalculates and redraws when live and
  // does nothing while suspended; its current value does nothing at all.
  struct Property {
    const char* name;
    // writeOther must write something unlike the default and writeSame the default itself, since
    // every row starts from a new chart. For Title the two differ in case alone, "chart title"
    // against "Chart Title", which must count as a change.
    std::function<void(TPlumeChart&)> writeOther;
    std::function<void(TPlumeChart&)> writeSame;
  };
  const Property properties[] = {
      {"ShowLegend", [](TPlumeChart& c) { c.SetShowLegend(false); },
       [](TPlumeChart& c) { c.SetShowLegend(true); }},
      {"ShowTitle", [](TPlumeChart& c) { c.SetShowTitle(false); },
       [](TPlumeChart& c) { c.SetShowTitle(true); }},
      {"Title", [](TPlumeChart& c) { c.SetTitle("chart title"); },
       [](TPlumeChart& c) { c.SetTitle("Chart Title"); }},
      {"AxisXTitle", [](TPlumeChart& c) { c.SetAxisXTitle("Year"); },
       [](TPlumeChart& c) { c.SetAxisXTitle("X Axis"); }},
      {"AxisYTitle", [](TPlumeChart& c) { c.SetAxisYTitle("Sales"); },
       [](TPlumeChart& c) { c.SetAxisYTitle("Y Axis"); }},
      {"AxisXOnePerValue", [](TPlumeChart& c) { c.SetAxisXOnePerValue(true); },
       [](TPlumeChart& c) { c.SetAxisXOnePerValue(false); }},
      {"AxisXScale", [](TPlumeChart& c) { c.SetAxisXScale(1000.0f); },
       [](TPlumeChart& c) { c.SetAxisXScale(1.0f); }},
      {"AxisYScale", [](TPlumeChart& c) { c.SetAxisYScale(0.5f); },
       [](TPlumeChart& c) { c.SetAxisYScale(1.0f); }},
      {"Monochrome", [](TPlumeChart& c) { c.SetMonochrome(true); },
       [](TPlumeChart& c) { c.SetMonochrome(false); }},
  };
  static std::vector<std::string> labels;  // keeps the composed labels alive
  // The rows keep c_str() pointers, and a growing vector would move its strings, with short ones
  // the characters too. Nine properties with three labels make 27, reserved up front, so the
  // pushes below cause no reallocation; a fourth label per property needs a larger factor.
  labels.reserve(std::size(properties) * 3);
  for (const Property& p : properties) {
    labels.push_back(std::string(p.name) + " changed while live");
    rows.push_back({labels.back().c_str(), false, p.writeOther, 1, 1, false});
    labels.push_back(std::string(p.name) + " changed while suspended");
    rows.push_back({labels.back().c_str(), true, p.writeOther, 0, 0, true});
    labels.push_back(std::string(p.name) + " written with its current value");
    rows.push_back({labels.back().c_str(), false, p.writeSame, 0, 0, false});
  }
  return rows;
}

// Runs each row on a chart of its own, so no event sees the effect of an earlier one. The counts
// are read after the set-up and after BeginUpdate and subtracted later, which leaves the cost of
// the event alone.
TEST(UpdateCycle, EachEventCostsWhatTheTableSays) {
  for (const UpdateRow& row : UpdateRows()) {
    SCOPED_TRACE(row.label);
    OffscreenChart host;
    TPlumeChart& chart = host.Chart();
    AddValues(chart, skLine, {1, 2, 3}, {4, 5, 6});
    if (row.suspended) chart.BeginUpdate();
    const std::int64_t calculations = chart.CalculateRuns();
    const std::int64_t redraws = chart.RedrawRuns();
    row.event(chart);
    EXPECT_EQ(chart.CalculateRuns() - calculations, row.calculations);
    EXPECT_EQ(chart.RedrawRuns() - redraws, row.redraws);
    EXPECT_EQ(chart.UpdateLocked(), row.suspendedAfter);
  }
}

// Suspension is a flag, not a counter: two BeginUpdate calls are undone by one EndUpdate, which
// lays out once (+1). The title change after it runs at once and brings the total to +2; with a
// nesting count it would still be held back.
TEST(UpdateCycle, BeginUpdateTwiceThenOneEndUpdateIsLiveAgain) {
  OffscreenChart host;
  TPlumeChart& chart = host.Chart();
  chart.BeginUpdate();
  chart.BeginUpdate();
  const std::int64_t calculations = chart.CalculateRuns();
  chart.EndUpdate();
  EXPECT_FALSE(chart.UpdateLocked());
  EXPECT_EQ(chart.CalculateRuns(), calculations + 1);
  chart.SetTitle("live again");
  EXPECT_EQ(chart.CalculateRuns(), calculations + 2);
}

TEST(UpdateCycle, ValuesAddedWhileSuspendedAreLaidOutByEndUpdate) {
  OffscreenChart host;
  TPlumeChart& chart = host.Chart();
  chart.BeginUpdate();
  TPlumeSeries* series = chart.AddSeries(skLine);
  EXPECT_EQ(series->AddXY(1, 10, "first"), 0);
  EXPECT_EQ(series->AddXY(2, 20), 1);
  // Until a layout runs, a value has pixel position 0 and an empty rectangle; Px becomes usable
  // through EndUpdate, not through AddXY.
  EXPECT_EQ(series->Values()[1].Px, 0);
  EXPECT_EQ(series->Values()[1].Bounds, TRect{});
  chart.EndUpdate();
  EXPECT_NE(series->Values()[1].Px, 0);
  EXPECT_EQ(series->Values()[0].Name, "first");
}

TEST(UpdateCycle, LayoutUsesTheClientSize) {
  OffscreenChart host;
  TPlumeChart& chart = host.Chart();
  chart.SetBorderStyle(bsSingle);  // the border of a chart placed on a form
  // An outer width of 500 less one pixel of border on each side leaves a client width of 498. With
  // no border the two sizes would be equal and the test could not tell which one the layout uses.
  chart.SetBounds(10, 10, 500, 260);
  AddValues(chart, skLine, {1, 2}, {1, 2});
  EXPECT_EQ(chart.ChartWidth(), chart.ClientWidth());
  EXPECT_EQ(chart.ChartHeight(), chart.ClientHeight());
  EXPECT_EQ(chart.ChartWidth(), 498);  // a single border on each side
}

TEST(UpdateCycle, EraseMessageIsAnsweredWithoutErasing) {
  OffscreenChart host;
  TPlumeChart& chart = host.Chart();
  AddValues(chart, skLine, {1, 2}, {1, 2});
  // A mark on the window that an erase in the background colour would wipe out.
  chart.Canvas().Brush().SetStyle(bsSolid);
  chart.Canvas().Brush().SetColor(clRed);
  chart.Canvas().FillRect(TRect{3, 3, 6, 6});
  ASSERT_EQ(chart.Window().Surface().Pixel(4, 4), clRed);
  const std::int64_t redraws = chart.RedrawRuns();
  TMessage erase;
  erase.Msg = WM_ERASEBKGND;
  chart.Dispatch(erase);
  // A nonzero result tells the window system that the background has been dealt with, so it does
  // not erase it itself. The mark staying red shows that the chart did not erase either, and the
  // count that it did not draw.
  EXPECT_EQ(erase.Result, 1);
  EXPECT_EQ(chart.Window().Surface().Pixel(4, 4), clRed);
  EXPECT_EQ(chart.RedrawRuns(), redraws);
}

// The setter stores the new value before it asks for a layout, so the value is in place although
// the call ends in an exception. The name is set because the message quotes it.
TEST(UpdateCycle, ChangesWithoutAParentRaiseTheWindowError) {
  TPlumeChart chart(nullptr);
  chart.SetName("Chart1");
  try {
    chart.SetTitle("no window");
    ADD_FAILURE() << "no error raised";
  } catch (const EInvalidOperation& e) {
    EXPECT_EQ(e.Message(), "Control 'Chart1' has no parent window");
  }
  EXPECT_EQ(chart.Title(), "no window");
}

// A zero scale is replaced by 1, while the other values tried, a negative one included, are stored
// as written.
TEST(Properties, ScaleZeroIsStoredAsOne) {
  struct Row {
    const char* label;
    float initial;
    float written;
    float stored;
    std::int64_t calculations;
  };
  // The change check looks at the written number, not at the stored one: 0 over 1 differs from 1,
  // so it costs a layout although 1 stays in place. Writing 1000 over 1000 is equal and costs
  // nothing.
  const Row rows[] = {
      {"0 over 1 keeps 1 and still recalculates", 1.0f, 0.0f, 1.0f, 1},
      {"0 over 1000 stores 1", 1000.0f, 0.0f, 1.0f, 1},
      {"negative stored as is", 1.0f, -2.0f, -2.0f, 1},
      {"fraction", 1.0f, 0.25f, 0.25f, 1},
      {"same value does nothing", 1000.0f, 1000.0f, 1000.0f, 0},
  };
  using Setter = void (TPlumeChart::*)(float);
  using Getter = float (TPlumeChart::*)() const;
  const struct {
    const char* axis;
    Setter set;
    Getter get;
  } axes[] = {{"X", &TPlumeChart::SetAxisXScale, &TPlumeChart::AxisXScale},
              {"Y", &TPlumeChart::SetAxisYScale, &TPlumeChart::AxisYScale}};
  for (const auto& axis : axes) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(axis.axis) + ": " + row.label);
      OffscreenChart host;
      TPlumeChart& chart = host.Chart();
      (chart.*axis.set)(row.initial);
      const std::int64_t calculations = chart.CalculateRuns();
      (chart.*axis.set)(row.written);
      EXPECT_EQ((chart.*axis.get)(), row.stored);
      EXPECT_EQ(chart.CalculateRuns() - calculations, row.calculations);
    }
  }
}

TEST(Properties, StringsCompareCaseSensitively) {
  OffscreenChart host;
  TPlumeChart& chart = host.Chart();
  const std::int64_t calculations = chart.CalculateRuns();
  chart.SetTitle("chart title");
  EXPECT_EQ(chart.CalculateRuns(), calculations + 1);
  EXPECT_EQ(chart.Title(), "chart title");
}

TEST(Series, GetSeriesOutsideTheListRaises) {
  OffscreenChart host;
  TPlumeChart& chart = host.Chart();
  chart.AddSeries(skLine);
  chart.AddSeries(skBar);
  // Two series make 0 and 1 valid. The list tries both neighbours of that range, -1 and 2, and
  // values further out, down to the smallest 32-bit number, which must appear in the message
  // unchanged.
  const std::int32_t indexes[] = {-1, 2, 3, std::numeric_limits<std::int32_t>::min()};
  for (std::int32_t index : indexes) {
    SCOPED_TRACE(index);
    try {
      chart.GetSeries(index);
      ADD_FAILURE() << "no error raised";
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message(), Format("List index out of bounds (%d)", index));
    }
  }
  EXPECT_EQ(chart.GetSeries(1)->Kind(), skBar);
  EXPECT_EQ(chart.SeriesCount(), 2);
}

TEST(Series, NewSeriesBelongToTheChartInOrder) {
  OffscreenChart host;
  TPlumeChart& chart = host.Chart();
  const TSeriesKind kinds[] = {skSmooth, skLine, skBar};
  for (TSeriesKind kind : kinds) {
    TPlumeSeries* s = chart.AddSeries(kind);
    EXPECT_EQ(s->Chart(), &chart);
    EXPECT_EQ(s->Caption(), "Series");
    EXPECT_EQ(s->LegendOffset(), 0);
    EXPECT_TRUE(s->Values().empty());
    EXPECT_EQ(s->Spline().NumberOfPoints(), 0);
  }
  for (std::int32_t i = 0; i < 3; ++i) EXPECT_EQ(chart.GetSeries(i)->Kind(), kinds[i]);
}

TEST(Series, MinimumAndMaximumOverThePlottedValues) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Row {
    const char* label;
    std::vector<double> x;
    std::vector<double> y;
    double minX, maxX, minY, maxY;
  };
  // A value counts only when both its coordinates are finite. In the fourth row that leaves (1, 5)
  // and (2, 3), so X runs from 1 to 2 and Y from 3 to 5; the 4 is dropped with its infinite Y.
  // With nothing to count, the minimum lies above the maximum, 1.7E308 against -1.7E308, which
  // tells an empty result from a real range.
  const Row rows[] = {
      {"empty series answers the sentinels", {}, {}, 1.7E308, -1.7E308, 1.7E308, -1.7E308},
      {"unsorted values", {3, -1, 2}, {10, 30, -20}, -1, 3, -20, 30},
      {"one value", {5}, {7}, 5, 5, 7, 7},
      {"values with a NaN or infinite coordinate take no part",
       {nan, 1, inf, 4, 2},
       {100, 5, 6, -inf, 3},
       1,
       2,
       3,
       5},
      {"only unplotted values", {nan, 1}, {1, inf}, 1.7E308, -1.7E308, 1.7E308, -1.7E308},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    OffscreenChart host;
    TPlumeSeries* s = host.Chart().AddSeries(skLine);
    // Keeps each AddXY from laying out the chart; no EndUpdate follows, so the extremes must come
    // from the values themselves, not from a layout.
    host.Chart().BeginUpdate();
    for (std::size_t i = 0; i < row.x.size(); ++i) s->AddXY(row.x[i], row.y[i]);
    EXPECT_EQ(s->GetMinX(), row.minX);
    EXPECT_EQ(s->GetMaxX(), row.maxX);
    EXPECT_EQ(s->GetMinY(), row.minY);
    EXPECT_EQ(s->GetMaxY(), row.maxY);
  }
}

// Values are kept in the order they were added, with duplicates: neither sorting by X nor merging
// the two (2, 1) entries is allowed.
TEST(Series, ValuesAreStoredUnchanged) {
  OffscreenChart host;
  TPlumeSeries* s = host.Chart().AddSeries(skLine);
  host.Chart().BeginUpdate();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  s->AddXY(2, 1, "b");
  s->AddXY(1, 2, "a");
  s->AddXY(2, 1, "b again");
  s->AddXY(nan, -0.0);
  ASSERT_EQ(s->Values().size(), 4u);
  EXPECT_EQ(s->Values()[0].X, 2);
  EXPECT_EQ(s->Values()[1].X, 1);
  EXPECT_EQ(s->Values()[2].Name, "b again");
  // NaN is unequal to itself and -0.0 equal to 0.0, so a plain comparison could not show that both
  // were stored unchanged.
  EXPECT_TRUE(std::isnan(s->Values()[3].X));
  EXPECT_TRUE(std::signbit(s->Values()[3].Y));
  s->Clear();
  EXPECT_TRUE(s->Values().empty());
}

}  // namespace
