// Throughput of separate charts on separate threads: each thread builds the demo chart, lays
// it out, draws it on its own raster surface, exports it as a metafile and frees everything.
// "charts/s" is the whole process's rate; ideally it grows with the number of threads.
#include <benchmark/benchmark.h>

#include <memory>
#include <thread>
#include <vector>

#include "chart/PlumeChart.h"
#include "demo/DemoData.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/RasterSurface.h"

using namespace plume::gdi;  // the Windows-style calls and constants

namespace {

void BuildDrawExportFree() {
  const std::unique_ptr<TPlumeChart> chart = TPlumeChart::CreateOffscreen(800, 600);
  chart->BeginUpdate();
  ApplyDemoSettings(*chart);
  AddDemoSeries(*chart);
  TRasterSurface surface(800, 600);
  {
    TCanvas canvas(&surface);
    chart->Calculate(800, 600);
    chart->DrawChart(canvas);
  }
  std::unique_ptr<TMetafile> metafile = chart->CreateMetafile();
  benchmark::DoNotOptimize(metafile.get());
  benchmark::DoNotOptimize(surface.Pixel(400, 300));
}

void BM_DemoChartsOnThreads(benchmark::State& state) {
  BuildDrawExportFree();  // this thread's fonts and patterns, outside the measurement
  for (auto _ : state) BuildDrawExportFree();
  state.counters["charts/s"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DemoChartsOnThreads)
    ->Threads(1)
    ->Threads(2)
    ->Threads(4)
    ->Threads(8)
    ->Threads(int(std::thread::hardware_concurrency()))
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// One pen change (create, select, put down, delete) while many other contexts exist: its
// cost must not grow with the number of contexts in the process.
void BM_PenChangeAmongLiveContexts(benchmark::State& state) {
  std::vector<std::unique_ptr<TRasterSurface>> others;
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    others.push_back(std::make_unique<TRasterSurface>(1, 1));
  }
  TRasterSurface own(4, 4);
  for (auto _ : state) {
    HPEN pen = CreatePen(psSolid, 2, clRed);
    SelectObject(&own, pen);
    SelectObject(&own, GetStockObject(TStockObject::BlackPen));
    DeleteObject(pen);
  }
}
BENCHMARK(BM_PenChangeAmongLiveContexts)->Arg(1)->Arg(1000)->Arg(100000);

}  // namespace
