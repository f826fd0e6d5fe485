// A view of a part of the data places only the values that can reach the plot: what is drawn
// from such a layout is what a layout of every value draws, pixel for pixel and record for
// record, and the values' positions read through the series stay those of a full layout.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "chart/ColumnReduction.h"
#include "chart/LayoutSteps.h"
#include "chart/PlumeChart.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/RasterSurface.h"
#include "platform/graphics/ScaledRasterSurface.h"
#include "tests/chart/EngineFixture.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/TestRandom.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct TData {
  std::vector<double> X, Y;
};

// n values with X ascending by `step` from 0 and a noisy wave for Y.
TData Wave(std::size_t n, double step = 1.0) {
  TData d;
  std::uint32_t seed = 11;
  for (std::size_t i = 0; i < n; ++i) {
    seed = seed * 1664525u + 1013904223u;
    d.X.push_back(double(i) * step);
    d.Y.push_back(100.0 * std::sin(double(i) * 0.01) + double(seed % 40));
  }
  return d;
}

// n values with X = 0, 1, ... (each X `repeats` times) and Y a random walk with jumps of up
// to `jump`; every `spikeEvery`-th value (0: none) leaps far up or down and back.
TData Walk(std::size_t n, std::uint32_t seed, std::int32_t jump = 5, std::size_t repeats = 1,
           std::size_t spikeEvery = 0) {
  TData d;
  test_support::TRandom random(seed);
  double y = 0;
  for (std::size_t i = 0; i < n; ++i) {
    y += random.Next(-jump, jump);
    d.X.push_back(double(i / repeats));
    d.Y.push_back(spikeEvery != 0 && i % spikeEvery == spikeEvery / 2
                      ? (i / spikeEvery % 2 ? 1e5 : -1e5)
                      : y);
  }
  return d;
}

// Plateaus of `width` values with a step between them: long runs on one row.
TData Steps(std::size_t n, std::size_t width) {
  TData d;
  for (std::size_t i = 0; i < n; ++i) {
    d.X.push_back(double(i));
    d.Y.push_back(double((i / width) % 7) * 10.0);
  }
  return d;
}

// Values that are not plotted: single ones, and runs of `run` in a row.
TData WithGaps(TData d, std::size_t every, std::size_t run) {
  for (std::size_t i = every / 2; i < d.Y.size(); i += every) {
    for (std::size_t k = i; k < i + run && k < d.Y.size(); ++k) d.Y[k] = kNaN;
  }
  return d;
}

// A line without markers, so that the window's layout places it by columns.
std::function<void(TPlumeSeries&)> Bare(std::int32_t width = 1,
                                        plume::TSeriesAxis axis = plume::saLeft) {
  return [=](TPlumeSeries& s) {
    s.SetShowMarkers(false);
    if (width != 1) s.SetStyle(TSeriesStyle{.LineWidth = width});
    s.SetAxis(axis);
  };
}

// A line with markers of its own look, which the window's layout places by columns when they
// are built-in ones and the values many.
std::function<void(TPlumeSeries&)> Marked(TMarkerShape shape, std::int32_t width = 1,
                                          std::int32_t size = 0,
                                          plume::TSeriesAxis axis = plume::saLeft) {
  return [=](TPlumeSeries& s) {
    TSeriesStyle style{.Marker = shape};
    if (width != 1) style.LineWidth = width;
    if (size != 0) style.MarkerSize = size;
    s.SetStyle(style);
    s.SetAxis(axis);
  };
}

struct TCase {
  const char* Label;
  std::function<void(TPlumeChart&)> Build;  // adds the series and sets the view
  bool Partial;                             // whether the window's layout leaves values out
  std::int32_t ByColumns = 0;               // the series the window's layout places by columns
};

void Add(TPlumeChart& chart, TSeriesKind kind, const TData& d,
         const std::function<void(TPlumeSeries&)>& setUp = nullptr) {
  TPlumeSeries* series = chart.AddSeries(kind);
  series->AddXY(d.X, d.Y);
  if (setUp) setUp(*series);
}

const TCase kCases[] = {
    {"dense line, zoomed in, markers",
     [](TPlumeChart& c) {
       Add(c, skLine, Wave(20000));
       c.SetViewX(9000, 9400);
     },
     true, 1},
    {"line without markers, thick and dashed, big markers elsewhere",
     [](TPlumeChart& c) {
       Add(c, skLine, Wave(5000), [](TPlumeSeries& s) {
         s.SetStyle(TSeriesStyle{.LineWidth = 6, .LineStyle = psDash});
         s.SetShowMarkers(false);
       });
       Add(c, skLine, Wave(5000, 0.5),
           [](TPlumeSeries& s) { s.SetStyle(TSeriesStyle{.LineWidth = 3, .MarkerSize = 9}); });
       c.SetViewX(1000, 1100);
     },
     true, 1},
    {"gaps and repeated X next to the view's ends",
     [](TPlumeChart& c) {
       TData d;
       for (int i = 0; i < 400; ++i) {
         d.X.push_back(double(i / 3));  // each X three times
         d.Y.push_back(i % 17 == 0 ? kNaN : double(i % 23));
       }
       d.Y[3 * 40 - 1] = kNaN;  // right before the view
       d.Y[3 * 60 + 1] = kNaN;  // right after it
       Add(c, skLine, d);
       c.SetViewX(40, 60);
     },
     true},
    {"scatter, monochrome, spikes far above and below",
     [](TPlumeChart& c) {
       c.SetMonochrome(true);
       TData d = Wave(3000);
       for (std::size_t i = 0; i < d.Y.size(); i += 97) d.Y[i] = i % 2 ? 1e6 : -1e6;
       Add(c, skScatter, d);
       Add(c, skLine, Wave(3000, 1.5));
       c.SetViewX(500, 800);
       c.SetViewY(-50, 200);
     },
     true, 1},
    {"one value far left, the next far right",
     [](TPlumeChart& c) {
       Add(c, skLine, TData{{-1e9, 1e9}, {0, 100}});
       Add(c, skLine, Wave(100));
       c.SetViewX(10, 20);
     },
     true},
    {"every value left of the view",
     [](TPlumeChart& c) {
       Add(c, skLine, Wave(1000));
       c.SetViewX(5000, 6000);
       c.SetViewY(0, 100);
     },
     true, 1},
    {"a series on the second Y axis and a hidden one",
     [](TPlumeChart& c) {
       Add(c, skLine, Wave(2000));
       Add(c, skLine, Wave(2000), [](TPlumeSeries& s) { s.SetAxis(plume::saRight); });
       Add(c, skLine, Wave(2000, 2.0), [](TPlumeSeries& s) { s.SetVisible(false); });
       c.SetViewX(300, 900);
     },
     true, 3},
    {"unsorted X",
     [](TPlumeChart& c) {
       TData d = Wave(2000);
       std::swap(d.X[10], d.X[1500]);
       Add(c, skLine, d);
       c.SetViewX(300, 900);
     },
     false},
    {"a NaN X",
     [](TPlumeChart& c) {
       TData d = Wave(2000);
       d.X[1999] = kNaN;
       Add(c, skLine, d);
       c.SetViewX(300, 900);
     },
     false},
    {"a smooth curve and an area",
     [](TPlumeChart& c) {
       Add(c, skSmooth, Wave(300));
       Add(c, skArea, Wave(300));
       c.SetViewX(100, 140);
     },
     false},
    {"stacked areas beside a line",
     [](TPlumeChart& c) {
       c.SetStacking(stStacked);
       Add(c, skArea, Wave(500));
       Add(c, skArea, Wave(500));
       Add(c, skLine, Wave(500));
       c.SetViewX(100, 200);
     },
     true},
    {"bars: one tick per value",
     [](TPlumeChart& c) {
       Add(c, skBar, Wave(50));
       Add(c, skLine, Wave(50));
     },
     false},
    {"logarithmic Y with values it has no place for, in view and beyond it",
     [](TPlumeChart& c) {
       TData d = Wave(2000);
       for (std::size_t i : {100u, 298u, 700u, 901u, 1500u}) d.Y[i] = -5;
       c.SetAxisYLog(true);
       Add(c, skLine, d);
       Add(c, skScatter, d, [](TPlumeSeries& s) { s.SetAxis(plume::saRight); });
       c.SetViewX(300, 900);
     },
     true, 1},
    {"value labels",
     [](TPlumeChart& c) {
       Add(c, skLine, Wave(300), [](TPlumeSeries& s) { s.SetValueLabels(vlAbove); });
       c.SetViewX(100, 120);
     },
     false},
    {"every value in view, few for the plot's positions",
     [](TPlumeChart& c) { Add(c, skLine, Wave(300)); }, false},
    {"every value in view, markers placed by columns",
     [](TPlumeChart& c) { Add(c, skLine, Wave(2000)); }, true, 1},
    // Lines without markers, placed by pixel columns.
    {"random walks, all in view, pens 1 to 3",
     [](TPlumeChart& c) {
       Add(c, skLine, Walk(200000, 1), Bare(1));
       Add(c, skLine, Walk(200000, 2, 40), Bare(2));
       Add(c, skLine, Walk(150000, 3, 2), Bare(3));
     },
     true, 3},
    {"random walks zoomed in, on both Y axes",
     [](TPlumeChart& c) {
       Add(c, skLine, Walk(300000, 4), Bare());
       Add(c, skLine, Walk(300000, 5, 300), Bare(2, plume::saRight));
       c.SetViewX(100000, 180000);
     },
     true, 2},
    {"zoomed in to fewer values than columns",
     [](TPlumeChart& c) {
       Add(c, skLine, Walk(100000, 6), Bare());
       c.SetViewX(50000, 50150);
     },
     true, 1},
    {"zoomed out beyond the data",
     [](TPlumeChart& c) {
       Add(c, skLine, Walk(100000, 7), Bare());
       c.SetViewX(-300000, 400000);
     },
     true, 1},
    {"spikes far beyond the plot, cut by a fixed Y range",
     [](TPlumeChart& c) {
       Add(c, skLine, Walk(200000, 8, 5, 1, 997), Bare());
       Add(c, skLine, Walk(200000, 9, 5, 1, 5003), Bare(3));
       c.SetViewY(-300, 300);
     },
     true, 2},
    {"steps: long runs on one row",
     [](TPlumeChart& c) {
       Add(c, skLine, Steps(200000, 5000), Bare());
       Add(c, skLine, Steps(200000, 333), Bare(2));
       c.SetViewX(20000, 170000);
     },
     true, 2},
    {"gaps: single values and runs not plotted",
     [](TPlumeChart& c) {
       Add(c, skLine, WithGaps(Walk(200000, 10), 4999, 1), Bare());
       Add(c, skLine, WithGaps(Walk(200000, 11), 20011, 3000), Bare(2));
       TData edges = Walk(200000, 12);
       edges.X.front() = -HUGE_VAL;  // X ascends, yet the ends are not plotted
       edges.X.back() = HUGE_VAL;
       Add(c, skLine, edges, Bare());
     },
     true, 3},
    {"repeated X: several values a column at every zoom",
     [](TPlumeChart& c) {
       Add(c, skLine, Walk(200000, 13, 30, 700), Bare());
       Add(c, skLine, Walk(200000, 14, 30, 3), Bare());
       c.SetViewX(50, 200);
     },
     true, 2},
    {"logarithmic Y with values it has no place for, dense",
     [](TPlumeChart& c) {
       TData d = Walk(200000, 15, 3);
       for (double& y : d.Y) y = std::abs(y) < 5 ? (y < 0 ? -1.0 : 0.0) : std::abs(y);
       c.SetAxisYLog(true);
       Add(c, skLine, d, Bare());
       Add(c, skLine, Walk(200000, 16), Bare(1, plume::saRight));
       c.SetViewX(40000, 150000);
     },
     true, 2},
    {"a hidden series and a monochrome chart",
     [](TPlumeChart& c) {
       c.SetMonochrome(true);
       Add(c, skLine, Walk(100000, 17), Bare());
       Add(c, skLine, Walk(100000, 18), [](TPlumeSeries& s) {
         s.SetShowMarkers(false);
         s.SetStyle(TSeriesStyle{.LineStyle = psDash});  // drawn value by value
       });
       Add(c, skLine, Walk(100000, 19), [](TPlumeSeries& s) {
         s.SetShowMarkers(false);
         s.SetVisible(false);
       });
       c.SetViewX(10000, 60000);
     },
     true, 2},
    {"zoomed out",
     [](TPlumeChart& c) {
       Add(c, skLine, Wave(2000), [](TPlumeSeries& s) {
         s.SetStyle(TSeriesStyle{.Marker = msCross});  // drawn value by value
       });
       c.SetViewX(-5000, 9000);
     },
     false},
    // Lines with markers placed by columns.
    {"random walks with every built-in marker, all in view",
     [](TPlumeChart& c) {
       Add(c, skLine, Walk(30000, 31), Marked(msSquare));
       Add(c, skLine, Walk(30000, 32, 40), Marked(msCircle, 2));
       Add(c, skLine, Walk(20000, 33, 2), Marked(msTriangle, 1, 5));
       Add(c, skLine, Walk(20000, 34, 9), Marked(msDiamond, 3, 2));
       // The palette's triangle pointing down, and no marker at all.
       Add(c, skLine, Walk(10000, 35, 3), Marked(msNone));
       Add(c, skLine, Walk(10000, 36, 3));
       Add(c, skLine, Walk(10000, 37, 3));
       Add(c, skLine, Walk(10000, 38, 3));
     },
     true, 8},
    {"markers beyond the plot: spikes cut by a fixed Y range, zoomed in",
     [](TPlumeChart& c) {
       Add(c, skLine, Walk(60000, 39, 5, 1, 397), Marked(msSquare, 2, 6));
       Add(c, skLine, Walk(60000, 40, 60, 1, 1003), Marked(msCircle, 1, 1, plume::saRight));
       c.SetViewX(10000, 50000);
       c.SetViewY(-300, 300);
     },
     true, 2},
    {"markers on steps, gaps and repeated X",
     [](TPlumeChart& c) {
       Add(c, skLine, Steps(40000, 333), Marked(msDiamond));
       Add(c, skLine, WithGaps(Walk(40000, 41), 1999, 300), Marked(msSquare, 1, 3));
       Add(c, skLine, Walk(40000, 42, 30, 200), Marked(msTriangle));
       c.SetViewX(100, 36000);
     },
     true, 3},
    {"markers on a logarithmic axis with values it has no place for",
     [](TPlumeChart& c) {
       TData d = Walk(60000, 43, 3);
       for (double& y : d.Y) y = std::abs(y) < 5 ? (y < 0 ? -1.0 : 0.0) : std::abs(y);
       c.SetAxisYLog(true);
       Add(c, skLine, d, Marked(msCircle));
       c.SetViewX(10000, 50000);
     },
     true, 1},
    {"markers zoomed in to fewer values than columns, and a cross drawn value by value",
     [](TPlumeChart& c) {
       Add(c, skLine, Walk(100000, 44), Marked(msSquare, 1, 4));
       Add(c, skLine, Walk(100000, 45), Marked(msCross));
       c.SetViewX(50000, 50150);
     },
     true, 1},
};

bool AnyPartial(const TChartLayout& layout) {
  for (const TSeriesLayout& s : layout.Series) {
    if (s.Partial()) return true;
  }
  return false;
}

imagecompare::Image Raster(const TPlumeChart& chart, const TChartLayout& layout) {
  TRasterSurface surface(layout.ChartWidth, layout.ChartHeight);
  TCanvas canvas(&surface);
  chart.DrawLayout(canvas, layout);
  return imagecompare::FromSurface(surface);
}

imagecompare::Image HiDpi(const TPlumeChart& chart, const TChartLayout& layout,
                          std::int32_t scale = 2) {
  TScaledRasterSurface surface(layout.ChartWidth, layout.ChartHeight);
  surface.SetDeviceScale(scale);
  TCanvas canvas(&surface);
  chart.DrawLayout(canvas, layout);
  return imagecompare::FromCairo(surface.ShownSurface());
}

std::vector<std::uint8_t> Emf(const TPlumeChart& chart, const TChartLayout& layout) {
  TMetafile metafile;
  metafile.SetWidth(layout.ChartWidth);
  metafile.SetHeight(layout.ChartHeight);
  {
    TMetafileCanvas canvas(metafile);
    chart.DrawLayout(canvas, layout);
  }
  return metafile.Data();
}

// The lines of a line placed by columns, one list of points each.
std::vector<std::vector<TPoint>> ReducedLine(const TSeriesLayout& placed) {
  std::vector<std::vector<TPoint>> lines;
  for (std::size_t k = 0; k < placed.Line.size(); ++k) {
    if (std::find(placed.LineStarts.begin(), placed.LineStarts.end(), k) !=
        placed.LineStarts.end()) {
      lines.emplace_back();
    }
    if (lines.empty()) lines.emplace_back();  // points before the first start: a fault
    lines.back().push_back(placed.Line[k]);
  }
  return lines;
}

// What the column reduction keeps of the values [begin, end) a full layout placed, broken where
// a value is not placed.
std::vector<std::vector<TPoint>> ReductionOf(const TPlumeSeries& series, const TSeriesLayout& full,
                                             std::size_t begin, std::size_t end) {
  std::vector<std::vector<TPoint>> lines;
  std::vector<TPoint> points;
  plume::engine::TColumnReducer reducer(points);
  const auto finish = [&] {
    reducer.Finish();
    if (!points.empty()) lines.push_back(points);
    points.clear();
  };
  for (std::size_t i = begin; i < end; ++i) {
    if (TPlumeSeries::IsPlotted(series.Stored(i)) && full.Placed(i)) {
      reducer.Add(full.Pixels[i]);
    } else {
      finish();
    }
  }
  finish();
  return lines;
}

// The markers that a full layout of the values [begin, end) draws where repeats change
// nothing: the last one at each position, in the order of their values.
std::vector<TPoint> LastMarkersOf(const TPlumeSeries& series, const TSeriesLayout& full,
                                  std::size_t begin, std::size_t end) {
  std::map<std::pair<std::int32_t, std::int32_t>, std::size_t> last;
  for (std::size_t i = begin; i < end; ++i) {
    if (TPlumeSeries::IsPlotted(series.Stored(i)) && full.Placed(i)) {
      last[{full.Pixels[i].X, full.Pixels[i].Y}] = i;
    }
  }
  std::vector<std::size_t> kept;
  for (const auto& [at, i] : last) kept.push_back(i);
  std::sort(kept.begin(), kept.end());
  std::vector<TPoint> markers;
  for (const std::size_t i : kept) markers.push_back(full.Pixels[i]);
  return markers;
}

// The markers of a line placed by columns: those a full layout draws, each inside the plot and
// some beyond it, in the same order.
void ExpectLastMarkers(const TPlumeSeries& series, const TSeriesLayout& part,
                       const TSeriesLayout& full, const TRect& plotRect) {
  const bool drawn = series.ShowMarkers() && series.Style().Marker != msNone;
  if (!drawn) {
    EXPECT_TRUE(part.Markers.empty());
    return;
  }
  const std::vector<TPoint> expected =
      LastMarkersOf(series, full, part.PlacedBegin, part.PlacedEndOf(part.ValueCount));
  const TRect plot = NormalizedRect(plotRect);
  const auto inside = [&](const std::vector<TPoint>& points) {
    std::vector<TPoint> in;
    for (const TPoint& p : points) {
      if (p.X >= plot.Left && p.X <= plot.Right && p.Y >= plot.Top && p.Y <= plot.Bottom) {
        in.push_back(p);
      }
    }
    return in;
  };
  EXPECT_EQ(inside(part.Markers), inside(expected));
  std::size_t k = 0;
  for (const TPoint& p : part.Markers) {
    while (k < expected.size() && !(expected[k] == p)) ++k;
    ASSERT_LT(k, expected.size()) << "a marker a full layout does not draw, or out of order: "
                                  << p.X << "," << p.Y;
    ++k;
  }
}

TEST(VisibleValues, APartOfTheDataDrawsAsEveryValueDoes) {
  for (const TCase& c : kCases) {
    SCOPED_TRACE(c.Label);
    const auto chart = TPlumeChart::CreateOffscreen(420, 300);
    chart->BeginUpdate();
    c.Build(*chart);
    chart->EndUpdate();
    chart->Calculate(420, 300);  // a frame's layout, once the window exists
    // The window's layout, and what a layout of every value gives (an export's).
    const TChartLayout& shown = chart->Layout();
    ASSERT_TRUE(shown.VisibleValuesOnly);
    EXPECT_EQ(AnyPartial(shown), c.Partial);
    const TChartLayout whole = chart->ComputeLayout(chart->Canvas(), 420, 300);
    ASSERT_FALSE(AnyPartial(whole));
    EXPECT_EQ(shown.LogOmitted, whole.LogOmitted);
    TChartLayout completed = shown;
    plume::chart::detail::PlaceEveryValue(*chart, completed);
    EXPECT_FALSE(AnyPartial(completed));

    for (std::int32_t s = 0; s < chart->SeriesCount(); ++s) {
      const TPlumeSeries& series = *chart->GetSeries(s);
      const TSeriesLayout& full = whole.Series[std::size_t(s)];
      const TSeriesLayout& part = shown.Series[std::size_t(s)];
      for (std::size_t i = 0; i < series.Values().size(); ++i) {
        const TXYInfo v = series.Values()[i];
        if (part.Placed(i)) {
          ASSERT_EQ(part.Pixels[i], full.Pixels[i]) << "value " << i;
        }
        ASSERT_EQ(completed.Series[std::size_t(s)].Placed(i), full.Placed(i)) << "value " << i;
        if (full.Placed(i)) {
          ASSERT_EQ(completed.Series[std::size_t(s)].Pixels[i], full.Pixels[i]);
        }
        // The series reads every value where a full layout has it.
        const TPoint p = full.Placed(i) ? full.Pixels[i] : TPoint{};
        ASSERT_EQ((TPoint{v.Px, v.Py}), p) << "value " << i;
        ASSERT_EQ(v.Bounds, ValueBounds(full, series.Kind(), series.Stored(i), i));
        ASSERT_EQ(series.Values().Pixel(i), p);
      }
    }
    // A line placed by columns holds what the reduction of every value it would draw keeps.
    std::int32_t byColumns = 0;
    for (std::int32_t s = 0; s < chart->SeriesCount(); ++s) {
      const TSeriesLayout& part = shown.Series[std::size_t(s)];
      if (!part.Reduced) continue;
      ++byColumns;
      SCOPED_TRACE(s);
      EXPECT_EQ(ReducedLine(part),
                ReductionOf(*chart->GetSeries(s), whole.Series[std::size_t(s)], part.PlacedBegin,
                            part.PlacedEndOf(part.ValueCount)));
      ExpectLastMarkers(*chart->GetSeries(s), part, whole.Series[std::size_t(s)], shown.PlotRect);
    }
    EXPECT_EQ(byColumns, c.ByColumns);
    EXPECT_EQ(Raster(*chart, shown).Pixels, Raster(*chart, whole).Pixels);
    // A high-density window draws anti-aliased paths: it places every value. At scale 1 the
    // window's surface is the raster and draws the layout as it is.
    EXPECT_EQ(HiDpi(*chart, shown).Pixels, HiDpi(*chart, whole).Pixels);
    EXPECT_EQ(HiDpi(*chart, shown, 1).Pixels, Raster(*chart, whole).Pixels);
    // A metafile records every value as always.
    EXPECT_EQ(Emf(*chart, shown), Emf(*chart, whole));
    // A PNG, laid out for its raster as the window is, shows what every value draws.
    const imagecompare::Image png = imagecompare::DecodePng(chart->SaveToBytes(cfPng));
    EXPECT_EQ(png.Pixels,
              Raster(*chart, chart->ComputeLayout(chart->Canvas(), png.Width, png.Height)).Pixels);
    // The window shows what an export of the view shows.
    TRasterSurface window(420, 300);
    TCanvas canvas(&window);
    chart->DrawChart(canvas);
    EXPECT_EQ(imagecompare::FromSurface(window).Pixels, Raster(*chart, whole).Pixels);
  }
}

// The window's surface says that repeats change nothing where they do not: at scale 1, where
// it is the raster, a line drawn twice shows what it shows once; above, anti-aliased edges
// darken with each drawing.
TEST(VisibleValues, TheWindowSurfaceSkipsRepeatsAtScaleOneOnly) {
  for (const std::int32_t scale : {1, 2}) {
    SCOPED_TRACE(scale);
    const auto draw = [&](int times) {
      TScaledRasterSurface surface(60, 40);
      surface.SetDeviceScale(scale);
      TCanvas canvas(&surface);
      for (int k = 0; k < times; ++k) {
        canvas.MoveTo(3, 5);
        canvas.LineTo(50, 31);
      }
      EXPECT_EQ(surface.RepeatsChangeNothing(), scale == 1);
      return imagecompare::FromCairo(surface.ShownSurface()).Pixels;
    };
    EXPECT_EQ(draw(1) == draw(2), scale == 1);
  }
}

// The window's layout of a line placed by columns follows every change of its values: the
// summary it keeps from one layout to the next is kept only while values are only added.
void FollowsEveryChange(bool markers) {
  const auto chart = TPlumeChart::CreateOffscreen(420, 300);
  chart->BeginUpdate();
  TPlumeSeries& series = *chart->AddSeries(skLine);
  series.SetShowMarkers(markers);
  TData start = Walk(400000, 21);
  start.Y[200100] = 1e4;  // the top of its column, until it is deleted
  series.AddXY(start.X, start.Y);
  chart->SetViewY(-400, 400);
  chart->EndUpdate();
  struct TStep {
    const char* Label;
    std::function<void()> Change;
  } steps[] = {
      {"the first layout", [] {}},
      {"one value added", [&] { series.AddXY(400000, 350); }},
      {"values added in bulk",
       [&] {
         TData more = Walk(5000, 22);
         for (double& x : more.X) x += 400001;
         series.AddXY(more.X, more.Y);
       }},
      {"a value deleted early, one added",
       [&] {
         series.Delete(200100);
         series.AddXY(405002, -350);
       }},
      {"cleared and filled again",
       [&] {
         series.Clear();
         const TData d = Walk(420000, 23, 9);
         series.AddXY(d.X, d.Y);
       }},
      {"the oldest dropped at a capacity",
       [&] {
         series.SetCapacity(300000);  // the first value now lies inside a chunk
         for (int i = 0; i < 500; ++i) series.AddXY(420000 + i, i % 2 ? 390 : -390);
       }},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.Label);
    chart->BeginUpdate();  // one layout after the whole change
    step.Change();
    chart->EndUpdate();
    chart->Calculate(420, 300);
    const TChartLayout& shown = chart->Layout();
    const TSeriesLayout& part = shown.Series[0];
    ASSERT_TRUE(part.Reduced);
    const TChartLayout whole = chart->ComputeLayout(chart->Canvas(), 420, 300);
    EXPECT_EQ(ReducedLine(part), ReductionOf(series, whole.Series[0], part.PlacedBegin,
                                             part.PlacedEndOf(part.ValueCount)));
    ExpectLastMarkers(series, part, whole.Series[0], shown.PlotRect);
    EXPECT_EQ(Raster(*chart, shown).Pixels, Raster(*chart, whole).Pixels);
  }
}

TEST(VisibleValues, ALinePlacedByColumnsFollowsEveryChangeOfItsValues) {
  for (const bool markers : {false, true}) {
    SCOPED_TRACE(markers ? "markers" : "no markers");
    FollowsEveryChange(markers);
  }
}

// The nearest value of a partial layout, and of a line placed by columns, is the one a full
// layout finds.
TEST(VisibleValues, TheNearestValueIsFoundInTheViewAsInTheWholeData) {
  struct TLook {
    const char* Label;
    bool Markers;
    TMarkerShape Shape;
    bool ByColumns;
  } looks[] = {
      {"cross markers, placed value by value", true, msCross, false},
      {"built-in markers, placed by columns", true, msSquare, true},
      {"no markers, placed by columns", false, msSquare, true},
  };
  for (const TLook& look : looks) {
    SCOPED_TRACE(look.Label);
    const auto chart = TPlumeChart::CreateOffscreen(420, 300);
    chart->BeginUpdate();
    chart->AddSeries(skLine)->AddXY(Wave(50000).X, Wave(50000).Y);
    chart->GetSeries(0)->SetShowMarkers(look.Markers);
    chart->GetSeries(0)->SetStyle(TSeriesStyle{.Marker = look.Shape});
    chart->SetViewX(20000, 20300);
    chart->EndUpdate();
    chart->Calculate(420, 300);
    ASSERT_TRUE(AnyPartial(chart->Layout()));
    const TRect plot = chart->PlotRect();
    const TPlumeSeries& series = *chart->GetSeries(0);
    test_support::TRandom random(5);
    for (int k = 0; k < 200; ++k) {
      const std::int32_t x = random.Next(plot.Left, plot.Right);
      const std::int32_t y = random.Next(plot.Top, plot.Bottom);
      std::int64_t best = std::numeric_limits<std::int64_t>::max();
      std::size_t bestIndex = 0;
      for (std::size_t i = 0; i < series.Values().size(); ++i) {
        const TXYInfo v = series.Values()[i];
        if (v.Px < plot.Left || v.Px > plot.Right || v.Py < plot.Top || v.Py > plot.Bottom)
          continue;
        const std::int64_t d =
            std::int64_t(v.Px - x) * (v.Px - x) + std::int64_t(v.Py - y) * (v.Py - y);
        if (d < best) {
          best = d;
          bestIndex = i;
        }
      }
      std::int32_t s = -1, index = -1;
      TXYInfo value;
      const bool found = chart->NearestValue(x, y, 30, s, index, value);
      ASSERT_EQ(found, best <= 900) << x << "," << y;
      if (found) {
        EXPECT_EQ(std::size_t(index), bestIndex) << x << "," << y;
      }
    }
    EXPECT_EQ(chart->Layout().Series[0].Reduced, look.ByColumns);
  }
}

// Placing by columns finds a column's values by binary search over X and its extremes from
// the smallest and largest Y: the column never falls as X grows and the row never rises as Y
// grows, also next to the ties of the rounding, where the extended formula decides, and for
// the decades of a logarithmic axis.
TEST(VisibleValues, PixelsNeverStepBackAsValuesGrow) {
  struct TRow {
    const char* Label;
    double Min, Factor;
    bool Log;
  } rows[] = {
      {"a factor of a tenth", 0.3, 0.1, false},
      {"an awkward factor", -17.25, 3.0 / 7.0, false},
      {"a large factor far from 0", 1e6, 123456.789, false},
      {"products near 2^50", 0, 0x1p49, false},
      {"a logarithmic axis", 0.001, 57.3, true},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Label);
    TChartLayout layout;
    layout.PlotRect = TRect{0, 0, 400, 300};
    layout.XMin = layout.YMin = row.Min;
    layout.XFactor = layout.YFactor = row.Factor;
    layout.XOffset = 7;
    layout.YBase = 300;
    layout.YScale.Valid = row.Log;
    layout.YScale.Logarithmic = row.Log;
    // Values a few steps of the last digit around each tie of the rounding, ascending.
    std::vector<double> values;
    for (int k = -40; k < 40; ++k) {
      double tie = row.Log ? row.Min * std::pow(10.0, (k + 40.5) / row.Factor)
                           : row.Min + (k + 0.5) / row.Factor;
      for (int step = 0; step < 6; ++step) tie = std::nextafter(tie, -HUGE_VAL);
      for (int step = 0; step < 12; ++step) {
        values.push_back(tie);
        tie = std::nextafter(tie, HUGE_VAL);
      }
    }
    std::sort(values.begin(), values.end());
    std::int32_t lastColumn = std::numeric_limits<std::int32_t>::min();
    std::int32_t lastRow = std::numeric_limits<std::int32_t>::max();
    for (const double v : values) {
      std::int32_t column = 0, r = 0;
      plume::chart::detail::ChartToClient(layout, v, v, column, r);
      if (!row.Log) {
        ASSERT_GE(column, lastColumn) << v;
      }
      ASSERT_LE(r, lastRow) << v;
      lastColumn = column;
      lastRow = r;
    }
  }
}

// Whether the X values ascend follows every way values come and go.
TEST(VisibleValues, TheSeriesKnowsWhetherItsXValuesAscend) {
  struct TRow {
    const char* Label;
    std::vector<double> X;
    bool Ascending;
  } rows[] = {
      {"none", {}, true},
      {"equal and rising", {1, 1, 2, 5, 5}, true},
      {"infinities at the ends", {-HUGE_VAL, 0, HUGE_VAL}, true},
      {"one step down", {1, 2, 1.5, 3}, false},
      {"a NaN first", {kNaN, 1, 2}, false},
      {"a NaN last", {1, 2, kNaN}, false},
      {"a NaN between", {1, kNaN, 2}, false},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Label);
    engine_test::OffscreenChart host;
    TPlumeChart& chart = host.Chart();
    chart.BeginUpdate();
    TPlumeSeries* one = chart.AddSeries(skLine);
    TPlumeSeries* many = chart.AddSeries(skLine);
    for (double x : row.X) one->AddXY(x, 0.0);
    many->AddXY(row.X, std::vector<double>(row.X.size(), 0.0));
    EXPECT_EQ(one->XAscending(), row.Ascending);
    EXPECT_EQ(many->XAscending(), row.Ascending);
  }
  engine_test::OffscreenChart host;
  TPlumeChart& chart = host.Chart();
  chart.BeginUpdate();
  TPlumeSeries* s = chart.AddSeries(skLine);
  s->AddXY(std::vector<double>{1, 5, 2, 6}, std::vector<double>(4, 0.0));
  EXPECT_FALSE(s->XAscending());
  s->AddXY(7, 0);  // still after the step down
  EXPECT_FALSE(s->XAscending());
  s->Delete(2);  // 1 5 6 7
  EXPECT_TRUE(s->XAscending());
  s->AddXY(6.5, 0);  // below the last
  EXPECT_FALSE(s->XAscending());
  s->Clear();
  EXPECT_TRUE(s->XAscending());
  // A series at its capacity drops the oldest: a step down among them goes with them.
  s->SetCapacity(3);
  for (double x : {1.0, 0.0, 2.0, 3.0}) s->AddXY(x, 0);  // 0 2 3 kept: 1 -> 0 is the step
  EXPECT_TRUE(s->XAscending());
  s->AddXY(kNaN, 0);  // 2 3 NaN
  EXPECT_FALSE(s->XAscending());
  for (double x : {4.0, 5.0}) s->AddXY(x, 0);  // NaN 4 5
  EXPECT_FALSE(s->XAscending());
  s->AddXY(6.0, 0);  // 4 5 6
  EXPECT_TRUE(s->XAscending());
}

}  // namespace
