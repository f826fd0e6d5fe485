// The chart engine's layout pass (Calculate) over three series of n values each: in scaled
// mode (two line series and a smooth one) and in one-per-value mode with two bar series and a
// line series. The time per value should stay nearly flat as n grows.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "chart/PlumeChart.h"

namespace {

class ChartFixture {
 public:
  ChartFixture(std::int64_t n, bool bars) : Chart_(TPlumeChart::CreateOffscreen(300, 200)) {
    Chart_->BeginUpdate();
    const TSeriesKind kinds[3] = {bars ? skBar : skLine, bars ? skBar : skLine,
                                  bars ? skLine : skSmooth};
    std::uint32_t seed = 12345;
    for (TSeriesKind kind : kinds) {
      TPlumeSeries* series = Chart_->AddSeries(kind);
      for (std::int64_t i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // Time-series data: ascending X shared by the series, Y scattered.
        series->AddXY(double(2000 + i), double(seed % 20000) / 7.0 - 1000.0);
      }
    }
  }
  TPlumeChart& Chart() { return *Chart_; }

 private:
  std::unique_ptr<TPlumeChart> Chart_;
};

void Run(benchmark::State& state, bool bars) {
  const std::int64_t n = state.range(0);
  ChartFixture fixture(n, bars);
  TPlumeChart& chart = fixture.Chart();
  chart.Calculate(1200, 800);  // warm up: the window and the text layout caches
  for (auto _ : state) {
    chart.Calculate(1200, 800);
    benchmark::DoNotOptimize(chart.PlotRect());
  }
  const std::int64_t values = 3 * n;
  state.SetItemsProcessed(state.iterations() * values);
  // Seconds per value (printed with an SI prefix: "85n" is 85 ns).
  state.counters["per_value"] =
      benchmark::Counter(double(values) * double(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_CalculateScaled(benchmark::State& state) {
  Run(state, false);
}

void BM_CalculateOnePerValueWithBars(benchmark::State& state) {
  Run(state, true);
}

BENCHMARK(BM_CalculateScaled)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalculateOnePerValueWithBars)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
