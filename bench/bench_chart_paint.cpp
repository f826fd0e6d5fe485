// Painting speed: the demo chart, and layout plus painting of long line series. The counter
// "allocs" is the number of operator new calls of one iteration: it must not grow with the
// number of values.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

#include "chart/PlumeChart.h"
#include "demo/DemoData.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/RasterSurface.h"

namespace {
std::atomic<std::int64_t> Allocations{0};
}  // namespace

// The replaced global allocation functions pair malloc with free, which the compiler cannot
// see through where it inlines them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  Allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

struct TBenchChart {
  TBenchChart() { Chart->BeginUpdate(); }
  std::unique_ptr<TPlumeChart> Chart = TPlumeChart::CreateOffscreen(800, 600);
};

void AddDemoData(TPlumeChart& chart) {
  ApplyDemoSettings(chart);
  AddDemoSeries(chart);
}

void BM_DrawChartDemo(benchmark::State& state) {
  TBenchChart b;
  AddDemoData(*b.Chart);
  b.Chart->SetMonochrome(state.range(0) != 0);
  TRasterSurface surface(800, 600);
  TCanvas canvas(&surface);
  b.Chart->Calculate(800, 600);
  b.Chart->DrawChart(canvas);  // loads the patterns once, outside the measurement
  std::int64_t allocations = 0;
  for (auto _ : state) {
    const std::int64_t before = Allocations.load();
    b.Chart->DrawChart(canvas);
    allocations = Allocations.load() - before;
  }
  state.counters["allocs"] = double(allocations);
}
BENCHMARK(BM_DrawChartDemo)->ArgName("monochrome")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One line series of n values: a slow wave with a small saw on it, so that neighbouring
// values differ by a few pixels, as measured data does.
void AddWaveSeries(TPlumeChart& chart, std::int64_t n) {
  TPlumeSeries* series = chart.AddSeries(skLine);
  for (std::int64_t i = 0; i < n; ++i) {
    series->AddXY(double(i), 1000.0 * std::sin(double(i) * 0.001) + double(i % 97));
  }
}

void BM_CalculateAndDrawLine(benchmark::State& state) {
  TBenchChart b;
  const auto n = std::int64_t(state.range(0));
  AddWaveSeries(*b.Chart, n);
  TRasterSurface surface(800, 600);
  TCanvas canvas(&surface);
  std::int64_t allocations = 0;
  for (auto _ : state) {
    b.Chart->Calculate(800, 600);
    const std::int64_t before = Allocations.load();
    b.Chart->DrawChart(canvas);
    allocations = Allocations.load() - before;
  }
  state.counters["draw_allocs"] = double(allocations);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_CalculateAndDrawLine)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_DrawLineOnly(benchmark::State& state) {
  TBenchChart b;
  const auto n = std::int64_t(state.range(0));
  AddWaveSeries(*b.Chart, n);
  TRasterSurface surface(800, 600);
  TCanvas canvas(&surface);
  b.Chart->Calculate(800, 600);
  for (auto _ : state) b.Chart->DrawChart(canvas);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DrawLineOnly)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
