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
#include "platform/Canvas.h"
#include "platform/Forms.h"
#include "platform/RasterSurface.h"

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
  TBenchChart() {
    Form = std::make_unique<TForm>(nullptr);
    Chart = TComponent::Create<TPlumeChart>(Form.get());
    Chart->SetParent(Form.get());
    Chart->SetBounds(0, 0, 800, 600);
    Chart->BeginUpdate();
  }
  std::unique_ptr<TForm> Form;
  TPlumeChart* Chart = nullptr;
};

void AddDemoData(TPlumeChart& chart) {
  struct TRow {
    double X, Revenue, CashFlow, Cumulative;
  };
  static const TRow rows[] = {
      {0, 0, -9435276, -9435276},
      {2000, 4904620, -12884809.79, -22320085.79},
      {2001, 15086420, 11849628.6, -10470457.19},
      {2002, 14696560, 8676685.24, -1793771.95},
      {2003, 14263160, 3856984.44, 2063212.49},
      {2004, 13711080, 3811447.44, 5874659.93},
      {2005, 13018880, 686684.1, 6561344.03},
      {2006, 11901080, 377060.42, 6938404.46},
      {2007, 10592340, 831488.06, 7769892.52},
      {2008, 9750620, 1517731.99, 9287624.51},
      {2009, 9007960, 1431460.27, 10719084.78},
      {2010, 7980940, 1158463.54, 11877548.32},
      {2011, 6164060, 737914.59, 12615462.91},
      {2012, 4182760, 386103.52, 13001566.43},
      {2013, 3026420, 249675.86, 13251242.29},
      {2014, 1907200, 119973, 13371215.29},
  };
  chart.SetTitle("Look at me!\rI'm a PlumeChart!");
  chart.SetAxisXOnePerValue(true);
  chart.SetShowXGrid(false);
  chart.SetAxisYScale(1000);
  TPlumeSeries* revenue = chart.AddSeries(skBar);
  revenue->SetCaption("Revenue");
  TPlumeSeries* cash = chart.AddSeries(skBar);
  cash->SetCaption("Cash Flow");
  TPlumeSeries* cumulative = chart.AddSeries(skSmooth);
  cumulative->SetCaption("Cum. Cash Flow");
  for (const TRow& r : rows) {
    revenue->AddXY(r.X, r.Revenue);
    cash->AddXY(r.X, r.CashFlow);
    cumulative->AddXY(r.X, r.Cumulative);
  }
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

void BM_CalculateAndDrawLine(benchmark::State& state) {
  TBenchChart b;
  TPlumeSeries* series = b.Chart->AddSeries(skLine);
  const auto n = std::int64_t(state.range(0));
  for (std::int64_t i = 0; i < n; ++i) {
    series->AddXY(double(i), 1000.0 * std::sin(double(i) * 0.001) + double(i % 97));
  }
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
  TPlumeSeries* series = b.Chart->AddSeries(skLine);
  const auto n = std::int64_t(state.range(0));
  for (std::int64_t i = 0; i < n; ++i) {
    series->AddXY(double(i), 1000.0 * std::sin(double(i) * 0.001) + double(i % 97));
  }
  TRasterSurface surface(800, 600);
  TCanvas canvas(&surface);
  b.Chart->Calculate(800, 600);
  for (auto _ : state) b.Chart->DrawChart(canvas);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DrawLineOnly)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
