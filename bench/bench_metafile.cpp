// Metafile speed: CreateMetafile of the demo chart, and the recorder alone on growing numbers
// of lines and texts. Records are written in one pass into one buffer, so the time per record
// must stay flat as the recording grows (the complexity fit reports O(N)).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "chart/PlumeChart.h"
#include "platform/Canvas.h"
#include "platform/EmfRecorder.h"
#include "platform/Forms.h"
#include "platform/Metafile.h"

namespace {

struct TDemoChart {
  TDemoChart() {
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(0, 0, 800, 600);
    Chart = TComponent::Create<TPlumeChart>(Form.get());
    Chart->SetParent(Form.get());
    Chart->SetBounds(8, 40, 754, 510);
    Chart->SetTitle("Look at me!\rI'm a PlumeChart!");
    Chart->SetAxisXOnePerValue(true);
    Chart->SetShowXGrid(false);
    Chart->SetAxisYScale(1000);
    Chart->BeginUpdate();
    const double x[] = {0,    2000, 2001, 2002, 2003, 2004, 2005, 2006,
                        2007, 2008, 2009, 2010, 2011, 2012, 2013, 2014};
    const double revenue[] = {0,        4904620,  15086420, 14696560, 14263160, 13711080,
                              13018880, 11901080, 10592340, 9750620,  9007960,  7980940,
                              6164060,  4182760,  3026420,  1907200};
    const double cash[] = {-9435276,  -12884809.79, 11849628.6, 8676685.24, 3856984.44, 3811447.44,
                           686684.1,  377060.42,    831488.06,  1517731.99, 1431460.27, 1158463.54,
                           737914.59, 386103.52,    249675.86,  119973};
    TPlumeSeries* a = Chart->AddSeries(skBar);
    a->SetCaption("Revenue");
    TPlumeSeries* b = Chart->AddSeries(skBar);
    b->SetCaption("Cash Flow");
    TPlumeSeries* c = Chart->AddSeries(skSmooth);
    c->SetCaption("Cum. Cash Flow");
    double cumulated = 0;
    for (int i = 0; i < 16; ++i) {
      a->AddXY(x[i], revenue[i]);
      b->AddXY(x[i], cash[i]);
      cumulated += cash[i];
      c->AddXY(x[i], cumulated);
    }
    Chart->EndUpdate();
  }
  std::unique_ptr<TForm> Form;
  TPlumeChart* Chart = nullptr;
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
