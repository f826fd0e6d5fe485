// Work bounded by what can be seen: a chart with one huge text (the title, a legend caption,
// an axis title; words of four letters, or one unbroken word) laid out and saved as SVG at
// 800 x 600, against the same chart with a short text; and a form and a chart given the largest
// bounds, of which only what draws should cost memory. The goal is a few milliseconds beyond
// the short text's time for any length: the counter "us_per_kchar" shows how far from that a
// length is (the cost per thousand characters above the short text's time).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "chart/PlumeChart.h"
#include "platform/ui/Forms.h"

namespace {

enum TWhere : std::uint8_t { wTitle, wTitleYOptions, wCaption, wAxisTitle };

std::string HugeText(std::int64_t length, bool words) {
  std::string text(std::size_t(length), 'w');
  if (words)
    for (std::size_t i = 4; i < text.size(); i += 5) text[i] = ' ';
  return text;
}

double SaveSeconds(TWhere where, const std::string& text) {
  auto form = std::make_unique<TForm>(nullptr);
  TPlumeChart* chart = TComponent::Create<TPlumeChart>(form.get());
  chart->SetParent(form.get());
  chart->SetBounds(0, 0, 800, 600);
  TPlumeSeries* series = chart->AddSeries(skLine);
  for (int i = 0; i < 10; ++i) series->AddXY(i, i * i % 7);
  if (where == wTitleYOptions) chart->SetAxisYMin(-1.0);  // the Y axis laid out from its options
  const auto start = std::chrono::steady_clock::now();
  switch (where) {
    case wTitle:
      chart->SetTitle(text);
      break;
    case wTitleYOptions:
      chart->SetTitle(text);
      break;
    case wCaption:
      series->SetCaption(text);
      break;
    case wAxisTitle:
      chart->SetAxisXTitle(text);
      break;
  }
  benchmark::DoNotOptimize(chart->SaveToBytes(cfSvg).size());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_HugeText(benchmark::State& state, TWhere where, bool words) {
  const std::string text = HugeText(state.range(0), words);
  const double shortText = SaveSeconds(where, HugeText(20, words));
  double total = 0;
  for (auto _ : state) {
    const double seconds = SaveSeconds(where, text);
    state.SetIterationTime(seconds);
    total += seconds;
  }
  const double above = total / double(state.iterations()) - shortText;
  state.counters["us_per_kchar"] = above * 1e6 / (double(state.range(0)) / 1000);
}
// One run of each length: the longest takes seconds where the work is not bounded.
void Lengths(benchmark::internal::Benchmark* b) {
  b->Arg(100000)->Arg(1000000)->Arg(100000000)->Iterations(1);
}
BENCHMARK_CAPTURE(BM_HugeText, title_words, wTitle, true)
    ->Apply(Lengths)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HugeText, title_words_y_options, wTitleYOptions, true)
    ->Apply(Lengths)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HugeText, title_one_word, wTitle, false)
    ->Apply(Lengths)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HugeText, caption, wCaption, false)
    ->Apply(Lengths)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HugeText, axis_title, wAxisTitle, false)
    ->Apply(Lengths)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A form and a chart with windows, given a large and the largest size. A window's pixels are
// allocated only when it is first used, and a chart's redraw for a new size waits for that:
// neither window allocates anything here.
void BM_LargeBoundsWithoutDrawing(benchmark::State& state) {
  const auto side = std::int32_t(state.range(0));
  for (auto _ : state) {
    auto form = std::make_unique<TForm>(nullptr);
    TPlumeChart* chart = TComponent::Create<TPlumeChart>(form.get());
    chart->SetParent(form.get());
    form->HandleNeeded();
    chart->HandleNeeded();
    form->SetBounds(0, 0, side, side);
    chart->SetBounds(0, 0, side, side);
    benchmark::DoNotOptimize(chart->ClientWidth());
  }
}
BENCHMARK(BM_LargeBoundsWithoutDrawing)
    ->Arg(8192)
    ->Arg(MaxSurfaceSide)
    ->Unit(benchmark::kMillisecond);

}  // namespace
