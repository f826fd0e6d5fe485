// What a chart viewer asks of the chart while the pointer moves: the value nearest to the
// pointer (NearestValue) over one line series of n values with growing X on an 800 x 600
// chart, after the first query of the layout has indexed it, and that first query itself; and
// the frames of panning and zooming three line series of n values each (a layout and a
// drawing of the window per frame, as the interactive mode makes them), with half of the data
// in view, a twentieth of it, and all of it; and saving such a chart as a PNG.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "chart/PlumeChart.h"

namespace {

std::unique_ptr<TPlumeChart> DenseChart(std::int64_t n, bool markers = true) {
  auto chart = TPlumeChart::CreateOffscreen(800, 600);
  chart->BeginUpdate();
  std::vector<double> x(static_cast<std::size_t>(n)), y(static_cast<std::size_t>(n));
  std::uint32_t seed = 2026;
  for (std::int64_t i = 0; i < n; ++i) {
    seed = seed * 1664525u + 1013904223u;
    x[std::size_t(i)] = double(i);
    y[std::size_t(i)] = 1000.0 * std::sin(double(i) * 1e-5) + double(seed % 200);
  }
  chart->AddSeries(skLine)->AddXY(x, y);
  chart->GetSeries(0)->SetShowMarkers(markers);
  chart->Calculate(800, 600);
  return chart;
}

// Pointer positions spread over the plot, as a moving mouse gives them.
std::vector<TPoint> Pointers(const TPlumeChart& chart) {
  const TRect plot = chart.PlotRect();
  std::vector<TPoint> points;
  std::uint32_t seed = 7;
  for (int k = 0; k < 4096; ++k) {
    seed = seed * 1664525u + 1013904223u;
    const std::int32_t x = plot.Left + std::int32_t(seed % std::uint32_t(plot.Right - plot.Left));
    seed = seed * 1664525u + 1013904223u;
    const std::int32_t y = plot.Top + std::int32_t(seed % std::uint32_t(plot.Bottom - plot.Top));
    points.push_back({x, y});
  }
  return points;
}

void BM_NearestValueQuery(benchmark::State& state) {
  const auto chart = DenseChart(state.range(0));
  const std::vector<TPoint> pointers = Pointers(*chart);
  std::int32_t series = 0, index = 0;
  TXYInfo value;
  chart->NearestValue(0, 0, 20, series, index, value);  // builds the index
  std::size_t k = 0;
  for (auto _ : state) {
    const TPoint& p = pointers[k++ & 4095];
    benchmark::DoNotOptimize(chart->NearestValue(p.X, p.Y, 20, series, index, value));
  }
}
BENCHMARK(BM_NearestValueQuery)
    ->Arg(1000)
    ->Arg(1000000)
    ->Arg(10000000)
    ->Unit(benchmark::kNanosecond);

// The second argument 0: a line without markers, which the layout places by columns, so that
// the first query places its values.
void BM_NearestValueFirstQuery(benchmark::State& state) {
  const auto chart = DenseChart(state.range(0), state.range(1) != 0);
  std::int32_t series = 0, index = 0;
  TXYInfo value;
  for (auto _ : state) {
    state.PauseTiming();
    chart->Calculate(800, 600);
    state.ResumeTiming();
    benchmark::DoNotOptimize(chart->NearestValue(400, 300, 20, series, index, value));
  }
}
BENCHMARK(BM_NearestValueFirstQuery)
    ->Args({1000000, 1})
    ->Args({10000000, 1})
    ->Args({10000000, 0})
    ->Unit(benchmark::kMillisecond);

// Three series of n values, without markers (dense data) unless asked, on an 800 x 600 window.
std::unique_ptr<TPlumeChart> PanChart(std::int64_t n, bool markers = false) {
  auto chart = TPlumeChart::CreateOffscreen(800, 600);
  chart->BeginUpdate();
  std::vector<double> x(static_cast<std::size_t>(n)), y(static_cast<std::size_t>(n));
  for (int k = 0; k < 3; ++k) {
    std::uint32_t seed = 99u + std::uint32_t(k);
    for (std::int64_t i = 0; i < n; ++i) {
      seed = seed * 1664525u + 1013904223u;
      x[std::size_t(i)] = double(i);
      y[std::size_t(i)] = 1000.0 * std::sin(double(i) * 1e-5 + k) + double(seed % 97) + 300.0 * k;
    }
    TPlumeSeries* series = chart->AddSeries(skLine);
    series->SetShowMarkers(markers);
    series->AddXY(x, y);
  }
  chart->SetInteractive(true);
  chart->EndUpdate();
  return chart;
}

// One frame of a drag: the view moves by 3 pixels, back and forth. A second argument of 1 draws
// markers on the values, which the layout places one by one.
void BM_PanFrame(benchmark::State& state) {
  const auto chart = PanChart(state.range(0), state.range(1) != 0);
  chart->ZoomView(0.5, 400, 300);  // part of the data: values beyond the plot too
  std::int32_t step = 3;
  std::int64_t frames = 0;
  for (auto _ : state) {
    chart->PanView(step, 0);
    if (++frames % 20 == 0) step = -step;
  }
  state.counters["values"] = double(3 * state.range(0));
}
BENCHMARK(BM_PanFrame)
    ->Args({100000, 0})
    ->Args({3000000, 0})
    ->Args({3000000, 1})
    ->Unit(benchmark::kMillisecond);

// The same, zoomed in to a twentieth of the data, as a look at a detail gives it: the frame
// costs the values in view, not all of them.
void BM_PanFrameZoomedIn(benchmark::State& state) {
  const auto chart = PanChart(state.range(0));
  chart->ZoomView(0.05, 400, 300);
  std::int32_t step = 3;
  std::int64_t frames = 0;
  for (auto _ : state) {
    chart->PanView(step, 0);
    if (++frames % 20 == 0) step = -step;
  }
}
BENCHMARK(BM_PanFrameZoomedIn)->Arg(3000000)->Unit(benchmark::kMillisecond);

// One frame of the wheel: zooming in and out again about the pointer.
void BM_ZoomFrame(benchmark::State& state) {
  const auto chart = PanChart(state.range(0));
  bool in = true;
  for (auto _ : state) {
    chart->ZoomView(in ? 0.8 : 1.25, 400, 300);
    in = !in;
  }
}
BENCHMARK(BM_ZoomFrame)->Arg(3000000)->Unit(benchmark::kMillisecond);

// Saving the whole chart of three series of n values as a PNG (a layout of its own, drawn on a
// raster and encoded), as an export of what the window shows; the counter gives ns a value.
void BM_SavePng(benchmark::State& state) {
  const auto chart = PanChart(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(chart->SaveToBytes(cfPng).size());
  state.counters["per value"] = benchmark::Counter(
      3.0 * double(state.range(0)),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SavePng)->Arg(3000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

}  // namespace
