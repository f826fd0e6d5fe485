// Metafile speed: CreateMetafile of the demo chart, and the recorder alone on growing numbers
// of lines and texts. Records are written in one pass into one buffer, so the time per record
// must stay flat as the recording grows (the complexity fit reports O(N)).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "chart/PlumeChart.h"
#include "demo/DemoData.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/EmfRecorder.h"
#include "platform/graphics/Metafile.h"

namespace {

struct TDemoChart {
  TDemoChart() {
    ApplyDemoSettings(*Chart);
    AddDemoSeries(*Chart);
  }
  // The demo's chart: a client area of 752 x 508.
  std::unique_ptr<TPlumeChart> Chart = TPlumeChart::CreateOffscreen(752, 508);
};

void BM_CreateMetafileDemo(benchmark::State& state) {
  TDemoChart demo;
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::unique_ptr<TMetafile> m = demo.Chart->CreateMetafile();
    bytes = m->Data().size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["file_bytes"] = double(bytes);
}
BENCHMARK(BM_CreateMetafileDemo)->Unit(benchmark::kMillisecond);

// Lines with a pen change every 16 lines: selection, object records and line records.
void BM_RecordLines(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    TMetafile m;
    m.SetWidth(1000);
    m.SetHeight(1000);
    {
      TMetafileCanvas c(m);
      for (std::int32_t i = 0; i < n; ++i) {
        if (i % 16 == 0) c.Pen().SetColor(TColor(i));
        c.MoveTo(i % 1000, 0);
        c.LineTo(999 - i % 1000, 999);
      }
    }
    benchmark::DoNotOptimize(m.Data().data());
  }
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RecordLines)->RangeMultiplier(4)->Range(1 << 10, 1 << 18)->Complexity();

// Texts: measurement, UTF-16 conversion and the advance arrays.
void BM_RecordTexts(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    TMetafile m;
    m.SetWidth(1000);
    m.SetHeight(1000);
    {
      TMetafileCanvas c(m);
      c.Brush().SetStyle(bsClear);
      for (std::int32_t i = 0; i < n; ++i) c.TextOut(i % 900, i % 990, "Label 2014");
    }
    benchmark::DoNotOptimize(m.Data().data());
  }
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RecordTexts)->RangeMultiplier(4)->Range(1 << 8, 1 << 14)->Complexity();

}  // namespace
