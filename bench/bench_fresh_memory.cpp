// The memory side of drawing a chart to PNG: a new raster surface filled as a chart fills its
// ground, and the PNG encoding of the demo chart, the first on a thread (as in a program that
// saves one chart) and repeated (as in a batch). Each reports the page faults it takes in the
// counter "faults" (minor faults per iteration): on this kind of machine a fault of fresh
// memory costs microseconds, so a large buffer touched in 4 KiB pages weighs in.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "chart/PlumeChart.h"
#include "demo/DemoData.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/RasterSurface.h"

namespace {

long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

void ReportFaults(benchmark::State& state, long before) {
  state.counters["faults"] =
      benchmark::Counter(double(MinorFaults() - before), benchmark::Counter::kAvgIterations);
}

void DrawDemo(TRasterSurface& surface) {
  const std::unique_ptr<TPlumeChart> chart =
      TPlumeChart::CreateOffscreen(surface.Width(), surface.Height());
  chart->BeginUpdate();
  ApplyDemoSettings(*chart);
  AddDemoSeries(*chart);
  TCanvas canvas(&surface);
  chart->Calculate(surface.Width(), surface.Height());
  chart->DrawChart(canvas);
}

// A surface made, filled whole in one colour (a chart's ground) and freed: large ones are
// fresh memory each time.
void BM_NewSurfaceFilled(benchmark::State& state) {
  const auto width = std::int32_t(state.range(0));
  const auto height = std::int32_t(state.range(1));
  const long before = MinorFaults();
  for (auto _ : state) {
    TRasterSurface surface(width, height);
    TCanvas canvas(&surface);
    canvas.Brush().SetColor(clBtnFace);
    canvas.FillRect(TRect{0, 0, width, height});
    benchmark::DoNotOptimize(surface.Pixel(width - 1, height - 1));
  }
  ReportFaults(state, before);
}
BENCHMARK(BM_NewSurfaceFilled)
    ->Args({300, 200})
    ->Args({800, 600})
    ->Args({1920, 1080})
    ->Args({4000, 3000})
    ->Unit(benchmark::kMicrosecond);

// The demo chart's EncodePng, each on a thread of its own: the encoder's first image.
void BM_EncodeDemoFirstOnThread(benchmark::State& state) {
  TRasterSurface surface(800, 600);
  DrawDemo(surface);
  (void)surface.EncodePng();  // the drawing's own first touches out of the way
  long faults = 0;
  for (auto _ : state) {
    double seconds = 0;
    std::thread([&] {
      const long before = MinorFaults();
      const auto start = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(surface.EncodePng());
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      faults += MinorFaults() - before;
    }).join();
    state.SetIterationTime(seconds);
  }
  state.counters["faults"] = benchmark::Counter(double(faults), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EncodeDemoFirstOnThread)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The demo chart's EncodePng again and again on one thread, as a batch writes.
void BM_EncodeDemoRepeated(benchmark::State& state) {
  TRasterSurface surface(std::int32_t(state.range(0)), std::int32_t(state.range(1)));
  DrawDemo(surface);
  const long before = MinorFaults();
  for (auto _ : state) benchmark::DoNotOptimize(surface.EncodePng());
  ReportFaults(state, before);
}
BENCHMARK(BM_EncodeDemoRepeated)
    ->Args({800, 600})
    ->Args({2400, 1800})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
