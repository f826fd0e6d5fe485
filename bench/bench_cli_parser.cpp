// The readers of the plumechart program: CSV and TSV in bytes per second, a demo-sized JSON
// description per second.
#include <benchmark/benchmark.h>

#include <charconv>
#include <sstream>
#include <string>

#include "cli/CsvReader.h"
#include "cli/JsonReader.h"

namespace {

// Without a precision, to_chars writes the shortest text that reads back as the same double, in
// exponent form where that is shorter: 2000 gives "2000", but 100000 gives "1e+05". That takes at
// most 24 characters, so the buffer holds any value.
std::string Number(double value) {
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, end);
}

// Rows like the demo's: a year and three money columns with cents.
std::string MakeCsv(std::size_t bytes, char separator) {
  const std::string s(1, separator);
  std::string text = "Year" + s + "Revenue" + s + "Cash Flow" + s + "Cum. Cash Flow\n";
  // The size is tested before a row is added, so the text ends with a whole row and may run past
  // `bytes` by part of one.
  for (std::size_t i = 0; text.size() < bytes; ++i) {
    // The remainder keeps v below about 13.4 million for any number of rows.
    const double v = double(i % 1000003) * 13.37;
    text += Number(double(2000 + i)) + s + Number(v * 1000.0) + s + Number(-v - 0.25) + s +
            Number(v * 7.0 + 0.01) + "\n";
  }
  return text;
}

void BM_ReadCsv(benchmark::State& state) {
  const char separator = state.range(0) ? '\t' : ',';
  const std::string text = MakeCsv(std::size_t(32) << 20, separator);
  for (auto _ : state) {
    // Reading uses up the stream, so each pass needs a new one; its copy of the text is part of
    // the measured time.
    std::istringstream in(text);
    TChartDescription chart = TCsvReader(in, "bench", separator).Read();
    benchmark::DoNotOptimize(chart.Series.data());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
  state.SetLabel(separator == '\t' ? "TSV" : "CSV");
}
BENCHMARK(BM_ReadCsv)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ReadJsonDemo(benchmark::State& state) {
  std::string points;
  // Sixteen points, X from 2000 to 2015, with a comma before all but the first, since JSON allows
  // no trailing comma.
  for (int i = 0; i < 16; ++i)
    points += std::string(i ? "," : "") + "[" + std::to_string(2000 + i) + "," +
              Number(4904620.0 + i * 1234.56) + "]";
  const std::string series = R"({"kind":"bar","caption":"Revenue","points":[)" + points + "]}";
  const std::string text = R"({"title":"Look at me!","output":"a.png","series":[)" + series + "," +
                           series + "," + series + "]}";
  for (auto _ : state) {
    TChartDescription chart = ReadJsonChart(text, "bench", true);
    benchmark::DoNotOptimize(chart.Series.data());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_ReadJsonDemo);

}  // namespace
