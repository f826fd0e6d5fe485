// Dense and awkward series drawn exactly as this library has always drawn them: each case lays
// out a chart with a plot of fixed size, draws it and compares the fingerprint of the plot's
// inside (no text reaches it) with the one the straightforward drawing of every value gives.
// The cases hold what shortcuts for dense data could get wrong: thousands of values per pixel
// column, steps, spikes, gaps of values that are not drawn, values far outside the plot,
// coordinates that round from exactly .5, repeated values, and all five marker shapes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "chart/EngineMath.h"
#include "chart/PlumeChart.h"
#include "platform/base/PixelMath.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/RasterSurface.h"
#include "tests/chart/EngineFixture.h"
#include "tests/support/PixelProbe.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct TSeriesData {
  TSeriesKind Kind = skLine;
  std::vector<double> X, Y;
};

struct TCase {
  const char* Label;
  std::int32_t PlotWidth, PlotHeight;
  bool Monochrome;
  std::vector<TSeriesData> Series;
  std::uint64_t Expected;
};

class TRandom {
 public:
  explicit TRandom(std::uint32_t seed) : State_(seed) {}
  double Unit() {  // 0 <= value < 1
    State_ = State_ * 1664525u + 1013904223u;
    return double(State_ >> 8) / double(1u << 24);
  }

 private:
  std::uint32_t State_;
};

// The dense workload: y = 1000 sin(0.001 i + k) + (i mod 97) + 300 k over x = i.
std::vector<TSeriesData> Waves(std::int32_t count, std::int32_t n, double step = 1.0) {
  std::vector<TSeriesData> result;
  for (std::int32_t k = 0; k < count; ++k) {
    TSeriesData s;
    for (std::int32_t i = 0; i < n; ++i) {
      s.X.push_back(i * step);
      s.Y.push_back(1000.0 * std::sin(0.001 * i * step + k) + double(i % 97) + 300.0 * k);
    }
    result.push_back(std::move(s));
  }
  return result;
}

std::vector<TSeriesData> Steps() {
  std::vector<TSeriesData> result(3);
  for (std::int32_t i = 0; i < 6000; ++i) {
    result[0].X.push_back(i);
    result[0].Y.push_back(double((i / 400) % 5) * 100.0);
    result[1].X.push_back(i);
    result[1].Y.push_back(i % 1000 < 500 ? 20.0 : 480.0);
    result[2].X.push_back(i / 3);  // three values at each X
    result[2].Y.push_back(double(i % 3) * 150.0 + 30.0);
  }
  return result;
}

std::vector<TSeriesData> Spikes() {
  std::vector<TSeriesData> result(2);
  TRandom random(3);
  for (std::int32_t i = 0; i < 8000; ++i) {
    const double r = random.Unit();
    result[0].X.push_back(i);
    result[0].Y.push_back(r < 0.01 ? 1000.0 : r < 0.02 ? -1000.0 : random.Unit());
    result[1].X.push_back(i);
    result[1].Y.push_back(i % 500 == 250 ? 900.0 : 10.0 * std::sin(i * 0.01));
  }
  return result;
}

std::vector<TSeriesData> Gaps() {
  std::vector<TSeriesData> result = Waves(3, 9000);
  for (std::size_t i = 0; i < result[0].Y.size(); ++i) {
    if ((i / 300) % 4 == 1) result[0].Y[i] = kNaN;
    if (i % 97 == 13) result[1].Y[i] = kNaN;
    if (i % 1001 == 500) result[1].X[i] = kInf;
    if (i % 2 == 1) result[2].Y[i] = kNaN;  // no two drawn values next to each other
  }
  result[2].Y.front() = -kInf;
  return result;
}

// Values on a grid of halves, so that many pixel positions round from exactly .5.
std::vector<TSeriesData> Ties() {
  std::vector<TSeriesData> result(2);
  for (std::int32_t i = 0; i <= 1200; ++i) {
    result[0].X.push_back(i * 0.5);
    result[0].Y.push_back(double(i % 13) * 0.5 + (i % 2) * 100.25);
    result[1].X.push_back(600.0 - i * 0.5);
    result[1].Y.push_back(double((i * 7) % 601) * 0.5);
  }
  return result;
}

// A few values so large that the rest collapse onto one row, and values that saturate the
// pixel range.
std::vector<TSeriesData> FarOut() {
  std::vector<TSeriesData> result(3);
  for (std::int32_t i = 0; i < 3000; ++i) {
    result[0].X.push_back(i);
    result[0].Y.push_back(i == 1500 ? 1e300 : i == 2000 ? -1e300 : double(i % 50));
    result[1].X.push_back(i % 100 == 0 ? 1e305 * (i % 200 == 0 ? 1 : -1) : i);
    result[1].Y.push_back(double(i));
    result[2].X.push_back(i);
    result[2].Y.push_back(i % 2 ? 1.7e308 : -1.7e308);
  }
  return result;
}

// A random walk that often stays put, so that runs of values share one pixel.
std::vector<TSeriesData> Walks() {
  std::vector<TSeriesData> result(5);
  TRandom random(11);
  for (std::size_t k = 0; k < result.size(); ++k) {
    double x = 0, y = 0;
    for (std::int32_t i = 0; i < 5000; ++i) {
      const double r = random.Unit();
      if (r < 0.5) x += 0.05 + 0.1 * double(k);
      y += r < 0.3 ? 0.0 : r < 0.95 ? random.Unit() - 0.5 : 30.0 * (random.Unit() - 0.5);
      result[k].X.push_back(x);
      result[k].Y.push_back(y);
    }
  }
  return result;
}

std::vector<TSeriesData> Mixed() {
  std::vector<TSeriesData> result(4);
  result[0].Kind = skBar;
  result[1].Kind = skSmooth;
  result[3].Kind = skSmooth;
  for (std::int32_t i = 0; i < 40; ++i) {
    for (TSeriesData& s : result) s.X.push_back(i);
    result[0].Y.push_back(std::sin(i * 0.4) * 50.0);
    result[1].Y.push_back(i % 9 == 4 ? kNaN : std::cos(i * 0.3) * 60.0);
    result[2].Y.push_back(double(i % 5) * 20.0 - 40.0);
    result[3].Y.push_back(double(i / 4) * 10.0 - 60.0);
  }
  return result;
}

std::uint64_t DrawCase(const TCase& c) {
  engine_test::OffscreenChart fixture;
  TPlumeChart& chart = fixture.Chart();
  chart.BeginUpdate();
  chart.SetMonochrome(c.Monochrome);
  for (const TSeriesData& s : c.Series) engine_test::AddValues(chart, s.Kind, s.X, s.Y);
  engine_test::LayoutPlot(chart, c.PlotWidth, c.PlotHeight);
  TRasterSurface surface(chart.ChartWidth(), chart.ChartHeight());
  TCanvas canvas(&surface);
  chart.DrawChart(canvas);
  // Inside the frame: right of the 3-pixel Y axis, above the 3-pixel X axis.
  const TRect& plot = chart.PlotRect();
  return pixelprobe::PixelHash(surface,
                               TRect{plot.Left + 2, plot.Top + 1, plot.Right, plot.Bottom - 1});
}

std::string Hex(std::uint64_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%016llx", (unsigned long long)value);
  return text;
}

}  // namespace

TEST(LargeIdentity, DenseAndAwkwardSeriesKeepTheirPixels) {
  const std::vector<TCase> cases = {
      {"three waves of 20000 values", 700, 480, false, Waves(3, 20000), 0x69f3e3bd9c69377b},
      {"five waves, every marker shape", 640, 400, false, Waves(5, 6000, 0.7), 0x69b6aa7c071b6285},
      {"five waves, monochrome", 640, 400, true, Waves(5, 6000, 0.7), 0x548a0721c00eaf01},
      {"sparse waves", 700, 480, false, Waves(3, 300, 23.0), 0x327433688386a45a},
      {"steps", 500, 500, false, Steps(), 0xd5de44f4265c892a},
      {"spikes", 600, 300, false, Spikes(), 0xcf9eb2138cee8b82},
      {"gaps of values not drawn", 700, 480, false, Gaps(), 0x5c02b2841a7a40d4},
      {"ties at .5", 600, 300, false, Ties(), 0x3ed4788fbd1bc9a2},
      {"values far outside", 500, 300, false, FarOut(), 0x9631e874122f09fe},
      {"random walks", 420, 360, false, Walks(), 0x9df4c19b8a32aa9e},
      {"bars, smooth and line", 500, 300, false, Mixed(), 0x17011c2b1c6d2599},
      {"bars, smooth and line, monochrome", 500, 300, true, Mixed(), 0x5f29122728a902a0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    EXPECT_EQ(Hex(DrawCase(c)), Hex(c.Expected));
  }
}

// The layout rounds each value's pixel by a faster path than RoundToInt; it must give what
// RoundToInt gives for the extended formula at every boundary: exact ties, the values next to
// them, the edge of the fast path at 2^52, the saturation at the int32 limits, and values that
// are not finite.
TEST(LargeIdentity, ValuePixelsRoundAsTheExtendedFormula) {
  engine_test::OffscreenChart fixture;
  TPlumeChart& chart = fixture.Chart();
  engine_test::AddValues(chart, skLine, {0, 800}, {0, 800});
  engine_test::LayoutPlot(chart, 400, 400);
  ASSERT_FALSE(chart.AxisXOnePerValue());
  const auto expectedColumn = [&](double x) {
    return plume::engine::SatAdd(
        RoundToInt((static_cast<long double>(x) - chart.XMin()) * chart.XFactor()),
        chart.XOffset());
  };
  const auto expectedRow = [&](double y) {
    return plume::engine::SatAdd(
        chart.YBase(),
        -std::int64_t(RoundToInt((static_cast<long double>(y) - chart.YMin()) * chart.YFactor())));
  };
  std::vector<double> values;
  for (int k = -40; k <= 840; ++k) values.push_back(k);  // every tie when the factor is 1/2
  for (double v :
       {0.25, 1.0, 3.0, 799.0, 2147483647.0, 4294967295.0, 4294967296.0, 9007199254740992.0,
        18014398509481984.0, 36028797018963968.0, 1e300, std::numeric_limits<double>::max()}) {
    for (double s : {v, -v}) {
      values.push_back(s);
      values.push_back(std::nextafter(s, kInf));
      values.push_back(std::nextafter(s, -kInf));
    }
  }
  values.push_back(kNaN);
  values.push_back(kInf);
  values.push_back(-kInf);
  std::int32_t ties = 0;
  for (double v : values) {
    SCOPED_TRACE(v);
    const long double product = (static_cast<long double>(v) - chart.XMin()) * chart.XFactor();
    if (product - std::floor(product) == 0.5L) ++ties;
    std::int32_t column = 0, row = 0;
    chart.ChartToClient(v, v, column, row);
    EXPECT_EQ(column, expectedColumn(v));
    EXPECT_EQ(row, expectedRow(v));
  }
  EXPECT_GT(ties, 100);  // the table reaches the ties it is meant for
}

// The same with factors that are no binary fractions, so that the double and the extended
// products differ in their last bits: values on the ties of the extended formula (as near as
// a double gets), a few units in the last place either side, and random values.
TEST(LargeIdentity, ValuePixelsRoundAsTheExtendedFormulaForAwkwardFactors) {
  TRandom random(29);
  for (const auto& [low, high, size] : {std::tuple{0.0, 3.0, 397}, std::tuple{-7.3, 1e9, 611},
                                        std::tuple{1e15, 1e15 + 977.0, 503}}) {
    engine_test::OffscreenChart fixture;
    TPlumeChart& chart = fixture.Chart();
    engine_test::AddValues(chart, skLine, {low, high}, {low, high});
    engine_test::LayoutPlot(chart, size, size);
    ASSERT_FALSE(chart.AxisXOnePerValue());
    SCOPED_TRACE(chart.XFactor());
    const auto expected = [&](double v, double min, double factor) {
      return RoundToInt((static_cast<long double>(v) - min) * factor);
    };
    std::vector<double> values;
    for (int k = -20; k < size + 20; ++k) {
      const double tie = static_cast<double>(chart.XMin() + (k + 0.5L) / chart.XFactor());
      double below = tie, above = tie;
      values.push_back(tie);
      for (int step = 0; step < 4; ++step) {
        below = std::nextafter(below, -kInf);
        above = std::nextafter(above, kInf);
        values.push_back(below);
        values.push_back(above);
      }
      values.push_back(chart.XMin() + (high - low) * 1.2 * random.Unit() - 0.1 * (high - low));
    }
    for (double v : values) {
      std::int32_t column = 0, row = 0;
      chart.ChartToClient(v, v, column, row);
      ASSERT_EQ(column,
                plume::engine::SatAdd(expected(v, chart.XMin(), chart.XFactor()), chart.XOffset()))
          << v;
      ASSERT_EQ(row, plume::engine::SatAdd(
                         chart.YBase(), -std::int64_t(expected(v, chart.YMin(), chart.YFactor()))))
          << v;
    }
  }
}
